#pragma once
// The drink stations and the take-away point. The automatic dispenser fills its whole
// tray by itself, one timed fill after another, and the assistant takes one item at a time from it;
// the manual dispenser adds one item to its tray per work cycle of the assistant, and its take-away
// point hands those out. The tray size and the work time follow the dispenser's upgrade level.
#include "simulation/stations/pattern_machine.h"

#include <vector>

namespace brellow {

// The trays' shared rules: the layout of a level, a new item in place k, and emptying.
namespace tray {
// Disposes every item, from the last to the first, and clears the tray.
void Clear(std::vector<engine::Ref<engine::Object>>& items);
// A new `itemId` food under child `place` of `layout` (the layout itself when it has no such child).
void Add(std::vector<engine::Ref<engine::Object>>& items, int itemId, engine::Object& layout, size_t place);
} // namespace tray

// The automatic dispenser (Paris's coffee machine): a timed fill renews its whole tray; a take moves
// the oldest item into a free hand and restarts the fill.
class WaterMachine : public PatternMachine {
    COMPONENT(WaterMachine, PatternMachine)
public:
    static constexpr float TAKE_FAIL_HOLD = 1; // game seconds the assistant stands after a failed take
    static constexpr double SKIN_DELAY = 0.1;  // real seconds before the animation takes its skin
    static constexpr const char* WORK_STATE = "Work";
    static constexpr const char* COMPLETED_STATE = "Completed";

    int itemId = 0;                                     // the drink
    std::vector<engine::Ref<engine::Object>> spawnsPos; // one tray layout per upgrade level
    engine::Ref<engine::Animator> tick;                 // played when a fill completes
    FIELDS(itemId, spawnsPos, tick)

    engine::Ref<engine::Object> currentSpawnPos;
    int maxFood = 1;
    std::vector<engine::Ref<engine::Object>> activeFoods; // the tray, in fill order

    WaterMachine();

    void OnMachineSelect();
    OPERATIONS(OnMachineSelect)
    bool CanCharacterHoldItem(int id) const; // the id is not read

    void Work() override;
    // The fill: the tray renewed whole (also the magic hat, whatever the state).
    void CompleteWork() override;
    void InitMachine() override;
    void Update() override;
    void OnDisable() override;

protected:
    void TapHandler() override { OnMachineSelect(); }
    // The take's refusal: an empty tray (WORKING), or full hands (FULLHAND).
    std::optional<Refusal> CheckJob() override;
    void OnLevelStart() override;
    void OnLevelEnd() override;

private:
    engine::Routine TakeJob();
    engine::Routine ApplySkinLater();
    engine::RoutineId take_;
};

// The manual dispenser: one item per work cycle, up to its tray size; picked up at its take-away point.
class WaterManualMachine : public PatternMachine, public ITakeAway {
    COMPONENT(WaterManualMachine, PatternMachine)
public:
    static constexpr float FULL_TRAY_HOLD = 0.5f; // game seconds the assistant stands at a full tray
    static constexpr int PROGRESS_FACE = 1;       // the work clock's face that shows the cycle

    int itemId = 0;
    std::vector<engine::Ref<engine::Object>> spawnsPos;
    FIELDS(itemId, spawnsPos)

    engine::Ref<engine::Object> currentSpawnPos;
    int maxFood = 1;
    std::vector<engine::Ref<engine::Object>> activeFoods;

    void OnSelectMachine();
    OPERATIONS(OnSelectMachine)
    bool CanWork(int itemId) const; // the tray has room; the argument is not read

    // The pattern's cycle; a cycle of no time (the energy buff) ends inside this call.
    void Work() override;
    // One more item on the tray when it has room (also the magic hat).
    void CompleteWork() override;
    void InitMachine() override;

    bool HasFood() override { return !activeFoods.empty(); }
    int GetItemId() override { return itemId; }
    // The newest item into the character's first free hand. The caller tests HasFood and the hand.
    void OnTakingItem(AssistantCharacter& character) override;

protected:
    void TapHandler() override { OnSelectMachine(); }
    std::optional<Refusal> CheckJob() override;
    void BeginCycle() override { SetSmoke(true); }
    void ShowProgress(float fill) override;
    void DeliverResult() override { CompleteWork(); }
    void OnLevelEnd() override;
};

// The take-away point of one production station: a tap sends the assistant to take a ready item.
class TakeAwayMachine : public PatternMachine {
    COMPONENT(TakeAwayMachine, PatternMachine)
public:
    static constexpr float FAIL_HOLD_SECONDS = 1;

    engine::Ref<engine::Object> productionMachineGO;
    FIELDS(productionMachineGO)

    ITakeAway* productionMachine = nullptr; // found once, when the point is created

    TakeAwayMachine();

    void OnMachineSelect();
    OPERATIONS(OnMachineSelect)
    bool CanCharacterHoldItem(int id) const;

    void Work() override;
    void CompleteWork() override {}
    void InitMachine() override;
    void Handle(const Message& message) override;
    void Awake() override;
    void OnDisable() override;

protected:
    void TapHandler() override { OnMachineSelect(); }
    // No food (MISSING with the production's item), or full hands (FULLHAND).
    std::optional<Refusal> CheckJob() override;

private:
    engine::RoutineId pickUp_;
};

} // namespace brellow
