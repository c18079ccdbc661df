#pragma once
// The kitchen and its plates. A plate (KitchenSlot) knows one raw item and the dish it becomes: the
// assistant sets the raw item on the empty plate, the plate files a cook request with its kitchen, the
// kitchen cooks one request a cycle with the assistant standing at the plate, and the raw item turns
// into the dish, which a later tap on the plate takes into a free hand. The kitchen itself has no tap.
#include "simulation/stations/pattern_machine.h"

#include <deque>
#include <memory>
#include <vector>

namespace brellow {

class Kitchen;

class KitchenSlot : public PatternMachine {
    COMPONENT(KitchenSlot, PatternMachine)
public:
    engine::Ref<Kitchen> kitchen;         // who cooks for this plate
    int itemId = 0;                       // the dish this plate makes
    int conditionItemId = 0;              // the raw item it accepts
    engine::Ref<engine::Object> spawnPos; // where the item on the plate sits
    FIELDS(kitchen, itemId, conditionItemId, spawnPos)

    engine::Ref<engine::Object> currentFood; // none, the raw item or the dish

    KitchenSlot();

    void OnMachineSelect();
    // The walk's check (the argument is not used): the dish waits and a hand is free, or the plate is
    // empty and a hand holds the raw item.
    bool CanCharacterHoldItem(int id);
    void Work() override;
    void CompleteWork() override {}
    void InitMachine() override;
    void Handle(const Message& message) override;
    // The cycle's end: the raw item gives way to the dish.
    void ReplaceFood();
    int GetItemId() const { return itemId; }
    engine::Object* GetTarget() const { return target.Get(); }

protected:
    void TapHandler() override { OnMachineSelect(); }
    std::optional<Refusal> CheckJob() override;
    void OnLevelEnd() override;

private:
    bool IsEmpty() const { return !currentFood; }
    bool HoldsDish() const;
    void Place(int id);
    engine::RoutineId feedback_;
};

class Kitchen : public PatternMachine, public IRefillMachine {
    COMPONENT(Kitchen, PatternMachine)
public:
    std::vector<engine::Ref<KitchenSlot>> kitchenSlots; // its plates, in a fixed order
    FIELDS(kitchenSlots)

    std::deque<int> toppingRequests; // pending cook requests: the dish id of the plate that filed each

    // The seconds the magic hat leaves of a running cycle.
    static constexpr float HAT_REMAIN = 0.1f;

    Kitchen();

    // A cook request: the walk back to each plate of that dish and the kitchen's work join the ring
    // behind what is queued. When the ring has no room for them they wait, in order, until it has.
    void Refill(int dishId) override;
    // The oldest request, or 0 when there is none.
    int ItemId() override { return toppingRequests.empty() ? 0 : toppingRequests.front(); }
    void CompleteWork() override;
    // Requests whose commands still wait for room in the ring.
    int WaitingForRoom() const { return static_cast<int>(waiting_.size()); }

    void Update() override;

protected:
    void TapHandler() override {}
    std::optional<Refusal> CheckJob() override { return std::nullopt; }
    void BeginCycle() override { SetSmoke(true); }
    void DeliverResult() override;
    void OnLevelStart() override;
    void OnLevelEnd() override;

private:
    using Batch = std::vector<std::shared_ptr<Command>>;
    bool TryQueue(Batch& batch);
    std::deque<Batch> waiting_;
};

// Free slots of a character's ring.
int FreeSlots(const CharacterBase& character);

} // namespace brellow
