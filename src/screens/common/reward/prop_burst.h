#pragma once
// Reward props flying off a panel: copies of a prop burst out from a point one after another, rise
// and fade, each playing a sound as it goes. They move on real time, so they fly while the game is
// paused.
#include "engine/core/object.h"
#include "engine/tween/ease.h"

#include <glm/vec3.hpp>
#include <string>

namespace brellow {

struct PropBurst {
    static constexpr float SPREAD = 1.5f; // world units a prop bursts out, each way at most
    static constexpr float RISE = 3;      // world units it then rises
    static constexpr float STEP = 0.06f;  // seconds between props
    static constexpr float NEARER = 0.1f; // props start this much nearer than their point
    static constexpr float FLIGHT = 0.5f; // seconds of the first prop's burst, and of its rise
    static constexpr float FADE_START = 0.6f, FADE_LENGTH = 0.4f; // the first prop's; later ones a step on

    // `amount` active copies of `prop` at `start`; each plays `clip` once it has risen and is gone.
    static void Fly(const engine::Object& prop, glm::vec3 start, int amount, const std::string& clip,
                    engine::Ease fade);
};

} // namespace brellow
