#include "engine/render/device.h"

#include <algorithm>
#include <cmath>

namespace engine {

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clips_.clear();
    texture_ = {};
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

DrawCommand& DrawList::Current() {
    ClipRect clip = clips_.empty() ? ClipRect{} : clips_.back();
    if (commands_.empty() || commands_.back().texture != texture_ || commands_.back().blend != blend_ ||
        commands_.back().clip != clip) {
        commands_.push_back({texture_, blend_, clip, static_cast<uint32_t>(indices_.size()), 0});
    }
    return commands_.back();
}

void DrawList::AddQuad(const glm::vec2 c[4], glm::vec4 uv, uint32_t color) {
    const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    AddQuad(c, uvs, color);
}

void DrawList::AddQuad(const glm::vec2 c[4], const glm::vec2 uvs[4], uint32_t color) {
    auto& cmd = Current();
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({c[i], uvs[i], color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(base + i);
    cmd.indexCount += 6;
}

void DrawList::AddTriangles(const Vertex* v, size_t vertexCount, const uint32_t* idx, size_t indexCount) {
    auto& cmd = Current();
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + vertexCount);
    for (size_t i = 0; i < indexCount; ++i)
        indices_.push_back(base + idx[i]);
    cmd.indexCount += static_cast<uint32_t>(indexCount);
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
