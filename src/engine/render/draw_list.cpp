#include "engine/render/device.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// How many runs back a triangle may go to find one of its state.
constexpr size_t kRunsLookedBack = 16;
// Bounds closer than this share pixels, for all a rasteriser knows.
constexpr float kApart = 1;
// A run keeps the bounds of this many pieces at most; past them, only their union.
constexpr size_t kPiecesKept = 128;

bool Overlap(glm::vec4 a, glm::vec4 b) {
    return a.x < b.z + kApart && b.x < a.z + kApart && a.y < b.w + kApart && b.y < a.w + kApart;
}

// The bounds of `count` points; a point that is not a number makes them cover everything, so that
// nothing is moved past it.
template <class Point>
glm::vec4 BoundsOf(size_t count, Point point) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    glm::vec4 b{inf, inf, -inf, -inf};
    for (size_t i = 0; i < count; ++i) {
        const glm::vec2 p = point(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return {-inf, -inf, inf, inf};
        b = {std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.x), std::max(b.w, p.y)};
    }
    return b;
}

} // namespace

void DrawList::Clear() {
    vertices_.clear();
    runCount_ = 0;
    indices_.clear();
    commands_.clear();
    flat_ = true;
    clips_.clear();
    texture_ = {};
    white_.reset();
    blend_ = BlendMode::Alpha;
}

void DrawList::PushClip(ClipRect clip) {
    clip.enabled = true;
    if (!clips_.empty()) {
        const ClipRect& p = clips_.back();
        int x0 = std::max(p.x, clip.x), y0 = std::max(p.y, clip.y);
        int x1 = std::min(p.x + p.w, clip.x + clip.w), y1 = std::min(p.y + p.h, clip.y + clip.h);
        clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0), true};
    }
    clips_.push_back(clip);
}

void DrawList::PopClip() {
    if (!clips_.empty())
        clips_.pop_back();
}

bool DrawList::Run::Under(glm::vec4 b) const {
    if (!Overlap(bounds, b))
        return false;
    if (whole)
        return true;
    return std::any_of(pieces.begin(), pieces.end(), [b](glm::vec4 piece) { return Overlap(piece, b); });
}

bool DrawList::Joins(const Run& run, const ClipRect& clip) const {
    if (run.state.blend != blend_ || !(run.state.clip == clip))
        return false;
    if (run.state.texture == texture_)
        return true;
    // Plain colour joins a texture with a white texel, and such a texture takes over a plain run.
    return (!texture_ && run.white) || (!run.state.texture && white_);
}

DrawList::Run& DrawList::RunFor(glm::vec4 bounds, size_t firstVertex) {
    flat_ = false;
    const ClipRect clip = clips_.empty() ? ClipRect{} : clips_.back();
    const size_t stop = runCount_ > kRunsLookedBack ? runCount_ - kRunsLookedBack : 0;
    for (size_t i = runCount_; i-- > stop;) {
        Run& run = runs_[i];
        if (Joins(run, clip)) {
            // Joins saw to the white texel of whichever side has the texture.
            if (!run.state.texture && texture_ && white_) {
                // A plain run taken over: what it holds draws from the texture's white texel.
                run.state.texture = texture_;
                run.white = white_;
                for (uint32_t index : run.indices)
                    vertices_[index].uv = *white_;
            }
            if (!texture_ && run.state.texture && run.white)
                for (size_t v = firstVertex; v < vertices_.size(); ++v)
                    vertices_[v].uv = *run.white;
            run.bounds = {std::min(run.bounds.x, bounds.x), std::min(run.bounds.y, bounds.y),
                          std::max(run.bounds.z, bounds.z), std::max(run.bounds.w, bounds.w)};
            if (!run.whole && run.pieces.size() < kPiecesKept)
                run.pieces.push_back(bounds);
            else
                run.whole = true;
            return run;
        }
        if (run.Under(bounds))
            break; // drawn after it, it would cover this run's triangles
    }
    if (runCount_ == runs_.size())
        runs_.emplace_back();
    Run& run = runs_[runCount_++];
    run.state = {texture_, blend_, clip, 0, 0};
    run.white = texture_ ? white_ : std::nullopt;
    run.indices.clear();
    run.bounds = bounds;
    run.pieces.assign(1, bounds);
    run.whole = false;
    return run;
}

