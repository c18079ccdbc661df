#pragma once
// The taxi stand, one of the two stops after check-out. A paid guest whose record asks for it queues
// at the stand and the head asks for a taxi; each work cycle of the assistant serves the earliest guest
// handed over: the taxi's value goes into the level's coins and a taxi is called. The car (Taxi) drives
// in to the stop, lets its passenger go once both are there, waits a second and drives off; the served
// guest walks to the stop and leaves the floor with the car. A guest whose patience runs out takes the
// front desk's way out instead.
#include "engine/anim/animator.h"
#include "simulation/stations/route_machine.h"

namespace brellow {

class CustomerController;

// One frame of a drive from `from` toward `to`: `speed` x `deltaTime` along the straight line, at most
// one unit, and never past `to`: a step that would reach it ends on it, so a slow frame can't carry the
// car to and fro across its point.
glm::vec3 DriveStep(glm::vec3 from, glm::vec3 to, float speed, float deltaTime);

class TaxiMachine : public RouteMachine, public IAfterCheckOutMachine {
    COMPONENT(TaxiMachine, RouteMachine)
public:
    static constexpr int TAXI = 2600;
    static constexpr int SERVED_DELAY_MS = 100; // the served wait's end
    static constexpr glm::vec3 QUEUE_STEP{1, 0, 0.01f};
    static constexpr glm::vec3 WALK_SHIFT{0.01f, 0, 0}; // the walk ends a little past the guest's place

    engine::Ref<engine::Object> taxiPrefab;  // the car; carries a Taxi
    engine::Ref<engine::Object> taxiWaitPos; // where cars stop and served guests walk to
    engine::Ref<engine::Object> spawnPoint;  // where cars appear
    engine::Ref<engine::Object> finalPoint;  // where cars drive off to
    FIELDS(taxiPrefab, taxiWaitPos, spawnPoint, finalPoint)

    TaxiMachine();

    // The front desk's hand-over after check-out, once per guest, in state AfterCheckOut. The desk's
    // walk out and dispose follow the commands queued here: they are the way out of a guest that isn't
    // served. A locked stand takes guests too.
    void TakeCustomer(engine::Object& customer) override;
    void OnSelectPostMachine() { TapHandler(); }
    OPERATIONS(OnSelectPostMachine)
    // Serves the earliest guest handed over, wherever it stands (also the magic hat): pays the taxi,
    // calls a car and sends the guest to the stop.
    void CompleteWork() override;
    // The guest's wait here has ended: it leaves both lists, done with the stand.
    void RemoveCustomerFromQueue(engine::Object& customer);

protected:
    // Only a guest still waiting for its taxi is announced.
    bool HeadReady(const CustomerController& head) const override;
    // The head faces the floor's way, and again when its request shows.
    void BeforeAnnounce(CustomerController& head) override;

private:
    void HookRemoval(CustomerController& guest);
    void CallTaxi(CustomerController& passenger);
    engine::Routine FaceAgainWithRequest(engine::Ref<CustomerController> head);
};

// The car the stand calls for each guest it serves.
class Taxi : public engine::Component {
    COMPONENT(Taxi, engine::Component)
public:
    static constexpr float ARRIVE_DISTANCE = 0.1f;        // closer than this, the car is put on its point
    static constexpr float MAX_STEP = 1;                  // units a frame at most
    static constexpr float STOP_DEPTH = 0.01f;            // the car stops just in front of the stop point
    static constexpr double STAND_SECONDS = 1;            // game seconds at the stop after the release
    static constexpr const char* WORK = "Work";           // driving
    static constexpr const char* COMPLETED = "Completed"; // standing at the stop

    float speed = 6; // units per game second
    engine::Ref<engine::Animator> animator;
    std::string hornClip; // as the car pulls up
    FIELDS(speed, animator, hornClip)

    // Set by the stand when it makes the car.
    engine::Ref<engine::Object> target;              // the stop
    engine::Ref<engine::Object> disposePoint;        // where it drives off to
    engine::Ref<CustomerController> currentCustomer; // the passenger

    void OnEnable() override;

    // The whole run: in, the passenger let go, a second, off, gone.
    engine::Routine ProcessWork();
    // One drive to a point; the car faces the way it goes.
    engine::Routine SetDestination(glm::vec3 destination);

private:
    void Play(const char* state);
};

} // namespace brellow
