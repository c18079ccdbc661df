/*
 * Runs the tutorials that sit as children under one object, with one of them current at a time;
 * child 0 is the place it returns to between tutorials. Handle sorts each bus message into
 * completion, pause or play, level end, or start, and then shows, hides, ends or starts a
 * tutorial. A start needs a fitting level and either an id not yet seen or a holder that repeats,
 * and a first start is recorded in the player's save. An enabled holder begins at its first step.
 * The end marker announces completion, which brings back the pause button and removes the label.
 */
#include "tutorial/tutorial_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "screens/level/play_state.h"

#include <algorithm>

namespace brellow {
namespace {

// With no game data loaded, every id counts as unseen; StartTutorial then starts the tutorial but
// records nothing.
bool Seen(int id) {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return false;
    const auto& seen = data->gameData().tutorialsData;
    return std::find(seen.begin(), seen.end(), id) != seen.end();
}

PlayState* ActiveHud() {
    return engine::Engine::Get().FindObjectOfType<PlayState>();
}

} // namespace

// --- holder

const LevelData* TutorialHolder::ActivationLevel() const {
    // Handle reads nullptr as "any level", so a holder whose hotel and level name no record is not
    // tied to one.
    auto* levels = LevelDataController::Instance();
    return levels ? levels->GetLevelData(hotel, level) : nullptr;
}

// Looks at direct children only and takes the first state machine among them.
engine::ui::StateMachine* TutorialHolder::Steps() const {
    for (auto& child : GetObject().children())
        if (auto* machine = child->GetComponent<engine::ui::StateMachine>())
            return machine;
    return nullptr;
}

// An active holder is not enough: once its current step is switched off, the tutorial counts as
// over even though the holder is still the current child.
bool TutorialHolder::Running() const {
    if (!GetObject().activeInHierarchy())
        return false;
    auto* steps = Steps();
    auto* step = steps ? steps->CurrentState() : nullptr;
    return step && step->activeInHierarchy();
}

void TutorialHolder::OnEnable() {
    if (auto* steps = Steps(); steps && steps->StateCount() > 0) {
        // Leaves whatever step the machine was on, so that each showing starts from the first
        // step.
        steps->Exit();
        steps->EnterState(0);
    }
}

void TutorialHolder::OnDisable() {
    if (auto* steps = Steps())
        steps->Exit();
}

// --- controller

void TutorialController::Awake() {
    subscribedTypes.clear();
    auto* bus = MessageManager::Instance();
    for (auto& child : GetObject().children()) {
        auto* holder = child->GetComponent<TutorialHolder>();
        if (!holder || std::find(subscribedTypes.begin(), subscribedTypes.end(),
                                 holder->activationCondition) != subscribedTypes.end())
            continue;
        // Each message type is subscribed once, however many holders share it; Handle chooses
        // among them when the message comes.
        subscribedTypes.push_back(holder->activationCondition);
        if (bus)
            bus->AddSubcriber(holder->activationCondition, this);
    }
    // Every tutorial waits hidden until its message comes.
    for (size_t i = 1; i < GetObject().children().size(); ++i)
        GetObject().children()[i]->SetActive(false);
    Enter(0);
    if (bus) {
        bus->AddSubcriber(KivMessageType::OnCompleteTutorial, this);
        for (auto type : LEVEL_ENDS)
            bus->AddSubcriber(type, this);
        for (auto type : LEVEL_HOLDS)
            bus->AddSubcriber(type, this);
    }
}

// Works from the list built in Awake and not from the children, so it does not depend on them
// still being there.
void TutorialController::OnDestroy() {
    if (auto* bus = MessageManager::Instance()) {
        for (auto type : subscribedTypes)
            bus->RemoveSubcriber(type, this);
        bus->RemoveSubcriber(KivMessageType::OnCompleteTutorial, this);
        for (auto type : LEVEL_ENDS)
            bus->RemoveSubcriber(type, this);
        for (auto type : LEVEL_HOLDS)
            bus->RemoveSubcriber(type, this);
    }
}

void TutorialController::Enter(int index) {
    const auto& kids = GetObject().children();
    if (index < 0 || index >= static_cast<int>(kids.size())) {
        engine::LogErrorF("{}: no tutorial {} (it has {})", GetObject().Path(), index, kids.size());
        return;
    }
    engine::Object* next = kids[static_cast<size_t>(index)].get();
    // Entering the current child again changes nothing and would not restart its steps. That is
    // why Handle goes through child 0 before it starts a tutorial, even the one just shown.
    if (current_.Get() == next)
        return;
    // The old tutorial goes off first, so its OnDisable leaves its steps before the new one's
    // OnEnable enters any.
    if (auto* old = current_.Get())
        old->SetActive(false);
    // Set before the activation, so that code run by OnEnable already sees the new child as
    // current.
    current_ = next;
    next->SetActive(true);
}

int TutorialController::CurrentIndex() const {
    auto* c = current_.Get();
    return c ? c->SiblingIndex() : -1;
}

TutorialHolder* TutorialController::Running() const {
    auto* c = current_.Get();
    auto* holder = c ? c->GetComponent<TutorialHolder>() : nullptr;
    return holder && holder->Running() ? holder : nullptr;
}

TutorialHolder* TutorialController::AnyRunning() {
    // A controller hidden by a pause does not count, though its tutorial keeps its step.
    for (auto* controller : engine::Engine::Get().FindObjectsOfType<TutorialController>())
        if (auto* holder = controller->Running(); holder && !controller->Hidden())
            return holder;
    return nullptr;
}

void TutorialController::Handle(const Message& message) {
    // A machine switched off (the development start's level alone) starts nothing.
    if (!GetObject().activeInHierarchy())
        return;
    // Completion only brings the pause button back; the current child stays until another message
    // moves the machine on.
    if (message.type == KivMessageType::OnCompleteTutorial) {
        if (auto* hud = ActiveHud())
            if (auto* pause = hud->PauseBtn())
                pause->SetActive(true);
        return;
    }
    const bool starts =
        std::find(subscribedTypes.begin(), subscribedTypes.end(), message.type) != subscribedTypes.end();
    const bool levelHolds =
        std::find(LEVEL_HOLDS.begin(), LEVEL_HOLDS.end(), message.type) != LEVEL_HOLDS.end();
    // A pause or play message that some holder also waits for skips this branch and is treated as
    // a start below.
    if (levelHolds && !starts) {
        // Only a running hint hides; it keeps its step, and shows again as play goes on.
        Hide(message.type == KivMessageType::OnGamePause && Running());
        return;
    }
    const bool levelEnds = std::find(LEVEL_ENDS.begin(), LEVEL_ENDS.end(), message.type) != LEVEL_ENDS.end();
    if (levelEnds && !starts) {
        Hide(false);
        // A tutorial of the level never outlives it (lost, quit or won with a step still waiting): it
        // ends as a finished one does, its label gone and its work times restored.
        if (Running()) {
            // Back to child 0 before the announcement, so listeners that ask find no tutorial of
            // this controller running.
            Enter(0);
            if (auto* bus = MessageManager::Instance())
                bus->SendMessage(Message(KivMessageType::OnCompleteTutorial));
        }
        return;
    }
    // Any heard message ends the running tutorial, whether or not another starts.
    Hide(false);
    Enter(0);
    auto* levels = LevelDataController::Instance();
    const LevelData* current = levels ? levels->currentLevel : nullptr;
    const auto& kids = GetObject().children();
    // The first holder that fits both message and level decides. A holder for another level is
    // passed over, but one already seen that does not repeat ends the search: if children 2 and 3
    // both fit and 2 is such a holder, 3 is not tried.
    for (size_t i = 0; i < kids.size(); ++i) {
        auto* holder = kids[i]->GetComponent<TutorialHolder>();
        if (!holder || holder->activationCondition != message.type)
            continue;
        // Compares addresses, not contents: currentLevel has to point at the very record that
        // GetLevelData returns.
        if (const LevelData* only = holder->ActivationLevel(); only && only != current)
            continue;
        const bool seen = Seen(holder->ID());
        if (seen && !holder->ShouldRepeat())
            return;
        StartTutorial(*holder, static_cast<int>(i), !seen);
        return;
    }
}

// Walks from the object up to the root, so anything inside a hidden controller's tutorials counts
// as hidden too.
bool TutorialController::HiddenAt(const engine::Object& object) {
    for (const engine::Object* o = &object; o; o = o->parent())
        if (auto* controller = o->GetComponent<TutorialController>(); controller && controller->Hidden())
            return true;
    return false;
}

// Hides through a canvas group and not with SetActive, which would run the holder's OnDisable and
// lose the step the player had reached.
void TutorialController::Hide(bool hide) {
    if (hide == hidden_)
        return;
    hidden_ = hide;
    // A group over all the tutorials: see-through and let through while hidden.
    auto* group = GetObject().GetComponent<engine::ui::CanvasGroup>();
    if (!group)
        group = GetObject().AddComponent<engine::ui::CanvasGroup>();
    group->alpha = hide ? 0.0f : 1.0f;
    group->blocksRaycasts = !hide;
    group->interactable = !hide;
}

// Sets the pause button and makes a fresh label on every start, repeats included; only the record
// in the save is kept for the first time, so an id is not listed twice.
void TutorialController::StartTutorial(TutorialHolder& holder, int index, bool firstTime) {
    if (auto* hud = ActiveHud())
        if (auto* pause = hud->PauseBtn())
            pause->SetActive(!holder.ShouldDisablePauseButton());
    Enter(index);
    if (auto* label = tutorialText.Get())
        if (auto* copy = engine::Engine::Get().Instantiate(*label))
            copy->SetActive(true);
    if (!firstTime)
        return;
    if (auto* data = DataController::Instance(); data && data->HasGameData()) {
        // Written at the start, not at the end, so a tutorial left halfway already counts as seen.
        data->gameData().tutorialsData.push_back(holder.ID());
        data->SaveData();
    }
}

// --- the end marker and the label

void TutorialCompleteNotification::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnCompleteTutorial));
    // Switches itself off after announcing, so that the next activation runs OnEnable and
    // announces again.
    GetObject().SetActive(false);
}

