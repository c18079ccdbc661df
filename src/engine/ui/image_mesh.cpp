/*
 * Turns an image's settings into indexed triangles with uvs and a colour. BuildImageMesh empties
 * the output, drops empty rectangles and picks a builder by image type; the builders append to the
 * mesh through AddRect and AddVertex. Positions have y up while v starts at the top, so every
 * builder runs y from max to min as v advances. Indices are absolute, so the vertex count is read
 * before new vertices go in.
 */
#include "engine/ui/image_mesh.h"

#include "engine/render/radial_fill.h"
#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// Maps points of `rect` to the sprite's uv rectangle (v0 at the rectangle's top).
struct UvMap {
    UiRect rect;
    glm::vec4 uv;
    glm::vec2 operator()(glm::vec2 p) const {
        // The floor keeps the divisions below finite for a flat rectangle. fy is measured down
        // from max.y, so the top edge gives uv.y and the bottom edge uv.w.
        const glm::vec2 size = glm::max(rect.Size(), glm::vec2(1e-6f));
        const float fx = (p.x - rect.min.x) / size.x, fy = (rect.max.y - p.y) / size.y;
        return {uv.x + fx * (uv.z - uv.x), uv.y + fy * (uv.w - uv.y)};
    }
};

void AddVertex(ImageMesh& m, glm::vec2 p, glm::vec2 uv, uint32_t color) {
    m.vertices.push_back({p, uv, color});
}

// A quad from its top-left and bottom-right (y up), with uvs given at those corners.
void AddRect(ImageMesh& m, glm::vec2 topLeft, glm::vec2 bottomRight, glm::vec2 uvTopLeft,
             glm::vec2 uvBottomRight, uint32_t color) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    AddVertex(m, topLeft, uvTopLeft, color);
    AddVertex(m, {bottomRight.x, topLeft.y}, {uvBottomRight.x, uvTopLeft.y}, color);
    AddVertex(m, bottomRight, uvBottomRight, color);
    AddVertex(m, {topLeft.x, bottomRight.y}, {uvTopLeft.x, uvBottomRight.y}, color);
    // Two triangles that share the diagonal from top-left to bottom-right.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

// Shrinks one side about the centre until the sprite's proportions fit. A 50x50 sprite in a
// 200x100 rectangle has aspect 1 against 2, so the width becomes 100 and 50 units stay free on
// each side. Without an art size the rectangle is returned as it is.
UiRect FitAspect(const UiRect& r, glm::vec2 spriteSize) {
    if (spriteSize.x <= 0 || spriteSize.y <= 0)
        return r;
    const glm::vec2 size = r.Size();
    const float aspect = spriteSize.x / spriteSize.y;
    glm::vec2 fit = size;
    if (size.x / std::max(size.y, 1e-6f) > aspect)
        fit.x = size.y * aspect;
    else
        fit.y = size.x / aspect;
    const glm::vec2 c = r.Center();
    return {c - fit * 0.5f, c + fit * 0.5f};
}

// The whole sprite over `r`, but only its trim: the clear margins draw nothing.
void BuildSimple(const ImageShape& s, const UiRect& r, ImageMesh& m) {
    const glm::vec4 t = s.trim, uv = s.uv;
    // Trim fractions count down from the top, hence max.y before min.y. The uvs below take the
    // same fractions, so trimming crops the art without stretching it.
    const glm::vec2 topLeft{Between(r.min.x, r.max.x, t.x), Between(r.max.y, r.min.y, t.y)};
    const glm::vec2 bottomRight{Between(r.min.x, r.max.x, t.z), Between(r.max.y, r.min.y, t.w)};
    AddRect(m, topLeft, bottomRight, {Between(uv.x, uv.z, t.x), Between(uv.y, uv.w, t.y)},
            {Between(uv.x, uv.z, t.z), Between(uv.y, uv.w, t.w)}, s.color);
}

void BuildSliced(const ImageShape& s, ImageMesh& m) {
    // Works on the full rectangle: preserveAspect and trim play no part in a sliced image.
    const UiRect& r = s.rect;
    const glm::vec2 size = r.Size();
    float l = s.slice.x, t = s.slice.y, rr = s.slice.z, b = s.slice.w;
    // Borders keep their art size unless the rectangle is too small for both.
    if (l + rr > size.x && l + rr > 0) {
        // Both borders shrink by one factor and then fill the width exactly. Borders of 30 and 10
        // in a width of 20 give k = 0.5, so 15 and 5, with no middle column left.
        const float k = size.x / (l + rr);
        l *= k;
        rr *= k;
    }
    if (t + b > size.y && t + b > 0) {
        const float k = size.y / (t + b);
        t *= k;
        b *= k;
    }
    const glm::vec2 art = glm::max(s.spriteSize, glm::vec2(1e-6f));
    const float du = s.uv.z - s.uv.x, dv = s.uv.w - s.uv.y;
    const float xs[4] = {r.min.x, r.min.x + l, r.max.x - rr, r.max.x};
    const float ys[4] = {r.max.y, r.max.y - t, r.min.y + b, r.min.y}; // top to bottom
    // The uv cuts use the unscaled slice, so borders that were shrunk above squeeze their art
    // instead of cropping it. A left border of 8 on art 32 wide cuts u a quarter of the way along.
    const float us[4] = {s.uv.x, s.uv.x + s.slice.x / art.x * du, s.uv.z - s.slice.z / art.x * du, s.uv.z};
    const float vs[4] = {s.uv.y, s.uv.y + s.slice.y / art.y * dv, s.uv.w - s.slice.w / art.y * dv, s.uv.w};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A zero border or a used-up middle leaves an empty cell, which gets no quad.
            if (xs[col + 1] - xs[col] <= 0 || ys[row] - ys[row + 1] <= 0)
                continue;
            if (s.hollow && row == 1 && col == 1)
                continue; // a clear middle draws nothing
            AddRect(m, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]},
                    {us[col + 1], vs[row + 1]}, s.color);
        }
}

