#pragma once
// Rectangles and alignment shared by the UI.
#include "engine/core/reflect.h"

#include <glm/glm.hpp>

namespace engine::ui {

// An axis-aligned rectangle by its corners. On a canvas y is up; on the screen y is down, and `min`
// is then the top-left corner.
struct UiRect {
    glm::vec2 min{0, 0};
    glm::vec2 max{0, 0};
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
    bool operator==(const UiRect&) const = default;
};

// Nine ways to place something in a box.
enum class Alignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// 0, 0.5 or 1 across (left to right) and up (bottom to top).
glm::vec2 AlignmentFraction(Alignment a);

} // namespace engine::ui

ENUM_NAMES(engine::ui::Alignment, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom,
           BottomRight)
