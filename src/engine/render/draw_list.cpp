#include "engine/render/device.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace engine {

namespace {

// How many runs back a triangle may go to find one of its state.
constexpr size_t kRunsLookedBack = 16;
// Bounds closer than this share pixels, for all a rasteriser knows.
constexpr float kApart = 1;
// A run keeps the bounds of this many pieces at most; past them, only their union.
constexpr size_t kPiecesKept = 128;
// Only the largest few opaque rectangles of a list hide anything: a popup's panel, the floor's walls
// and counters. Looking through them costs little for each triangle.
constexpr size_t kMostOccluders = 16;
// Smaller opaque rectangles hide too little to be worth the looking.
constexpr float kLeastOccluderArea = 64 * 64;
// Where a device rounds the edges of quads its own way, opaque rectangles count from this far inside.
constexpr float kRoundingMargin = 2;
// A quad is cut around an opaque rectangle only where that hides this much of it.
constexpr float kLeastHiddenArea = 32 * 32;
// A quad is cut into this many pieces at most; what is left past them is drawn as it is.
constexpr int kMostPieces = 16;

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
    dims_.clear();
    dimsFolded_ = 0;
    clearShade_ = 1;
    occluders_.clear();
    lastDraw_ = 0;
    lastRun_ = lastIndex_ = 0;
    runCount_ = 0;
    indices_.clear();
    commands_.clear();
    flat_ = true;
    piecesFrom_ = kNoPieces;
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
    piecesFrom_ = vertices_.size();
    indices_.clear();
    commands_.clear();
    FoldDims();
    for (size_t i = 0; i < runCount_; ++i) {
        const Run& run = runs_[i];
        DrawCommand command = run.state;
        command.firstIndex = static_cast<uint32_t>(indices_.size());
        size_t count = run.indices.size();
        const uint32_t* idx = WithoutDims(run.indices.data(), count);
        if (occluders_.empty())
            indices_.insert(indices_.end(), idx, idx + count);
        else
            Occlude(idx, count, run.state.clip, run.state.texture);
        command.indexCount = static_cast<uint32_t>(indices_.size()) - command.firstIndex;
        if (command.indexCount == 0 && !run.indices.empty())
            continue; // wholly hidden: its page need not even be read
        commands_.push_back(command);
    }
    flat_ = true;
}

namespace {

float Area(glm::vec4 r) {
    return (r.z - r.x) * (r.w - r.y);
}

bool Inside(glm::vec4 inner, glm::vec4 outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.z <= outer.z && inner.w <= outer.w;
}

glm::vec4 Intersection(glm::vec4 a, glm::vec4 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

glm::vec4 ClipBounds(const ClipRect& c) {
    return {float(c.x), float(c.y), float(c.x + c.w), float(c.y + c.h)};
}

// A quad that lines up with the screen, its uvs with its edges: u0 along its left edge, u1 along its
// right, v0 along its top and v1 along its bottom; one colour.
struct RectQuad {
    glm::vec4 rect;
    glm::vec4 uv;
    uint32_t color = 0;
    // The uv at a point of the rectangle, exact at its edges.
    glm::vec2 UvAt(float x, float y) const {
        const auto along = [](float a, float b, float from, float to, float at) {
            return at <= from ? a : at >= to ? b : a + (b - a) * ((at - from) / (to - from));
        };
        return {along(uv.x, uv.z, rect.x, rect.z, x), along(uv.y, uv.w, rect.y, rect.w, y)};
    }
};

// The two triangles (v0, v1, v2) and (v0, v2, v3) as such a quad, if they are one: their vertices at
// the rectangle's corners, v0 and v2 facing each other.
std::optional<RectQuad> AsRectQuad(const Vertex* const v[4]) {
    RectQuad q;
    q.rect = BoundsOf(4, [v](size_t i) { return v[i]->position; });
    if (!(q.rect.z > q.rect.x && q.rect.w > q.rect.y) || !std::isfinite(Area(q.rect)))
        return std::nullopt;
    const Vertex* corner[4] = {}; // top-left, top-right, bottom-left, bottom-right
    int code[4] = {};
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p = v[i]->position;
        if ((p.x != q.rect.x && p.x != q.rect.z) || (p.y != q.rect.y && p.y != q.rect.w) ||
            v[i]->color != v[0]->color)
            return std::nullopt;
        code[i] = (p.x == q.rect.z ? 1 : 0) + (p.y == q.rect.w ? 2 : 0);
        const Vertex*& at = corner[code[i]];
        if (at)
            return std::nullopt;
        at = v[i];
    }
    if ((code[0] ^ code[2]) != 3)
        return std::nullopt; // the shared edge is a side: the triangles fold over each other
    if (corner[0]->uv.x != corner[2]->uv.x || corner[1]->uv.x != corner[3]->uv.x ||
        corner[0]->uv.y != corner[1]->uv.y || corner[2]->uv.y != corner[3]->uv.y)
        return std::nullopt;
    q.uv = {corner[0]->uv.x, corner[0]->uv.y, corner[3]->uv.x, corner[3]->uv.y};
    q.color = v[0]->color;
    return q;
}

} // namespace

