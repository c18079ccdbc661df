#pragma once
// What a tutorial level sets up before its first step, so that the steps have something to point
// at from the first second: a guest already ordering in a room, dirty rooms, guests lined up at the
// desk, one station's work sped up or slowed down until the tutorial ends, an item in the assistant's
// hand, and a boost whose next use is free. Beside it, the overlay button of the first second
// chance, which takes the free continue, and two small markers of the same templates.
#include "engine/core/routine.h"
#include "foundation/bus/message.h"
#include "foundation/tables/boost_type.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/rooms/rest_room.h"
#include "simulation/stations/machine_base.h"

#include <vector>

namespace brellow {

class PrepareLevelForTutorial : public engine::Component, public IMessageHandle {
    COMPONENT(PrepareLevelForTutorial, engine::Component)
public:
    static constexpr double SETTLE_SECONDS = 0.1; // game seconds before the set-up, then one frame
    static constexpr float LINE_OFFSET = -3;      // where extra line guests appear, left of the line's head

    engine::Ref<RestRoom> table;
    bool shouldTimeRed = false;
    int32_t waitingCustomers = 0;
    std::vector<engine::Ref<RestRoom>> dirtyTables;
    float workTimeRatio = 1;
    engine::Ref<MachineBase> machine;
    engine::Ref<AssistantCharacter> assistant;
    int32_t itemId = 0;
    bool isBoostTutorial = false;
    BoostType boostType = BoostType::Magic;
    FIELDS(table, shouldTimeRed, waitingCustomers, dirtyTables, workTimeRatio, machine, assistant, itemId,
           isBoostTutorial, boostType)

    float workTimeOriginal = 0;

    void SetCustomerOrder();
    void SetDirtyRoom();
    void SetCustomerWaiting();
    void SetWorkTimeReduce();
    void SetAssistanceHaveFood();
    void SetBoostFirstTime();

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine SetUp();
    // The station back at its own pace, however the tutorial ended (finished, or left from outside).
    void RestoreWorkTime();
    bool scaled_ = false;
};

// The overlay button over the first second chance: presses the screen's own buy button.
class SecondChanceTutorial : public engine::Component {
    COMPONENT(SecondChanceTutorial, engine::Component)
public:
    void OnClickSecondChance();
    OPERATIONS(OnClickSecondChance)
};

// Keeps a tutorial canvas bound to the scene's main camera. Canvases here always draw over the
// screen and look the main camera up whenever they need it, also after a scene change, so it has
// nothing to do.
class TutorialCameraAssign : public engine::Component {
    COMPONENT(TutorialCameraAssign, engine::Component)
};

// Marks the zone of the floor that a tutorial is about; nothing reads it.
class SwitchZoneTutorial : public engine::Component {
    COMPONENT(SwitchZoneTutorial, engine::Component)
public:
    int32_t zoneIndex = 2;
    FIELDS(zoneIndex)
};

} // namespace brellow
