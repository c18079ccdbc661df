/*
 * Runs the hotel's front desk: it brings guests in at the level's pace, keeps the check-in and
 * check-out lines moving, and takes the payment. A spawned guest goes to the pre-check-in station
 * or joins the desk line, and its queued commands then carry it through the wait and out. Each
 * line has two lists, the guests in it and those that have begun to wait; a routine run once a
 * frame steers the first and shows the request of the head of the second. The guest's state picks
 * the line, so it must be set before the guest is handed over. Bus messages start the line
 * routine, set the check-out time and stop everything at the level's end.
 */
#include "simulation/guests/customer_factory.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/navigation.h"
#include "engine/tween/tween.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/hotel_data_controller.h"
#include "simulation/floor/floor_links.h"
#include "simulation/floor/floor_state.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/follower_controller.h"
#include "simulation/guests/order_payment_item.h"
#include "simulation/help/pass_helper_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"
#include "simulation/stations/machine_base.h"

#include <algorithm>

namespace brellow {
namespace {

using Guests = std::vector<engine::Ref<CustomerController>>;

// Subscribe walks this one list both to add and to remove, so a kind handled in Handle must be
// listed here or it never arrives.
constexpr KivMessageType kKinds[] = {KivMessageType::OnCustomerBecameFirst,
                                     KivMessageType::OnCustomerCheckin,
                                     KivMessageType::OnCustomerCheckout,
                                     KivMessageType::OnGameStart,
                                     KivMessageType::OnGamePlay,
                                     KivMessageType::OnGameEnd,
                                     KivMessageType::OnActivateEnergyBuff};

constexpr float kWalkInFromHead = -3; // a guest walks to this far left of the check-in head first
constexpr float kLineStep = 1;        // one guest after another along x
constexpr float kLineDepth = 0.01f;   // and each a little further back, so the one ahead is drawn over
constexpr float kGreetDistance = 0.2f;
constexpr double kAfterCheckOut = 1.3;  // game seconds from the payment to the guest's next stop
constexpr double kBeforeNextStop = 0.1; // and then this much more
constexpr float kFallbackGreen = 10;    // desk patience in green when the tables lack the receipt table
constexpr int kFallbackQueueLimit = 1;
constexpr int kPair = 1; // CustomerData.follow of a guest with a companion

// The bell dips and springs back; the drawer slides down and forward, and back.
constexpr glm::vec2 kBellDip{1.12f, 0.8f};
constexpr float kBellDipSeconds = 0.08f, kBellBackSeconds = 0.22f;
constexpr glm::vec3 kDrawerOut{0, -0.2f, -0.03f};
constexpr float kDrawerSeconds = 0.15f;

glm::vec3 PointOf(const engine::Ref<engine::Object>& point) {
    return point ? point->Position() : glm::vec3(0);
}

double Now() {
    return engine::Engine::Get().time().time;
}

// A null guest is refused before the result counts, because an entry whose guest has been
// destroyed is empty too and must not pass for a match.
bool Holds(const Guests& list, const CustomerController* c) {
    return c && std::find(list.begin(), list.end(), c) != list.end();
}

bool Remove(Guests& list, const CustomerController* c) {
    auto it = std::find(list.begin(), list.end(), c);
    if (!c || it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Drops the entries whose guest is gone; true when there were any.
bool DropDead(Guests& list) {
    return std::erase_if(list, [](const engine::Ref<CustomerController>& r) { return !r; }) > 0;
}

// Entries of destroyed guests are not counted, so a place at the desk frees up even before
// DropGone has cleaned the list.
int LiveCount(const Guests& list) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](auto& r) { return bool(r); }));
}

CustomerController* GuestOf(engine::Object& o) {
    return o.GetComponent<CustomerController>();
}

// The callers make sure that n is not zero; an empty list has no valid index to return.
int RandomIndex(size_t n) {
    return engine::Engine::Get().random().Range(0, static_cast<int>(n));
}

// `ids` less one occurrence of the look of every guest on the floor.
std::vector<int> UnwornLooks(std::vector<int> ids, const Guests& onFloor) {
    // One entry goes per guest, not every equal one: with looks 1, 1, 2 and one guest wearing 1 on
    // the floor, 1 and 2 are left. An empty result means that all looks are in use, and the
    // callers then fall back to a repeated one.
    for (auto& g : onFloor)
        if (g)
            if (auto it = std::find(ids.begin(), ids.end(), g->id); it != ids.end())
                ids.erase(it);
    return ids;
}

// The slot of the k-th guest of a line whose head stands at `head` and that runs along x by `step`.
glm::vec3 LineSlot(glm::vec3 head, int k, float step) {
    return head + glm::vec3(step * static_cast<float>(k), 0, kLineDepth * static_cast<float>(k));
}

