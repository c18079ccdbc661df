#pragma once
// The outline of a pie swept over a rectangle, as dials and round clocks fill: from the middle of one
// side, round the centre, through each corner it passes. UI images and world sprites draw their
// radial fills with it.
#include <glm/glm.hpp>
#include <vector>

namespace engine {

// Appends the rim of the pie to `rim`: the point where the sweep starts, each corner it passes, the
// point where it ends. The pie is the fan from `center` through these points. y up; `startDegrees` is
// counter-clockwise from +x (90 starts at the top); `fill` is the part of a full turn (0..1). Angles
// are taken on the rectangle squashed to a square, so an eighth always reaches a corner.
void RadialFillRim(glm::vec2 center, glm::vec2 half, float startDegrees, float fill, bool clockwise,
                   std::vector<glm::vec2>& rim);

} // namespace engine
