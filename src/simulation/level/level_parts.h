#pragma once
// What the level controller asks of the other parts of the floor, as narrow interfaces that those
// components implement beside their own class. The controller finds them on the active objects of
// the loaded scenes.
#include "engine/core/engine.h"

#include <vector>

namespace brellow {

// A station (MachineBase): readies itself for the coming level: its upgrade level, lock and work time.
class ILevelStation {
public:
    virtual ~ILevelStation() = default;
    virtual void InitMachine() = 0;
};

// One of the player's staff (AssistantCharacter): back to its resting state, hands empty, at home.
class ILevelStaff {
public:
    virtual ~ILevelStaff() = default;
    virtual void ResetState() = 0;
};

// The guest spawner (CustomerFactory).
class IGuestSpawner {
public:
    virtual ~IGuestSpawner() = default;
    // A spawn run over every guest of the level.
    virtual void StartSpawn() = 0;
    // A further run of `total` guests, beside any run still going.
    virtual void SpawnCustomers(int total) = 0;
    // Guests of this level that have left the hotel for good.
    virtual int TotalCompletedCustomer() const = 0;
    // Stops every routine of the spawner, then clears it for the next level.
    virtual void ResetFactory() = 0;
};

// Every enabled component implementing I on the active objects of the loaded scenes, in scene order.
template <class I>
std::vector<I*> FindAllInScenes() {
    std::vector<I*> out;
    for (auto* c : engine::Engine::Get().FindObjectsOfType<engine::Component>())
        if (auto* i = dynamic_cast<I*>(c); i && c->IsActiveAndEnabled())
            out.push_back(i);
    return out;
}

} // namespace brellow
