/*
 * Runs a two-sided gathering whose guests are each given a float, charged for it and sent off.
 * TakeCustomer adds a guest to the line with a walk to alternating sides; from then on the side is
 * read from where the guest stands, so UpdateQueue keeps it there. CompleteWork serves by
 * hand-over order, not by place in the line. The callback set by SetRemoval takes the guest out of
 * both lists.
 */
#include "simulation/stations/float_storage.h"

#include "engine/core/log.h"
#include "engine/nav/navigation.h"
#include "simulation/characters/hand_anchor.h"
#include "simulation/floor/floor_links.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/level/floor_services.h"

#include <cmath>

namespace brellow {

FloatStorage::FloatStorage() {
    itemId = FLOAT;
    offSet = QUEUE_STEP;
}

glm::vec3 FloatStorage::Centre() const {
    return queueTarget ? queueTarget->Position() : GetObject().Position();
}

// Two successive counts share a distance: n = 1 and 2 both give one unit out, n = 3 and 4 give
// two. The side that TakeCustomer alternates keeps such a pair apart.
glm::vec3 FloatStorage::WalkPoint(size_t n, int side) const {
    const float out = std::ceil(static_cast<float>(n) * 0.5f);
    return Centre() + glm::vec3(out * static_cast<float>(side), 0, 0);
}

// k counts along the whole line, not along one side, so gaps on a side are normal: k = 1 on the
// right is 1.25 right of the centre, k = 2 on the left is 1.5 left of it.
glm::vec3 FloatStorage::SidePlace(size_t k, int side) const {
    const auto s = static_cast<float>(side);
    return Centre() + s * static_cast<float>(k) * offSet + glm::vec3(s * SIDE_GAP, 0, 0);
}

int FloatStorage::SideOf(const engine::Object& guest) const {
    return guest.Position().x < Centre().x ? -1 : 1;
}

void FloatStorage::TakeCustomer(engine::Object& customer) {
    auto* guest = HandedGuest(customer);
    if (!guest)
        return;
    // The guest is not in waitingCustomers yet, hence the + 1. Guests still walking are counted
    // too, as they join that list at the hand-over.
    const glm::vec3 walk = WalkPoint(line.waitingCustomers.size() + 1, offsetQueue);
    offsetQueue = -offsetQueue;
    line.Take(*guest, glm::vec2(walk), *this, &GetObject(), GuestQueue::StationPatience());
    SetRemoval(*guest);
}

void FloatStorage::SetRemoval(CustomerController& guest) {
    // The guest keeps this callback and may outlast the station, so it holds a Ref and tests it
    // before use.
    engine::Ref<FloatStorage> self(this);
    guest.onCompletedAnimTimeOut = [self](engine::Object& c) {
        if (self)
            self->RemoveCustomerFromQueue(c);
    };
}

engine::Routine FloatStorage::UpdateQueue() {
    for (;;) {
        // The check frame: nothing is steered while nobody waits.
        const bool someoneWaits = line.HasWaiting();
        // The answer was read before this frame passed, so the first guest to arrive at an idle
        // storage is steered a round later.
        co_await engine::NextFrame();
        if (!someoneWaits)
            continue;
        // The upkeep frame.
        line.Steer(
            [this](size_t k, const engine::Object& guest) { return glm::vec2(SidePlace(k, SideOf(guest))); });
        CustomerController* head = line.Head();
        if (head && line.HeadNeedsAnnouncing()) {
            auto* agent = head->GetObject().GetComponent<engine::NavAgent>();
            const glm::vec2 at(head->GetObject().Position());
            // Measured to the agent's destination, the walkable point Steer found, and not to
            // SidePlace: if the place itself can't be walked on, the guest might never come within
            // 0.1 of it.
            if (agent && glm::distance(at, agent->destination()) < HEAD_ARRIVED) {
                if (engine::Object* figure = head->SpineTransform())
                    figure->transform.localYaw = SideOf(head->GetObject()) < 0 ? 180.0f : 0.0f;
                // Awaited, so no guest is steered anew during the 0.15 game seconds before the
                // request shows.
                co_await line.Announce(head, itemId);
            }
        }
        co_await engine::NextFrame();
    }
}

void FloatStorage::CompleteWork() {
    CustomerController* guest = ServeFirstWaiting(SERVED_DELAY_MS);
    if (!guest)
        return;
    guest->state = CustomerState::Done;
    GiveFloat(*guest);
    PayForItem(*guest);
    guest->SpawnTargetProp(static_cast<int>(TargetPropKind::Coins));
    PlayStationAnimation("Completed");
    PlayFloorSound(handOutClip);
    SetRemoval(*guest);
    if (disposePos)
        guest->AddCommand(std::make_shared<MoveCommand>(glm::vec2(disposePos->Position())));
    // Queued behind the walk so that the guest is removed at the leaving point; without a
    // disposePos no walk is queued here before it.
    guest->AddCommand(std::make_shared<DisposeCommand>());
}

void FloatStorage::GiveFloat(CustomerController& guest) {
    // The float goes with its guest until the guest leaves the floor, drawn in front of the figure.
    engine::Object* carry = guest.GetObject().AddChild("Float");
    carry->transform.localPosition = CARRY_AT;
    carry->AddComponent<HandAnchor>()->sortWith = &guest.GetObject();
    if (!Links().SpawnFoodById(itemId, *carry))
        engine::LogErrorF("{}: no float {} to hand out", GetObject().Path(), itemId);
}

void FloatStorage::RemoveCustomerFromQueue(engine::Object& customer) {
    if (auto* guest = customer.GetComponent<CustomerController>())
        guest->state = CustomerState::Done;
    line.Remove(customer);
}

} // namespace brellow
