#pragma once
// What the characters and stations ask of the floor's other owners: the level's tallies, the energy
// buff, the pass helper, carried items and request props, the wait clocks, the guest spawner with its
// front desk, and the HUD's objective icon.
// Each question is answered by the part that owns it; a hotel scene's set-up (or the app) connects one
// FloorLinks for the whole floor, and tests connect their own. With nothing connected every answer is
// the neutral one: no buff (factor 1), no help (zero percent), no item, no clock, no spawner (a guest
// has no walk out), no objective icon.
#include "engine/core/object.h"

#include <memory>
#include <optional>

namespace brellow {

class CustomerController;
class MoveCommand;

// The pass-helper entry's percentages for a loss streak; zero where no entry applies.
struct PassHelp {
    int speedMult = 0;     // percent onto the assistant's walking speed
    int workTimeMult = 0;  // percent off every station's work time
    int greenTimePlus = 0; // seconds onto the green phase of every guest wait
};

class FloorLinks {
public:
    virtual ~FloorLinks() = default;

    // --- the level controller: GameController.Instance
    // throwCount += 1.
    virtual void CountThrownItem() {}

    // --- the energy buff: EnergyBuffController.EnergyBuff, 1 at rest and 0 while the buff runs
    virtual float EnergyBuff() { return 1; }

    // --- the pass helper: PassHelperController.GetHelperData(lostCount)
    virtual PassHelp GetHelperData(int lostCount) { return {}; }

    // --- carried items (Food, FoodFactory) and request props (HotelProduct, ProductFactory)
    // Food.FoodId of a carried item's object; -1 for an object that is no food.
    virtual int FoodId(const engine::Object& food) { return -1; }
    // FoodFactory.SpawnFoodById: an item of `id` under `parent`, or nullptr.
    virtual engine::Object* SpawnFoodById(int id, engine::Object& parent) { return nullptr; }
    // Food.DisposeFood: the item leaves its holder at once (back to its pool). Without a factory it is
    // destroyed.
    virtual void DisposeFood(engine::Object& food);
    // ProductFactory.SpawnFoodById: the prop of `id` under `parent`, or nullptr.
    virtual engine::Object* SpawnProductById(int id, engine::Object& parent) { return nullptr; }
    // HotelProduct.DisposeFood: the prop goes away (animated) and back to its pool.
    virtual void DisposeProduct(engine::Object& product);

    // --- wait clocks: RoundClockController on the clock's object
    // The work form, SetFillAmount(fill, isCooking).
    virtual void SetWorkFill(engine::Object& clock, float fill, bool isCooking) {}
    // The index form, SetFillAmount(fill, face).
    virtual void SetClockFill(engine::Object& clock, float fill, int face) {}
    // HideClock(): hidden 250 ms later.
    virtual void HideClock(engine::Object& clock) {}

    // --- the guest spawner and its front desk: CustomerFactory
    // AddCustomerToQueue: a guest walks into a desk line.
    virtual void AddCustomerToQueue(engine::Object& customer) {}
    // AddCustomerToWaiting: a guest's wait has begun.
    virtual void AddCustomerToWaiting(CustomerController& customer) {}
    // DisposeCustomer: a guest (never a companion) has gone; it counts as departed, leaves the floor's
    // list and is destroyed.
    virtual void DisposeCustomer(CustomerController& customer) {}
    // GetMoveOutCommand: the walk out of the hotel (a DisposeCommand always follows it), or none.
    virtual std::shared_ptr<MoveCommand> GetMoveOutCommand() { return nullptr; }
    // GetQueueIndex: the guest's place in the check-in line, else in the check-out line; -1 in neither.
    virtual int GetQueueIndex(const CustomerController& customer) { return -1; }

    // --- the HUD: PlayState.targetIcon, the objective icon
    // Its world position, at depth `z` (the flying prop's); none while no HUD is connected, and then no
    // objective prop flies.
    virtual std::optional<glm::vec3> TargetIconPosition(float z) { return std::nullopt; }
    // Its animator plays "Shake".
    virtual void ShakeTargetIcon() {}
};

// The connected links, or the neutral ones.
FloorLinks& Links();
// Connects `links` (nullptr: the neutral ones again). The caller keeps it alive while connected.
void ConnectFloorLinks(FloorLinks* links);

} // namespace brellow
