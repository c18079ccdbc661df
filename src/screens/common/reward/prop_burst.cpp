/*
 * Sends each copy on its way with two position tweens, out and then up, the second started when
 * the first completes, while a fade runs beside them on the copy's renderers. Growing delays
 * spread the copies out in time. The copies look after themselves: the end of the rise plays the
 * clip and destroys the object, so the caller has nothing to hold.
 */
#include "screens/common/reward/prop_burst.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "screens/common/popups/panel_motion.h"

#include <vector>

namespace brellow {

void PropBurst::Fly(const engine::Object& prop, glm::vec3 start, int amount, const std::string& clip,
                    engine::Ease fade) {
    auto& engine = engine::Engine::Get();
    auto& random = engine.random();
    for (int i = 0; i < amount; ++i) {
        // A later prop moves more slowly, and its fade is stretched to match. For i = 5, later is
        // 0.3 s: burst and rise take 0.8 s each and end at 1.6 s, while the fade starts at 0.9 s
        // and lasts 0.7 s.
        const float later = STEP * static_cast<float>(i);
        const float flight = FLIGHT + later;
        engine::Object* copy =
            engine.Instantiate(prop, nullptr, [](engine::Object& o) { o.SetActive(true); });
        if (!copy)
            return;
        copy->SetPosition(start - glm::vec3(0, 0, NEARER));
        const glm::vec3 burst =
            copy->Position() + glm::vec3(random.Range(-SPREAD, SPREAD), random.Range(-SPREAD, SPREAD), 0);
        engine::Ref<engine::Object> held(copy);
        engine::TweenPosition(*copy, burst, flight)
            .Ease(engine::Ease::OutCubic)
            .Realtime()
            .OnComplete([held, flight, clip] {
                // The copy may have been destroyed during the burst, for example with its scene.
                if (!held)
                    return;
                engine::TweenPosition(*held.Get(), held->Position() + glm::vec3(0, RISE, 0), flight)
                    .Ease(engine::Ease::InOutCubic)
                    .Realtime()
                    .OnComplete([held, clip] {
                        KitPanelMotion::Play(clip);
                        if (held)
                            engine::Engine::Get().Destroy(held.Get());
                    });
            });
        std::vector<engine::Renderer*> parts;
        copy->GetComponentsInChildren(parts);
        for (auto* part : parts) {
            engine::Ref<engine::Renderer> r(part);
            engine::Tween::To<float>(part, 1, 0, FADE_LENGTH + later,
                                     [r](const float& a) {
                                         if (auto* renderer = r.Get())
                                             renderer->color = engine::Color::White().WithAlpha(a);
                                     })
                .Delay(FADE_START + later)
                .Ease(fade)
                .Realtime();
        }
    }
}

} // namespace brellow
