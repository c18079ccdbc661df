#pragma once
// The line of guests at a station on the guests' route (the pre-check-in desk and the welcome gate,
// the flower garden, the souvenir stall, the float storage and the taxi stand), written once.
//
// A guest is handed to the station (`Take`): it joins `waitingCustomers` at once and walks to its
// place; when it gets there its AddToQueueCommand appends it to `queueCustomers` (the station's
// IQueueMachine list) and it starts to wait with its patience clock. Once a frame the station's upkeep
// steers every guest in the line to its place (`Steer`) and announces a new head (`Announce`): the
// front clock, the order message and, a moment later, the request over its head. A guest leaves the
// line when its wait has ended (`Remove`), served or out of patience.
//
// Guests are held by weak references: a guest that is gone reads as none, and every operation here
// passes over it.
#include "engine/core/routine.h"
#include "simulation/stations/machine_base.h"

#include <array>
#include <functional>
#include <vector>

namespace brellow {

class CustomerController;

class GuestQueue {
public:
    static constexpr float HEAD_DISTANCE = 0.2f;       // the head stands at place 0 within this
    static constexpr float ORDER_MESSAGE_DELAY = 0.5f; // game seconds before OnCustomerOrder goes out
    static constexpr double REQUEST_DELAY = 0.15;      // game seconds before the head shows its request

    // The guests standing in the line, in the order they reached it: entry k stands at place k. The
    // station's IQueueMachine list, appended to by the guests' AddToQueueCommand.
    std::vector<engine::Ref<engine::Object>> queueCustomers;
    // The guests handed to the station and neither served nor gone, in hand-over order.
    std::vector<engine::Ref<CustomerController>> waitingCustomers;
    // The line's length when its head was last announced; 0 announces the head again.
    int totalCustomer = 0;

    // Place k of a line that starts at `origin` and steps by `step`.
    static glm::vec3 Place(glm::vec3 origin, glm::vec3 step, size_t k);
    // The route stations' patience: the receipt table's green time, then 7 and 4 seconds.
    static std::array<float, 3> StationPatience();

    // --- the hand-over
    // `guest` joins waitingCustomers, and three commands are queued on it: the walk to `walkTo`,
    // joining `station`'s line, and its wait facing `face` with `patience`. The station queues
    // anything else that follows.
    void Take(CustomerController& guest, glm::vec2 walkTo, IQueueMachine& station, engine::Object* face,
              const std::array<float, 3>& patience);

    // --- upkeep, once a frame
    // Drops the front entries of the line whose guest is gone.
    void DropGoneHeads();
    // From the last guest of the line to the first, guest k heads for the walkable point nearest to
    // `place(k, guest)` within 4; without one it keeps the destination it had.
    void Steer(const std::function<glm::vec2(size_t k, const engine::Object& guest)>& place);
    // The same with place k = `origin` + `step` x k.
    void Steer(glm::vec3 origin, glm::vec3 step);
    // The guest at the head of the line, when there is one and it is still there.
    CustomerController* Head() const;
    // The head stands within HEAD_DISTANCE of `point`.
    bool HeadAt(glm::vec3 point) const;
    // The line is not empty and its length is not the one its head was last announced at.
    bool HeadNeedsAnnouncing() const;
    // Announces `head` at the line's length now: its front clock, OnCustomerOrder with [itemId] half a
    // second later, and after REQUEST_DELAY the request prop of `itemId` over it while it still waits.
    // The upkeep awaits it, so it steps on only after the request.
    engine::Routine Announce(engine::Ref<CustomerController> head, int itemId);

    // --- leaving
    // The guest leaves both lists; the next head is announced.
    void Remove(const engine::Object& guest);
    // The guest leaves waitingCustomers only.
    void RemoveWaiting(const engine::Object& guest);
    bool HasWaiting() const;
    // The earliest guest handed over that is still there; nullptr when none. Gone ones are dropped.
    CustomerController* FirstWaiting();
    // Both lists emptied; the next level's first head is announced.
    void Clear();
};

} // namespace brellow
