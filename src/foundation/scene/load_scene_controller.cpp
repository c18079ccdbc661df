/*
 * Animates the loading screen: Start runs the fade-in and the delayed showing of the bar by
 * itself, while the bar's fill and the closing fade wait for calls from whoever runs the switch.
 */
#include "foundation/scene/load_scene_controller.h"

#include "engine/tween/tween.h"

namespace brellow {
namespace {
engine::Color White(float alpha) {
    return {1, 1, 1, alpha};
}
} // namespace

void LoadSceneController::Start() {
    StartRoutine(Open());
}

engine::Routine LoadSceneController::Open() {
    if (auto* m = mask.Get()) {
        originMaskWidth = m->sizeDelta.x;
        originMaskHeight = m->sizeDelta.y;
        // The full size must be recorded before the width goes to 0, as UpdateLoadingBar scales
        // from it: 0.25 of a mask 400 wide shows 100.
        m->sizeDelta = {0, originMaskHeight};
    }
    Fade(0, 1, FADE_DURATION);
    if (auto* bar = loadingBar.Get())
        bar->SetActive(false);
    co_await engine::RealSeconds(BAR_DELAY);
    if (auto* bar = loadingBar.Get())
        bar->SetActive(true);
}

void LoadSceneController::Fade(float startAlpha, float endAlpha, float duration) {
    // Runs in real time, so a time scale of 0 doesn't hold the fade up.
    engine::Tween::To<engine::Color>(this, White(startAlpha), White(endAlpha), duration,
                                     [this](const engine::Color& c) { UpdateImageColor(c); })
        .Ease(engine::Ease::EaseIn)
        .Realtime();
}

void LoadSceneController::UpdateImageColor(engine::Color color) {
    for (auto& image : images)
        if (auto* i = image.Get())
            i->SetColor(color);
    if (auto* label = loadingText.Get())
        label->SetColor(color);
}

void LoadSceneController::FadeOut() {
    Fade(1, 0, FADE_DURATION);
}

void LoadSceneController::UpdateLoadingBar(float percent) {
    if (auto* m = mask.Get())
        m->sizeDelta = {originMaskWidth * percent, originMaskHeight};
}

void LoadSceneController::PlayEndAnimation() {
    if (auto* a = animationController.Get())
        a->AddAnimation("open", false, 0);
}

} // namespace brellow
