/*
 * Turns a sprite and a rectangle in art pixels into geometry in a DrawList. DrawSprite maps the
 * four corners to the screen and hands them to DrawSpriteQuad, which trims them and adds one quad.
 * DrawNineSlice builds its own grid of 16 vertices, or falls back to DrawSprite when the sprite
 * has no slice or no area. Both ways call UseSprite before adding geometry and MarkOpaque after
 * it.
 */
#include "engine/render/sprite_draw.h"

#include <algorithm>

namespace engine {
namespace {
glm::vec2 Map(const glm::mat3& m, glm::vec2 p) {
    return glm::vec2(m * glm::vec3(p, 1));
}
} // namespace

void DrawSpriteQuad(DrawList& list, const Sprite& sprite, const glm::vec2 corners[4], uint32_t color) {
    glm::vec2 cut[4];
    glm::vec4 uv;
    TrimQuad(sprite, corners, cut, uv);
    UseSprite(list, sprite);
    list.AddQuad(cut, uv, color);
    MarkOpaque(list, sprite);
}

void DrawSprite(DrawList& list, const Sprite& sprite, const glm::mat3& toScreen, glm::vec2 topLeft,
                glm::vec2 size, uint32_t color) {
    const glm::vec2 c[4] = {Map(toScreen, topLeft), Map(toScreen, topLeft + glm::vec2(size.x, 0)),
                            Map(toScreen, topLeft + size), Map(toScreen, topLeft + glm::vec2(0, size.y))};
    DrawSpriteQuad(list, sprite, c, color);
}

void DrawNineSlice(DrawList& list, const Sprite& sprite, const glm::mat3& toScreen, glm::vec2 topLeft,
                   glm::vec2 size, uint32_t color, float borderScale) {
    if (!sprite.HasSlice() || sprite.size.x <= 0 || sprite.size.y <= 0) {
        DrawSprite(list, sprite, toScreen, topLeft, size, color);
        return;
    }
    // Border widths on screen side of the rectangle, squeezed proportionally when they don't fit.
    glm::vec4 b = sprite.slice * borderScale;
    const float w = std::abs(size.x), h = std::abs(size.y);
    // Borders of 30 and 30 on a width of 40 give k = 40/60, so each becomes 20 and the middle
    // column shrinks to nothing instead of the borders crossing.
    if (b.x + b.z > w && b.x + b.z > 0) {
        const float k = w / (b.x + b.z);
        b.x *= k;
        b.z *= k;
    }
    if (b.y + b.w > h && b.y + b.w > 0) {
        const float k = h / (b.y + b.w);
        b.y *= k;
        b.w *= k;
    }
    // A negative size mirrors the rectangle, so the borders follow its sign: width -100 with a
    // left border of 10 puts the first inner column at -10.
    const float sx = size.x < 0 ? -1.0f : 1.0f, sy = size.y < 0 ? -1.0f : 1.0f;
    const float xs[4] = {0, sx * b.x, size.x - sx * b.z, size.x};
    const float ys[4] = {0, sy * b.y, size.y - sy * b.w, size.y};
    const glm::vec4 uv = sprite.uv;
    // Texture distance per art pixel. The borders sample their full slice even when their screen
    // width was scaled or squeezed.
    const float du = (uv.z - uv.x) / sprite.size.x, dv = (uv.w - uv.y) / sprite.size.y;
    const float us[4] = {uv.x, uv.x + sprite.slice.x * du, uv.z - sprite.slice.z * du, uv.z};
    const float vs[4] = {uv.y, uv.y + sprite.slice.y * dv, uv.w - sprite.slice.w * dv, uv.w};

    Vertex v[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            v[row * 4 + col] = {
                Map(toScreen, topLeft + glm::vec2(xs[col], ys[row])), {us[col], vs[row]}, color};
    // Nine cells of two triangles need 54 indices; a hollow sprite leaves out the centre and uses
    // 48.
    uint32_t idx[54];
    size_t n = 0;
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t col = 0; col < 3; ++col) {
            if (sprite.hollow && row == 1 && col == 1)
                continue; // a clear middle draws nothing
            const uint32_t a = row * 4 + col, bb = a + 1, c = a + 5, d = a + 4;
            for (uint32_t i : {a, bb, c, a, c, d})
                idx[n++] = i;
        }
    UseSprite(list, sprite);
    list.AddTriangles(v, 16, idx, n);
    MarkOpaque(list, sprite);
}

} // namespace engine