// A guest that arrives at its slot moves up to the place of its turn: the first guests of the line
// are the ones waiting, in the order they began to wait.
void Arrive(Guests& waiting, Guests& line, CustomerController& c) {
    waiting.emplace_back(&c);
    // Example: the line is A, B, C and B arrives first, so waiting is B and the swap gives B, A,
    // C. When C arrives next, waiting is B, C; at place 1 the line holds A, which changes places
    // with C and gives B, C, A. A guest that is waiting but not in the line finds no partner and
    // moves nobody.
    for (int i = static_cast<int>(waiting.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(line.size()) || line[i] == waiting[i])
            continue;
        for (int j = static_cast<int>(line.size()) - 1; j >= 0; --j)
            if (line[j] == waiting[i]) {
                std::swap(line[i], line[j]);
                break;
            }
    }
}

int FoodValue(int itemId) {
    auto* foods = FoodFactory::Instance();
    return foods ? foods->GetFoodValue(itemId) : 0;
}

} // namespace

// --- scene points

glm::vec3 CustomerFactory::SpawnPos() const {
    return PointOf(spawnPos);
}

glm::vec3 CustomerFactory::TargetPos() const {
    return PointOf(targetPos);
}

// The guest a room would receive: the check-in head, and only while the room focus is lit. Once
// the focus times out this gives null until the line is selected again.
CustomerController* CustomerFactory::ActiveCustomer() const {
    if (waitingCustomers.empty() || !isRoomEffectActive)
        return nullptr;
    return waitingCustomers.front().Get();
}

// --- life

void CustomerFactory::Awake() {
    ReplaceInstance();
    // The rest scale and the closed position are read once here, before any tween has moved them;
    // RingBell and SlideDrawer count from these values and not from wherever the object is at the
    // time.
    if (bell)
        bellScale_ = bell->transform.localScale;
    if (registerDrawer)
        drawerClosed_ = registerDrawer->transform.localPosition;
    // Templates without a guest component are skipped, so an index into customerIds does not match
    // one into customerPrefabs. PrefabOf therefore searches by look.
    customerIds.clear();
    for (auto& prefab : customerPrefabs) {
        auto* c = prefab ? prefab->GetComponent<CustomerController>() : nullptr;
        if (!c) {
            engine::LogErrorF("{}: a guest template without a guest ({})", GetObject().Path(),
                              prefab ? prefab->Path() : std::string("none"));
            continue;
        }
        customerIds.push_back(c->id);
    }
}

void CustomerFactory::Start() {
    // Stations and rooms further down the scene were not awake yet when the desk was enabled.
    InitMachines();
    RebuildRooms();
}

void CustomerFactory::OnEnable() {
    Subscribe(true);
    InitMachines();
    HideWorkClocks();
}

void CustomerFactory::OnDisable() {
    Subscribe(false);
}

void CustomerFactory::OnDestroy() {
    Subscribe(false);
    ClearInstance();
}

// Repeated calls with the same value do nothing, which lets both OnDisable and OnDestroy
// unsubscribe. Without a bus the flag stays as it was, so a later call can still do the work.
void CustomerFactory::Subscribe(bool on) {
    auto* bus = MessageManager::Instance();
    if (!bus || on == subscribed_)
        return;
    for (auto kind : kKinds)
        on ? bus->AddSubcriber(kind, this) : bus->RemoveSubcriber(kind, this);
    subscribed_ = on;
}

// Both clocks are hidden, not just the one in use, because ChangeClock may have pointed workClock
// at either.
void CustomerFactory::HideWorkClocks() {
    for (auto* clock : {workClockNormal.Get(), workClockBoost.Get()})
        if (clock)
            Links().HideClock(clock->GetObject());
}

// Rooms are kept as component references, which go empty when a room is destroyed; a raw interface
// pointer would dangle. Each user casts back to IDeskRoom and skips what fails.
void CustomerFactory::RebuildRooms() {
    restRooms.clear();
    for (auto* room : FindAllInScenes<IDeskRoom>())
        if (auto* c = dynamic_cast<engine::Component*>(room))
            restRooms.emplace_back(c);
}

// Safe to repeat: it overwrites the station references, and a kind that is not found keeps its
// earlier one. If several stations share a kind, the last one found is used.
void CustomerFactory::InitMachines() {
    for (auto* station : engine::Engine::Get().FindObjectsOfType<MachineBase>()) {
        engine::Object& o = station->GetObject();
        if (FindInterface<IPreCheckInMachine>(o))
            PreCheckInMachine = &o;
        else if (FindInterface<IPreOrderMachine>(o))
            PreOrderMachine = &o;
        else if (FindInterface<IAfterOrderMachine>(o))
            AfterOrderMachine = &o;
        else if (FindInterface<IAfterCheckOutMachine>(o))
            AfterCheckOutMachine = &o;
    }
}

void CustomerFactory::ResetFactory() {
    // Routines stop first, so that none of them resumes on lists that have been emptied under it.
    // The spawned and completed totals are not touched here; OnGameStart zeroes those.
    StopAllRoutines();
    activeCustomers.clear();
    totalQueueIn = totalQueueOut = 0;
    queueCustomers = {};
    waitingCustomers = {};
    queueOutCustomers = {};
    waitingOutCustomers = {};
    uncheckedCustomer = {};
    RebuildRooms();
    if (workClock)
        Links().HideClock(workClock->GetObject());
}

