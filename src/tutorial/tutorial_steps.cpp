/*
 * A step starts when its object is enabled: it sets up the dialog it has, then waits for a tap, a
 * bus message or a stretch of real time. When that is over, Leave enters the next sibling or exits
 * the machine. A wait can outlast the step's turn, so the coroutines run by StartAsync look at the
 * step again after waiting, before they hand over. Time stops and runs through TutorialTime, and
 * the shared OnDisable gives the hold back however the step ends.
 */
#include "tutorial/tutorial_steps.h"

#include "engine/core/engine.h"
#include "engine/text/localization.h"
#include "engine/text/utf8.h"
#include "foundation/bus/message_manager.h"
#include "tutorial/tutorial_time.h"

#include <cmath>

namespace brellow {

// --- what the steps share

engine::ui::StateMachine* TutorialStep::Machine() const {
    auto* parent = GetObject().parent();
    return parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
}

// False as soon as the step hides itself or a parent is hidden, even if the machine still names it
// as current. Ask before SetActive(false), not after.
bool TutorialStep::IsCurrent() const {
    auto* machine = Machine();
    return machine && machine->CurrentState() == &GetObject() && GetObject().activeInHierarchy();
}

void TutorialStep::Leave() {
    auto* machine = Machine();
    if (!machine)
        return;
    // With three states, step 0 enters state 1 and step 2 exits the machine. The sibling index
    // doesn't depend on being active, so a step may hide itself first.
    const int index = GetObject().SiblingIndex();
    if (index >= machine->StateCount() - 1)
        machine->Exit();
    else
        machine->EnterState(index + 1);
}

void TutorialStep::OnDisable() {
    RunTime();
}

void TutorialStep::ShowText(const engine::Ref<engine::ui::Label>& dialog, const std::string& key) const {
    auto* label = dialog.Get();
    if (!label)
        return;
    // An empty key clears the label; with no localization loaded the key itself is shown.
    auto* texts = engine::Localization::Current();
    label->SetText(key.empty() ? std::string() : texts ? texts->Get(key) : key);
}

void TutorialStep::ShowAll(const std::vector<engine::Ref<engine::Object>>& objects, bool on) {
    for (auto& object : objects)
        if (auto* o = object.Get())
            o->SetActive(on);
}

void TutorialStep::StopTime() {
    // The hold is keyed by address. Hold and Release both pass the TutorialStep pointer, so the
    // key also matches for steps that have IMessageHandle as a second base.
    TutorialTime::Hold(this);
}

void TutorialStep::RunTime() {
    TutorialTime::Release(this);
}

// Cuts towards zero: 0.7f is stored as 0.69999999 and gives 0.699, and anything under a
// millisecond gives 0, which skips the wait.
double TutorialStep::WholeMilliseconds(float seconds) {
    return std::trunc(static_cast<double>(seconds) * 1000.0) / 1000.0;
}

engine::Animator* TutorialStep::OwnAnimator() const {
    return GetObject().GetComponent<engine::Animator>();
}

engine::Routine TutorialStep::LeaveAfter(float seconds) {
    co_await engine::RealSeconds(seconds);
    GetObject().SetActive(false);
    Leave();
}

// --- greeting

void GreetingTutorialState::OnEnable() {
    hasClickChangeState = false;
    ShowText(dialog, key);
    if (auto* animator = childAnimator.Get() ? childAnimator.Get() : OwnAnimator();
        animator && animator->HasState("Appear"))
        animator->Play("Appear", true);
    StopTime();
    // Comes before the check on the label, which would be shown again if it were among childs.
    ShowAll(childs, true);
    // One character or none is no speech (counted in characters: "…" is one).
    if (auto* label = dialog.Get(); label && engine::DecodeUtf8(label->text).size() <= 1)
        label->GetObject().SetActive(false);
}

void GreetingTutorialState::OnClickChangeState() {
    if (hasClickChangeState)
        return;
    // Set before the close begins, so a second tap during the animation can't start a second
    // close. OnEnable clears it for the next showing.
    hasClickChangeState = true;
    StartAsync(Tapped());
}

engine::Async<> GreetingTutorialState::Tapped() {
    if (auto* animator = childAnimator.Get()) {
        if (animator->HasState("Disappear"))
            animator->Play("Disappear", true);
        // The step still holds time at 0 here, so a wait in game time would not end.
        co_await engine::RealSeconds(DISAPPEAR_SECONDS);
    }
    ShowAll(childs, false);
    RunTime();
    // Hidden meanwhile (the tutorial was left): the closing wait does not start.
    if (GetObject().activeInHierarchy())
        StartRoutine(DelayChangeState());
}

// --- bubble

void BubbleTutorialState::OnEnable() {
    ShowText(dialog, key);
    ShowAll(childs, true);
    StartRoutine(LeaveAfter(delay));
}

// --- delay

void DelayTutorialState::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(messageType, this);
}

void DelayTutorialState::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(messageType, this);
    TutorialStep::OnDisable();
}

void DelayTutorialState::Handle(const Message& message) {
    if (message.type != messageType)
        return;
    // Only the first message counts; a second one during the wait would start another wait.
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(messageType, this);
    StartAsync(Waiting(WholeMilliseconds(delay)));
}

engine::Async<> DelayTutorialState::Waiting(double seconds) {
    if (seconds > 0)
        co_await engine::RealSeconds(seconds);
    // A tutorial left meanwhile stays left.
    if (IsCurrent())
        Leave();
}

// --- event

void EventTutorialState::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(messageType, this);
    ShowText(dialog, key);
    ShowAll(childs, false);
}

void EventTutorialState::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(messageType, this);
    // Needed because this override hides the base's: a step left while its dialog is open would
    // otherwise keep its hold on time.
    TutorialStep::OnDisable();
}

void EventTutorialState::Handle(const Message& message) {
    if (message.type != messageType)
        return;
    ShowAll(childs, true);
    // Here the flag serves as a lock on taps until Arming clears it; the game runs on for that
    // half second and stops only then.
    hasClickChangeState = true;
    if (auto* animator = OwnAnimator(); animator && animator->HasState("Appear"))
        animator->Play("Appear", true);
    StartAsync(Arming());
}

engine::Async<> EventTutorialState::Arming() {
    co_await engine::RealSeconds(ARM_SECONDS);
    // A step that is no longer current must not stop the game after its wait.
    if (!IsCurrent())
        co_return;
    hasClickChangeState = false;
    StopTime();
}

void EventTutorialState::OnClickChangeState() {
    if (hasClickChangeState)
        return;
    hasClickChangeState = true;
    RunTime();
    ShowAll(childs, false);
    StartAsync(Closing(WholeMilliseconds(delay)));
}

engine::Async<> EventTutorialState::Closing(double seconds) {
    if (seconds > 0)
        co_await engine::RealSeconds(seconds);
    // Checked while the step is still active, since the next line but one makes IsCurrent false.
    if (!IsCurrent())
        co_return;
    GetObject().SetActive(false);
    Leave();
}

} // namespace brellow
