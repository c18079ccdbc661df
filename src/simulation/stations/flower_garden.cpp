/*
 * Runs a single line that gives a flower to the earliest waiting guest and then returns the guest
 * to its stay. TakeCustomer queues the walk and the wait and leaves a callback on the guest;
 * CompleteWork only serves and records the flower. The callback takes the guest off the lists and
 * starts the delayed switch to Ordering.
 */
#include "simulation/stations/flower_garden.h"

#include "simulation/guests/customer_controller.h"

namespace brellow {

FlowerGarden::FlowerGarden() {
    itemId = FLOWER;
    offSet = QUEUE_STEP;
    dropsGoneHeads = true;
}

void FlowerGarden::TakeCustomer(engine::Object& customer) {
    auto* guest = HandedGuest(customer);
    if (!guest)
        return;
    // The size is read before Take adds the guest, so the first guest is sent to place 0.
    const glm::vec3 walk = QueuePlace(line.waitingCustomers.size()) + WALK_SHIFT;
    line.Take(*guest, glm::vec2(walk), *this, queueTarget.Get(), GuestQueue::StationPatience());
    engine::Ref<FlowerGarden> self(this);
    guest->onCompletedAnimTimeOut = [self](engine::Object& c) {
        if (self)
            self->RemoveCustomerFromQueue(c);
    };
}

bool FlowerGarden::HeadReady(const CustomerController& head) const {
    return head.state == CustomerState::PreOrder;
}

void FlowerGarden::BeforeAnnounce(CustomerController& head) {
    if (engine::Object* figure = head.SpineTransform())
        figure->transform.localYaw = 0;
}

void FlowerGarden::CompleteWork() {
    CustomerController* guest = ServeFirstWaiting(SERVED_DELAY_MS);
    if (!guest)
        return;
    guest->completedOrderIds.push_back(itemId);
}

void FlowerGarden::RemoveCustomerFromQueue(engine::Object& customer) {
    line.Remove(customer);
    StartAsync(ToOrdering(customer.GetComponent<CustomerController>()));
}

engine::Async<> FlowerGarden::ToOrdering(engine::Ref<CustomerController> guest) {
    // The guest may vanish during this wait, so it is held as a Ref and tested afterwards.
    co_await engine::RealSeconds(ORDERING_DELAY);
    if (guest)
        guest->state = CustomerState::Ordering;
}

} // namespace brellow
