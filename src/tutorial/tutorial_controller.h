#pragma once
// The tutorials of a scene: one machine, TutorialController, whose children are the scene's
// tutorials (TutorialHolder) after an idle child 0. A holder names the bus message that starts it,
// optionally the one level where it may start, its id in the player's list of shown tutorials and
// whether it may repeat. Its steps are the states of a StateMachine on one of its children. The end
// of a tutorial is a TutorialCompleteNotification marker, which announces OnCompleteTutorial; the
// tutorial's label (InTutorialText) goes then.
#include "engine/core/object.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"

#include <array>
#include <vector>

namespace brellow {

struct LevelData;

class TutorialHolder : public engine::Component {
    COMPONENT(TutorialHolder, engine::Component)
public:
    KivMessageType activationCondition = KivMessageType::OnGameStart;
    int32_t id = 0;
    int32_t hotel = 0, level = 0; // the only level where it may start; none in the tables: any level
    bool shouldRepeat = true;
    bool shouldDisablePauseButton = true;
    FIELDS(activationCondition, id, hotel, level, shouldRepeat, shouldDisablePauseButton)

    const LevelData* ActivationLevel() const;
    int32_t ID() const { return id; }
    bool ShouldRepeat() const { return shouldRepeat; }
    bool ShouldDisablePauseButton() const { return shouldDisablePauseButton; }

    // The machine of its steps: the first StateMachine on a child, or nullptr.
    engine::ui::StateMachine* Steps() const;
    // Whether one of its steps is current and shown.
    bool Running() const;

    // Entering the holder starts its first step; leaving it leaves whatever step was current.
    void OnEnable() override;
    void OnDisable() override;
};

class TutorialController : public engine::Component, public IMessageHandle {
    COMPONENT(TutorialController, engine::Component)
public:
    // The end of a level, and the way home from it, end the level's running tutorial.
    static constexpr std::array<KivMessageType, 2> LEVEL_ENDS{KivMessageType::OnGameEnd,
                                                              KivMessageType::OnGoToHomeScreen};
    // While the level stands still (time up, a broken rule, the second chance) its running hint
    // hides, so that nothing of it lies over the popups; it shows again when play goes on.
    static constexpr std::array<KivMessageType, 2> LEVEL_HOLDS{KivMessageType::OnGamePause,
                                                               KivMessageType::OnGamePlay};

    engine::Ref<engine::Object> tutorialText; // template of the label copied at each start
    FIELDS(tutorialText)

    std::vector<KivMessageType> subscribedTypes;

    // Enters child `index` (0: idle); the child before is left.
    void Enter(int index);
    int CurrentIndex() const;
    // The running tutorial, or nullptr.
    TutorialHolder* Running() const;
    // Whether the tutorials are hidden while the level stands still.
    bool Hidden() const { return hidden_; }

    void Handle(const Message& message) override;
    void Awake() override;
    void OnDestroy() override;

    // The first controller whose tutorial runs and shows now, in any loaded scene; nullptr when none
    // does.
    static TutorialHolder* AnyRunning();
    // Whether `object` lies under a controller that is hidden now.
    static bool HiddenAt(const engine::Object& object);

private:
    void StartTutorial(TutorialHolder& holder, int index, bool firstTime);
    void Hide(bool hide);
    engine::Ref<engine::Object> current_;
    bool hidden_ = false;
};

// Announces the end of a tutorial when it is shown, then hides itself.
class TutorialCompleteNotification : public engine::Component {
    COMPONENT(TutorialCompleteNotification, engine::Component)
public:
    void OnEnable() override;
};

// The tutorial's label: it goes at the next OnCompleteTutorial. Like the hint it names, it hides while
// the level stands still (TutorialController::LEVEL_HOLDS), so that it never lies over the popups.
class InTutorialText : public engine::Component, public IMessageHandle {
    COMPONENT(InTutorialText, engine::Component)
public:
    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Hide(bool hide);
};

} // namespace brellow
