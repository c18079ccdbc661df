#pragma once
// The steps of a tutorial: the states of a machine nested under a TutorialHolder, played in sibling
// order. A greeting stops the game until it is tapped; a bubble shows for a while; a delay waits for a
// game event; an event step opens its dialog when its game event comes and stops the game until it
// is tapped. A finished step hands over to the next sibling, or, being the last, leaves the machine
// with no step current. Every wait counts real time.
//
// A step gives back its hold on the time scale whenever it stops being shown, however that happens
// (the tutorial left for another, its scene unloaded), and a step that is no longer current does
// nothing when a wait it started ends.
#include "engine/anim/animator.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"

#include <string>
#include <vector>

namespace brellow {

// What the four steps share: the dialog, the objects shown, leaving, and the hold on time.
class TutorialStep : public engine::Component {
    COMPONENT(TutorialStep, engine::Component)
public:
    // The machine the step belongs to (its parent's), or nullptr.
    engine::ui::StateMachine* Machine() const;
    // Whether the step is its machine's current state and shown.
    bool IsCurrent() const;
    // Enters the next sibling, or leaves the machine with no current step after the last.
    void Leave();

    void OnDisable() override;

protected:
    static constexpr double DISAPPEAR_SECONDS = 0.25; // a greeting's animated close
    static constexpr double ARM_SECONDS = 0.5;        // an event dialog ignores taps this long

    void ShowText(const engine::Ref<engine::ui::Label>& dialog, const std::string& key) const;
    static void ShowAll(const std::vector<engine::Ref<engine::Object>>& objects, bool on);
    void StopTime();
    void RunTime();
    // `seconds` truncated to whole milliseconds.
    static double WholeMilliseconds(float seconds);
    engine::Animator* OwnAnimator() const;
    // After `seconds` of real time the step hides and hands over (Leave); stopped with the step.
    engine::Routine LeaveAfter(float seconds);
};

class GreetingTutorialState : public TutorialStep {
    COMPONENT(GreetingTutorialState, TutorialStep)
public:
    std::string key;
    engine::Ref<engine::ui::Label> dialog;
    float delay = 0;
    std::vector<engine::Ref<engine::Object>> childs;
    engine::Ref<engine::Animator> childAnimator;
    bool hasClickChangeState = false;
    FIELDS(key, dialog, delay, childs, childAnimator, hasClickChangeState)

    void OnClickChangeState();
    OPERATIONS(OnClickChangeState)

    void OnEnable() override;

private:
    engine::Async<> Tapped();
    // The closing wait: `delay` real seconds, then the next step.
    engine::Routine DelayChangeState() { return LeaveAfter(delay); }
};

class BubbleTutorialState : public TutorialStep {
    COMPONENT(BubbleTutorialState, TutorialStep)
public:
    std::string key;
    engine::Ref<engine::ui::Label> dialog;
    float delay = 2;
    std::vector<engine::Ref<engine::Object>> childs;
    FIELDS(key, dialog, delay, childs)

    void OnEnable() override;
};

class DelayTutorialState : public TutorialStep, public IMessageHandle {
    COMPONENT(DelayTutorialState, TutorialStep)
public:
    KivMessageType messageType = KivMessageType::OnCustomerBecameFirst;
    float delay = 0;
    FIELDS(messageType, delay)

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Async<> Waiting(double seconds);
};

class EventTutorialState : public TutorialStep, public IMessageHandle {
    COMPONENT(EventTutorialState, TutorialStep)
public:
    KivMessageType messageType = KivMessageType::OnCustomerBecameFirst;
    std::string key;
    engine::Ref<engine::ui::Label> dialog;
    float delay = 0;
    std::vector<engine::Ref<engine::Object>> childs;
    bool hasClickChangeState = false;
    FIELDS(messageType, key, dialog, delay, childs, hasClickChangeState)

    void OnClickChangeState();
    OPERATIONS(OnClickChangeState)

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Async<> Arming();
    engine::Async<> Closing(double seconds);
};

} // namespace brellow