void DrawList::Flatten() const {
    if (flat_)
        return;
    indices_.clear();
    commands_.clear();
    for (size_t i = 0; i < runCount_; ++i) {
        DrawCommand command = runs_[i].state;
        command.firstIndex = static_cast<uint32_t>(indices_.size());
        command.indexCount = static_cast<uint32_t>(runs_[i].indices.size());
        indices_.insert(indices_.end(), runs_[i].indices.begin(), runs_[i].indices.end());
        commands_.push_back(command);
    }
    flat_ = true;
}

void DrawList::AddQuad(const glm::vec2 c[4], glm::vec4 uv, uint32_t color) {
    const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    AddQuad(c, uvs, color);
}

void DrawList::AddQuad(const glm::vec2 c[4], const glm::vec2 uvs[4], uint32_t color) {
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({c[i], uvs[i], color});
    auto& run = RunFor(BoundsOf(4, [c](size_t i) { return c[i]; }), base);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        run.indices.push_back(base + i);
}

void DrawList::AddTriangles(const Vertex* v, size_t vertexCount, const uint32_t* idx, size_t indexCount) {
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + vertexCount);
    auto& run = RunFor(BoundsOf(vertexCount, [v](size_t i) { return v[i].position; }), base);
    for (size_t i = 0; i < indexCount; ++i)
        run.indices.push_back(base + idx[i]);
}

namespace {

float TwiceArea(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// The area of triangle abc inside the rectangle [x0, x1] by [y0, y1], cut edge by edge.
float AreaWithin(glm::vec2 a, glm::vec2 b, glm::vec2 c, float x0, float y0, float x1, float y1) {
    glm::vec2 buffers[2][8] = {{a, b, c}};
    int count = 3;
    for (int edge = 0; edge < 4 && count >= 3; ++edge) {
        const glm::vec2* in = buffers[edge % 2];
        glm::vec2* out = buffers[(edge + 1) % 2];
        const auto inside = [&](glm::vec2 p) {
            switch (edge) {
            case 0: return p.x - x0;
            case 1: return x1 - p.x;
            case 2: return p.y - y0;
            default: return y1 - p.y;
            }
        };
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            const glm::vec2 p = in[k], q = in[(k + 1) % count];
            const float dp = inside(p), dq = inside(q);
            if (dp >= 0)
                out[kept++] = p;
            if ((dp >= 0) != (dq >= 0))
                out[kept++] = p + (q - p) * (dp / (dp - dq));
        }
        count = kept;
    }
    const glm::vec2* poly = buffers[0]; // four edges: the result is back in the first buffer
    float twice = 0;
    for (int k = 1; k + 1 < count; ++k)
        twice += TwiceArea(poly[0], poly[k], poly[k + 1]);
    return twice / 2;
}

} // namespace

double DrawList::CoveredPixels(glm::ivec2 screen) const {
    Flatten();
    double covered = 0;
    for (const auto& cmd : commands_) {
        float x0 = 0, y0 = 0, x1 = float(screen.x), y1 = float(screen.y);
        if (cmd.clip.enabled) {
            x0 = std::max(x0, float(cmd.clip.x));
            y0 = std::max(y0, float(cmd.clip.y));
            x1 = std::min(x1, float(cmd.clip.x + cmd.clip.w));
            y1 = std::min(y1, float(cmd.clip.y + cmd.clip.h));
        }
        if (x1 <= x0 || y1 <= y0)
            continue;
        const uint32_t end = std::min<uint32_t>(cmd.firstIndex + cmd.indexCount, uint32_t(indices_.size()));
        for (uint32_t i = cmd.firstIndex; i + 2 < end; i += 3) {
            const glm::vec2 a = vertices_[indices_[i]].position, b = vertices_[indices_[i + 1]].position,
                            c = vertices_[indices_[i + 2]].position;
            if (!std::isfinite(a.x + a.y + b.x + b.y + c.x + c.y))
                continue; // a broken triangle draws nothing
            const float left = std::min({a.x, b.x, c.x}), right = std::max({a.x, b.x, c.x});
            const float top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
            if (!(right > x0 && left < x1 && bottom > y0 && top < y1))
                continue; // wholly outside
            if (left >= x0 && right <= x1 && top >= y0 && bottom <= y1)
                covered += TwiceArea(a, b, c) / 2;
            else
                covered += AreaWithin(a, b, c, x0, y0, x1, y1);
        }
    }
    return covered;
}

} // namespace engine
