/*
 * Moves a content node inside a view by rewriting its anchoredPosition, in answer to drags, wheel
 * steps and calls from code. While a drag lasts, Update measures the content's speed; afterwards
 * it glides or springs the content with it. Limits come from ComputeBounds, which adds to the last
 * layout's matrices whatever the content has moved since, so several moves between two layouts
 * still add up. Moves end in a check that reports a changed normalised position to listeners.
 */
#include "engine/ui/scroll_rect.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
// Closer than this to its edge, springing content just settles there (content units).
constexpr float kRestDistance = 0.05f;
} // namespace

// The result grows ever more slowly and stays below viewSize: in a view of 200, a pull of 100
// gives (1 - 1 / 1.275) * 200, about 43. The sign of the pull is kept.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0)
        return 0;
    return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // A critically damped spring, stepped with a rational approximation of its exponential.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    // Close to exp(-x): x = 1 gives 1 / 2.715, about 0.368. It stays below 1 for a positive x,
    // however long the frame.
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // From 0 towards 10, an `out` of 10.2 makes both sides true; from 10 towards 0, an `out` of
    // -0.2 makes both false. Either way it snaps.
    if ((target - current > 0) == (out > target)) { // never past the target
        out = target;
        velocity = 0;
    }
    return out;
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get())
        return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::Awake() {
    PointerEvents& pe = PointerEvents::On(GetObject());
    events_ = &pe;
    // The handlers stay subscribed while this is disabled and do nothing then. Each signal is kept
    // with its listener id, which OnDestroy needs to unsubscribe.
    auto listen = [this](Signal<const PointerData&>& signal, void (ScrollRect::*f)(const PointerData&)) {
        listeners_.push_back({&signal, signal.AddListener([this, f](const PointerData& e) {
                                  if (IsActiveAndEnabled())
                                      (this->*f)(e);
                              })});
    };
    listen(pe.onBeginDrag, &ScrollRect::BeginDrag);
    listen(pe.onDrag, &ScrollRect::Drag);
    listen(pe.onEndDrag, &ScrollRect::EndDrag);
    listen(pe.onScroll, &ScrollRect::Scroll);
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::OnDestroy() {
    // The stored pointers lead into the PointerEvents component, so they may be followed only
    // while that still exists.
    if (events_)
        for (auto& [signal, id] : listeners_)
            signal->RemoveListener(id);
    listeners_.clear();
}

// Stays invalid until layout has placed both nodes; callers must check `valid` before using the
// rectangles.
ScrollRect::Bounds ScrollRect::ComputeBounds() {
    Bounds b;
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c || !view->placed() || !c->placed())
        return b;
    const glm::mat3 toView = glm::inverse(view->CanvasMatrix());
    const glm::mat3 m = toView * c->CanvasMatrix();
    const UiRect r = c->LocalRect();
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (glm::vec2 p : {r.min, r.max, glm::vec2(r.min.x, r.max.y), glm::vec2(r.max.x, r.min.y)}) {
        const glm::vec2 q(m * glm::vec3(p, 1));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // The content may have moved since the layout pass placed it.
    glm::vec2 shift = c->anchoredPosition - c->LaidOutPosition();
    // anchoredPosition is measured along the parent's axes. The mat2 drops the translation, since
    // the shift is a difference and must not pick up the parent's offset.
    if (Object* parent = c->GetObject().parent())
        if (auto* prt = parent->GetComponent<RectTransform>(); prt && prt->placed())
            shift = glm::mat2(toView * prt->CanvasMatrix()) * shift;
    b.view = view->LocalRect();
    b.content = {lo + shift, hi + shift};
    b.valid = true;
    return b;
}

glm::vec2 ScrollRect::ReturnOffset(glm::vec2 delta) {
    glm::vec2 offset(0);
    if (movementType == MovementType::Unrestricted)
        return offset;
    const Bounds b = ComputeBounds();
    if (!b.valid)
        return offset;
    RectTransform* c = content.Get();
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a])
            continue;
        float lo = b.content.min[a] + delta[a], hi = b.content.max[a] + delta[a];
        const float viewSize = b.view.max[a] - b.view.min[a];
        const float contentSize = hi - lo;
        if (contentSize < viewSize) {
            // Smaller than the view: it rests where its pivot puts it.
            const float excess = viewSize - contentSize;
            // With a view of 0..200, content at 100..180 and a pivot of 1, the excess of 120 goes
            // wholly below: lo is -20, hi stays 180, and the offset of 20 lifts the content to the
            // top.
            lo -= excess * c->pivot[a];
            hi += excess * (1 - c->pivot[a]);
        }
        // A gap at the low edge is closed first. In a view of 0..200, content at 20..520 gives
        // -20, and content at -350..150 gives 50.
        if (lo > b.view.min[a])
            offset[a] = b.view.min[a] - lo;
        else if (hi < b.view.max[a])
            offset[a] = b.view.max[a] - hi;
    }
    return offset;
}

