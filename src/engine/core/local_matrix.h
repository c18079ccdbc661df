#pragma once
// A transform as a matrix in its parent's space: shared by world placements and the UI's layout.
#include "engine/core/object.h"

#include <cmath>
#include <glm/glm.hpp>

namespace engine {

// Turns and scales by `t` (a yaw mirrors it), then moves its origin to `at`.
inline glm::mat3 LocalMatrix(const Transform& t, glm::vec2 at) {
    // Most objects are neither turned nor mirrored: their sines and cosines are 0 and 1 exactly.
    const float r = glm::radians(t.localRotation);
    const float c = t.localRotation == 0 ? 1.0f : std::cos(r), s = t.localRotation == 0 ? 0.0f : std::sin(r);
    const float yaw = t.localYaw == 0 ? 1.0f : std::cos(glm::radians(t.localYaw));
    const float sx = t.localScale.x * yaw, sy = t.localScale.y;
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * sx, s * sx, 0);
    m[1] = glm::vec3(-s * sy, c * sy, 0);
    m[2] = glm::vec3(at.x, at.y, 1);
    return m;
}

} // namespace engine
