#pragma once
// A scroll view: `content` moves inside `viewport` (this object's own node when unset) by drag, with
// inertia and elastic edges, or by the mouse wheel. Give the viewport a RectMask to clip the content.
// All its motion runs in real time, so it scrolls while the game is paused.
#include "engine/core/signal.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component {
    COMPONENT(ScrollRect, Component)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    float scrollSensitivity = 60;    // canvas units per wheel step
    // Normalised position: 0 shows the left (bottom) end of the content, 1 the right (top) end.
    Signal<glm::vec2> onValueChanged;
    FIELDS(content, viewport, horizontal, vertical, movementType, elasticity, inertia, decelerationRate,
           scrollSensitivity, onValueChanged)

    glm::vec2 NormalizedPosition();
    void SetNormalizedPosition(glm::vec2 position);
    void SetVerticalNormalizedPosition(float y);
    void SetHorizontalNormalizedPosition(float x);
    OPERATIONS(SetVerticalNormalizedPosition, SetHorizontalNormalizedPosition)
    glm::vec2 velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // The move that would bring the content back to where it may rest, were it moved by `delta`
    // first (zero when it would rest inside its bounds). The content is a child of the viewport.
    glm::vec2 ReturnOffset(glm::vec2 delta = {0, 0});

private:
    struct Bounds {
        UiRect view, content; // in the viewport's units
        bool valid = false;
    };
    Bounds ComputeBounds();
    RectTransform* View() const;
    glm::vec2 ViewPoint(glm::vec2 screenPoint) const;
    void SetContentPosition(glm::vec2 position);
    void NotifyIfMoved();
    void BeginDrag(const PointerData& e);
    void Drag(const PointerData& e);
    void EndDrag(const PointerData& e);
    void Scroll(const PointerData& e);

    Ref<PointerEvents> events_;
    std::vector<std::pair<Signal<const PointerData&>*, int>> listeners_;
    glm::vec2 velocity_{0, 0};
    glm::vec2 pointerStart_{0, 0}; // in view units
    glm::vec2 contentStart_{0, 0};
    glm::vec2 prevPosition_{0, 0};
    glm::vec2 lastNotified_{-1, -1};
    bool dragging_ = false;
    bool hasNotified_ = false;
};

// The distance an elastic edge lets the content go when dragged `overStretch` past it.
float RubberDelta(float overStretch, float viewSize);
// Moves `current` towards `target` like a damped spring reaching it in about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

} // namespace engine::ui

ENUM_NAMES(engine::ui::MovementType, Unrestricted, Elastic, Clamped)
