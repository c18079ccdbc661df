/*
 * Works in angles swept from the start, so both directions share one path: corner angles are
 * converted to that measure, filtered, sorted and emitted between the two end points.
 */
#include "engine/render/radial_fill.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RadialFillRim(glm::vec2 center, glm::vec2 half, float startDegrees, float fill, bool clockwise,
                   std::vector<glm::vec2>& rim) {
    const float sweep = std::clamp(fill, 0.0f, 1.0f) * 360.0f;
    auto direction = [&](float theta) {
        const float phi = glm::radians(clockwise ? startDegrees - theta : startDegrees + theta);
        return glm::vec2(std::cos(phi), std::sin(phi));
    };
    auto edgePoint = [&](glm::vec2 d) {
        const float k = std::max(std::abs(d.x), std::abs(d.y));
        return center + d / k * half;
    };
    rim.push_back(edgePoint(direction(0)));
    float corners[4];
    int n = 0;
    for (float phi : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Adding 720 keeps the remainder from going negative: clockwise from 90, the corner at 315
        // gives 495, hence 135.
        const float theta = std::fmod((clockwise ? startDegrees - phi : phi - startDegrees) + 720.0f, 360.0f);
        // Strict on both sides, since a corner at either end is already pushed as an end point.
        if (theta > 0 && theta < sweep)
            corners[n++] = theta;
    }
    std::sort(corners, corners + n);
    for (int i = 0; i < n; ++i) {
        const glm::vec2 d = direction(corners[i]);
        rim.push_back(center + glm::vec2(d.x < 0 ? -1 : 1, d.y < 0 ? -1 : 1) * half);
    }
    rim.push_back(edgePoint(direction(sweep)));
}

} // namespace engine