void DrawList::MarkOpaque() {
    MarkOpaque(nullptr);
}

void DrawList::MarkOpaque(glm::vec4 texels) {
    MarkOpaque(&texels);
}

void DrawList::DropCutPieces() {
    if (piecesFrom_ < vertices_.size()) {
        vertices_.resize(piecesFrom_);
        flat_ = false; // the flat indices pointed at them
    }
    piecesFrom_ = kNoPieces;
}

void DrawList::MarkOpaque(const glm::vec4* texels) {
    DropCutPieces();
    if (lastDraw_ >= vertices_.size() || lastRun_ >= runCount_ ||
        runs_[lastRun_].state.blend != BlendMode::Alpha)
        return;
    for (size_t v = lastDraw_; v < vertices_.size(); ++v)
        if ((vertices_[v].color & 0xffu) != 0xffu)
            return;
    const std::vector<uint32_t>& idx = runs_[lastRun_].indices;
    for (size_t i = lastIndex_; i + 5 < idx.size(); i += 6) {
        if (idx[i + 3] != idx[i] || idx[i + 4] != idx[i + 2])
            return; // not quads
        const Vertex* v[4] = {&vertices_[idx[i]], &vertices_[idx[i + 1]], &vertices_[idx[i + 2]],
                              &vertices_[idx[i + 5]]};
        const auto quad = AsRectQuad(v);
        if (!quad)
            continue;
        glm::vec4 r = quad->rect;
        if (texels) {
            // Where along each side the quad lays out the opaque texels.
            const auto span = [](float a, float b, float from, float to, float t0, float t1, float& lo,
                                 float& hi) {
                if (a == b) {
                    if (!(a >= std::min(t0, t1) && a <= std::max(t0, t1)))
                        hi = lo;
                    return;
                }
                const float p0 = from + (t0 - a) / (b - a) * (to - from);
                const float p1 = from + (t1 - a) / (b - a) * (to - from);
                lo = std::max(from, std::min(p0, p1));
                hi = std::min(to, std::max(p0, p1));
            };
            span(quad->uv.x, quad->uv.z, quad->rect.x, quad->rect.z, texels->x, texels->z, r.x, r.z);
            span(quad->uv.y, quad->uv.w, quad->rect.y, quad->rect.w, texels->y, texels->w, r.y, r.w);
        }
        AddOccluder(r, runs_[lastRun_].state.clip);
    }
}

void DrawList::AddOccluder(glm::vec4 r, const ClipRect& clip) {
    const float margin = exactQuads_ ? 0 : kRoundingMargin;
    r = {std::ceil(r.x + margin), std::ceil(r.y + margin), std::floor(r.z - margin),
         std::floor(r.w - margin)};
    if (clip.enabled)
        r = Intersection(r, ClipBounds(clip));
    const float area = Area(r);
    if (!(r.z > r.x && r.w > r.y) || !std::isfinite(area) || area < kLeastOccluderArea)
        return;
    // One over nothing drawn before it hides nothing (the floor's own tiles, one beside the other)
    // and would only take the place of one that does.
    const auto under = [r](glm::vec4 b) { return b.x < r.z && r.x < b.z && b.y < r.w && r.y < b.w; };
    bool hides = false;
    // Other runs count by their bounds, which costs little for each; the latest draw's own run by the
    // pieces before its own, the last.
    for (size_t i = 0; i < runCount_ && !hides; ++i)
        hides = i != lastRun_ && under(runs_[i].bounds);
    if (!hides && lastRun_ < runCount_) {
        const Run& run = runs_[lastRun_];
        const size_t before = run.pieces.empty() ? 0 : run.pieces.size() - 1;
        hides = run.whole || std::any_of(run.pieces.begin(), run.pieces.begin() + ptrdiff_t(before), under);
    }
    if (!hides)
        return;
    const Occluder o{r, lastDraw_};
    flat_ = false;
    if (occluders_.size() < kMostOccluders) {
        occluders_.push_back(o);
        return;
    }
    auto smallest = std::min_element(occluders_.begin(), occluders_.end(), [](const auto& a, const auto& b) {
        return Area(a.rect) < Area(b.rect);
    });
    if (Area(smallest->rect) < area)
        *smallest = o;
}

