#pragma once
// The flower garden, the stop some hotels have between check-in and the first order. The room hands
// a guest over in state PreOrder and waits until it is Ordering again. At the garden the guest queues
// and the head asks for a flower; each work cycle of the assistant serves the earliest guest handed
// over. Serving pays nothing at once: the flower joins the guest's completed orders and is billed at
// check-out. Served or out of patience, the guest leaves the lists and, a moment later, orders.
#include "simulation/stations/route_machine.h"

namespace brellow {

class CustomerController;

class FlowerGarden : public RouteMachine, public IPreOrderMachine {
    COMPONENT(FlowerGarden, RouteMachine)
public:
    static constexpr int FLOWER = 3600;
    static constexpr int SERVED_DELAY_MS = 100;   // the served wait's end
    static constexpr double ORDERING_DELAY = 0.1; // real seconds from leaving the lists to ordering
    static constexpr glm::vec3 QUEUE_STEP{0.5f, 0, 0.01f};
    static constexpr glm::vec3 WALK_SHIFT{0.2f, 0, 0}; // the walk ends a little past the guest's place

    FlowerGarden();

    // The room's hand-over, once per guest, in state PreOrder with its ring just emptied.
    void TakeCustomer(engine::Object& customer) override;
    void OnSelectPreMachine() { TapHandler(); }
    OPERATIONS(OnSelectPreMachine)
    // Serves the earliest guest handed over, wherever it stands (also the magic hat).
    void CompleteWork() override;
    // The guest's wait here has ended: it leaves both lists and orders 0.1 s of real time later,
    // unless it has gone by then.
    void RemoveCustomerFromQueue(engine::Object& customer);

protected:
    bool HeadReady(const CustomerController& head) const override;
    // The head turns to face the garden's way.
    void BeforeAnnounce(CustomerController& head) override;

private:
    engine::Async<> ToOrdering(engine::Ref<CustomerController> guest);
};

} // namespace brellow
