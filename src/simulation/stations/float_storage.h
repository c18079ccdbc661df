#pragma once
// The float storage, the other stop after check-out. Paid guests whose record asks for it gather on
// both sides of the storage's centre point, keeping to the side they stand on, and the guest whose turn
// it is asks for a float; each work cycle of the assistant serves the earliest guest handed over: the
// guest gets a float to carry, the float's value goes into the level's coins, and the guest walks off to
// the leaving point and is gone. A guest whose patience runs out takes the front desk's way out instead.
#include "simulation/stations/route_machine.h"

namespace brellow {

class CustomerController;

class FloatStorage : public RouteMachine, public IAfterCheckOutMachine {
    COMPONENT(FloatStorage, RouteMachine)
public:
    static constexpr int FLOAT = 4700;
    static constexpr int SERVED_DELAY_MS = 100; // the served wait's end
    static constexpr glm::vec3 QUEUE_STEP{0.25f, 0, 0.01f};
    static constexpr glm::vec3 CARRY_AT{0, 0.5f, -0.01f}; // the float on its guest
    static constexpr float SIDE_GAP = 1;                  // the first place on each side, off the centre
    static constexpr float HEAD_ARRIVED = 0.1f;           // the head is announced this close to its place

    // queueTarget (the base's) is the centre of the gathering.
    engine::Ref<engine::Object> disposePos; // where served guests walk to and are removed
    std::string handOutClip;                // a float handed out
    FIELDS(disposePos, handOutClip)

    // The side of the next hand-over's walking point: -1 left, +1 right. Flipped at every hand-over,
    // never reset: it carries over from level to level.
    int offsetQueue = -1;

    FloatStorage();

    // The front desk's hand-over after check-out, once per guest, in state AfterCheckOut. The desk's
    // walk out and dispose follow the commands queued here: they are the way out of a guest that isn't
    // served.
    void TakeCustomer(engine::Object& customer) override;
    void OnSelectPostMachine() { TapHandler(); }
    OPERATIONS(OnSelectPostMachine)
    // Serves the earliest guest handed over, wherever it stands (also the magic hat).
    void CompleteWork() override;
    // The guest's wait here has ended: it leaves both lists, done with the storage.
    void RemoveCustomerFromQueue(engine::Object& customer);

    // The walking point of the n-th guest waiting (n from 1), on `side`: ceil(n / 2) places out.
    glm::vec3 WalkPoint(size_t n, int side) const;
    // Where guest k of the line, standing on `side`, belongs.
    glm::vec3 SidePlace(size_t k, int side) const;
    // -1 for a guest left of the centre, else +1.
    int SideOf(const engine::Object& guest) const;

protected:
    // Every second frame while somebody waits: each guest is steered to its place on its own side, and
    // a head that has reached its place is announced facing the centre.
    engine::Routine UpdateQueue() override;

private:
    void SetRemoval(CustomerController& guest);
    void GiveFloat(CustomerController& guest);
    glm::vec3 Centre() const;
};

} // namespace brellow