void DrawList::Occlude(const uint32_t* idx, size_t count, const ClipRect& clip, TextureHandle texture) const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    glm::vec4 around{inf, inf, -inf, -inf}; // all the occluders together
    uint32_t latest = 0;                    // nothing with a vertex from here on is hidden
    for (const auto& o : occluders_) {
        around = {std::min(around.x, o.rect.x), std::min(around.y, o.rect.y), std::max(around.z, o.rect.z),
                  std::max(around.w, o.rect.w)};
        latest = std::max(latest, o.firstVertex);
    }
    const bool plain = !texture;
    const glm::vec4 drawn = clip.enabled ? ClipBounds(clip) : glm::vec4{-inf, -inf, inf, inf};
    // The occluder that hides all of `b` from something whose vertices end before `end`.
    const auto hides = [&](glm::vec4 b, uint32_t end) {
        return std::any_of(occluders_.begin(), occluders_.end(),
                           [&](const Occluder& o) { return o.firstVertex >= end && Inside(b, o.rect); });
    };
    const auto emit = [&](const uint32_t* from, size_t n) {
        indices_.insert(indices_.end(), from, from + n);
    };
    size_t i = 0;
    for (; i + 2 < count;) {
        // Quads come as two triangles sharing a diagonal: (a, b, c) and (a, c, d).
        const bool pair = i + 5 < count && idx[i + 3] == idx[i] && idx[i + 4] == idx[i + 2];
        const size_t n = pair ? 6 : 3;
        const uint32_t corners[4] = {idx[i], idx[i + 1], idx[i + 2], pair ? idx[i + 5] : idx[i + 2]};
        const uint32_t end = 1 + *std::max_element(corners, corners + 4);
        if (end > latest) {
            emit(idx + i, n);
            i += n;
            continue;
        }
        const glm::vec4 bounds = BoundsOf(4, [&](size_t k) { return vertices_[corners[k]].position; });
        const glm::vec4 seen = Intersection(bounds, drawn);
        // Drawn as it is, unless an occluder hides all of it (left out) or it is cut into the pieces
        // around those that hide part of it.
        const bool under = Overlap(seen, around) && seen.z > seen.x && seen.w > seen.y;
        if (!under || (!hides(seen, end) && (!pair || !CutAround(corners, end, drawn, plain))))
            emit(idx + i, n);
        i += n;
    }
    emit(idx + i, count - i); // a broken tail, as it came
}

bool DrawList::CutAround(const uint32_t corners[4], uint32_t end, glm::vec4 drawn, bool plain) const {
    const Vertex* v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = &vertices_[corners[k]];
    const auto quad = AsRectQuad(v);
    if (!quad)
        return false;
    // Plain colour without a texture reads the same texel anywhere: its pieces keep the whole uv
    // rectangle, as a device that picks texels of its own for each rectangle then draws them alike.
    const bool uniform = plain || (quad->uv.x == quad->uv.z && quad->uv.y == quad->uv.w);
    if (!exactQuads_) {
        // Such a device draws a rectangle from its rounded corners: only plain ones on whole pixels
        // come out the same in pieces.
        const glm::vec4 r = quad->rect;
        if (!uniform || r != glm::floor(r))
            return false;
    }
    // The occluder that hides enough of `piece` to cut it around, if any.
    const auto cutter = [&](glm::vec4 piece) -> const Occluder* {
        const glm::vec4 seen = Intersection(piece, drawn);
        for (const auto& o : occluders_) {
            if (o.firstVertex < end)
                continue;
            const glm::vec4 hidden = Intersection(seen, o.rect);
            if (hidden.z > hidden.x && hidden.w > hidden.y &&
                (Area(hidden) >= kLeastHiddenArea || Inside(seen, o.rect)))
                return &o;
        }
        return nullptr;
    };
    if (!cutter(quad->rect))
        return false;
    glm::vec4 pieces[kMostPieces];
    int count = 0, made = 1;
    glm::vec4 todo[kMostPieces + 4];
    int left = 0;
    todo[left++] = quad->rect;
    while (left > 0) {
        const glm::vec4 p = todo[--left];
        const Occluder* o = made + 3 < kMostPieces ? cutter(p) : nullptr;
        if (!o) {
            pieces[count++] = p;
            continue;
        }
        // What is above and below the occluder spans the piece; what is beside it, only its height.
        const glm::vec4 h = Intersection(p, o->rect);
        const glm::vec4 around[4] = {
            {p.x, p.y, p.z, h.y}, {p.x, h.w, p.z, p.w}, {p.x, h.y, h.x, h.w}, {h.z, h.y, p.z, h.w}};
        for (const glm::vec4& a : around)
            if (a.z > a.x && a.w > a.y) {
                todo[left++] = a;
                ++made;
            }
    }
    for (int k = 0; k < count; ++k) {
        const glm::vec4 p = pieces[k];
        const uint32_t base = static_cast<uint32_t>(vertices_.size());
        const glm::vec2 at[4] = {{p.x, p.y}, {p.z, p.y}, {p.z, p.w}, {p.x, p.w}};
        const glm::vec2 uvs[4] = {{quad->uv.x, quad->uv.y},
                                  {quad->uv.z, quad->uv.y},
                                  {quad->uv.z, quad->uv.w},
                                  {quad->uv.x, quad->uv.w}};
        for (int c = 0; c < 4; ++c)
            vertices_.push_back({at[c], plain ? uvs[c] : quad->UvAt(at[c].x, at[c].y), quad->color});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices_.push_back(base + i);
    }
    return true;
}

