/*
 * Keeps two lists for a station: guests handed over, and guests who have arrived and stand in
 * line. Take fills the first and queues the command that enters the guest in the second, where the
 * index is the guest's place; erasing an entry therefore moves those behind it up at the next
 * Steer. Announce stores the line's length in totalCustomer, and a different length, or the zero
 * left by Remove and Clear, makes the head due for announcing again.
 */
#include "simulation/stations/guest_queue.h"

#include "engine/core/log.h"
#include "engine/nav/navigation.h"
#include "foundation/bus/message_manager.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"

#include <algorithm>

namespace brellow {
namespace {

// Sends `guest` to the walkable point nearest to `place`, if there is one within the search radius.
void SteerTo(engine::Object& guest, glm::vec2 place) {
    auto* agent = guest.GetComponent<engine::NavAgent>();
    auto* surface = engine::NavSurface::Current();
    if (!agent || !surface)
        return;
    // The destination is set only for a new point or a missing path, so steering every frame
    // doesn't restart a walk already under way.
    if (auto point = surface->mesh().SamplePosition(place, WALKABLE_SEARCH_RADIUS))
        if (agent->destination() != *point || !agent->hasPath())
            agent->SetDestination(*point);
}

// Works on both lists: object references are compared directly, controller references through
// their object. Entries of guests already gone match neither way and stay.
template <class List>
void EraseObject(List& list, const engine::Object& guest) {
    std::erase_if(list, [&](const auto& entry) {
        if constexpr (std::is_same_v<typename List::value_type, engine::Ref<engine::Object>>)
            return entry.Get() == &guest;
        else
            return entry && &entry->GetObject() == &guest;
    });
}

} // namespace

glm::vec3 GuestQueue::Place(glm::vec3 origin, glm::vec3 step, size_t k) {
    return origin + step * static_cast<float>(k);
}

std::array<float, 3> GuestQueue::StationPatience() {
    // Without a front desk green stays 0, and the patience is the yellow and red seconds alone.
    float green = 0;
    if (auto* desk = CustomerFactory::Instance())
        green = desk->ReceiptGreenTime();
    else
        engine::LogError("a route station takes a guest without a front desk in the scene: its patience "
                         "starts without the desk's green time");
    return {green, CustomerFactory::STATION_YELLOW, CustomerFactory::STATION_RED};
}

void GuestQueue::Take(CustomerController& guest, glm::vec2 walkTo, IQueueMachine& station,
                      engine::Object* face, const std::array<float, 3>& patience) {
    waitingCustomers.push_back(&guest);
    // The order matters: joining the line before the walk would count a guest still on its way as
    // standing in it.
    guest.AddCommand(std::make_shared<MoveCommand>(walkTo));
    guest.AddCommand(std::make_shared<AddToQueueCommand>(station));
    guest.AddCommand(std::make_shared<WaitCommand>(face, patience));
}

void GuestQueue::DropGoneHeads() {
    // Only the front is cleared. A gone guest further back keeps its place empty until it comes to
    // the front.
    while (!queueCustomers.empty() && !queueCustomers.front())
        queueCustomers.erase(queueCustomers.begin());
}

void GuestQueue::Steer(const std::function<glm::vec2(size_t, const engine::Object&)>& place) {
    // The test comes before the decrement, so k runs from size - 1 down to 0 and an empty line
    // gives no round; a test k >= 0 would hold for every size_t.
    for (size_t k = queueCustomers.size(); k-- > 0;)
        if (engine::Object* guest = queueCustomers[k].Get())
            SteerTo(*guest, place(k, *guest));
}

void GuestQueue::Steer(glm::vec3 origin, glm::vec3 step) {
    Steer([&](size_t k, const engine::Object&) { return glm::vec2(Place(origin, step, k)); });
}

CustomerController* GuestQueue::Head() const {
    if (queueCustomers.empty() || !queueCustomers.front())
        return nullptr;
    return queueCustomers.front()->GetComponent<CustomerController>();
}

bool GuestQueue::HeadAt(glm::vec3 point) const {
    const CustomerController* head = Head();
    return head && glm::distance(glm::vec2(head->GetObject().Position()), glm::vec2(point)) < HEAD_DISTANCE;
}

// Growth counts as well as loss: with the head announced at length 2, a third arrival makes 3 != 2
// and the same head is announced again.
bool GuestQueue::HeadNeedsAnnouncing() const {
    return !queueCustomers.empty() &&
           (totalCustomer == 0 || totalCustomer != static_cast<int>(queueCustomers.size()));
}

engine::Routine GuestQueue::Announce(engine::Ref<CustomerController> head, int itemId) {
    // Stored before the wait below: a guest joining meanwhile leaves a mismatch, and a Remove
    // meanwhile keeps its 0. The caller must pass a living head, as it is used at once.
    totalCustomer = static_cast<int>(queueCustomers.size());
    head->ChangeClockType(true);
    if (auto* bus = MessageManager::Instance())
        bus->SendMessageWithDelay(Message(KivMessageType::OnCustomerOrder,
                                          std::vector<std::any>{std::any(std::vector<int>{itemId})}),
                                  ORDER_MESSAGE_DELAY);
    co_await engine::GameSeconds(REQUEST_DELAY);
    // The head may have gone or finished waiting during the delay, and then no request may appear.
    if (head && head->IsWaiting())
        head->SpawnProductById(itemId);
}

void GuestQueue::Remove(const engine::Object& guest) {
    EraseObject(queueCustomers, guest);
    EraseObject(waitingCustomers, guest);
    // Zero and not the new length: if one guest of two leaves and another joins before the next
    // check, the length is 2 again and the new head would go unannounced.
    totalCustomer = 0;
}

// totalCustomer stays as it is, because the standing line keeps its length and its head.
void GuestQueue::RemoveWaiting(const engine::Object& guest) {
    EraseObject(waitingCustomers, guest);
}

bool GuestQueue::HasWaiting() const {
    return std::any_of(waitingCustomers.begin(), waitingCustomers.end(), [](auto& c) { return bool(c); });
}

CustomerController* GuestQueue::FirstWaiting() {
    std::erase_if(waitingCustomers, [](auto& c) { return !c; });
    return waitingCustomers.empty() ? nullptr : waitingCustomers.front().Get();
}

void GuestQueue::Clear() {
    queueCustomers.clear();
    waitingCustomers.clear();
    totalCustomer = 0;
}

} // namespace brellow
