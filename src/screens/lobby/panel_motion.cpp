/*
 * Moves a panel's scale and alpha with tweens, and finds a screen of a state machine by its name.
 * Enabling the component plays the entrance, and Play reaches both motions by name. Each motion
 * first kills the tweens running on the body and the group, so the motion asked for last wins.
 * Neither motion deactivates the panel when it ends.
 */
#include "screens/lobby/panel_motion.h"

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "foundation/audio/audio_controller.h"

namespace brellow {

void EnterScreenOrClose(engine::ui::StateMachine& machine, const std::string& state) {
    // Empty slots are skipped, and the first state with a matching name wins.
    for (int i = 0; i < machine.StateCount(); ++i)
        if (auto* s = machine.State(i); s && s->name == state) {
            machine.EnterState(i);
            return;
        }
    engine::LogInfoF("lobby: the {} screen is not in this hotel yet", state);
    machine.EnterState(0);
}

engine::Object& PanelMotion::Body() {
    if (auto* b = body.Get())
        return *b;
    return GetObject();
}

void PanelMotion::SetAlpha(float alpha) {
    if (auto* g = group.Get())
        g->alpha = alpha;
}

void PanelMotion::OnEnable() {
    Appear();
}

void PanelMotion::Appear() {
    engine::Object& b = Body();
    engine::Tween::KillAll(&b);
    if (auto* g = group.Get())
        engine::Tween::KillAll(g);
    b.transform.localScale = {FROM_SCALE, FROM_SCALE, 1};
    auto* raw = &b;
    // OutBack carries the scale a little past 1 before it settles, which gives the spring.
    engine::Tween::To<float>(raw, FROM_SCALE, 1.0f, APPEAR,
                             [raw](float s) {
                                 raw->transform.localScale = {s, s, 1};
                             })
        .Ease(engine::Ease::OutBack)
        .Realtime();
    if (auto* g = group.Get()) {
        g->alpha = 0;
        // The fade takes half the spring's time, 0.15 s, so the panel is fully opaque while it
        // still moves.
        engine::TweenAlpha(*g, 1.0f, APPEAR * 0.5f).Realtime();
    }
    if (!openClip.empty())
        if (auto* audio = AudioController::Instance())
            audio->PlaySound(openClip);
}

void PanelMotion::Disappear() {
    engine::Object& b = Body();
    engine::Tween::KillAll(&b);
    auto* raw = &b;
    // Starting from the present scale avoids a jump when the entrance is cut short.
    const float from = b.transform.localScale.x;
    engine::Tween::To<float>(raw, from, TO_SCALE, DISAPPEAR,
                             [raw](float s) {
                                 raw->transform.localScale = {s, s, 1};
                             })
        .Ease(engine::Ease::EaseIn)
        .Realtime();
    if (auto* g = group.Get()) {
        engine::Tween::KillAll(g);
        engine::TweenAlpha(*g, 0.0f, DISAPPEAR).Realtime();
    }
}

void PanelMotion::Play(std::string motion) {
    if (motion == "Appear")
        Appear();
    else if (motion == "Disappear")
        Disappear();
    else
        engine::LogErrorF("{}: no panel motion \"{}\"", GetObject().Path(), motion);
}

} // namespace brellow