void DrawList::AddQuad(const glm::vec2 c[4], glm::vec4 uv, uint32_t color) {
    const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    AddQuad(c, uvs, color);
}

void DrawList::AddQuad(const glm::vec2 c[4], const glm::vec2 uvs[4], uint32_t color) {
    DropCutPieces();
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({c[i], uvs[i], color});
    lastDraw_ = base;
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (IsDim(&vertices_[base], 4, kQuad, 6))
        dims_.push_back({base, 1 - float(color & 0xffu) / 255.0f});
    auto& run = RunFor(BoundsOf(4, [c](size_t i) { return c[i]; }), base);
    lastRun_ = size_t(&run - runs_.data());
    lastIndex_ = run.indices.size();
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        run.indices.push_back(base + i);
}

bool DrawList::IsDim(const Vertex* v, size_t count, const uint32_t* idx, size_t indexCount) const {
    if (count != 4 || indexCount != 6 || texture_ || blend_ != BlendMode::Alpha || !clips_.empty() ||
        screen_.x <= 0 || screen_.y <= 0)
        return false;
    const uint32_t color = v[0].color, alpha = color & 0xffu;
    if ((color & 0xffffff00u) != 0 || alpha == 0 || alpha == 0xffu)
        return false;
    for (size_t i = 1; i < 4; ++i)
        if (v[i].color != color)
            return false;
    // Lined up with the screen, over all of it, and filled: each corner on a corner of the bounds, and
    // the two triangles as large as the rectangle.
    const glm::vec4 b = BoundsOf(4, [v](size_t i) { return v[i].position; });
    if (!(b.x <= 0 && b.y <= 0 && b.z >= float(screen_.x) && b.w >= float(screen_.y)))
        return false;
    for (size_t i = 0; i < 4; ++i)
        if ((v[i].position.x != b.x && v[i].position.x != b.z) ||
            (v[i].position.y != b.y && v[i].position.y != b.w))
            return false;
    float area = 0;
    for (size_t i = 0; i < 6; i += 3) {
        if (idx[i] > 3 || idx[i + 1] > 3 || idx[i + 2] > 3)
            return false;
        const glm::vec2 p = v[idx[i]].position, q = v[idx[i + 1]].position, r = v[idx[i + 2]].position;
        area += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    return std::abs(area - (b.z - b.x) * (b.w - b.y)) <= 1;
}

void DrawList::FoldDims() const {
    for (; dimsFolded_ < dims_.size(); ++dimsFolded_) {
        const Dim& dim = dims_[dimsFolded_];
        const auto shade = [&](uint32_t channel) {
            return uint32_t(std::lround(float(channel) * dim.through));
        };
        for (uint32_t v = 0; v < dim.firstVertex && v < vertices_.size(); ++v) {
            const uint32_t c = vertices_[v].color;
            vertices_[v].color = shade(c >> 24) << 24 | shade((c >> 16) & 0xffu) << 16 |
                                 shade((c >> 8) & 0xffu) << 8 | (c & 0xffu);
        }
        clearShade_ *= dim.through;
    }
}

const uint32_t* DrawList::WithoutDims(const uint32_t* idx, size_t& count) const {
    if (dims_.empty())
        return idx;
    const auto isDim = [&](uint32_t vertex) {
        return std::any_of(dims_.begin(), dims_.end(), [vertex](const Dim& d) {
            return vertex >= d.firstVertex && vertex < d.firstVertex + 4;
        });
    };
    undimmed_.clear();
    for (size_t i = 0; i + 2 < count; i += 3)
        if (!isDim(idx[i]))
            undimmed_.insert(undimmed_.end(), idx + i, idx + i + 3);
    count = undimmed_.size();
    return undimmed_.data();
}

void DrawList::AddTriangles(const Vertex* v, size_t vertexCount, const uint32_t* idx, size_t indexCount) {
    DropCutPieces();
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + vertexCount);
    lastDraw_ = base;
    if (IsDim(v, vertexCount, idx, indexCount))
        dims_.push_back({base, 1 - float(v[0].color & 0xffu) / 255.0f});
    auto& run = RunFor(BoundsOf(vertexCount, [v](size_t i) { return v[i].position; }), base);
    lastRun_ = size_t(&run - runs_.data());
    lastIndex_ = run.indices.size();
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