// --- the spawner

void CustomerFactory::StartSpawn() {
    // Any total of zero or less stands for one pass through the level's own guest list.
    StartRoutine(SpawnLoop(-1));
}

void CustomerFactory::SpawnCustomers(int total) {
    StartRoutine(SpawnLoop(total));
}

// A positive limit from the helper replaces the level's, whether it is higher or lower. With
// neither set it returns one, since a limit of zero would leave SpawnLoop waiting forever; the
// error is logged once only.
int CustomerFactory::QueueLimit(const LevelData& level) {
    const int helper = PassHelperController::Current().maxQueue;
    const int limit = helper > 0 ? helper : level.maxQueueCount;
    if (limit > 0)
        return limit;
    if (!reportedQueueLimit_) {
        reportedQueueLimit_ = true;
        engine::LogErrorF("{}: level {} and its help allow no guest at the desk; one at a time comes",
                          GetObject().Path(), level.id);
    }
    return kFallbackQueueLimit;
}

engine::Routine CustomerFactory::SpawnLoop(int totalCustomers) {
    const LevelData* level = CurrentLevel();
    if (!level || level->customers.empty()) {
        if (!reportedLevel_) {
            reportedLevel_ = true;
            engine::LogErrorF("{}: no level with guests to bring in", GetObject().Path());
        }
        co_return;
    }
    // A copy: the run outlives any change of the current level.
    const LevelData run = *level;
    const int n = static_cast<int>(run.customers.size());
    if (totalCustomers <= 0)
        totalCustomers = n;
    for (int i = 0; i < totalCustomers; ++i) {
        // A run longer than the level's list starts again from its first guest.
        co_await engine::GameSeconds(run.customers[i % n].appearDelay);
        // The limit is read after the delay, so a helper that came into force meanwhile counts for
        // this guest, but it is not read again while the loop below waits. Guests stop counting
        // once they leave uncheckedCustomer, not when they leave the hotel.
        const int limit = QueueLimit(run);
        while (LiveCount(uncheckedCustomer) >= limit)
            co_await engine::NextFrame();
        // Each guest gets a routine of its own, so its one-frame pause does not hold up the next
        // guest's delay.
        StartRoutine(SpawnCustomer(i));
    }
}

engine::Object* CustomerFactory::GetRandomCustomerPrefab(int excludeId) {
    if (std::none_of(customerIds.begin(), customerIds.end(),
                     [excludeId](int id) { return id != excludeId; })) {
        engine::LogErrorF("{}: no guest look other than {} for a companion", GetObject().Path(), excludeId);
        return nullptr;
    }
    // The check above guarantees another look, or this loop would never end. The look drawn here
    // stands only when every other look is already worn on the floor; otherwise the draw from the
    // unworn ones below replaces it.
    int look = excludeId;
    while (look == excludeId)
        look = customerIds[RandomIndex(customerIds.size())];
    auto unworn = UnwornLooks(customerIds, activeCustomers);
    std::erase(unworn, excludeId);
    if (!unworn.empty())
        look = unworn[RandomIndex(unworn.size())];
    return PrefabOf(look);
}

// When two templates share a look, the first in the list is used.
engine::Object* CustomerFactory::PrefabOf(int look) const {
    for (auto& prefab : customerPrefabs)
        if (auto* c = prefab ? prefab->GetComponent<CustomerController>() : nullptr; c && c->id == look)
            return prefab.Get();
    return nullptr;
}

engine::Routine CustomerFactory::SpawnCustomer(int index) {
    // Counted before the checks, so an attempt that brings no guest in still raises the total.
    totalSpawnedCustomer += 1;
    const LevelData* level = CurrentLevel();
    if (!level || level->customers.empty() || customerIds.empty()) {
        engine::LogErrorF("{}: no guest {} to bring in (no level, or no guest templates)", GetObject().Path(),
                          index);
        co_return;
    }
    int look = customerIds[RandomIndex(customerIds.size())];
    if (auto unworn = UnwornLooks(customerIds, activeCustomers); !unworn.empty())
        look = unworn[RandomIndex(unworn.size())];
    engine::Object* prefab = PrefabOf(look);
    if (!prefab)
        co_return;

    // A bonus run longer than the level's list takes its records from the first guest on again.
    const CustomerData data = level->customers[static_cast<size_t>(index) % level->customers.size()];
    // The position is taken before the copy is made and set in the callback, together with the
    // guest's data and its place in the lists. All of that is in place before SetActive below.
    const glm::vec3 at = SpawnPos();
    CustomerController* made = nullptr;
    engine::Object* o = engine::Engine::Get().Instantiate(*prefab, &GetObject(), [&](engine::Object& copy) {
        copy.SetParent(nullptr); // a root of the desk's own scene
        copy.SetPosition(at);
        copy.transform.localRotation = 0;
        made = GuestOf(copy);
        if (!made)
            return;
        made->customerData = data;
        activeCustomers.emplace_back(made);
        uncheckedCustomer.emplace_back(made);
    });
    if (!o || !made)
        co_return;
    o->SetActive(true);
    engine::Ref<CustomerController> guest = made;

    // The companion starts at the guest's own position with a look other than the guest's. If no
    // such look exists, the guest simply comes alone.
    if (data.follow == kPair)
        if (engine::Object* companionPrefab = GetRandomCustomerPrefab(guest->id)) {
            const glm::vec3 beside = o->Position();
            engine::Object* companion =
                engine::Engine::Get().Instantiate(*companionPrefab, &GetObject(), [&](engine::Object& copy) {
                    copy.SetParent(nullptr);
                    copy.SetPosition(beside);
                    copy.transform.localRotation = 0;
                    auto* follower = copy.AddComponent<FollowerController>();
                    guest->AssignFollower(*follower);
                });
            if (companion)
                companion->SetActive(true);
        }

    // The guest may be destroyed during this frame, hence the check of the reference before it is
    // sent on.
    co_await engine::NextFrame();
    if (guest)
        SendToFirstStop(*guest);
}

