#pragma once
// The floor's links answered by the level's own parts: the level controller's tallies, the energy buff,
// the pass helper, the item and prop factories, the wait clocks, the guest spawner and the HUD's
// objective icon. A hotel scene connects it with a `FloorLinksConnector`.
#include "simulation/floor/floor_links.h"

#include <functional>

namespace brellow {

class LevelFloorLinks : public FloorLinks {
public:
    void CountThrownItem() override;
    float EnergyBuff() override;
    PassHelp GetHelperData(int lostCount) override;
    int FoodId(const engine::Object& food) override;
    engine::Object* SpawnFoodById(int id, engine::Object& parent) override;
    void DisposeFood(engine::Object& food) override;
    engine::Object* SpawnProductById(int id, engine::Object& parent) override;
    void DisposeProduct(engine::Object& product) override;
    void SetWorkFill(engine::Object& clock, float fill, bool isCooking) override;
    void SetClockFill(engine::Object& clock, float fill, int face) override;
    void HideClock(engine::Object& clock) override;
    void AddCustomerToQueue(engine::Object& customer) override;
    void AddCustomerToWaiting(CustomerController& customer) override;
    void DisposeCustomer(CustomerController& customer) override;
    std::shared_ptr<MoveCommand> GetMoveOutCommand() override;
    int GetQueueIndex(const CustomerController& customer) override;
    std::optional<glm::vec3> TargetIconPosition(float z) override;
    void ShakeTargetIcon() override;
};

// The HUD's objective icon belongs to the level screen, above the floor: whoever owns the screen
// connects how to find it (nullptr while no HUD shows). Unconnected, the floor has no objective icon.
void ConnectTargetIcon(std::function<engine::Object*()> find);

// Placed once in a hotel scene: connects the level's links while it is awake.
class FloorLinksConnector : public engine::Component {
    COMPONENT(FloorLinksConnector, engine::Component)
public:
    void Awake() override;
    void OnDestroy() override;

private:
    LevelFloorLinks links_;
};

} // namespace brellow
