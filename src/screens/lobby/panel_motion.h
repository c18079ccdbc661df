#pragma once
// How a lobby panel comes and goes: "Appear" springs its body in from small while the whole panel
// fades in, "Disappear" shrinks and fades it out. Both run on real time, as panels open while the
// game may be paused. A panel plays Appear each time it is shown.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/state_machine.h"

#include <string>

namespace brellow {

// Enters the named state of a lobby screen machine, or its empty state 0 when this hotel has no such
// screen yet (logged).
void EnterScreenOrClose(engine::ui::StateMachine& machine, const std::string& state);

class PanelMotion : public engine::Component {
    COMPONENT(PanelMotion, engine::Component)
public:
    static constexpr float APPEAR = 0.3f;    // seconds of the spring in
    static constexpr float DISAPPEAR = 0.2f; // within the 250 ms every panel waits before it goes
    static constexpr float FROM_SCALE = 0.6f, TO_SCALE = 0.75f;

    engine::Ref<engine::Object> body;           // what springs; the panel itself when empty
    engine::Ref<engine::ui::CanvasGroup> group; // what fades; none: nothing fades
    std::string openClip;                       // played as it appears
    FIELDS(body, group, openClip)

    void Appear();
    void Disappear();
    // Plays a named motion: "Appear" or "Disappear".
    void Play(std::string motion);
    OPERATIONS(Appear, Disappear, Play)

    void OnEnable() override;

private:
    engine::Object& Body();
    void SetAlpha(float alpha);
};

} // namespace brellow