// A guest handed to the pre-check-in station keeps the state it was spawned with. If the station
// is missing it falls through to the desk rather than being left without commands.
void CustomerFactory::SendToFirstStop(CustomerController& c) {
    if (c.customerData.preCheckIn != 0) {
        if (auto* station =
                PreCheckInMachine ? FindInterface<IPreCheckInMachine>(*PreCheckInMachine) : nullptr) {
            station->TakeCustomer(c.GetObject());
            return;
        }
        engine::LogWarningF("{}: the hotel has no pre-check-in station; the guest goes to the desk",
                            c.GetObject().Path());
    }
    // The state goes first: AddCustomerToQueue and AddCustomerToWaiting choose the line by it and
    // ignore any state but PreCheckIn and PreCheckOut.
    c.state = CustomerState::PreCheckIn;
    TakeCustomer(c);
}

std::shared_ptr<MoveCommand> CustomerFactory::GetMoveOutCommand() {
    // The command can outlive the desk, so the callback holds a reference that goes empty and not
    // a bare pointer. Taking the guest off the unchecked list is what lets SpawnLoop bring in
    // another.
    engine::Ref<CustomerFactory> self(this);
    std::function<void(engine::Object&)> leaving = [self](engine::Object& actor) {
        if (auto* c = GuestOf(actor); c && self)
            self->RemoveCustomerFromUnchecked(*c);
    };
    return std::make_shared<MoveCommand>(glm::vec2(PointOf(disposePos)), std::move(leaving));
}

// Guarded against duplicates, because Remove erases a single entry and a second one would hold a
// place under the queue limit until the guest is destroyed.
void CustomerFactory::AddCustomerToUnchecked(CustomerController& c) {
    if (!Holds(uncheckedCustomer, &c))
        uncheckedCustomer.emplace_back(&c);
}

void CustomerFactory::RemoveCustomerFromUnchecked(CustomerController& c) {
    Remove(uncheckedCustomer, &c);
}

void CustomerFactory::DisposeCustomer(CustomerController& c) {
    // A guest of a level that has ended counts for no level.
    if (c.ticket == GameController::CurrentTicket())
        totalCompletedCustomer += 1;
    // Only the active list is cleaned here. Entries in the lines and the unchecked list go empty
    // with the destroyed guest, and DropGone drops them on a later pass.
    Remove(activeCustomers, &c);
    engine::Engine::Get().Destroy(&c.GetObject());
}

// The order matters: the guest is disposed of only after the walk to the exit, since commands run
// in the order they were queued.
void CustomerFactory::LeaveHotel(CustomerController& c) {
    c.AddCommand(GetMoveOutCommand());
    c.AddCommand(std::make_shared<DisposeCommand>());
}

// --- the desk route

void CustomerFactory::TakeCustomer(CustomerController& c) {
    // A guest with nothing to pay for walks straight out.
    if (!(c.state == CustomerState::PreCheckOut && c.completedOrderIds.empty())) {
        // The first target lies three units left of the check-in head: with the head at x 2 the
        // guest makes for x -1. SteerLine gives it its real slot once it is in a line.
        c.AddCommand(
            std::make_shared<MoveToQueueCommand>(glm::vec2(TargetPos()) + glm::vec2(kWalkInFromHead, 0)));
        c.AddCommand(GetReceiptWaitCommand());
        engine::Ref<CustomerFactory> self(this);
        // The guest leaves the desk in two steps. This hook takes it off the waiting list, which
        // lets the next request show; the one below frees its slot in the line and its place under
        // the queue limit. AppendHook keeps whatever the hooks already did.
        AppendHook(c.onWaitTimeOut, [self](engine::Object& o) {
            if (auto* g = GuestOf(o); g && self)
                self->RemoveCustomerFromWaiting(*g);
        });
        AppendHook(c.onCompletedAnimTimeOut, [self](engine::Object& o) {
            if (auto* g = GuestOf(o); g && self) {
                self->RemoveCustomerFromUnchecked(*g);
                self->RemoveCustomerFromQueue(*g);
            }
        });
    }
    LeaveHotel(c);
}