glm::vec2 ScrollRect::ViewPoint(glm::vec2 screenPoint) const {
    RectTransform* view = View();
    Canvas* canvas = view ? view->canvas() : nullptr;
    if (!canvas)
        return screenPoint;
    return glm::vec2(glm::inverse(canvas->CanvasToScreen() * view->CanvasMatrix()) *
                     glm::vec3(screenPoint, 1));
}

void ScrollRect::SetContentPosition(glm::vec2 position) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    // A locked axis keeps its present coordinate, so callers can compute both axes without
    // checking.
    if (!horizontal)
        position.x = c->anchoredPosition.x;
    if (!vertical)
        position.y = c->anchoredPosition.y;
    c->anchoredPosition = position;
}

void ScrollRect::BeginDrag(const PointerData& e) {
    if (!content)
        return;
    dragging_ = true;
    velocity_ = {0, 0};
    // Drag works from these fixed starting points rather than adding up steps, so after an
    // overshoot the content meets the pointer again at the same spot.
    pointerStart_ = ViewPoint(e.position);
    contentStart_ = content->anchoredPosition;
    prevPosition_ = contentStart_;
}

void ScrollRect::Drag(const PointerData& e) {
    RectTransform* c = content.Get();
    if (!dragging_ || !c)
        return;
    glm::vec2 position = contentStart_ + (ViewPoint(e.position) - pointerStart_);
    const glm::vec2 offset = ReturnOffset(position - c->anchoredPosition);
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Bounds b = ComputeBounds();
        // The position is now exactly on the edge. The offset points back inside, so subtracting
        // its damped share lets the content out again: 100 past the edge of a 200 view becomes
        // about 43.
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0)
                position[a] -= RubberDelta(offset[a], b.view.max[a] - b.view.min[a]);
    }
    SetContentPosition(position);
    NotifyIfMoved();
}

void ScrollRect::EndDrag(const PointerData&) {
    dragging_ = false;
}

void ScrollRect::Scroll(const PointerData& e) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    glm::vec2 delta(-e.wheel.x, -e.wheel.y);
    if (horizontal && !vertical && e.wheel.x == 0)
        delta.x = e.wheel.y; // an upright wheel scrolls a row
    const glm::vec2 current = c->anchoredPosition;
    glm::vec2 position = current + delta * scrollSensitivity;
    // Elastic content stops at the edge here too; the rubber stretch is for drags.
    if (movementType != MovementType::Unrestricted)
        position += ReturnOffset(position - current);
    velocity_ = {0, 0};
    SetContentPosition(position);
    NotifyIfMoved();
}

