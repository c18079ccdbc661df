/*
 * Opens and closes a popup by tweening its panel's scale and, where there is a group, its alpha,
 * all in real time so that it also works while game time stands still. Disappear doesn't hide the
 * object itself; it raises onDisappeared at the end for whoever does.
 */
#include "screens/common/popup/popup_animation.h"

#include "engine/tween/tween.h"
#include "foundation/audio/audio_controller.h"

namespace brellow {

engine::Object& PopupAnimation::Panel() {
    auto* object = panel.Get();
    return object ? *object : GetObject();
}

void PopupAnimation::OnEnable() {
    if (appearOnEnable)
        Appear();
}

void PopupAnimation::Appear() {
    auto& body = Panel();
    // Stops a closing tween that would pull the scale the other way.
    engine::Tween::KillAll(&body);
    body.transform.localScale = {FROM_SCALE, FROM_SCALE, 1};
    engine::TweenScale(body, 1.0f, APPEAR_TIME).Ease(engine::Ease::OutBack).Realtime();
    if (auto* fade = group.Get()) {
        engine::Tween::KillAll(fade);
        fade->alpha = 0;
        // Undoes the lock Disappear leaves on the group.
        fade->interactable = true;
        engine::TweenAlpha(*fade, 1.0f, FADE_TIME).Realtime();
    }
    if (auto* audio = AudioController::Instance(); audio && !openClip.empty())
        audio->PlaySound(openClip);
}

void PopupAnimation::Disappear() {
    auto& body = Panel();
    engine::Tween::KillAll(&body);
    engine::TweenScale(body, TO_SCALE, DISAPPEAR_TIME).Ease(engine::Ease::InBack).Realtime();
    // The popup may be destroyed before the tween ends, so the callback checks for it.
    engine::Ref<PopupAnimation> self = this;
    auto done = [self] {
        if (auto* me = self.Get())
            me->onDisappeared.Invoke();
    };
    if (auto* fade = group.Get()) {
        engine::Tween::KillAll(fade);
        fade->interactable = false; // a closing panel takes no second tap
        engine::TweenAlpha(*fade, 0.0f, DISAPPEAR_TIME).Realtime().OnComplete(done);
    } else {
        // Without a group there is no fade to wait for, so a timer of the same length reports the
        // end.
        engine::Tween::Timer(this, DISAPPEAR_TIME).Realtime().OnComplete(done);
    }
    if (auto* audio = AudioController::Instance(); audio && !closeClip.empty())
        audio->PlaySound(closeClip);
}

} // namespace brellow
