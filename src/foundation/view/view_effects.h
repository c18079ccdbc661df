#pragma once
// Small components that scenes put on objects for feedback and decoration. Each does one mechanical
// thing; all are placed and set up in scene files.
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace brellow {

// Bounces its targets when its object is tapped: up to 1.15 of their size, down to 0.93, back to 1.
// Follows the game's time scale.
class TweenScale : public engine::Component {
    COMPONENT(TweenScale, engine::Component)
public:
    std::vector<engine::Ref<engine::Object>> targets;
    FIELDS(targets)

    std::vector<glm::vec3> originScales; // recorded when first active

    void Start() override;
    void OnDestroy() override;
    void Bounce();
    OPERATIONS(Bounce)

private:
    engine::Ref<engine::ui::PointerEvents> events_;
    int listener_ = 0;
};

// The canvas scaler's match between width and height for a screen of `ratio` (width / height): 1
// wider than 16:9, else a straight line from 0 at 4:3 to 1 at 4:3 + 7/9, clamped.
float CanvasMatchFor(float ratio);

// Sets its canvas scaler's match from the screen's shape when first active.
class CanvasDynamicAdjust : public engine::Component {
    COMPONENT(CanvasDynamicAdjust, engine::Component)
public:
    void Start() override;
};

// Lays its rectangle out by the screen's shape: on a screen narrower than `narrowBelow` (width over
// height) it takes `narrowPosition` and `narrowSize`, on a wider one the rectangle it was made with.
// Follows the window as it is resized.
class NarrowScreenRect : public engine::Component {
    COMPONENT(NarrowScreenRect, engine::Component)
public:
    float narrowBelow = 1.5f;
    glm::vec2 narrowPosition{0, 0}, narrowSize{0, 0};
    FIELDS(narrowBelow, narrowPosition, narrowSize)

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Fit();
    engine::Ref<engine::ui::RectTransform> rect_;
    glm::vec2 widePosition_{0, 0}, wideSize_{0, 0};
    glm::ivec2 fittedTo_{0, 0};
};

// Removes its object at the first tap anywhere once it has been up for more than half a second of
// game time.
class TapToDestroy : public engine::Component {
    COMPONENT(TapToDestroy, engine::Component)
public:
    static constexpr double GRACE = 0.5;
    void Start() override;
    void Update() override;

private:
    double shownAt_ = 0;
};

// Follows an island across a scrolled map: its own anchored x is the island's, kept within ±100,
// times `followRatio`.
class IslandFollow : public engine::Component {
    COMPONENT(IslandFollow, engine::Component)
public:
    static constexpr float REACH = 100;
    engine::Ref<engine::ui::RectTransform> island;
    float followRatio = 0.5f;
    FIELDS(island, followRatio)

    // Bound to a scroll view's value change; the scroll position itself is not needed.
    void OnScrollValueChanged();
    OPERATIONS(OnScrollValueChanged)
};

// Flies its object along `path` (points in its parent's space, so a flock on a scrolled map moves
// with the map) from end to end in `flyTime` seconds, facing along it, eased in and out, after
// `delay` seconds, and then again from the start, for ever. Game time.
class BirdController : public engine::Component {
    COMPONENT(BirdController, engine::Component)
public:
    std::vector<glm::vec2> path;
    float flyTime = 13;
    float delay = 0;
    FIELDS(path, flyTime, delay)

    void Start() override;
};

enum class MoveType { Spin = 0 };

// Spins its object about its own axis at `speed` degrees per second of game time; a figure turned
// half round about the vertical axis spins the other way, so that both look the same.
class MoveObject : public engine::Component {
    COMPONENT(MoveObject, engine::Component)
public:
    MoveType movementType = MoveType::Spin;
    float speed = 90;
    float isFlip = 1;
    FIELDS(movementType, speed, isFlip)

    void Start() override;
    void Update() override;
};

// Keeps its object at a tracked object's x and y (its own z kept), plus `offset`.
class TrackingObject : public engine::Component {
    COMPONENT(TrackingObject, engine::Component)
public:
    engine::Ref<engine::Object> objectForTracking;
    std::string objectForTrackingName; // looked up when no object is given
    glm::vec3 offset{0, 0, 0};
    FIELDS(objectForTracking, objectForTrackingName, offset)

    void Start() override;
    void Update() override;

private:
    bool reported_ = false;
};

// Marks an object for the code that looks for it; it has no data and does nothing.
class InterfaceCollection : public engine::Component {
    COMPONENT(InterfaceCollection, engine::Component)
};

} // namespace brellow

ENUM_NAMES(brellow::MoveType, Spin)
