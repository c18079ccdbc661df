/*
 * Springs a panel open and shut and sweeps a clock image. Open sets the time scale to 0, so both
 * tweens run in real time and the clock reads unscaled time; game time resumes only once the
 * closing tween completes.
 */
#include "testscenes/showcase_panel.h"

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

#include <cmath>

namespace app {
namespace {
constexpr float kSpringSeconds = 0.35f;
constexpr float kClosedScale = 0.6f;
} // namespace

void ShowcasePanel::Open() {
    engine::Engine::Get().time().timeScale = 0;
    panel->SetActive(true);
    engine::Ref<engine::Object> target = panel;
    engine::Tween::To(panel.Get(), kClosedScale, 1.0f, kSpringSeconds,
                      [target](float s) {
                          target->transform.localScale = {s, s, 1};
                      })
        .Ease(engine::Ease::OutBack)
        .Realtime();
}

void ShowcasePanel::Close() {
    engine::Ref<engine::Object> target = panel;
    // Closing takes 0.6 of the opening time: 0.35 s becomes 0.21 s.
    engine::Tween::To(panel.Get(), 1.0f, kClosedScale, kSpringSeconds * 0.6f,
                      [target](float s) {
                          target->transform.localScale = {s, s, 1};
                      })
        .Ease(engine::Ease::InBack)
        .Realtime()
        .OnComplete([target] {
            if (target)
                target->SetActive(false);
            engine::Engine::Get().time().timeScale = 1;
        });
}

void ShowcasePanel::Update() {
    if (!clock)
        return;
    const double t = engine::Engine::Get().time().unscaledTime / sweepSeconds;
    // Keeps the fraction of the current sweep: with 4 s a sweep, 10 s gives 2.5 and a half-filled
    // clock.
    clock->fillAmount = static_cast<float>(t - std::floor(t));
}

} // namespace app