void ScrollRect::Update() {
    RectTransform* c = content.Get();
    if (!c)
        return;
    // Real time, so the view scrolls and springs back while the game is paused.
    const float dt = static_cast<float>(Engine::Get().time().unscaledDeltaTime);
    if (dt <= 0)
        return;
    const glm::vec2 offset = ReturnOffset();
    if (!dragging_ && (offset != glm::vec2(0) || velocity_ != glm::vec2(0))) {
        const glm::vec2 current = c->anchoredPosition;
        glm::vec2 position = current;
        const bool axes[2] = {horizontal, vertical};
        for (int a = 0; a < 2; ++a) {
            if (!axes[a]) {
                velocity_[a] = 0;
                continue;
            }
            // A glide that runs past the edge hands its speed to the spring, so the motion turns
            // without a jump.
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity_[a];
                position[a] = SmoothDamp(current[a], current[a] + offset[a], speed, elasticity, dt);
                if (std::abs(speed) < 1)
                    speed = 0;
                if (std::abs(position[a] - (current[a] + offset[a])) < kRestDistance) {
                    position[a] = current[a] + offset[a]; // come to rest exactly on the edge
                    speed = 0;
                }
                velocity_[a] = speed;
            } else if (inertia) {
                // The power makes the slowing independent of frame rate: at 0.135, a speed of 1000
                // is about 367 after half a second and 135 after one.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[a]) < 1)
                    velocity_[a] = 0;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        // The glide step may have crossed the edge after `offset` was taken, so the new position
        // is checked again.
        if (movementType == MovementType::Clamped)
            position += ReturnOffset(position - current);
        SetContentPosition(position);
    }
    if (dragging_ && inertia) {
        const glm::vec2 measured = (c->anchoredPosition - prevPosition_) / dt;
        // Evens out jerky pointer input: a dt of 0.02 takes in 20 percent of the new speed, and
        // from 0.1 up it replaces the old. Holding still before release lets the speed fade.
        velocity_ = velocity_ + (measured - velocity_) * std::min(1.0f, dt * 10);
    }
    prevPosition_ = c->anchoredPosition;
    NotifyIfMoved();
}

glm::vec2 ScrollRect::NormalizedPosition() {
    const Bounds b = ComputeBounds();
    if (!b.valid)
        return {0, 0};
    glm::vec2 n(0);
    for (int a = 0; a < 2; ++a) {
        const float hidden = (b.content.max[a] - b.content.min[a]) - (b.view.max[a] - b.view.min[a]);
        if (hidden <= 0)
            n[a] = b.view.min[a] > b.content.min[a] ? 1.0f : 0.0f;
        else
            n[a] = (b.view.min[a] - b.content.min[a]) / hidden;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 target) {
    RectTransform* c = content.Get();
    const Bounds b = ComputeBounds();
    if (!c || !b.valid)
        return;
    glm::vec2 position = c->anchoredPosition;
    for (int a = 0; a < 2; ++a) {
        const float hidden = (b.content.max[a] - b.content.min[a]) - (b.view.max[a] - b.view.min[a]);
        if (hidden <= 0)
            continue;
        // For a view of 0..200 and content 500 long, `hidden` is 300; a target of 0.25 wants the
        // content's low edge at -75, so from -150 it moves by 75.
        const float wantedMin = b.view.min[a] - std::clamp(target[a], 0.0f, 1.0f) * hidden;
        position[a] += wantedMin - b.content.min[a];
    }
    velocity_ = {0, 0};
    c->anchoredPosition = position;
    NotifyIfMoved();
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({NormalizedPosition().x, y});
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, NormalizedPosition().y});
}

void ScrollRect::NotifyIfMoved() {
    // NormalizedPosition answers {0, 0} without valid bounds, which would pass for a move to the
    // bottom-left.
    if (!ComputeBounds().valid)
        return;
    const glm::vec2 n = NormalizedPosition();
    if (n == lastNotified_)
        return;
    const bool first = !hasNotified_;
    // Stored before the Invoke, so a listener that scrolls in turn is compared with this value.
    lastNotified_ = n;
    hasNotified_ = true;
    if (!first) // the first placement is where it starts, not a move
        onValueChanged.Invoke(n);
}

} // namespace engine::ui
