#pragma once
// Shapes on the floor: trigger volumes that report entry, and the picking shape of world objects.
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

#include <set>
#include <utility>

namespace engine {

enum class ColliderShape { Box, Circle };

class Collider2D : public Component {
    COMPONENT(Collider2D, Component)
public:
    ColliderShape shape = ColliderShape::Box;
    glm::vec2 size{1, 1}; // box: width and height in world units (scaled with the object)
    float radius = 0.5f;  // circle
    glm::vec2 offset{0, 0};
    bool isTrigger = false;
    FIELDS(shape, size, radius, offset, isTrigger)

    // Where the collider stands now, measured once: for testing many points against it.
    struct Placement {
        ColliderShape shape;
        glm::vec2 center, lo, hi; // world centre and axis-aligned bounds
        float radius;             // a circle's, in world units
        bool Contains(glm::vec2 worldPoint) const;
    };
    Placement Place() const;

    // In world units; z is ignored.
    bool Contains(glm::vec2 worldPoint) const;
    bool Overlaps(const Collider2D& other) const;
    glm::vec2 Center() const;
    // Axis-aligned bounds in the world (min, max).
    std::pair<glm::vec2, glm::vec2> Bounds() const;
};

// Calls OnTriggerEnter on both objects when two colliders, one of them a trigger, start to overlap.
// Runs in the fixed step.
class TriggerSystem {
public:
    explicit TriggerSystem(Engine& engine);
    void Step();

private:
    Engine& engine_;
    std::set<std::pair<uint64_t, uint64_t>> touching_;
};

} // namespace engine

ENUM_NAMES(engine::ColliderShape, Box, Circle)
