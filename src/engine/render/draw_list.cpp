#include "engine/render/device.h"

#include <algorithm>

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

} // namespace engine
