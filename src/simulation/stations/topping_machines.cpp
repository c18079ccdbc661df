/*
 * Turns the food in the assistant's hands, or an empty hand, into a new food over one work cycle.
 * A tap queues a task with a hand test, and CheckJob runs the same test again to start the cycle
 * or name the refusal. BeginCycle and DeliverResult then add each station's animation and item
 * exchange around the base class. The cheese station's search also leaves its recipe in
 * currentIndex, which DeliverResult reads later.
 */
#include "simulation/stations/topping_machines.h"

#include "simulation/floor/floor_links.h"

namespace brellow {
namespace {

constexpr const char* kStationWork = "Work";
constexpr const char* kStationCompleted = "Completed";

// Ends a running cycle early for the magic hat: the assistant stops working at once, and the cycle
// ends once `remain` seconds are left.
void EndCycleEarly(PatternMachine& station, float remain) {
    // The pose depends on the time left and the shortening on the state, so a station that isn't
    // Working keeps its timeRemain.
    if (station.timeRemain > 0 && station.character)
        station.character->PlayAnimation(CharacterBase::IDLE, false);
    if (station.state == MachineStates::Working)
        station.timeRemain = remain;
}

// A new `id` food made under the station and put into the assistant's first free hand.
void HandOverNew(PatternMachine& station, int id) {
    // With no assistant nothing is spawned, so no food is left lying under the station.
    if (!station.character)
        return;
    if (engine::Object* food = Links().SpawnFoodById(id, station.GetObject()))
        station.character->TakeItem(*food);
}

} // namespace

// --- topping

void ToppingMachine::OnSelectTopping() {
    QueueTask([this](int id) { return CanCharacterHoldItem(id); });
}

bool ToppingMachine::CanCharacterHoldItem(int) {
    return character && character->HaveItem(conditionItemId);
}

std::optional<PatternMachine::Refusal> ToppingMachine::CheckJob() {
    if (CanCharacterHoldItem(0))
        return std::nullopt;
    return Refusal{BubbleType::MISSING, conditionItemId};
}

void ToppingMachine::BeginCycle() {
    if (character)
        character->HideItems();
}

// The accepted item is removed before the new one is handed over: with both hands full, that
// removal frees the hand the topped item goes into.
void ToppingMachine::DeliverResult() {
    PatternMachine::DeliverResult();
    if (character)
        character->RemoveItem(conditionItemId);
    HandOverNew(*this, itemId);
}

void ToppingMachine::CompleteWork() {
    EndCycleEarly(*this, COMPLETE_REMAIN);
}

// --- cheese

CheeseMachine::CheeseMachine() {
    state = MachineStates::Working;
    lifetime = Lifetime::UntilDestroyed;
}

void CheeseMachine::OnSelectMachine() {
    QueueTask([this](int id) { return CanCharacterHoldItem(id); });
}

bool CheeseMachine::CanCharacterHoldItem(int) {
    bool found = false;
    if (!character)
        return found;
    for (int hand = 0; hand < AssistantCharacter::HANDS; ++hand) {
        engine::Object* held = character->HandItem(hand);
        if (!held)
            continue;
        const int foodId = Links().FoodId(*held);
        // The break leaves only the recipe loop, so the next hand is still searched. With
        // conditionItemId {10, 20} and hands holding 20 then 10, the first hand sets currentIndex
        // to 1 and the second sets it to 0, so recipe 0 is made.
        for (size_t k = 0; k < conditionItemId.size(); ++k)
            if (foodId == conditionItemId[k]) {
                currentIndex = static_cast<int>(k);
                found = true;
                break;
            }
    }
    return found;
}

std::optional<PatternMachine::Refusal> CheeseMachine::CheckJob() {
    if (CanCharacterHoldItem(0))
        return std::nullopt;
    return Refusal{BubbleType::FULLHAND, 0};
}

void CheeseMachine::BeginCycle() {
    PlayStationAnimation(kStationWork);
    PatternMachine::BeginCycle();
}

void CheeseMachine::DeliverResult() {
    PlayStationAnimation(kStationCompleted);
    PatternMachine::DeliverResult();
    // A negative index becomes a huge size_t, so the one test below catches it as well as lists of
    // unequal length. In both cases the held item stays in the hand.
    const size_t k = static_cast<size_t>(currentIndex);
    if (k >= conditionItemId.size() || k >= itemId.size())
        return;
    if (character)
        character->RemoveItem(conditionItemId[k]);
    HandOverNew(*this, itemId[k]);
}

void CheeseMachine::CompleteWork() {
    EndCycleEarly(*this, 0);
}

// --- kebab

KebabMachine::KebabMachine() {
    state = MachineStates::Working;
    lifetime = Lifetime::UntilDestroyed;
    listensToDataChange = true;
}

void KebabMachine::OnSelectKebab() {
    QueueTask([this](int id) { return CanCharacterHoldItem(id); });
}

bool KebabMachine::CanCharacterHoldItem(int) {
    return character && character->CanHoldItem();
}

void KebabMachine::Work() {
    SetSmoke(true);
    PatternMachine::Work();
}

std::optional<PatternMachine::Refusal> KebabMachine::CheckJob() {
    if (CanCharacterHoldItem(0))
        return std::nullopt;
    return Refusal{BubbleType::FULLHAND, 0};
}

// The base BeginCycle isn't called, because Work has already put the smoke up.
void KebabMachine::BeginCycle() {
    PlayStationAnimation(kStationWork);
    if (character)
        character->HideItems();
}

void KebabMachine::DeliverResult() {
    PlayStationAnimation(kStationCompleted);
    PatternMachine::DeliverResult();
    HandOverNew(*this, itemId);
}

void KebabMachine::CompleteWork() {
    EndCycleEarly(*this, 0);
}

} // namespace brellow
