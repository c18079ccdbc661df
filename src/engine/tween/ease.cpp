/*
 * Turns a tween's linear progress into eased progress with one formula per curve. ApplyEase clamps
 * the input and returns the two ends untouched before choosing a formula, so the formulas only see
 * values strictly between 0 and 1.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each shifted to its own low point and raised so that
// neighbours meet at 1. For t = 0.5 the second applies: t becomes about -0.045 and the result is
// 0.765625.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
} // namespace

float ApplyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The ends are exact for every curve, so a finished tween lands on its end value.
    if (t == 0 || t == 1)
        return t;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::EaseIn: return 1 - std::cos(t * kPi / 2);
    case Ease::EaseOut: return std::sin(t * kPi / 2);
    case Ease::EaseInOut: return (1 - std::cos(t * kPi)) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(2 - 2 * t, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3.0f) / 2;
    // Dips below 0, to about -0.088 at t = 0.5, so setters must accept shares outside 0..1.
    // OutBack mirrors this and reaches about 1.088 there.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        const float u = t - 1;
        return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
        const float c = kBackInOut;
        if (t < 0.5f)
            return (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2;
        return (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (2 * t - 2) + c) + 2) / 2;
    }
    case Ease::OutBounce: return OutBounce(t);
    // The sine is -1 at t = 0, which makes the curve start from 0, and the power term then shrinks
    // the swings.
    case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return t;
}

} // namespace engine
