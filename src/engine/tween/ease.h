#pragma once
// Ease curves: each maps a tween's progress t in 0..1 to the share of the way from start to end. Every
// curve gives 0 at 0 and 1 at 1; Back and Elastic overshoot in between.
#include "engine/core/reflect.h"

namespace engine {

enum class Ease {
    Linear,     // t
    EaseIn,     // 1 - cos(t pi/2): a gentle (sine) start
    EaseOut,    // sin(t pi/2): a gentle (sine) stop
    EaseInOut,  // (1 - cos(t pi)) / 2
    InQuad,     // t^2
    OutQuad,    // 1 - (1 - t)^2
    InOutQuad,  // 2t^2 below one half, else 1 - (2 - 2t)^2 / 2
    InCubic,    // t^3
    OutCubic,   // 1 - (1 - t)^3
    InOutCubic, // 4t^3 below one half, else 1 - (2 - 2t)^3 / 2
    InBack,     // (c + 1) t^3 - c t^2 with c = 1.70158: pulls back before leaving
    OutBack,    // 1 + (c + 1)(t - 1)^3 + c (t - 1)^2: overshoots, then settles
    InOutBack,  // InBack then OutBack, with c scaled by 1.525
    OutBounce,  // falls and bounces three times on the end value
    OutElastic, // 1 + 2^(-10t) sin((10t - 0.75) 2pi/3): springs about the end value
};

// The eased share at progress `t` (clamped to 0..1).
float ApplyEase(Ease ease, float t);

} // namespace engine

ENUM_NAMES(engine::Ease, Linear, EaseIn, EaseOut, EaseInOut, InQuad, OutQuad, InOutQuad, InCubic, OutCubic,
           InOutCubic, InBack, OutBack, InOutBack, OutBounce, OutElastic)