float CustomerFactory::ReceiptGreenTime() const {
    auto* hotels = HotelDataController::Instance();
    const MachineData* data = hotels ? hotels->GetMachineDataById(receiptTableId) : nullptr;
    if (!data || data->workTimes.empty()) {
        if (!reportedNoReceiptTable_) {
            reportedNoReceiptTable_ = true;
            engine::LogErrorF("{}: no receipt table {} in the hotel tables; guests wait {} s in green",
                              GetObject().Path(), receiptTableId, kFallbackGreen);
        }
        return kFallbackGreen;
    }
    // The item's level counts from one and the table from zero, and the clamp covers both ends:
    // with three times, level 2 reads index 1, level 5 reads index 2 and level 0 reads index 0.
    const int last = static_cast<int>(data->workTimes.size()) - 1;
    return data->workTimes[static_cast<size_t>(std::clamp(ItemLevel(receiptTableId) - 1, 0, last))];
}

std::shared_ptr<WaitCommand> CustomerFactory::GetReceiptWaitCommand() {
    return std::make_shared<WaitCommand>(clerkPos.Get(),
                                         std::array<float, 3>{ReceiptGreenTime(), LINE_YELLOW, LINE_RED});
}

// Joining the line gives the guest a slot to walk to; it does not yet count as waiting. That
// happens in AddCustomerToWaiting, which may reorder the line.
void CustomerFactory::AddCustomerToQueue(CustomerController& c) {
    if (c.state == CustomerState::PreCheckIn)
        queueCustomers.emplace_back(&c);
    else if (c.state == CustomerState::PreCheckOut)
        queueOutCustomers.emplace_back(&c);
}

void CustomerFactory::AddCustomerToWaiting(CustomerController& c) {
    PlayFloorSound(guestCheckInClip);
    RingBell();
    if (c.state == CustomerState::PreCheckIn)
        Arrive(waitingCustomers, queueCustomers, c);
    else if (c.state == CustomerState::PreCheckOut)
        Arrive(waitingOutCustomers, queueOutCustomers, c);
}

// Zero means that no request is shown for the line. Resetting it when a guest leaves lets
// ShowRequest serve the new head on its next pass, and it is left alone if the guest was not
// waiting there.
void CustomerFactory::RemoveCustomerFromWaiting(CustomerController& c) {
    if (Remove(waitingCustomers, &c))
        totalQueueIn = 0;
    if (Remove(waitingOutCustomers, &c))
        totalQueueOut = 0;
}

void CustomerFactory::RemoveCustomerFromQueue(CustomerController& c) {
    Remove(queueCustomers, &c);
    Remove(queueOutCustomers, &c);
}

// The index is the guest's place in whichever line holds it, the check-in line being searched
// first; -1 means neither.
int CustomerFactory::GetQueueIndex(const CustomerController& c) const {
    for (const Guests* line : {&queueCustomers, &queueOutCustomers}) {
        auto it = std::find(line->begin(), line->end(), &c);
        if (it != line->end())
            return static_cast<int>(it - line->begin());
    }
    return -1;
}

// --- the line routine

void CustomerFactory::DropGone() {
    // A guest can be destroyed without passing through the removal methods, so the lists are
    // pruned here. Losing a waiting guest also resets the shown mark, or the next head would get
    // no request.
    DropDead(activeCustomers);
    DropDead(queueCustomers);
    DropDead(queueOutCustomers);
    DropDead(uncheckedCustomer);
    if (DropDead(waitingCustomers))
        totalQueueIn = 0;
    if (DropDead(waitingOutCustomers))
        totalQueueOut = 0;
}

// The sign of the step sets the way the line grows: check-in passes -1 and check-out +1. With the
// check-in head at x 5, the third guest (k = 2) stands at x 3 and 0.02 further back.
void CustomerFactory::SteerLine(const Guests& line, glm::vec3 head, float step) {
    auto* surface = engine::NavSurface::Current();
    if (!surface)
        return;
    for (int k = 0; k < static_cast<int>(line.size()); ++k) {
        auto* guest = line[k].Get();
        auto* agent = guest ? guest->GetObject().GetComponent<engine::NavAgent>() : nullptr;
        if (!agent)
            continue;
        const glm::vec3 slot = LineSlot(head, k, step);
        // The slot is snapped to the walkable surface, and the guest keeps its old destination
        // when nothing walkable is near. Comparing first avoids setting the same destination again
        // on every frame.
        if (auto point = surface->mesh().SamplePosition(glm::vec2(slot), WALKABLE_SEARCH_RADIUS))
            if (agent->destination() != *point)
                agent->SetDestination(*point);
    }
}

void CustomerFactory::ShowRequest(const Guests& line, const Guests& waiting, int& shown, int productId) {
    // Runs every frame but acts once per head, as long as shown stays nonzero. Holds also turns
    // down a head that has been destroyed, which makes the dereference below valid.
    if (shown != 0 || line.empty() || waiting.empty() || !Holds(line, waiting.front().Get()))
        return;
    shown = static_cast<int>(waiting.size());
    CustomerController& head = *waiting.front();
    head.ChangeClockType(true);
    // A negative productId asks for the guest's own room request: the room id plus follow, so room
    // 10 for a guest with a companion gives product 11. Check-out passes a fixed product instead.
    head.SpawnProductById(productId >= 0 ? productId : head.customerData.roomId + head.customerData.follow);
}