void BuildLinearFill(const ImageShape& s, const UiRect& r, float f, ImageMesh& m) {
    // Built from the uncut rectangle, so a partial fill reveals part of the art at its normal
    // scale. With f = 0.25 from the left, a width of 200 is cut to 50 and u stops at a quarter of
    // its range.
    UvMap map{r, s.uv};
    UiRect cut = r;
    const glm::vec2 size = r.Size();
    if (s.fillMethod == FillMethod::Horizontal) {
        // Any origin but Right fills from the left; in the vertical case any but Top fills from
        // the bottom.
        if (s.fillOrigin == FillOrigin::Right)
            cut.min.x = r.max.x - f * size.x;
        else
            cut.max.x = r.min.x + f * size.x;
    } else {
        if (s.fillOrigin == FillOrigin::Top)
            cut.min.y = r.max.y - f * size.y;
        else
            cut.max.y = r.min.y + f * size.y;
    }
    const glm::vec2 tl{cut.min.x, cut.max.y}, br{cut.max.x, cut.min.y};
    AddRect(m, tl, br, map(tl), map(br), s.color);
}

// Angles grow counter-clockwise from the right, with y up.
float StartDegrees(FillOrigin o) {
    switch (o) {
    case FillOrigin::Right: return 0;
    case FillOrigin::Top: return 90;
    case FillOrigin::Left: return 180;
    case FillOrigin::Bottom: return 270;
    }
    return 90;
}

// A pie swept from the middle of an edge.
void BuildRadialFill(const ImageShape& s, const UiRect& r, float f, ImageMesh& m) {
    UvMap map{r, s.uv};
    const glm::vec2 c = r.Center();
    std::vector<glm::vec2> rim;
    RadialFillRim(c, r.Size() * 0.5f, StartDegrees(s.fillOrigin), f, s.clockwise, rim);
    // The centre is vertex base and rim point i is base + 1 + i, so the triangles form a fan.
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    AddVertex(m, c, map(c), s.color);
    for (auto& p : rim)
        AddVertex(m, p, map(p), s.color);
    // Five rim points make four triangles. Writing i + 1 on the left avoids an unsigned wrap when
    // the rim is empty.
    for (uint32_t i = 0; i + 1 < rim.size(); ++i)
        m.indices.insert(m.indices.end(), {base, base + 1 + i, base + 2 + i});
}

} // namespace

// Adds half the absolute cross product of each triangle, so winding does not matter, but
// overlapping triangles count twice. A 10x4 quad gives 20 + 20.
float ImageMesh::Area() const {
    float area = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec2 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                        c = vertices[indices[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

void BuildImageMesh(const ImageShape& s, ImageMesh& out) {
    // Comes before the early returns, so an empty rectangle or a zero fill leaves an empty mesh
    // and not the previous one.
    out.Clear();
    const glm::vec2 size = s.rect.Size();
    if (size.x <= 0 || size.y <= 0)
        return;
    switch (s.type) {
    case ImageType::Sliced:
        if (s.slice != glm::vec4(0)) {
            BuildSliced(s, out);
            return;
        }
        BuildSimple(s, s.preserveAspect ? FitAspect(s.rect, s.spriteSize) : s.rect, out);
        return;
    case ImageType::Filled: {
        const float f = std::clamp(s.fillAmount, 0.0f, 1.0f);
        if (f <= 0)
            return;
        // The aspect is fitted before the fill is cut, so the fraction applies to the visible
        // sprite and not to the whole node.
        const UiRect r = s.preserveAspect ? FitAspect(s.rect, s.spriteSize) : s.rect;
        if (s.fillMethod == FillMethod::Radial360)
            BuildRadialFill(s, r, f, out);
        else
            BuildLinearFill(s, r, f, out);
        return;
    }
    case ImageType::Simple:
        BuildSimple(s, s.preserveAspect ? FitAspect(s.rect, s.spriteSize) : s.rect, out);
        return;
    }
}

} // namespace engine::ui
