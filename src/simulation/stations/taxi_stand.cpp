/*
 * Serves guests who have checked out by calling each a taxi, and drives that taxi. CompleteWork
 * takes the payment, queues the guest's walk to the stop and creates the car, which from then on
 * runs its own routine: drive in, signal the passenger, stand for a while, drive off and destroy
 * itself. Stand and car share only the fields set in CallTaxi, and the car tells the guest it has
 * arrived through conditionWait.
 */
#include "simulation/stations/taxi_stand.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/level/floor_services.h"

#include <algorithm>

namespace brellow {

// --- the stand

TaxiMachine::TaxiMachine() {
    itemId = TAXI;
    offSet = QUEUE_STEP;
    dropsGoneHeads = true;
}

void TaxiMachine::TakeCustomer(engine::Object& customer) {
    auto* guest = HandedGuest(customer);
    if (!guest)
        return;
    // The place follows from the number waiting before this guest is added, so the first guest
    // gets place 0 plus the shift.
    const glm::vec3 walk = QueuePlace(line.waitingCustomers.size()) + WALK_SHIFT;
    line.Take(*guest, glm::vec2(walk), *this, &GetObject(), GuestQueue::StationPatience());
    HookRemoval(*guest);
}

void TaxiMachine::HookRemoval(CustomerController& guest) {
    engine::Ref<TaxiMachine> self(this);
    AppendHook(guest.onCompletedAnimTimeOut, [self](engine::Object& c) {
        if (self)
            self->RemoveCustomerFromQueue(c);
    });
}

bool TaxiMachine::HeadReady(const CustomerController& head) const {
    // Serving and leaving both set the state to Done, so a served guest still standing at place 0
    // is not announced again.
    return head.state == CustomerState::AfterCheckOut;
}

void TaxiMachine::BeforeAnnounce(CustomerController& head) {
    if (engine::Object* figure = head.SpineTransform())
        figure->transform.localYaw = 0;
    // Runs as its own routine because the upkeep goes straight on to await the announcement; the
    // figure is turned forward now and once more after the request delay.
    StartRoutine(FaceAgainWithRequest(&head));
}

engine::Routine TaxiMachine::FaceAgainWithRequest(engine::Ref<CustomerController> head) {
    co_await engine::GameSeconds(GuestQueue::REQUEST_DELAY);
    // The guest may have been served, lost or destroyed during the delay.
    if (head && head->IsWaiting())
        if (engine::Object* figure = head->SpineTransform())
            figure->transform.localYaw = 0;
}

void TaxiMachine::CompleteWork() {
    // With nobody waiting, no coins are paid and no taxi is called.
    CustomerController* guest = ServeFirstWaiting(SERVED_DELAY_MS);
    if (!guest)
        return;
    guest->state = CustomerState::Done;
    guest->SpawnTargetProp(static_cast<int>(TargetPropKind::Coins));
    PayForItem(*guest);
    HookRemoval(*guest);
    PlayStationAnimation("Completed");
    CallTaxi(*guest);
    // The order of the commands matters: walk to the stop, wait there, then be disposed of.
    // Without a stop the guest waits where it stands.
    if (taxiWaitPos)
        guest->AddCommand(std::make_shared<MoveCommand>(glm::vec2(taxiWaitPos->Position())));
    guest->AddCommand(std::make_shared<WaitConditionCommand>(*guest));
    guest->AddCommand(std::make_shared<DisposeCommand>());
}

void TaxiMachine::CallTaxi(CustomerController& passenger) {
    if (!taxiPrefab) {
        engine::LogErrorF("{}: no taxi to call; its guest waits at the stop", GetObject().Path());
        return;
    }
    auto& self = GetObject();
    engine::Object* car = engine::Engine::Get().Instantiate(*taxiPrefab, &self);
    if (!car)
        return;
    car->SetParent(nullptr); // a root of the stand's own scene: it drives on after the stand has gone
    car->SetActive(true);
    car->SetPosition(spawnPoint ? spawnPoint->Position() : self.Position());
    car->transform.localRotation = 0;
    auto* taxi = car->GetComponent<Taxi>();
    if (!taxi) {
        engine::LogErrorF("{}: its taxi {} has no Taxi to drive it", self.Path(), car->Path());
        return;
    }
    // Set in the same frame as the activation above, since the car's routine reads these after
    // waiting just one frame.
    taxi->target = taxiWaitPos;
    taxi->disposePoint = finalPoint;
    taxi->currentCustomer = &passenger;
}

void TaxiMachine::RemoveCustomerFromQueue(engine::Object& customer) {
    if (auto* guest = customer.GetComponent<CustomerController>())
        guest->state = CustomerState::Done;
    line.Remove(customer);
}

// --- the car

glm::vec3 DriveStep(glm::vec3 from, glm::vec3 to, float speed, float deltaTime) {
    const glm::vec3 toward = to - from;
    const float distance = glm::length(toward);
    // Mended: the step is cut at the point itself, so the car can't overshoot it and swing round it.
    const float step = std::min({speed * deltaTime, Taxi::MAX_STEP, distance});
    // If 0.1 remains and the frame allows 0.2, the step is cut to 0.1 and the exact point is
    // returned. This also catches a distance of 0 before the division below.
    if (step >= distance)
        return to;
    return from + toward / distance * step;
}

void Taxi::OnEnable() {
    StartRoutine(ProcessWork());
}

void Taxi::Play(const char* state) {
    if (animator)
        animator->Play(state);
}

engine::Routine Taxi::ProcessWork() {
    // The stand sets the stop, the leaving point and the passenger right after making the car.
    co_await engine::NextFrame();
    Play(WORK);
    // The stop is approached at a slightly different depth, STOP_DEPTH less in z. Without a stop
    // the car plays its arrival where it was created.
    if (target)
        co_await SetDestination(target->Position() - glm::vec3(0, 0, STOP_DEPTH));
    Play(COMPLETED);
    PlayFloorSound(hornClip);
    // The passenger may have gone while the car was on its way; the car then carries on without
    // it.
    if (CustomerController* passenger = currentCustomer.Get())
        passenger->conditionWait = true;
    co_await engine::GameSeconds(STAND_SECONDS);
    Play(WORK);
    if (disposePoint)
        co_await SetDestination(disposePoint->Position());
    // Reached only after the drive away has finished, or right after the stand time when there is
    // no leaving point.
    engine::Engine::Get().Destroy(&GetObject());
}

engine::Routine Taxi::SetDestination(glm::vec3 destination) {
    auto& car = GetObject();
    // The art faces left; a car heading right is turned round.
    if (destination.x != car.Position().x)
        car.transform.localYaw = destination.x > car.Position().x ? 180.0f : 0.0f;
    // Each step is taken after a frame wait, with that frame's time. The speed must be above 0, or
    // a distant point is never reached.
    while (glm::distance(car.Position(), destination) >= ARRIVE_DISTANCE) {
        co_await engine::NextFrame();
        const auto dt = static_cast<float>(engine::Engine::Get().time().deltaTime);
        car.SetPosition(DriveStep(car.Position(), destination, speed, dt));
    }
    // Closes the gap of less than ARRIVE_DISTANCE that the loop can leave.
    car.SetPosition(destination);
}

} // namespace brellow