engine::Routine CustomerFactory::UpdateQueue() {
    for (;;) {
        // Pruning comes first, so that guests behind a vanished one close up within the same pass.
        DropGone();
        SteerLine(queueCustomers, TargetPos(), -kLineStep);
        ShowRequest(queueCustomers, waitingCustomers, totalQueueIn, -1);
        SteerLine(queueOutCustomers, PointOf(targetOutPos), kLineStep);
        ShowRequest(queueOutCustomers, waitingOutCustomers, totalQueueOut, CHECKOUT_REQUEST_PRODUCT);
        co_await engine::NextFrame();
    }
}

// --- check-in

bool CustomerFactory::HasFreeRoom(bool doubleOnly) const {
    // With doubleOnly set, a free single room does not count, as it cannot take a guest with a
    // companion.
    for (auto& r : restRooms)
        if (auto* room = dynamic_cast<IDeskRoom*>(r.Get()); room && room->IsFree())
            if (!doubleOnly || room->IsDoubleTable())
                return true;
    return false;
}

// Selecting the line assigns no room; it lights the rooms, and ActiveCustomer then names the guest
// to place. A head that has already left the line or changed state is ignored.
void CustomerFactory::OnSelectCheckInLine() {
    if (waitingCustomers.empty() || queueCustomers.empty())
        return;
    CustomerController* head = waitingCustomers.front().Get();
    if (!head || head->state != CustomerState::PreCheckIn || !Holds(queueCustomers, head))
        return;
    const CustomerData& data = head->customerData;
    const bool pair = data.follow == kPair;
    if (pair && HasFreeRoom(true)) {
        SetRoomFocusEffect(true, false);
        return;
    }
    if (!pair && HasFreeRoom(false)) {
        SetRoomFocusEffect(true, true);
        return;
    }
    // No fitting room is free, so the clerk's bubble shows the same product id as the guest's
    // request. The rooms are lit all the same, double ones only for a guest with a companion.
    if (clerkCharacter)
        clerkCharacter->ThrowBubble(BubbleType::NOROOM, data.follow + data.roomId);
    SetRoomFocusEffect(true, data.follow == 0);
}

// Each call restarts the timer that Update checks, so selecting the line again prolongs the focus.
// With isShow1Customer false only double rooms light up; with visibility false every room goes
// dark whatever the other argument.
void CustomerFactory::SetRoomFocusEffect(bool visibility, bool isShow1Customer) {
    timeStamp = Now();
    isRoomEffectActive = visibility;
    for (auto& r : restRooms)
        if (auto* room = dynamic_cast<IDeskRoom*>(r.Get()))
            room->ShowFocusEffect((isShow1Customer || room->IsDoubleTable()) && visibility);
}

// Applies to the same head that OnSelectCheckInLine would accept, and does nothing when there is
// none.
void CustomerFactory::NudgeCheckIn() {
    CustomerController* head = waitingCustomers.empty() ? nullptr : waitingCustomers.front().Get();
    if (!head || head->state != CustomerState::PreCheckIn || !Holds(queueCustomers, head))
        return;
    if (clerkCharacter)
        PlayFloorSound(clerkCharacter->errorHandClip);
    head->Nudge();
}

void CustomerFactory::Update() {
    if (isRoomEffectActive && Now() - timeStamp > ROOM_FOCUS_SECONDS)
        SetRoomFocusEffect(false, true);
}

// --- check-out

void CustomerFactory::OnSelectCheckOutLine() {
    // One check-out at a time: while the routine's handle is set, further selections are ignored.
    if (waitingOutCustomers.empty() || queueOutCustomers.empty() || CheckoutCoroutine)
        return;
    CustomerController* head = waitingOutCustomers.front().Get();
    if (!head || head->state != CustomerState::PreCheckOut || !Holds(queueOutCustomers, head))
        return;
    CheckoutCoroutine = StartRoutine(CheckCompleteOrders());
}

