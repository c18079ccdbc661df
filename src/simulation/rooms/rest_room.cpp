/*
 * Runs a guest's stay in a room through three states: Idle, Occupied and Dirt. A tap on an idle
 * room starts CustomerTakeRoom, which queues the walk and the ordering; DoOrders then starts
 * IterateOrders, which awaits Order once per order and leaves the room dirty. The assistant's Work
 * comes in from the side: Serve and the waiting Order share timeWaitEslapse, ordersRecord and
 * currentOrderIndex, and that is how a served item ends the wait. A guest can vanish during a
 * wait, so the routines look it up again afterwards. currentCustomer must be set before DoOrders
 * is called.
 */
#include "simulation/rooms/rest_room.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "simulation/floor/floor_links.h"
#include "simulation/floor/floor_state.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/follower_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/orders/order_factory.h"

namespace brellow {
namespace {

// An object already queued for destruction counts as gone, as does an empty reference or one
// without a CustomerController. The raw pointer is good only until the next co_await; after that
// the routines call this again with the reference they kept.
CustomerController* AsGuest(const engine::Ref<engine::Object>& customer) {
    engine::Object* o = customer.Get();
    return o && !o->destroyQueued() ? o->GetComponent<CustomerController>() : nullptr;
}

// The room's scene parts are optional: an unset reference is skipped.
void SetActive(const engine::Ref<engine::Object>& o, bool on) {
    if (o)
        o->SetActive(on);
}

// A one-shot sound of the room or its guest.
void Sfx(const std::string& clip) {
    if (!clip.empty())
        PlayFloorSound(clip);
}

void Send(const Message& message) {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(message);
}

void SendMission(int mission, int amount) {
    Send(Message(KivMessageType::OnProgressingMission, {std::any(mission), std::any(amount)}));
}

// Without a factory the type is None, so the item still counts as served but brings no eating or
// drinking animation and no food or drink mission.
FoodType TypeOf(int itemId) {
    auto* foods = FoodFactory::Instance();
    return foods ? foods->GetFoodType(itemId) : FoodType::None;
}

// The guest and its companion, if it has one, play `anim`.
void PlayOnPair(CustomerController& guest, const char* anim) {
    guest.PlayAnimation(anim, false);
    if (FollowerController* companion = guest.Follower())
        companion->PlayAnimation(anim);
}

void Turn(engine::Object* figure, float yaw) {
    if (figure)
        figure->transform.localYaw = yaw;
}

// Zero when there is no level controller, which IterateOrders treats like a player who has passed
// no level: the settling pause is skipped.
int PassedLevels() {
    auto* levels = LevelDataController::Instance();
    return levels ? levels->GetCurrentTotalPassedLevel() : 0;
}

} // namespace

// The three parts are plain whole seconds added together, so 20 for the room, 5 from the helper
// and 2 from the skin give 27.
float OrderGreenSeconds(int roomSeconds, int helperSeconds, int skinSeconds) {
    return static_cast<float>(roomSeconds + helperSeconds + skinSeconds);
}

RestRoom::RestRoom() {
    // A room hears play, pause and the energy buff in every level, open or not.
    ignoresMessagesWhileLocked = false;
}

CustomerController* RestRoom::CurrentGuest() const {
    return AsGuest(currentCustomer);
}

bool RestRoom::AssistantHaveItem(int itemId) {
    return character && character->HaveItem(itemId);
}

// --- the level

void RestRoom::InitMachine() {
    // Jobs and routines stop before any field is reset; a stay still running from the last level
    // could otherwise resume and write over the fresh state.
    StopJob();
    StopAllRoutines();
    state = RoomState::Idle;
    HideFocus();
    SetActive(trash, false);
    SetActive(bookedSign, false);
    waitTimes = {0, 0, 0};
    timeWaitEslapse = 0;
    ShouldTimeRed = false;
    isWorkDone = true;
    if (indexTag)
        indexTag->GetObject().SetActive(false);
    timeRemain = 0;
    HideWorkClock();
    // Nothing of a stay that the last level's end cut short is left for the next one.
    HideOrder();
    if (activeEffect)
        engine::Engine::Get().Destroy(activeEffect.Get());
    activeEffect = {};
    currentCustomer = {};
    currentActiveOrder = -1;
    currentOrderIndex = 0;
    ordersRecord.clear();
    Unlock();
}

void RestRoom::Unlock() {
    auto* hotels = HotelDataController::Instance();
    // A room without a record counts as open, and the flag keeps its error to one log entry
    // although this runs at each InitMachine.
    const RoomData* data = hotels ? hotels->GetRoomDataById(id) : nullptr;
    if (!data && !reportedMissingData_) {
        reportedMissingData_ = true;
        engine::LogErrorF("{}: no room {} in the hotel tables; it stays open at its first order time",
                          GetObject().Path(), id);
    }
    const LevelData* current = CurrentLevel();
    // The unlock level itself is included: with unlock 5 the room is closed in level 4 and open in
    // level 5. With no current level the id counts as 0.
    isMachineUnlocked = !data || (current ? current->id : 0) >= data->unlock;
    ShowLockedOrOpen(ItemLevel(id));
}

// The level looked up is the cart's, not the room's. When the cart is missing or has no times, the
// present workDurationBase is returned, so the assignment in Handle leaves it as it was.
float RestRoom::CleaningTime() const {
    auto* hotels = HotelDataController::Instance();
    const MachineData* cart = hotels ? hotels->GetMachineDataById(cleanRoomId) : nullptr;
    if (!cart || cart->workTimes.empty()) {
        engine::LogErrorF("{}: no housekeeping cart {} in the hotel tables; cleaning takes {} s",
                          GetObject().Path(), cleanRoomId, workDurationBase);
        return workDurationBase;
    }
    return cart->workTimes[LevelIndex(ItemLevel(cleanRoomId), cart->workTimes.size())];
}

// A missing room record or an empty time list adds 0 seconds rather than failing, which leaves
// just the helper and skin bonuses. Order asks afresh for each order, so the result is not kept
// from one order to the next.
float RestRoom::GreenSeconds() const {
    auto* hotels = HotelDataController::Instance();
    const RoomData* data = hotels ? hotels->GetRoomDataById(id) : nullptr;
    int roomSeconds = 0;
    if (data && !data->ordersWaitTime.empty())
        roomSeconds = data->ordersWaitTime[LevelIndex(ItemLevel(id), data->ordersWaitTime.size())];
    const SkinModel* skin = CurrentSkin();
    return OrderGreenSeconds(roomSeconds, CurrentHelp().greenTimePlus, skin ? skin->greenTimeBonus : 0);
}

void RestRoom::Handle(const Message& message) {
    // Start and end are dealt with here and not passed to the base class; the other messages go to
    // it unchanged.
    switch (message.type) {
    case KivMessageType::OnGameStart:
        workDurationBase = CleaningTime();
        if (auto* prefs = Services().preferences;
            prefs && prefs->GetInt(UpgradeKey(), -1) == UPGRADE_POP_ARMED)
            StartRoutine(PopAfterDelay());
        HideFocus();
        break;
    case KivMessageType::OnGameEnd: OnLevelEnded(); break;
    default: PatternMachine::Handle(message); break; // play, pause and the energy buff as at every station
    }
}

// Clears what is running or on show but leaves state, trash and currentCustomer alone. InitMachine
// resets those for the next level.
void RestRoom::OnLevelEnded() {
    StopJob();
    StopAllRoutines();
    HideOrder();
    HideWorkClock();
    if (activeEffect)
        engine::Engine::Get().Destroy(activeEffect.Get());
    activeEffect = {};
    HideFocus();
}

// --- the highlight

void RestRoom::ShowFocusEffect(bool visibility) {
    visibility = visibility && isMachineUnlocked; // a room not open yet takes no guest
    // The arrow marks idle rooms alone, while the border also shows on an occupied or dirty room,
    // in the busy colour.
    SetActive(arrowEffect, visibility && state == RoomState::Idle);
    SetActive(fxBorder, visibility);
    if (!fxBorder)
        return;
    std::vector<engine::SpriteRenderer*> sprites;
    fxBorder->GetComponentsInChildren(sprites, true);
    for (auto* sprite : sprites)
        sprite->color = state == RoomState::Idle ? idleColor : busyColor;
}

void RestRoom::HideFocus() {
    SetActive(arrowEffect, false);
    SetActive(fxBorder, false);
}

// --- the tap

void RestRoom::OnSelectRoom() {
    // What a tap means depends on the state: send the waiting guest in, bring the current order,
    // or come to clean.
    if (!isPlaying || !isMachineUnlocked)
        return;
    switch (state) {
    case RoomState::Idle: {
        auto* desk = CustomerFactory::Instance();
        CustomerController* guest = desk ? desk->ActiveCustomer() : nullptr;
        // A guest with a companion needs a double table. If nobody is waiting or the room does not
        // fit, the room stays idle and the desk is nudged instead.
        if (!guest || (guest->customerData.follow == 1 && !isDoubleTable)) {
            if (desk)
                desk->NudgeCheckIn();
            return;
        }
        StartRoutine(CustomerTakeRoom(&guest->GetObject()));
        // The sign stays until the guest sits down in DoOrders, or until EndStay or InitMachine
        // takes it away.
        SetActive(bookedSign, true);
        break;
    }
    case RoomState::Occupied:
        // Between orders currentActiveOrder is -1, so a tap then queues no walk.
        if (currentActiveOrder >= 1)
            QueueTask([this](int itemId) { return AssistantHaveItem(itemId); }, currentActiveOrder);
        break;
    case RoomState::Dirt:
        QueueTask([this](int itemId) { return AssistantHaveItem(itemId); }, cleanItemId);
        break;
    }
}

// --- taking the room

engine::Routine RestRoom::CustomerTakeRoom(engine::Ref<engine::Object> customer) {
    // The guest comes in as a reference, not a raw pointer, because this routine outlives several
    // frames in which the guest may be destroyed.
    CustomerController* guest = AsGuest(customer);
    if (!guest)
        co_return;
    Sfx(takeRoomClip);
    if (auto* desk = CustomerFactory::Instance())
        desk->SetRoomFocusEffect(false, true);
    // Set before the first wait, so that a second tap during check-in lands in the Occupied case
    // and does not send another guest in.
    state = RoomState::Occupied;
    if (id == guest->customerData.roomId) {
        GameController::CountOn(&GameController::servedGain, 1, GameController::CurrentTicket());
        guest->SpawnTargetProp(static_cast<int>(TargetPropKind::RoomMatched));
        SendMission(MISSION_ROOM_ASKED_FOR, 1);
    }
    guest->StopWaiting(0);
    Send(Message(KivMessageType::OnCustomerCheckin, {std::any(guest->GetObject().Position())}));
    co_await engine::RealSeconds(CHECK_IN_PAUSE);

    guest = AsGuest(customer);
    if (!guest) {
        // The guest never sat down, so the room goes back to Idle with nothing to clean.
        EndStay(false);
        co_return;
    }
    auto* desk = CustomerFactory::Instance();
    engine::Object* preOrder = desk ? desk->PreOrderMachine.Get() : nullptr;
    IPreOrderMachine* station = preOrder ? FindInterface<IPreOrderMachine>(*preOrder) : nullptr;
    // A guest whose record asks for a stop the hotel lacks goes straight to its room.
    if (guest->customerData.preOrder >= 1 && station) {
        guest->state = CustomerState::PreOrder;
        station->TakeCustomer(guest->GetObject());
        // The station has to move the guest on to Ordering; this polls for that once a frame. The
        // loop also ends when the guest is gone, which leaves guest null for the check below.
        while ((guest = AsGuest(customer)) && guest->state != CustomerState::Ordering)
            co_await engine::NextFrame();
        if (!guest) {
            EndStay(false);
            co_return;
        }
    } else {
        guest->state = CustomerState::Ordering;
    }

    const glm::vec2 seat = glm::vec2(arrayTarget.size() > 0 && arrayTarget[0] ? arrayTarget[0]->Position()
                                                                              : GetObject().Position());
    // The callback runs when the walk is over, by which time the room or the guest may no longer
    // exist, so it holds references and tests both. The move is added before the order command so
    // that the guest reaches its seat first.
    engine::Ref<RestRoom> self = this;
    engine::Ref<CustomerController> seated = guest;
    guest->AddCommand(std::make_shared<MoveCommand>(seat, std::function<void()>([self, seated] {
                                                        if (self && seated)
                                                            self->SeatCompanion(*seated);
                                                    })));
    guest->AddCommand(std::make_shared<OrderCommand>(GetObject()));
}

void RestRoom::SeatCompanion(CustomerController& guest) {
    FollowerController* companion = guest.Follower();
    if (!companion)
        return;
    // The companion's seat is the second target; a room without one uses its own position, as the
    // guest does when the first is missing.
    const glm::vec3 seat =
        arrayTarget.size() > 1 && arrayTarget[1] ? arrayTarget[1]->Position() : GetObject().Position();
    engine::Ref<CustomerController> g = &guest;
    engine::Ref<FollowerController> f = companion;
    companion->FreeMove(seat, [g, f] {
        if (!f)
            return;
        f->PlayAnimation(CharacterBase::SIT_LOOP);
        f->state = FollowerState::Sit;
        f->ChangeSortingOrder(COMPANION_SITTING_ORDER);
        if (g)
            Turn(g->SpineTransform(), GUEST_SEATED_YAW);
        Turn(f->SpineTransform(), 0);
    });
}

// --- the orders

void RestRoom::DoOrders(bool fastForward) {
    SetActive(bookedSign, false);
    CustomerController* guest = CurrentGuest();
    if (!guest)
        return;
    guest->SetCustomerActive(false);
    Turn(guest->SpineTransform(), GUEST_SEATED_YAW);
    StartRoutine(IterateOrders(fastForward));
}

// Keeps its own reference to the guest, since currentCustomer can be cleared while this routine
// waits.
engine::Routine RestRoom::IterateOrders(bool fastForward) {
    const engine::Ref<engine::Object> customer = currentCustomer;
    CustomerController* guest = AsGuest(customer);
    if (!guest)
        co_return;
    // A negative count becomes 0. Such a guest gets an empty record, skips the order loop, settles
    // and then leaves the room dirty like the others.
    const int total = std::max(0, guest->customerData.totalOrder);
    ordersRecord.assign(static_cast<size_t>(total), false);
    guest->StandUp(false);
    guest->PlayAnimation(CharacterBase::SIT_LOOP, false);
    // The pause before the first order is left out in three cases: the wait is to start in red, no
    // level has been passed yet, or the stay is fast-forwarded.
    if (!ShouldTimeRed && PassedLevels() != 0 && !fastForward)
        co_await engine::GameSeconds(SETTLE_SECONDS);

    // The counter is a member because Serve uses it to mark the matching slot in ordersRecord.
    // Order returns early when the guest vanishes; the check at the top of the loop, or the one
    // after it, then ends the stay.
    for (currentOrderIndex = 0; currentOrderIndex < total; ++currentOrderIndex) {
        if (!AsGuest(customer)) {
            EndStay(true);
            co_return;
        }
        co_await Order(fastForward);
    }
    guest = AsGuest(customer);
    if (!guest) {
        EndStay(true);
        co_return;
    }
    PlayOnPair(*guest, CharacterBase::SIT_LOOP);
    co_await engine::GameSeconds(SETTLE_SECONDS);
    guest = AsGuest(customer);
    if (!guest) {
        EndStay(true);
        co_return;
    }
    guest->SetCustomerActive(true);
    if (FollowerController* companion = guest->Follower()) {
        companion->state = FollowerState::Follow;
        companion->ChangeSortingOrder(COMPANION_STANDING_ORDER);
    }
    // The room turns dirty before the guest is passed on, so a tap from here on brings the
    // cleaning item. currentCustomer is cleared last, and CurrentGuest finds nobody afterwards.
    MakeRoomDirty();
    HandOn(*guest);
    guest->StandUp(true);
    currentCustomer = {};
}

void RestRoom::HandOn(CustomerController& guest) {
    auto* desk = CustomerFactory::Instance();
    engine::Object* afterOrder = desk ? desk->AfterOrderMachine.Get() : nullptr;
    IAfterOrderMachine* station = afterOrder ? FindInterface<IAfterOrderMachine>(*afterOrder) : nullptr;
    // The extra stop needs both the guest's wish and a station in the hotel; otherwise the guest
    // goes to the front desk for check-out.
    if (guest.customerData.preCheckOut >= 1 && station) {
        guest.state = CustomerState::AfterOrder;
        station->TakeCustomer(guest.GetObject());
        return;
    }
    guest.state = CustomerState::PreCheckOut;
    if (desk)
        desk->TakeCustomer(guest);
    else
        engine::LogErrorF("{}: no front desk to send {} to check-out", GetObject().Path(),
                          guest.GetObject().Path());
}

engine::Routine RestRoom::Order(bool fastForward) {
    const engine::Ref<engine::Object> customer = currentCustomer;
    waitTimes = {GreenSeconds(), ORDER_YELLOW, ORDER_RED};
    timeWaitEslapse = 0;
    currentActiveOrder = -1;
    // Taken once as the order begins. Serve and the missed-order count pass this ticket on instead
    // of asking for the current one when they happen.
    orderTicket_ = GameController::CurrentTicket();
    co_await engine::GameSeconds(ORDER_SHOW_DELAY);
    if (ShouldTimeRed)
        SetWaitingRed();
    if (!fastForward) {
        if (CustomerController* guest = AsGuest(customer))
            PlayOnPair(*guest, CustomerController::READ);
        co_await engine::GameSeconds(READ_SECONDS);
    }

    OrderFactory* orders = OrderFactory::Instance();
    if (!orders) {
        engine::LogErrorF("{}: no order schedule in the scene; the guest orders nothing", GetObject().Path());
        co_return;
    }
    // The schedule is closed while the pause after a group runs, and the guest waits here with no
    // clock ticking. Between the check that it is open and GetOrderData there is no co_await, so
    // no other routine can draw an item in between.
    while (!orders->CanGetOrder()) {
        co_await engine::NextFrame();
        orders = OrderFactory::Instance();
        if (!orders || !AsGuest(customer))
            co_return;
    }
    CustomerController* guest = AsGuest(customer);
    if (!guest)
        co_return;
    const int item = orders->GetOrderData();
    if (item < 0) {
        engine::LogErrorF("{}: the level has no orders; the guest orders nothing", GetObject().Path());
        co_return;
    }
    // From here on a tap can send the assistant with this item.
    currentActiveOrder = item;

    // The order's picture, centred on the clock.
    const glm::vec3 over = clock ? clock->Position() : GetObject().Position();
    if (engine::Object* prop = Links().SpawnProductById(item, GetObject())) {
        activeProp = prop;
        CentrePictureOn(*prop, over - glm::vec3(0, 0, PROP_DEPTH));
    }
    guest->PlayAnimation(CustomerController::CALL, false);
    guest->StandUp(true);
    Sfx(guest->bubbleUpClip);
    bool angryShown = false;
    bool likeShown = false, likeSeen = false; // whether the guest's mood has been shown, and which
    guest->isLike = true;
    if (auto* bus = MessageManager::Instance())
        bus->SendMessageWithDelay(
            Message(KivMessageType::OnCustomerOrder, {std::any(std::vector<int>{item})}),
            ORDER_MESSAGE_DELAY);

    // The wait; serving sets it to its total, so a served order ends on the next frame.
    const bool neverRunsOut = WaitsNeverRunOut(CurrentLevel());
    // Reaching the total exactly still passes the test, and the next frame's time carries it over.
    // In that last frame none of the three colour branches applies, so the isLike that Serve set
    // back to true is not overwritten.
    while (timeWaitEslapse <= TotalWait()) {
        co_await engine::NextFrame();
        guest = AsGuest(customer);
        if (!guest)
            co_return;
        timeWaitEslapse += static_cast<float>(engine::Engine::Get().time().deltaTime);
        const float green = waitTimes[0], yellow = waitTimes[1], red = waitTimes[2];
        // The clock fills once per colour, from the start of that colour. With 20 s green and 10 s
        // yellow, 25 s elapsed shows stage 1 at (25 - 20) / 10 = 0.5. A green time of 0 does not
        // reach the division, as elapsed time is not below 0.
        if (timeWaitEslapse < green) {
            if (clock)
                Links().SetClockFill(*clock, timeWaitEslapse / green, 0);
        } else if (timeWaitEslapse < green + yellow) {
            guest->isLike = false;
            if (clock)
                Links().SetClockFill(*clock, (timeWaitEslapse - green) / yellow, 1);
        } else if (timeWaitEslapse < TotalWait()) {
            guest->isLike = false;
            if (!angryShown) {
                angryShown = true;
                guest->PlayAnimation(CustomerController::BORED, false);
                Sfx(guest->customerAngry);
            }
            // In levels where waits do not run out, elapsed time is pulled back to just short of
            // the total. The guest stays in red and Serve still accepts the item: with a total of
            // 40 and a margin of 1, 39.2 becomes 39.
            if (neverRunsOut && timeWaitEslapse > TotalWait() - GENTLE_MARGIN)
                timeWaitEslapse = TotalWait() - GENTLE_MARGIN;
            if (clock)
                Links().SetClockFill(*clock, (timeWaitEslapse - green - yellow) / red, 2);
        }
        // Updates the mood on the first frame and after that only when it changes.
        if (!likeShown || likeSeen != guest->isLike) {
            likeShown = true;
            likeSeen = guest->isLike;
            guest->UpdateHappyStatus(guest->isHappy && guest->isLike);
        }
    }

    // isHappy only goes down here: one order that was missed or served late keeps it false for the
    // later orders too.
    guest->isHappy = guest->isHappy && guest->isLike;
    guest->UpdateHappyStatus(false);
    Sfx(guest->bubbleDownClip);
    HideOrder();
    const size_t index = static_cast<size_t>(currentOrderIndex);
    // The record, not the elapsed time, tells a served order from a missed one, because both end
    // with the time past its total.
    if (index < ordersRecord.size() && ordersRecord[index]) {
        // Serve has already set isLike back to true, so this pause follows late servings as well
        // as quick ones.
        if (guest->isLike) {
            co_await engine::GameSeconds(LIKED_PAUSE);
            guest = AsGuest(customer);
            if (!guest)
                co_return;
        }
        const FoodType type = TypeOf(item);
        if (type == FoodType::Food)
            PlayOnPair(*guest, CustomerController::EAT);
        else if (type == FoodType::Drink)
            PlayOnPair(*guest, CustomerController::DRINK);
    } else {
        GameController::CountOn(&GameController::noServeCount, 1, orderTicket_);
        guest->PlayAnimation(CustomerController::MAD, false);
        co_await engine::GameSeconds(MAD_PAUSE);
        guest = AsGuest(customer);
        if (!guest)
            co_return;
    }
    // The mood starts fresh for the next order, while isHappy carries the stay's result on.
    guest->isLike = true;
    guest->StandUp(false);
    currentActiveOrder = -1;
    timeWaitEslapse = 0;
    co_await engine::GameSeconds(AFTER_ORDER_PAUSE);
}

// Puts the wait at the start of red, once, since the flag is cleared: with 20 s green and 10 s
// yellow it begins at 30 s.
void RestRoom::SetWaitingRed() {
    ShouldTimeRed = false;
    timeWaitEslapse = waitTimes[0] + waitTimes[1];
}

// Can be called repeatedly: the picture's reference is emptied after disposal, so a second call
// finds nothing to dispose of.
void RestRoom::HideOrder() {
    if (activeProp)
        Links().DisposeProduct(*activeProp);
    activeProp = {};
    if (clock)
        Links().HideClock(*clock);
}

// Ends a stay whose guest has vanished. A guest who had sat down leaves a room to clean; one who
// had not leaves it ready for the next.
void RestRoom::EndStay(bool seated) {
    HideOrder();
    SetActive(bookedSign, false);
    currentActiveOrder = -1;
    currentCustomer = {};
    if (seated)
        MakeRoomDirty();
    else
        state = RoomState::Idle;
}

void RestRoom::MakeRoomDirty() {
    state = RoomState::Dirt;
    SetActive(trash, true);
}

// --- the assistant's work

void RestRoom::Work() {
    // Goes by the state on arrival, which may differ from the state at the tap. An idle room has
    // nothing to do, so the job is marked done right away.
    switch (state) {
    case RoomState::Idle: isWorkDone = true; break;
    case RoomState::Occupied: Serve(); break;
    case RoomState::Dirt: PatternMachine::Work(); break; // the cleaning cycle
    }
}

void RestRoom::Serve() {
    isWorkDone = false;
    CustomerController* guest = CurrentGuest();
    // Checked again here because the guest may have left, the item may be gone from the hand or
    // the time may have run out during the walk.
    if (!guest || !AssistantHaveItem(currentActiveOrder) || !(timeWaitEslapse < TotalWait())) {
        StartJob(FailureFeedback(Refusal{BubbleType::MISSING, currentActiveOrder, SERVE_FAIL_HOLD}));
        return;
    }
    const int item = currentActiveOrder;
    Sfx(character->workClip);
    guest->completedOrderIds.push_back(item);
    Sfx(guest->customerHappy);
    character->RemoveItem(item);
    const size_t index = static_cast<size_t>(currentOrderIndex);
    if (index < ordersRecord.size())
        ordersRecord[index] = true;
    const FoodType type = TypeOf(item);
    if (type == FoodType::Food)
        SendMission(MISSION_FOOD, 1);
    else if (type == FoodType::Drink)
        SendMission(MISSION_DRINK, 1);

    // The colour at the moment of serving sets the reward, limits included. With 20 s green and 10
    // s yellow, serving at 20 s earns a like and tip 0, at 25 s tip 1 without a like, and at 35 s
    // no coins but progress on the red mission.
    if (timeWaitEslapse <= waitTimes[0]) {
        GameController::CountOn(&GameController::likeGain, 1, orderTicket_);
        guest->SpawnLikeEffect();
        const int tip = guest->GetTip(0);
        GameController::CountOn(&GameController::coinGain, tip, orderTicket_);
        guest->SpawnCoinEffect(tip);
        guest->PlayAnimation(CustomerController::LIKE, false);
    } else if (timeWaitEslapse <= waitTimes[0] + waitTimes[1]) {
        const int tip = guest->GetTip(1);
        GameController::CountOn(&GameController::coinGain, tip, orderTicket_);
        guest->SpawnCoinEffect(tip);
    } else {
        SendMission(MISSION_SERVED_RED, 1);
    }
    const glm::vec3 at = clock ? clock->Position() : GetObject().Position();
    Send(Message(KivMessageType::OnCompleteOrder, {std::any(at)}));
    // isHappy must take in isLike before isLike is set back to true; the other way round a late
    // serving would leave no trace.
    guest->isHappy = guest->isHappy && guest->isLike;
    guest->isLike = true;
    // Ends the wait in Order and also bars a second serving, as the check at the top needs time
    // left.
    timeWaitEslapse = TotalWait();
    isWorkDone = true;
}

// Concerns cleaning alone; an order is checked in Serve.
std::optional<PatternMachine::Refusal> RestRoom::CheckJob() {
    if (AssistantHaveItem(cleanItemId))
        return std::nullopt;
    return Refusal{BubbleType::MISSING, cleanItemId, SERVE_FAIL_HOLD};
}

// The cleaning item is used up at the start of the cycle, not at its end. The effect is kept in
// activeEffect so that the end of the cleaning, the level's end or InitMachine can destroy it.
void RestRoom::BeginCycle() {
    if (character) {
        // The cleaning sounds for as long as it lasts.
        if (auto* audio = AudioController::Instance(); audio && !character->cleanClip.empty())
            audio->PlaySfx(character->cleanClip, true, workDuration);
        character->RemoveItem(cleanItemId);
        character->HideItems();
    }
    if (cleanEffectPrefab)
        activeEffect = SpawnEffect(*cleanEffectPrefab, GetObject(),
                                   GetObject().Position() + glm::vec3(0, EFFECT_RISE, 0));
}

void RestRoom::ShowProgress(float fill) {
    if (workClock)
        Links().SetClockFill(*workClock, fill, 1);
}

void RestRoom::DeliverResult() {
    if (activeEffect)
        engine::Engine::Get().Destroy(activeEffect.Get());
    activeEffect = {};
    // The base class's part runs whatever the state, and only the change to Idle below depends on
    // the room still being dirty.
    PatternMachine::DeliverResult();
    // The magic hat may have tidied the room while the cleaning ran, and a guest may have taken it
    // since: a cleaning ends a stay of nobody's.
    if (state != RoomState::Dirt)
        return;
    state = RoomState::Idle;
    SetActive(trash, false);
    if (tidyEffectPrefab)
        SpawnEffect(*tidyEffectPrefab, GetObject(), GetObject().Position() + glm::vec3(0, EFFECT_RISE, 0),
                    TIDY_SECONDS);
}

// Cleans without the assistant and takes no item. A room that is not dirty is left alone, so an
// occupied one keeps its guest and order.
void RestRoom::CompleteWork() {
    if (state != RoomState::Dirt)
        return;
    state = RoomState::Idle;
    timeRemain = 0;
    SetActive(trash, false);
    const glm::vec3 at = target ? target->Position() : GetObject().Position();
    if (tidyEffectPrefab)
        SpawnEffect(*tidyEffectPrefab, GetObject(), at + glm::vec3(0, EFFECT_RISE, TIDY_DEPTH), TIDY_SECONDS);
}

} // namespace brellow
