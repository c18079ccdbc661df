#pragma once
// How every panel of the kit opens and closes: its Animator's "Appear" (the window springs in) with the
// panel fading in, and "Disappear" (the window shrinks) with it fading out. Both move on real time, so
// panels work while the game is paused. A panel without an animator or a fade simply shows or goes.
#include "engine/core/object.h"

#include <string>

namespace brellow {

struct KitPanelMotion {
    static constexpr float FADE_IN = 0.15f;    // real seconds
    static constexpr float FADE_OUT = 0.2f;    // real seconds
    static constexpr float CLOSE_WAIT = 0.25f; // real seconds from "Disappear" to the panel's end

    // The first animator on the panel or among its children plays the state; the panel's own
    // CanvasGroup, when it has one, fades with it.
    static void Appear(engine::Object& panel);
    static void Disappear(engine::Object& panel);
    // Destroys the panel after `seconds` of real time (bound to the panel: nothing happens once it is gone).
    static void DestroyAfter(engine::Object& panel, float seconds);
    // A one-shot sound through the audio controller, if there is one.
    static void Play(const std::string& clip);
};

// A panel's "Appear" and "Disappear": its spring (PopupAnimation) when it has one, else the kit's
// animator and fade.
void PanelAppear(engine::Object& panel);
void PanelDisappear(engine::Object& panel);

} // namespace brellow
