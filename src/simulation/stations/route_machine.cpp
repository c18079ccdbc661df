/*
 * Runs a guest line and a timed work cycle side by side for the stations built on it. From level
 * start one routine keeps the line moving and announces or passes its head, while Work() starts a
 * separate countdown that finishes in EndCycle with the station's own CompleteWork. The two meet
 * in `line`: the upkeep reads it, and serving takes guests off its waiting list. A new Work()
 * replaces the running cycle rather than adding a second one.
 */
#include "simulation/stations/route_machine.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "simulation/floor/floor_links.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/level/floor_services.h"

#include <algorithm>

namespace brellow {

glm::vec3 RouteMachine::QueuePlace(size_t k) const {
    const glm::vec3 origin = queueTarget ? queueTarget->Position() : GetObject().Position();
    return GuestQueue::Place(origin, offSet, k);
}

RouteMachine::RouteMachine() {
    listensToDataChange = true;
}

// --- the cycle

void RouteMachine::EndServing() {
    // When EndCycle leads here the time is already at or below 0, so Idle is played only if
    // serving cuts a cycle short. Zeroing the time makes a CountDown still running leave its loop
    // on its next frame.
    if (timeRemain > 0 && character)
        character->PlayAnimation(CharacterBase::IDLE, false);
    timeRemain = 0;
}

CustomerController* RouteMachine::ServeFirstWaiting(int servedDelayMs) {
    CustomerController* guest = line.FirstWaiting();
    if (!guest)
        return nullptr;
    // Only the waiting list loses the guest here; it keeps its place in queueCustomers while the
    // served delay runs.
    line.RemoveWaiting(guest->GetObject());
    guest->StopWaiting(servedDelayMs);
    EndServing();
    return guest;
}

void RouteMachine::PayForItem(CustomerController& guest) {
    const auto* products = ProductFactory::Instance();
    const int reward = products ? products->GetFoodReward(itemId) : 0;
    GameController::CountOn(&GameController::coinGain, reward, guest.ticket);
    guest.SpawnCoinEffect(reward);
}

void RouteMachine::Work() {
    isWorkDone = false;
    // Without this stop, two countdowns would both subtract from timeRemain and both end in a
    // serving.
    if (cycle_)
        StopRoutine(cycle_);
    cycle_ = {};
    if (!CanProcessWork()) {
        isWorkDone = true;
        return;
    }
    if (character)
        character->PlayAnimation(AssistantCharacter::WORK, false);
    ShowWorking(true);
    timeRemain = workDuration;
    if (timeRemain > 0)
        cycle_ = StartRoutine(CountDown());
    else
        EndCycle();
}

engine::Routine RouteMachine::CountDown() {
    while (timeRemain > 0) {
        co_await engine::NextFrame();
        timeRemain -= static_cast<float>(engine::Engine::Get().time().deltaTime);
        // With a workDuration of 2 and 0.5 left, the fill is 1 - 0.25 = 0.75. The last frame
        // usually takes timeRemain below 0, which the clamp holds at 1.
        const float fill = workDuration > 0 ? std::clamp(1 - timeRemain / workDuration, 0.0f, 1.0f) : 1.0f;
        if (workClock)
            Links().SetClockFill(*workClock, fill, PROGRESS_FACE);
    }
    EndCycle();
}

void RouteMachine::EndCycle() {
    HideWorkClock();
    ShowWorking(false);
    CompleteWork();
    // Set last, so the work counts as done only once CompleteWork has returned.
    isWorkDone = true;
}

void RouteMachine::InitMachine() {
    PatternMachine::InitMachine();
    if (cycle_)
        StopRoutine(cycle_);
    cycle_ = {};
    if (!isMachineUnlocked)
        return;
    ShowWorking(false);
    ApplyLevelSkin();
}

void RouteMachine::ShowWorking(bool working) {
    PlayStationAnimation(working ? "Work" : "Idle");
    if (working)
        PlayFloorSound(workClip);
}

void RouteMachine::OnDisable() {
    // Forgets the handle, so a later Work() or InitMachine() has no old cycle to stop.
    cycle_ = {};
    PatternMachine::OnDisable();
}

// --- the line

void RouteMachine::OnLevelStart() {
    StartRoutine(UpdateQueue());
}

void RouteMachine::OnLevelEnd() {
    StopAllRoutines();
    cycle_ = {};
    HideWorkClock();
    line.Clear();
}

engine::Routine RouteMachine::UpdateQueue() {
    for (;;) {
        if (dropsGoneHeads)
            line.DropGoneHeads();
        line.Steer(QueuePlace(0), offSet);
        bool announced = false;
        if (CustomerController* head = line.Head(); head && line.HeadAt(QueuePlace(0)) && HeadReady(*head)) {
            // A head that PassHead lets through is never announced. An announcement is awaited, so
            // steering and AfterUpkeep pause until it finishes.
            if (!PassHead(*head) && line.HeadNeedsAnnouncing()) {
                BeforeAnnounce(*head);
                announced = true;
                co_await line.Announce(head, itemId);
            }
        }
        if (!announced)
            AfterUpkeep();
        co_await engine::NextFrame();
    }
}

CustomerController* RouteMachine::HandedGuest(engine::Object& customer) {
    auto* guest = customer.GetComponent<CustomerController>();
    if (!guest)
        engine::LogErrorF("{}: was handed {}, which is no guest", GetObject().Path(), customer.Path());
    return guest;
}

bool RouteMachine::HasWaitingCustomer(int) const {
    return line.HasWaiting();
}

void RouteMachine::TapHandler() {
    QueueTask([this](int id) { return HasWaitingCustomer(id); });
}

} // namespace brellow
