#pragma once
// The stations that make an item in the assistant's hands over one work cycle while it stands there:
// the topping station turns the item it accepts into its topped form, the cheese station does the same
// for several recipes (the held item picks the recipe), and the kebab grill makes its item from nothing
// into a free hand. Each says only its check, its result and its extras; the cycle is the pattern's.
#include "simulation/stations/pattern_machine.h"

#include <vector>

namespace brellow {

class ToppingMachine : public PatternMachine {
    COMPONENT(ToppingMachine, PatternMachine)
public:
    static constexpr float COMPLETE_REMAIN = 0.1f; // seconds left to a cycle the magic hat ends

    int itemId = 0;          // what it makes
    int conditionItemId = 0; // what it takes
    FIELDS(itemId, conditionItemId)

    void OnSelectTopping();
    // A hand holds the accepted item (the argument is not read).
    bool CanCharacterHoldItem(int id);
    void CompleteWork() override;
    OPERATIONS(OnSelectTopping)

protected:
    void TapHandler() override { OnSelectTopping(); }
    std::optional<Refusal> CheckJob() override;
    void BeginCycle() override; // no smoke at this station
    void DeliverResult() override;
};

class CheeseMachine : public PatternMachine {
    COMPONENT(CheeseMachine, PatternMachine)
public:
    // Recipe k takes conditionItemId[k] and makes itemId[k]; the two lists are the same length.
    std::vector<int> itemId;
    std::vector<int> conditionItemId;
    int currentIndex = 0; // the recipe of the current job; kept until the next search
    FIELDS(itemId, conditionItemId)

    CheeseMachine();
    void OnSelectMachine();
    // The recipe search: each holding hand in order takes its first matching recipe, so with both
    // hands matching the second hand's recipe wins. Sets currentIndex; the argument is not read.
    bool CanCharacterHoldItem(int id);
    void CompleteWork() override;
    OPERATIONS(OnSelectMachine)

protected:
    void TapHandler() override { OnSelectMachine(); }
    std::optional<Refusal> CheckJob() override;
    void BeginCycle() override;
    void DeliverResult() override;
    void OnLevelStart() override { ApplyLevelSkin(); }
};

class KebabMachine : public PatternMachine {
    COMPONENT(KebabMachine, PatternMachine)
public:
    int itemId = 0; // what it makes
    FIELDS(itemId)

    KebabMachine();
    void OnSelectKebab();
    // The assistant has a free hand (the argument is not read).
    bool CanCharacterHoldItem(int id);
    void Work() override; // the smoke shows before the job starts
    void CompleteWork() override;
    OPERATIONS(OnSelectKebab)

protected:
    void TapHandler() override { OnSelectKebab(); }
    std::optional<Refusal> CheckJob() override;
    void BeginCycle() override; // the smoke is already up
    void DeliverResult() override;
    void OnLevelStart() override { ApplyLevelSkin(); }
    void OnLevelEnd() override { PlayStationAnimation(CharacterBase::IDLE); }
};

// A placeholder the steak floors carry: it has no behaviour and is not a station.
class SteakToppingMachine : public engine::Component {
    COMPONENT(SteakToppingMachine, engine::Component)
};

} // namespace brellow