// Takes one guest through the check-out: the work runs for workTime, then comes the payment, and
// after a pause the guest is sent on. The guest is held by reference and tested after every wait,
// because it can vanish at any of them.
engine::Routine CustomerFactory::CheckCompleteOrders() {
    bool hasCheck = true;
    if (clerkCharacter)
        clerkCharacter->PlayAnimation(AssistantCharacter::CHECKOUT, false);
    SlideDrawer(true);
    engine::Ref<CustomerController> guest = waitingOutCustomers.front();
    // Must be set before the payment items are spawned, as SpawnOrderPaymentItems takes the number
    // of orders from this guest.
    checkoutGuest_ = guest;
    // The items are the paying guest's own: for 1.3 s after a check-out the line's head is still the
    // guest before.
    const std::vector<int> orders = guest->completedOrderIds;
    for (size_t i = 0; i < orders.size(); ++i)
        SpawnOrderPaymentItems(orders[i], static_cast<int>(i));
    double timeElapse = 0;
    co_await engine::NextFrame();
    for (;;) {
        timeElapse += engine::Engine::Get().time().deltaTime;
        // A work time of zero or less shows a full clock, which avoids dividing by zero; the loop
        // then ends on this same pass.
        if (workClock)
            Links().SetWorkFill(
                workClock->GetObject(),
                workTime > 0 ? std::min(1.0f, static_cast<float>(timeElapse / workTime)) : 1.0f, true);
        // Tested before the elapsed time, so a guest that stops waiting in the very frame the work
        // ends counts as lost and pays nothing. A destroyed guest ends up here as well.
        if (!Holds(waitingOutCustomers, guest.Get())) {
            hasCheck = false;
            break;
        }
        if (timeElapse >= workTime)
            break;
        co_await engine::NextFrame();
    }
    if (workClock)
        Links().HideClock(workClock->GetObject());
    PlayFloorSound(guestCheckOutClip);
    SlideDrawer(false);
    if (guest) {
        // Leaving the waiting list frees the request display for the next guest, while the place
        // in the line is given up separately by the guest's hook.
        RemoveCustomerFromWaiting(*guest);
        if (hasCheck) {
            guest->StopWaiting(CHECKOUT_HOOK_DELAY_MS);
            guest->PayOnCheckout();
            guest->PlayAnimation(CustomerController::LEAVE, false);
        }
        // Set whether or not the guest paid, so that it no longer passes the PreCheckOut test of
        // OnSelectCheckOutLine.
        guest->state = CustomerState::AfterCheckOut;
    }
    if (clerkCharacter)
        clerkCharacter->PlayAnimation(CharacterBase::IDLE, false);
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(
            Message(KivMessageType::OnCustomerCheckout,
                    std::vector<std::any>{std::any(guest ? guest->GetObject().Position() : glm::vec3(0))}));
    // Cleared after the message, so that a check-out never makes the clerk greet.
    CheckoutCoroutine = {};
    // The handle is already cleared, so the next check-out can begin while this routine is still
    // seeing its guest off.
    co_await engine::GameSeconds(kAfterCheckOut);
    if (!guest)
        co_return;
    // A guest that was not served may still have the rest of its earlier route queued; the ring is
    // emptied so that the commands added below start afresh.
    if (!hasCheck)
        guest->ClearCommands();
    co_await engine::GameSeconds(kBeforeNextStop);
    if (!guest)
        co_return;
    if (guest->customerData.postOrder > 0)
        HandToAfterCheckOut(*guest);
    // Queued after the station's turn, so the walk out follows whatever the station has put in the
    // ring.
    LeaveHotel(*guest);
}

void CustomerFactory::HandToAfterCheckOut(CustomerController& c) {
    if (auto* station =
            AfterCheckOutMachine ? FindInterface<IAfterCheckOutMachine>(*AfterCheckOutMachine) : nullptr) {
        station->TakeCustomer(c.GetObject());
        return;
    }
    engine::LogWarningF("{}: the hotel has no after-check-out station; the guest leaves",
                        c.GetObject().Path());
}

void CustomerFactory::SpawnOrderPaymentItems(int itemId, int index) {
    if (!orderPaymentItemPrefab || !orderPaymentItemHolder)
        return;
    // The count is kept at one or more because it divides the work time below.
    const size_t orders = checkoutGuest_ ? checkoutGuest_->completedOrderIds.size() : 0;
    const float n = static_cast<float>(std::max<size_t>(orders, 1));
    engine::Object* holder = orderPaymentItemHolder.Get();
    const glm::vec3 base = holder->Position();
    engine::Object* item =
        engine::Engine::Get().Instantiate(*orderPaymentItemPrefab, holder, [&](engine::Object& copy) {
            copy.SetPosition(base);
            copy.transform.localRotation = 0;
        });
    if (!item)
        return;
    item->SetActive(true);
    // The food becomes a child of the item and is moved to first place among its siblings; both
    // rise together when the item moves.
    engine::Object* food = Links().SpawnFoodById(itemId, *item);
    if (food)
        food->SetSiblingIndex(0);
    engine::Ref<OrderPaymentItem> payment = item->GetComponent<OrderPaymentItem>();
    if (payment) {
        payment->itemId = itemId;
        payment->food = food;
    }
    const int value = FoodValue(itemId);
    engine::Ref<engine::Object> foodRef = food;
    // The items take turns and together fill the work time: with 2 seconds and 4 orders each rises
    // for 0.5 seconds, and the one at index 2 starts at 1.0 and ends at 1.5. The value is shown on
    // the first step of the rise, not when the item is made.
    engine::Tween::To<float>(item, 0.0f, 1.0f, workTime / n,
                             [item, base, payment, value, started = false](const float& rise) mutable {
                                 if (!started) {
                                     started = true;
                                     if (payment)
                                         payment->ShowValue(value);
                                 }
                                 item->SetPosition(base + glm::vec3(0, rise, 0));
                             })
        .Delay(workTime * static_cast<float>(index) / n)
        .OnComplete([item, foodRef] {
            // The food is given back before the item is destroyed, since as a child it would be
            // destroyed along with it. Food that has since moved to another parent is left alone.
            if (auto* f = foodRef.Get(); f && f->parent() == item)
                Links().DisposeFood(*f);
            engine::Engine::Get().Destroy(item);
        });
}

