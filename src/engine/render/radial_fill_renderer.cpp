/*
 * Draws a sprite filled as a pie by adding a triangle fan to the context's draw list. The geometry
 * is built in art pixels around the pivot, then one matrix takes it through object and world to
 * the screen. An empty fill draws nothing, and a full one is drawn as a plain sprite.
 */
#include "engine/render/radial_fill_renderer.h"

#include "engine/render/radial_fill.h"
#include "engine/render/sprite_draw.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kArtPixelsPerUnit = 100;
}

void RadialFillRenderer::Render(RenderContext& context) {
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (!context.sprites || fill <= 0)
        return;
    const Sprite* s = Resolve(*context.sprites);
    if (!s || color.a <= 0)
        return;
    // Art pixels with y up and the origin at the pivot; the pie is swept in this space.
    glm::mat3 artToObject(1.0f);
    artToObject[0][0] = (flipX ? -1.0f : 1.0f) / kArtPixelsPerUnit;
    artToObject[1][1] = 1.0f / kArtPixelsPerUnit;
    const glm::mat3 toScreen = context.worldToScreen * GetObject().World().matrix * artToObject;
    const glm::vec2 drawn = WorldSize(*s) * kArtPixelsPerUnit;
    // The pivot's y is measured from the top edge: at 0 the art spans -drawn.y to 0, at 1 it spans
    // 0 to drawn.y.
    const glm::vec2 min{-s->pivot.x * drawn.x, -(1 - s->pivot.y) * drawn.y};
    const glm::vec2 center = min + drawn * 0.5f;
    const uint32_t rgba = color.ToRGBA8();
    context.list.SetBlend(additive ? BlendMode::Additive : BlendMode::Alpha);
    if (fill >= 1) {
        glm::mat3 flipY(1.0f);
        // The rectangle is passed with y negated, its upper edge first, and this flip turns it
        // back.
        flipY[1][1] = -1;
        DrawSprite(context.list, *s, toScreen * flipY, {min.x, -(min.y + drawn.y)}, drawn, rgba);
        return;
    }
    // Clockwise on screen; a flipped sprite turns the other way, as its picture does.
    std::vector<glm::vec2> rim;
    RadialFillRim(center, drawn * 0.5f, fillStart, fill, fillClockwise, rim);
    auto vertex = [&](glm::vec2 p) {
        const float fx = (p.x - min.x) / drawn.x, fy = (min.y + drawn.y - p.y) / drawn.y;
        return Vertex{glm::vec2(toScreen * glm::vec3(p, 1)),
                      {s->uv.x + fx * (s->uv.z - s->uv.x), s->uv.y + fy * (s->uv.w - s->uv.y)},
                      rgba};
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    vertices.push_back(vertex(center));
    for (auto& p : rim)
        vertices.push_back(vertex(p));
    // Vertex 0 is the centre, so rim point i is vertex i + 1; three rim points give two triangles.
    for (uint32_t i = 0; i + 1 < rim.size(); ++i)
        indices.insert(indices.end(), {0, i + 1, i + 2});
    UseSprite(context.list, *s);
    context.list.AddTriangles(vertices.data(), vertices.size(), indices.data(), indices.size());
}

} // namespace engine
