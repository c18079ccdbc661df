#pragma once
// The stops some hotels have before the front desk. A new guest that asks for one is handed here by
// the spawner instead of the check-in line: it queues with its patience clock, is served, pays for
// the service at the station's own level, and walks on to the check-in line. A guest whose patience
// runs out here is lost and walks out.
//
//  SimplePreCheckInMachine  the pre-check-in desk: the assistant serves one guest a work cycle.
//  WelcomeGate              a work cycle opens the gate for a while; while it is open every guest that
//                           reaches the head of the line passes at once.
#include "simulation/stations/route_machine.h"

namespace brellow {

class CustomerController;
struct IngredientData;

// The price of a service: the service item's golds at the station's own level (not the item's).
int PreCheckInPrice(const IngredientData* service, int stationLevel);

// What both kinds share: the hand-over, the head test, letting a served guest through to the desk,
// and the payment.
class PreCheckInMachine : public RouteMachine, public IPreCheckInMachine {
    COMPONENT(PreCheckInMachine, RouteMachine)
public:
    static constexpr int SERVED_DELAY_MS = 1300; // the served wait's end, after which it leaves the line
    static constexpr double LIKE_DELAY = 0.1;    // real seconds from serving to "Like"
    static constexpr double DESK_DELAY = 1.233;  // and from then on to the check-in line
    static constexpr glm::vec3 QUEUE_STEP{-1, 0, 0.01f};

    PreCheckInMachine();

    // The spawner's hand-over. A station that isn't active in the scene sends the guest straight on to
    // the check-in line.
    void TakeCustomer(engine::Object& customer) override;
    void OnSelectPreMachine() { TapHandler(); }
    OPERATIONS(OnSelectPreMachine)

    // The guest's wait here has ended (served or out of patience): it leaves both lists.
    void RemoveCustomerFromQueue(engine::Object& customer);
    void RemoveCustomerFromWaiting(engine::Object& customer);

protected:
    // What the waiting guest faces.
    virtual engine::Object* WaitFacing() const = 0;
    // The served guest: one more service counted, off the waiting list, paid; then, in real time,
    // "Like" and the check-in line, unless it has gone by then.
    void PassGuest(CustomerController& guest);
    void Pay(CustomerController& guest);

private:
    engine::Async<> ToCheckInLine(engine::Ref<CustomerController> guest);
};

class SimplePreCheckInMachine : public PreCheckInMachine {
    COMPONENT(SimplePreCheckInMachine, PreCheckInMachine)
public:
    // The walk's precheck: somebody waits (the payload is not read).
    bool HasCustomer(int payload) const;
    // Serves the earliest guest sent here, wherever it stands (also the magic hat).
    void CompleteWork() override;

protected:
    void TapHandler() override;
    engine::Object* WaitFacing() const override { return target.Get(); }
    bool HeadReady(const CustomerController& head) const override;
};

class WelcomeGate : public PreCheckInMachine {
    COMPONENT(WelcomeGate, PreCheckInMachine)
public:
    static constexpr const char* IDLE_STATE = "Idle"; // closed
    static constexpr const char* WORK_STATE = "Work"; // open
    static constexpr int CLOSING_FACE = 2;            // the open clock's last look

    engine::Ref<engine::Object> activeClock;      // the time the gate stays open
    engine::Ref<MecanimAnimationController> gate; // its "Idle" and "Work"
    FIELDS(activeClock, gate)

    float timeLeft = -1;     // open time left; the gate is open while it is above 0
    float timeActiveMax = 0; // open time of one opening at the gate's level

    bool IsOpen() const { return timeLeft > 0; }
    // Its animation is the gate's own.
    void Awake() override;
    // Opens the gate for its whole open time, with its sound (also the magic hat).
    void CompleteWork() override;
    void InitMachine() override;
    void Update() override;
    // Lets one guest through: served, paid, and on to the check-in line.
    void CompleteTakingCustomer(CustomerController& guest);

protected:
    void TapHandler() override;
    bool CanProcessWork() override { return true; }
    engine::Object* WaitFacing() const override { return queueTarget.Get(); }
    bool HeadReady(const CustomerController& head) const override;
    bool PassHead(CustomerController& head) override;
    // The gate opens only when a cycle ends, not while the assistant works at it.
    void ShowWorking(bool) override {}
    void OnLevelEnd() override;
};

} // namespace brellow
