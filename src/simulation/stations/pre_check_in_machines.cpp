/*
 * Serves guests before they join the check-in line, and charges them for it. TakeCustomer places a
 * guest in the station's own line; PassGuest takes a served one off the waiting list, collects the
 * price and, after two delays, hands the guest to CustomerFactory. The pre-check-in desk serves
 * one waiting guest per finished job, while the welcome gate's job only starts a time window in
 * which heads of the line may pass. Both stop the guest's waiting before they call PassGuest.
 */
#include "simulation/stations/pre_check_in_machines.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/tables/hotel_data_controller.h"
#include "simulation/floor/floor_links.h"
#include "simulation/floor/floor_state.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/level/floor_services.h"

#include <algorithm>

namespace brellow {

// The price follows the station's level: with three entries, level 1 takes the first and level 5
// the last. A missing service or an empty list costs nothing.
int PreCheckInPrice(const IngredientData* service, int stationLevel) {
    if (!service || service->golds.empty())
        return 0;
    const int last = static_cast<int>(service->golds.size()) - 1;
    return service->golds[static_cast<size_t>(std::clamp(stationLevel - 1, 0, last))];
}

// --- what both kinds share

PreCheckInMachine::PreCheckInMachine() {
    offSet = QUEUE_STEP;
    // A lost guest can be gone before it has left the line; a gone head never blocks it.
    dropsGoneHeads = true;
}

void PreCheckInMachine::TakeCustomer(engine::Object& customer) {
    auto* guest = HandedGuest(customer);
    if (!guest)
        return;
    auto* desk = CustomerFactory::Instance();
    // An inactive station is skipped: the guest goes straight to the check-in line, without
    // payment and without counting as served.
    if (!GetObject().activeInHierarchy()) {
        guest->state = CustomerState::PreCheckIn;
        if (desk)
            desk->TakeCustomer(*guest);
        return;
    }
    // The line's size before the guest joins is the guest's index, so with two waiting the
    // newcomer gets place 2.
    line.Take(*guest, glm::vec2(QueuePlace(line.waitingCustomers.size())), *this, WaitFacing(),
              GuestQueue::StationPatience());
    // These two take effect only for a guest whose patience runs out here: served guests have their
    // ring emptied first.
    if (desk)
        guest->AddCommand(desk->GetMoveOutCommand());
    // Queued behind the walk out, so the guest is disposed of only after leaving.
    guest->AddCommand(std::make_shared<DisposeCommand>());
    // The hook belongs to the guest and may fire after the station is gone, hence the checked
    // reference instead of a plain this.
    engine::Ref<PreCheckInMachine> self(this);
    AppendHook(guest->onCompletedAnimTimeOut, [self](engine::Object& c) {
        if (self)
            self->RemoveCustomerFromQueue(c);
    });
}

void PreCheckInMachine::RemoveCustomerFromQueue(engine::Object& customer) {
    line.Remove(customer);
}

void PreCheckInMachine::RemoveCustomerFromWaiting(engine::Object& customer) {
    line.RemoveWaiting(customer);
}

void PreCheckInMachine::PassGuest(CustomerController& guest) {
    // The gate's HeadReady asks for a count of 0, so a guest counted here is not ready there
    // again.
    guest.preCheckInCompleted += 1;
    RemoveCustomerFromWaiting(guest.GetObject());
    Pay(guest);
    StartAsync(ToCheckInLine(&guest));
}

void PreCheckInMachine::Pay(CustomerController& guest) {
    const IngredientData* service = nullptr;
    if (auto* hotels = HotelDataController::Instance())
        service = hotels->GetIngredientById(itemId);
    if (!service)
        engine::LogErrorF("{}: no item {} in the hotel tables; the service is free", GetObject().Path(),
                          itemId);
    // Two ids are at work: itemId names the service that is sold, id the station whose level picks
    // the price. With an unknown item the price is 0 and the guest still passes.
    const int price = PreCheckInPrice(service, ItemLevel(id));
    GameController::CountOn(&GameController::coinGain, price, guest.ticket);
    guest.SpawnCoinEffect(price);
    guest.SpawnTargetProp(static_cast<int>(TargetPropKind::Coins));
}

engine::Async<> PreCheckInMachine::ToCheckInLine(engine::Ref<CustomerController> guest) {
    // These waits use real seconds, unlike the game seconds of the work cycle. The guest can
    // vanish during either one, so the reference is tested after each.
    co_await engine::RealSeconds(LIKE_DELAY);
    if (!guest)
        co_return;
    guest->PlayAnimation(CustomerController::LIKE, false);
    guest->state = CustomerState::PreCheckIn;
    co_await engine::RealSeconds(DESK_DELAY);
    if (!guest)
        co_return;
    if (auto* desk = CustomerFactory::Instance())
        desk->TakeCustomer(*guest);
}

// --- the pre-check-in desk

bool SimplePreCheckInMachine::HasCustomer(int) const {
    return line.HasWaiting();
}

void SimplePreCheckInMachine::TapHandler() {
    // The check reads the line when it is called, not at the tap, so a guest who left in between
    // no longer counts.
    QueueTask([this](int payload) { return HasCustomer(payload); });
}

bool SimplePreCheckInMachine::HeadReady(const CustomerController& head) const {
    return head.state == CustomerState::Start;
}

void SimplePreCheckInMachine::CompleteWork() {
    // Serving ends even when the line has emptied during the work; only the payment and the
    // handover need a guest.
    EndServing();
    CustomerController* guest = line.FirstWaiting();
    if (!guest)
        return;
    guest->StopWaiting(SERVED_DELAY_MS);
    PassGuest(*guest);
}

// --- the welcome gate

void WelcomeGate::Awake() {
    PreCheckInMachine::Awake();
    // Lets the pattern's pause, resume and level skin drive the gate, unless another controller
    // was assigned.
    if (!animationController)
        animationController = gate;
}

void WelcomeGate::TapHandler() {
    const glm::vec2 stand = glm::vec2(target ? target->Position() : GetObject().Position());
    // A plain move without a check: the gate may be worked with nobody in line, since the job
    // opens a window and serves no one directly.
    QueueTask(std::make_shared<MoveCommand>(stand, indexTag));
}

bool WelcomeGate::HeadReady(const CustomerController& head) const {
    return head.preCheckInCompleted == 0;
}

bool WelcomeGate::PassHead(CustomerController& head) {
    // A closed gate leaves the head untouched, still waiting, and reports false.
    if (!IsOpen())
        return false;
    head.StopWaiting(SERVED_DELAY_MS);
    CompleteTakingCustomer(head);
    return true;
}

void WelcomeGate::CompleteTakingCustomer(CustomerController& guest) {
    PassGuest(guest);
}

void WelcomeGate::CompleteWork() {
    EndServing();
    // Refills the window instead of extending it: with a maximum of 10 and 4 left, the result is
    // 10, not 14.
    timeLeft = timeActiveMax;
    if (gate)
        gate->PlayAnimation(WORK_STATE);
    PlayFloorSound(workClip);
}

void WelcomeGate::InitMachine() {
    PreCheckInMachine::InitMachine();
    if (activeClock)
        Links().HideClock(*activeClock);
    if (!isMachineUnlocked)
        return;
    // Closes a gate still open from the level before. Without active times in the table,
    // timeActiveMax keeps its value.
    timeLeft = 0;
    const MachineData* data = nullptr;
    if (auto* hotels = HotelDataController::Instance())
        data = hotels->GetMachineDataById(id);
    if (data && !data->activeTimes.empty()) {
        const int last = static_cast<int>(data->activeTimes.size()) - 1;
        timeActiveMax = data->activeTimes[static_cast<size_t>(std::clamp(ItemLevel(id) - 1, 0, last))];
    }
    if (gate)
        gate->PlayAnimation(IDLE_STATE);
}

void WelcomeGate::Update() {
    if (timeLeft <= 0)
        return;
    timeLeft -= static_cast<float>(engine::Engine::Get().time().deltaTime);
    // This clock runs down, unlike the work clock: 3 left of 12 seconds shows 0.25. The step that
    // reaches 0 falls through and closes the gate once, because later frames return at the top.
    if (timeLeft > 0) {
        if (activeClock)
            Links().SetWorkFill(*activeClock,
                                timeActiveMax > 0 ? std::clamp(timeLeft / timeActiveMax, 0.0f, 1.0f) : 0.0f,
                                true);
        return;
    }
    if (activeClock) {
        Links().SetWorkFill(*activeClock, 1, false);
        Links().HideClock(*activeClock);
    }
    if (gate)
        gate->PlayAnimation(IDLE_STATE);
}

void WelcomeGate::OnLevelEnd() {
    PreCheckInMachine::OnLevelEnd();
    if (activeClock)
        Links().HideClock(*activeClock);
}

} // namespace brellow
