#pragma once
// A panel's "Appear" and "Disappear": the panel springs in from small while its backdrop fades in, and
// shrinks away while everything fades out, with the kit's open and close sounds. It runs on real time,
// as panels often open with the game paused. Appear plays by itself each time the object is shown.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/ui/rect_transform.h"

#include <string>

namespace brellow {

class PopupAnimation : public engine::Component {
    COMPONENT(PopupAnimation, engine::Component)
public:
    static constexpr float APPEAR_TIME = 0.32f;
    static constexpr float DISAPPEAR_TIME = 0.16f;
    static constexpr float FADE_TIME = 0.14f;
    static constexpr float FROM_SCALE = 0.6f;
    static constexpr float TO_SCALE = 0.85f;

    engine::Ref<engine::Object> panel;          // what springs; the object itself when empty
    engine::Ref<engine::ui::CanvasGroup> group; // what fades, backdrop included
    std::string openClip = "sound/effects/panel_open";
    std::string closeClip = "sound/effects/panel_close";
    bool appearOnEnable = true;
    engine::Event onDisappeared; // after Disappear has faded everything out
    FIELDS(panel, group, openClip, closeClip, appearOnEnable, onDisappeared)

    void Appear();
    void Disappear();
    OPERATIONS(Appear, Disappear)

    void OnEnable() override;

private:
    engine::Object& Panel();
};

} // namespace brellow
