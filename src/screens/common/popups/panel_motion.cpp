/*
 * Opens and closes a panel in one of two ways: PanelAppear and PanelDisappear hand it to its
 * PopupAnimation, or to the kit's animator state and CanvasGroup fade when it has none.
 * KitPanelMotion::Disappear leaves the object in place, so its caller follows up with DestroyAfter
 * or hides the panel itself.
 */
#include "screens/common/popups/panel_motion.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "foundation/audio/audio_controller.h"
#include "screens/common/popup/popup_animation.h"

namespace brellow {
namespace {

void PlayState(engine::Object& panel, const char* state) {
    auto* animator = panel.GetComponent<engine::Animator>();
    if (!animator)
        animator = panel.GetComponentInChildren<engine::Animator>();
    if (animator && animator->HasState(state))
        animator->Play(state, true);
}

void Fade(engine::Object& panel, float from, float to, float seconds) {
    auto* group = panel.GetComponent<engine::ui::CanvasGroup>();
    if (!group)
        return;
    // A fade still running on the group would go on changing alpha, so it ends first. Closing
    // during the fade-in then starts from full alpha, not from the value reached.
    engine::Tween::KillAll(group);
    group->alpha = from;
    engine::TweenAlpha(*group, to, seconds).Ease(engine::Ease::EaseOut).Realtime();
}

} // namespace

void KitPanelMotion::Appear(engine::Object& panel) {
    PlayState(panel, "Appear");
    Fade(panel, 0, 1, FADE_IN);
}

void KitPanelMotion::Disappear(engine::Object& panel) {
    PlayState(panel, "Disappear");
    Fade(panel, 1, 0, FADE_OUT);
}

void KitPanelMotion::DestroyAfter(engine::Object& panel, float seconds) {
    engine::Ref<engine::Object> held(&panel);
    // The captured Ref is checked again when the timer ends, so a panel that has gone by then
    // isn't destroyed a second time.
    engine::Tween::Timer(&panel, seconds).Realtime().OnComplete([held] {
        if (held)
            engine::Engine::Get().Destroy(held.Get());
    });
}

void KitPanelMotion::Play(const std::string& clip) {
    if (auto* audio = AudioController::Instance(); audio && !clip.empty())
        audio->PlaySound(clip);
}

void PanelAppear(engine::Object& panel) {
    if (auto* spring = panel.GetComponent<PopupAnimation>())
        spring->Appear();
    else
        KitPanelMotion::Appear(panel);
}

void PanelDisappear(engine::Object& panel) {
    if (auto* spring = panel.GetComponent<PopupAnimation>())
        spring->Disappear();
    else
        KitPanelMotion::Disappear(panel);
}

} // namespace brellow
