/*
 * Ties a button's pointer events to its look, its scale and a short lock. Awake finds the image
 * and button and checks the set-up, then Start runs Listen, which attaches the handlers that
 * OnDestroy later removes. The press, release and click handlers do nothing unless Ready() holds,
 * so while the button is locked a press gives no feedback and starts no second lock.
 */
#include "foundation/view/button_effect.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace brellow {

void ButtonEffect::Awake() {
    image_ = GetComponent<engine::ui::Image>();
    button_ = GetObject().GetComponentInParent<engine::ui::Button>();
    const std::string& name = GetObject().name;
    if (hasCustomMaterial && !image_)
        throw engine::ScriptError(
            "THIS SCRIPT NEEDS AN IMAGE TO USE CUSTOMATERIAL. \n Exception occurs in: " + name);
    if (hasCustomMaterial && effects.size() < 2)
        throw engine::ScriptError(
            "MUST FILL effects WITH AT LEAST 2 MATERIAL TO USE CUSTOMATERIAL. \n Exception occurs in: " +
            name);
    if (!button_)
        throw engine::ScriptError(
            "THIS SCRIPT MUST BE ADD TO A BUTTON OR A CHILD OF A BUTTON. \n Exception occurs in: " + name);
    // Saved before any look is shown, because ShowLook replaces the image's sprite and an empty
    // look must find its way back to this one.
    if (image_)
        ownSprite_ = image_->sprite;
    // Only the look swap shows the press.
    if (hasCustomMaterial)
        button_->transition = engine::ui::Transition::None;
}

void ButtonEffect::Start() {
    if (button_)
        StartRoutine(Listen());
}

// The handlers sit on the button's own pointer events, beside the button's, so that an effect on an
// image inside the button doesn't take the button's taps from it.
engine::Routine ButtonEffect::Listen() {
    engine::Object& target = button_->GetObject();
    auto* events = target.GetComponent<engine::ui::PointerEvents>();
    if (!events) {
        events = &engine::ui::PointerEvents::On(target);
        const std::string message =
            target.Path() + " has no pointer events but carries a button effect; it still works";
        engine::LogInfo(message);
        engine::LogWarning(message);
        // The handlers are attached only after this wait, so pointer events during it don't reach
        // them.
        co_await engine::RealSeconds(0.1);
    }
    events_ = events;
    auto add = [this](engine::Signal<const engine::ui::PointerData&>& signal,
                      void (ButtonEffect::*handler)()) {
        // The id is stored with its signal, as OnDestroy needs both to remove the listener.
        listeners_.emplace_back(&signal, signal.AddListener([this, handler](const engine::ui::PointerData&) {
            (this->*handler)();
        }));
    };
    add(events->onPointerExit, &ButtonEffect::ButtonExit);
    add(events->onPointerDown, &ButtonEffect::ButtonDown);
    add(events->onPointerClick, &ButtonEffect::ButtonPress);
    add(events->onPointerUp, &ButtonEffect::ButtonUp);
}

void ButtonEffect::OnDestroy() {
    // The stored signal pointers lead into the events component, so they are followed only while
    // events_ still refers to one.
    if (events_)
        for (auto& [signal, id] : listeners_)
            signal->RemoveListener(id);
    listeners_.clear();
}

bool ButtonEffect::Ready() const {
    return button_ && button_->interactable && isEnable;
}

void ButtonEffect::ShowLook(int index) {
    auto* img = image_.Get();
    // An index without a look is ignored: with two entries in effects, LOCKED changes nothing.
    if (!img || index < 0 || size_t(index) >= effects.size())
        return;
    const ButtonLook& look = effects[size_t(index)];
    img->SetSprite(look.sprite.empty() ? ownSprite_ : look.sprite);
    img->SetGreyed(look.greyed);
}

void ButtonEffect::ButtonDown() {
    if (!Ready())
        return;
    if (shouldShrink)
        GetObject().transform.localScale = shrinkRatio;
    if (hasCustomMaterial)
        ShowLook(PRESSED);
}

void ButtonEffect::ButtonUp() {
    if (!Ready())
        return;
    // The resting scale is taken to be 1 on every axis, whatever shouldShrink says.
    GetObject().transform.localScale = {1, 1, 1};
    if (hasCustomMaterial)
        ShowLook(NORMAL);
}

void ButtonEffect::ButtonExit() {
    ButtonUp();
}

void ButtonEffect::ButtonPress() {
    // Another listener of the same click may already have hidden the object; then no lock is
    // started.
    if (!Ready() || !GetObject().activeInHierarchy())
        return;
    StartRoutine(LockAfterClick());
}

// The click has reached every listener by the end of the frame; only then does the button lock.
engine::Routine ButtonEffect::LockAfterClick() {
    co_await engine::EndOfFrame();
    if (auto* b = button_.Get())
        b->SetInteractable(false);
    co_await engine::RealSeconds(CLICK_LOCK);
    // The button is looked up again after the wait, since it may be gone by then.
    if (auto* b = button_.Get())
        b->SetInteractable(true);
}

// A button hidden during its lock comes back usable.
void ButtonEffect::OnDisable() {
    if (auto* b = button_.Get())
        b->SetInteractable(true);
}

} // namespace brellow
