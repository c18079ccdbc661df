/*
 * Shows each tutorial once, when a message of its type arrives that fits its condition.
 * EventManager loads which ids are already in the save and subscribes the remaining triggers to
 * the message bus. A trigger that fires marks itself completed, creates its tutorial, records its
 * id and unsubscribes. The isCompleted flag and the saved tutorialsData list work together: the
 * flag allows saving, and the list prevents a second entry.
 */
#include "tutorial/game_events.h"

#include "engine/core/engine.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/util/services.h"

#include <algorithm>

namespace brellow {
namespace {

bool Recorded(int id) {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return false;
    const auto& seen = data->gameData().tutorialsData;
    return std::find(seen.begin(), seen.end(), id) != seen.end();
}

} // namespace

// --- a trigger

int GameEvent::CompareTo(const GameEvent* other) const {
    // A null trigger sorts before every real one; otherwise the lower id comes first, so 3 against
    // 5 gives -1.
    if (!other)
        return 1;
    return id < other->id ? -1 : id > other->id ? 1 : 0;
}

void GameEvent::Load() {
    if (Recorded(id))
        isCompleted = true;
}

void GameEvent::Register() {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(messageType, this);
}

void GameEvent::UnRegister() {
    // Saving here is harmless for a trigger that hasn't fired, since Save returns at once while
    // isCompleted is false.
    Save();
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(messageType, this);
}

void GameEvent::Save() {
    // The second test keeps an id from entering the list twice, however often Save is called.
    if (!isCompleted || Recorded(id))
        return;
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    data->gameData().tutorialsData.push_back(id);
    data->SaveData();
}

void GameEvent::Handle(const Message& message) {
    if (message.type != messageType || !Fits(message))
        return;
    // An id shared with a tutorial that has shown meanwhile (a level's own tutorial for the same
    // thing) counts as fired: the player has seen it.
    const bool shown = Recorded(id);
    isCompleted = true;
    if (auto* prefab = shown ? nullptr : tutorialPrefab.Get()) {
        if (auto* copy = engine::Engine::Get().Instantiate(*prefab))
            copy->SetActive(true);
    }
    UnRegister();
}

bool GameEvent::FirstListHolds(const Message& message, int value) {
    // The message's first argument must be a list of ints; anything else gives null and doesn't
    // fit.
    const auto* list = message.Get<std::vector<int>>(0);
    return list && std::find(list->begin(), list->end(), value) != list->end();
}

bool GamePlayOneTimeTutorial::Fits(const Message&) const {
    return true;
}

bool GamePlayConditionTutorial::Fits(const Message& message) const {
    return FirstListHolds(message, condition);
}

bool GamePlayOrderTutorial::Fits(const Message& message) const {
    return FirstListHolds(message, orderId);
}

// --- the manager

void EventManager::Awake() {
    ReplaceInstance();
    engine::Engine::Get().DontDestroyOnLoad(GetObject());
    auto& prefs = Preferences();
    // The triggers are reset only on the first run; the stored key skips this on later starts.
    if (prefs.GetInt(FIRST_TIME_KEY, 0) == 0) {
        for (auto& trigger : registerEvents)
            if (auto* t = trigger.Get())
                t->Reset();
        prefs.SetInt(FIRST_TIME_KEY, 1);
    }
}

void EventManager::OnDestroy() {
    ClearInstance();
}

void EventManager::InitiateGameEvent() {
    if (hasInit)
        return;
    hasInit = true;
    // Unsubscribing first prevents double subscriptions, and loading must come before registering,
    // because RegisterGameEvent skips completed triggers.
    UnRegisterGameEvent();
    LoadData();
    RegisterGameEvent();
}

void EventManager::UnRegisterGameEvent() {
    for (auto& trigger : registerEvents)
        if (auto* t = trigger.Get())
            t->UnRegister();
}

void EventManager::RegisterGameEvent() {
    for (auto& trigger : registerEvents)
        if (auto* t = trigger.Get(); t && !t->isCompleted)
            t->Register();
}

void EventManager::LoadData() {
    for (auto& trigger : registerEvents)
        if (auto* t = trigger.Get())
            t->Load();
}

void EventManager::SaveData() {
    // Each id newly added here triggers its own write of the save data.
    for (auto& trigger : registerEvents)
        if (auto* t = trigger.Get())
            t->Save();
}

void EventManager::ResetData() {
    for (auto& trigger : registerEvents)
        if (auto* t = trigger.Get())
            t->isCompleted = false;
    SaveData();
    LoadData();
    RegisterGameEvent();
}

} // namespace brellow
