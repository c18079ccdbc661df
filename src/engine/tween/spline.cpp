/*
 * Evaluates a curve through points by distance travelled instead of by curve parameter. SetPoints
 * builds a table of running lengths, Locate searches it to turn a share of the length into a
 * segment and a local parameter, and Evaluate and Tangent feed these to the segment formulas. The
 * table must match the points, so both are only changed together.
 */
#include "engine/tween/spline.h"

#include <algorithm>

namespace engine {
namespace {
// More samples bring the chord lengths closer to the true curve and make the speed more even, at
// the cost of a longer table.
constexpr int kSamples = 16; // samples per segment for the length table
} // namespace

void Spline::SetPoints(std::vector<glm::vec2> points) {
    points_ = std::move(points);
    lengths_.clear();
    if (points_.size() < 2)
        return;
    // The leading zero makes the table one longer than the number of samples: three points give 2
    // * 16 + 1 = 33 entries.
    lengths_.push_back(0);
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        glm::vec2 prev = points_[i];
        for (int s = 1; s <= kSamples; ++s) {
            glm::vec2 p = SegmentPoint(i, float(s) / kSamples);
            lengths_.push_back(lengths_.back() + glm::length(p - prev));
            prev = p;
        }
    }
}

// The ends borrow a mirrored neighbour, so the path starts and stops heading along its first and last
// segments.
glm::vec2 Spline::SegmentPoint(size_t i, float u) const {
    const glm::vec2 p1 = points_[i], p2 = points_[i + 1];
    const glm::vec2 p0 = i > 0 ? points_[i - 1] : 2.0f * p1 - p2;
    const glm::vec2 p3 = i + 2 < points_.size() ? points_[i + 2] : 2.0f * p2 - p1;
    const float u2 = u * u, u3 = u2 * u;
    // At u = 0 this reduces to p1 and at u = 1 to p2, so neighbouring segments join exactly at the
    // shared point.
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

glm::vec2 Spline::SegmentDerivative(size_t i, float u) const {
    const glm::vec2 p1 = points_[i], p2 = points_[i + 1];
    const glm::vec2 p0 = i > 0 ? points_[i - 1] : 2.0f * p1 - p2;
    const glm::vec2 p3 = i + 2 < points_.size() ? points_[i + 2] : 2.0f * p2 - p1;
    return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u +
                   3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * u * u);
}

// Needs at least two points, as it reads two neighbouring table entries.
void Spline::Locate(float t, size_t& segment, float& u) const {
    const float target = std::clamp(t, 0.0f, 1.0f) * Length();
    auto it = std::lower_bound(lengths_.begin(), lengths_.end(), target);
    // A target of 0 finds the first entry, which has no predecessor, so the index starts at 1.
    size_t k = size_t(std::max<std::ptrdiff_t>(1, it - lengths_.begin()));
    k = std::min(k, lengths_.size() - 1);
    const float a = lengths_[k - 1], b = lengths_[k];
    // Repeated points give entries of equal length; the test avoids dividing by zero there.
    const float within = b > a ? (target - a) / (b - a) : 0;
    const float sample = float(k - 1) + within; // in samples from the start
    // With three points, sample 20.5 falls in segment 1 at u = 0.28125. The end, sample 32, would
    // give segment 2, so it is held to segment 1 with u = 1.
    segment = std::min(size_t(sample / kSamples), points_.size() - 2);
    u = std::clamp(sample / kSamples - float(segment), 0.0f, 1.0f);
}

glm::vec2 Spline::Evaluate(float t) const {
    if (points_.empty())
        return {0, 0};
    // Covers a lone point and points that all coincide, where there is no length to divide up.
    if (points_.size() == 1 || Length() <= 0)
        return points_.front();
    size_t segment;
    float u;
    Locate(t, segment, u);
    return SegmentPoint(segment, u);
}

glm::vec2 Spline::Tangent(float t) const {
    if (points_.size() < 2 || Length() <= 0)
        return {0, 0};
    size_t segment;
    float u;
    Locate(t, segment, u);
    glm::vec2 d = SegmentDerivative(segment, u);
    if (glm::length(d) < 1e-6f) // a point where the path stops dead: step back to where it moves
        d = SegmentPoint(segment, std::min(1.0f, u + 0.01f)) -
            SegmentPoint(segment, std::max(0.0f, u - 0.01f));
    const float n = glm::length(d);
    return n > 0 ? d / n : glm::vec2(0, 0);
}

} // namespace engine