void InTutorialText::OnEnable() {
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnCompleteTutorial, this);
        for (auto type : TutorialController::LEVEL_HOLDS)
            bus->AddSubcriber(type, this);
    }
}

void InTutorialText::OnDisable() {
    if (auto* bus = MessageManager::Instance()) {
        bus->RemoveSubcriber(KivMessageType::OnCompleteTutorial, this);
        for (auto type : TutorialController::LEVEL_HOLDS)
            bus->RemoveSubcriber(type, this);
    }
}

void InTutorialText::Handle(const Message& message) {
    // The label is a copy made for one tutorial, so it is destroyed at the end, while a pause
    // merely hides it.
    if (message.type == KivMessageType::OnCompleteTutorial)
        engine::Engine::Get().Destroy(&GetObject());
    else if (message.type == KivMessageType::OnGamePause)
        Hide(true);
    else if (message.type == KivMessageType::OnGamePlay)
        Hide(false);
}

void InTutorialText::Hide(bool hide) {
    auto* group = GetObject().GetComponent<engine::ui::CanvasGroup>();
    if (!group) {
        // Without a group the label has not been hidden here, so showing it needs no work; the
        // group is added at the first hiding.
        if (!hide)
            return;
        group = GetObject().AddComponent<engine::ui::CanvasGroup>();
    }
    group->alpha = hide ? 0.0f : 1.0f;
    group->blocksRaycasts = !hide;
}

} // namespace brellow
