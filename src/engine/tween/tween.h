#pragma once
// Value tweens, stepped in Phase::Animation after routines. A tween eases a value from `from` to `to`
// over `duration` seconds and hands each step to a typed setter. It is bound to a target (an Object or a
// Component, held weakly) and dies with it: once the target is destroyed, or queued for destruction,
// the tween calls nothing more, neither its setter nor its callbacks.
//
//   Tween::To(&obj, 0.0f, 1.0f, 0.3f, [&obj](float s) { obj.transform.localScale = {s, s, 1}; })
//       .Ease(Ease::OutBack)
//       .Delay(0.1f)
//       .OnComplete([] { ... });
//
// Game tweens follow game time and stand still at time scale 0; Realtime() ones (the UI's) follow real
// time. A tween created during a frame first shows its start value in that frame's animation phase and
// moves from the next frame on, so a 1 s tween ends after 1 s of frames. Callbacks may kill any tween,
// start new ones, or destroy the target.
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/tween/ease.h"
#include "engine/tween/spline.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <type_traits>

namespace engine {

class Renderer;
namespace ui {
class CanvasGroup;
class Graphic;
} // namespace ui

template <class V>
concept TweenValue = std::same_as<V, float> || std::same_as<V, glm::vec2> || std::same_as<V, glm::vec3> ||
                     std::same_as<V, Color>;

// How a path tween turns its target.
enum class PathFacing {
    None,   // keeps its rotation
    Rotate, // local rotation follows the direction of travel (0 degrees = heading along +x)
    Flip,   // mirrors by the direction: yaw 0 heading left (as figures are drawn), 180 heading right
};

// A handle on a tween. Copies refer to the same tween; a handle outlives it safely (then does nothing).
class Tween {
public:
    Tween() = default;

    // Eases from `from` to `to` over `duration` seconds, calling `setter` with each value.
    template <TweenValue V>
    static Tween To(Tracked* target, V from, V to, float duration,
                    std::type_identity_t<std::function<void(const V&)>> setter) {
        return Start(target, duration,
                     [from, to, setter = std::move(setter)](float e) { setter(Mix(from, to, e)); });
    }
    // Moves `target` (world position; z kept) along `spline` over `duration` seconds.
    static Tween Path(Object& target, Spline spline, float duration, PathFacing facing = PathFacing::None);
    // The same in the target's parent's space (its local position; z kept): the path moves with the
    // parent, as on a scrolled UI map, where a node's world position means nothing.
    static Tween LocalPath(Object& target, Spline spline, float duration,
                           PathFacing facing = PathFacing::None);
    // Calls nothing but its callbacks: OnComplete after `duration` seconds, OnUpdate with the progress.
    static Tween Timer(Tracked* target, float duration);

    // Settings, chained. Ease: the curve (default Linear).
    Tween& Ease(engine::Ease ease);
    // Waits this long before starting; the start value is not applied until then.
    Tween& Delay(float seconds);
    // Follows real time, ignoring the time scale (UI, panels opened at time scale 0).
    Tween& Realtime(bool on = true);
    // Plays `count` times in all (-1: forever); `yoyo` plays every second time backwards.
    Tween& Loop(int count, bool yoyo = false);
    // Called after each step's setter with the linear progress of the current play, 0..1.
    Tween& OnUpdate(std::function<void(float progress)> callback);
    // Called once, after the last play's end value was set. Not called for a killed tween.
    Tween& OnComplete(std::function<void()> callback);

    // Stops the tween where it is; nothing more is called. Safe on an ended tween.
    void Kill();
    bool IsAlive() const;
    explicit operator bool() const { return IsAlive(); }
    bool operator==(const Tween&) const = default;

    // Kills every tween bound to `target`; returns how many.
    static int KillAll(const Tracked* target);
    // Tweens alive now.
    static size_t Count();

    // Linear mix of two values of a tweenable type (t may overshoot 0..1).
    static float Mix(float a, float b, float t) { return a + (b - a) * t; }
    static glm::vec2 Mix(glm::vec2 a, glm::vec2 b, float t) { return a + (b - a) * t; }
    static glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }
    static Color Mix(const Color& a, const Color& b, float t) {
        return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
    }

private:
    explicit Tween(uint64_t id) : id_(id) {}
    // `apply` receives the eased share (0 at the start value, 1 at the end value).
    static Tween Start(Tracked* target, float duration, std::function<void(float eased)> apply);
    static Tween FollowPath(Object& target, Spline spline, float duration, PathFacing facing, bool local);
    uint64_t id_ = 0;
};

// --- helpers for common targets; each starts from the current value

// Local scale, all three axes, or x and y only (z kept) for the float form.
Tween TweenScale(Object& target, float to, float duration);
Tween TweenScale(Object& target, glm::vec3 to, float duration);
// World position (as Object::SetPosition).
Tween TweenPosition(Object& target, glm::vec3 to, float duration);
Tween TweenLocalPosition(Object& target, glm::vec3 to, float duration);
// Local rotation in degrees (counter-clockwise).
Tween TweenRotation(Object& target, float toDegrees, float duration);
// The alpha of a renderer's tint, of a canvas group, or of a UI graphic's colour.
Tween TweenAlpha(Renderer& target, float to, float duration);
Tween TweenAlpha(ui::CanvasGroup& target, float to, float duration);
Tween TweenAlpha(ui::Graphic& target, float to, float duration);

} // namespace engine
