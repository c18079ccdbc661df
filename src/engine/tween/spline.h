#pragma once
// A smooth path through points (Catmull-Rom): it passes through every point, and is walked at even
// speed, so Evaluate(0.5) is half way along its length.
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Spline {
public:
    Spline() = default;
    explicit Spline(std::vector<glm::vec2> points) { SetPoints(std::move(points)); }
    void SetPoints(std::vector<glm::vec2> points);
    const std::vector<glm::vec2>& points() const { return points_; }
    float Length() const { return lengths_.empty() ? 0 : lengths_.back(); }

    // The point at share `t` (clamped to 0..1) of the length: the first point at 0, the last at 1.
    glm::vec2 Evaluate(float t) const;
    // The unit direction of travel at `t`; zero when the path has no length.
    glm::vec2 Tangent(float t) const;

private:
    // Segment `i` runs from points_[i] to points_[i + 1]; u in 0..1 along it (not at even speed).
    glm::vec2 SegmentPoint(size_t i, float u) const;
    glm::vec2 SegmentDerivative(size_t i, float u) const;
    // Segment and u at share `t` of the length.
    void Locate(float t, size_t& segment, float& u) const;

    std::vector<glm::vec2> points_;
    std::vector<float> lengths_; // length from the start at each sample; kSamples per segment
};

} // namespace engine