void CustomerFactory::RingBell() {
    engine::Object* b = bell.Get();
    if (!b)
        return;
    // A bell rung again in mid-swing drops the old tweens; otherwise two sets would write the
    // scale at once. The spring back is delayed by exactly the length of the dip, so the two never
    // overlap.
    engine::Tween::KillAll(b);
    const glm::vec3 rest = bellScale_, dipped = rest * glm::vec3(kBellDip, 1);
    auto set = [b](const glm::vec3& v) { b->transform.localScale = v; };
    engine::Tween::To<glm::vec3>(b, rest, dipped, kBellDipSeconds, set).Ease(engine::Ease::EaseOut);
    engine::Tween::To<glm::vec3>(b, dipped, rest, kBellBackSeconds, set)
        .Delay(kBellDipSeconds)
        .Ease(engine::Ease::OutBack);
}

void CustomerFactory::SlideDrawer(bool open) {
    engine::Object* d = registerDrawer.Get();
    if (!d)
        return;
    // The last call wins: a drawer told to close while still opening gives up the first slide and
    // ends at the stored closed position.
    engine::Tween::KillAll(d);
    engine::TweenLocalPosition(*d, open ? drawerClosed_ + kDrawerOut : drawerClosed_, kDrawerSeconds)
        .Ease(open ? engine::Ease::EaseOut : engine::Ease::EaseIn);
}

void CustomerFactory::ChangeClock() {
    // The old clock is hidden before the pointer changes, since afterwards nothing here would
    // reach it through workClock. A multiplier below one, meaning faster work, selects the boost
    // clock.
    if (workClock)
        Links().HideClock(workClock->GetObject());
    workClock = MachineBase::TimeMultiplier() < 1 ? workClockBoost : workClockNormal;
}

// --- messages

void CustomerFactory::Greet(const Message& message, bool unlessCheckingOut) {
    AssistantCharacter* clerk = clerkCharacter.Get();
    if (!clerk || !clerk->CanAddCommand())
        return;
    // The clerk greets only from its post, within 0.2 units in x and y, so a clerk that is away on
    // an errand is not interrupted.
    if (glm::distance(glm::vec2(clerk->GetObject().Position()), glm::vec2(PointOf(clerkPos))) >
        kGreetDistance)
        return;
    if (unlessCheckingOut && CheckoutCoroutine)
        return;
    const glm::vec3* at = message.Get<glm::vec3>(0);
    // The clerk is flipped when the guest stands to its right; a message without a position leaves
    // it unflipped.
    const bool flip = at && clerk->GetObject().Position().x < at->x;
    clerk->AddCommand(std::make_shared<NullCommand>());
    clerk->AddCommand(std::make_shared<AnimateCommand>(AssistantCharacter::GREET, flip));
}

void CustomerFactory::Handle(const Message& message) {
    switch (message.type) {
    case KivMessageType::OnCustomerBecameFirst:
    case KivMessageType::OnCustomerCheckout: Greet(message, true); break;
    case KivMessageType::OnCustomerCheckin: Greet(message, false); break;
    case KivMessageType::OnGameStart:
        totalCompletedCustomer = 0;
        totalSpawnedCustomer = 0;
        // A line routine left from an earlier start is stopped first, or two would steer the same
        // lines.
        if (lineRoutine_)
            StopRoutine(lineRoutine_);
        lineRoutine_ = StartRoutine(UpdateQueue());
        // A check-out stopped by the level's end never reaches the line that clears its handle.
        // Left set, it would block every check-out of the new level.
        CheckoutCoroutine = {};
        if (clerkCharacter)
            if (auto* agent = clerkCharacter->GetObject().GetComponent<engine::NavAgent>())
                agent->SetDestination(glm::vec2(PointOf(clerkPos)));
        break;
    case KivMessageType::OnGamePlay: ChangeClock(); [[fallthrough]];
    case KivMessageType::OnActivateEnergyBuff:
        // Both factors scale the base time: a multiplier of 0.5 with a buff of 1 halves it. A
        // running check-out compares against workTime each frame, so a change takes effect at
        // once, but payment items already rising keep their old pace.
        workTime = CHECKOUT_WORK_SECONDS * MachineBase::TimeMultiplier() * Links().EnergyBuff();
        break;
    case KivMessageType::OnGameEnd:
        // StopAllRoutines cuts a running check-out before it can close the drawer and hide its
        // clock, so both are done here.
        SlideDrawer(false);
        queueCustomers.clear();
        waitingCustomers.clear();
        activeCustomers.clear();
        HideWorkClocks();
        StopAllRoutines();
        break;
    default: break;
    }
}

} // namespace brellow
