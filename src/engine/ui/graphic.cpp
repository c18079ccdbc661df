/*
 * Turns images and labels into textured triangles in the draw list, in screen pixels. An image
 * builds its mesh in node units, then maps it through the context's matrix. A label stores its box
 * size first, since the cached layout, the caret positions and the selection are all worked out
 * from it; it then draws selection, text and caret in that order, so that each lies over the one
 * before. Missing sprites and fonts are logged and draw nothing. A label also remembers its height
 * on screen between frames, to choose a steady raster size while it is being scaled.
 */
#include "engine/ui/graphic.h"

#include "engine/core/log.h"
#include "engine/ui/image_mesh.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

uint32_t Packed(Color c, float alpha) {
    return c.WithAlpha(std::clamp(c.a * alpha, 0.0f, 1.0f)).ToRGBA8();
}

// A flat quad over `r` (node units), mapped to the screen by `m`.
void DrawSolid(DrawList& list, const glm::mat3& m, const UiRect& r, uint32_t color) {
    // The corners run top-left, top-right, bottom-right, bottom-left in node units, where y points
    // up and max.y is therefore the top edge.
    const glm::vec2 corners[4] = {
        glm::vec2(m * glm::vec3(r.min.x, r.max.y, 1)), glm::vec2(m * glm::vec3(r.max.x, r.max.y, 1)),
        glm::vec2(m * glm::vec3(r.max.x, r.min.y, 1)), glm::vec2(m * glm::vec3(r.min.x, r.min.y, 1))};
    list.SetTexture({});
    list.SetBlend(BlendMode::Alpha);
    list.AddQuad(corners, glm::vec4(0, 0, 1, 1), color);
    list.MarkOpaque();
}

TextAlign ToTextAlign(Alignment a) {
    switch (a) {
    case Alignment::TopLeft: return TextAlign::TopLeft;
    case Alignment::Top: return TextAlign::Top;
    case Alignment::TopRight: return TextAlign::TopRight;
    case Alignment::Left: return TextAlign::Left;
    case Alignment::Center: return TextAlign::Center;
    case Alignment::Right: return TextAlign::Right;
    case Alignment::BottomLeft: return TextAlign::BottomLeft;
    case Alignment::Bottom: return TextAlign::Bottom;
    case Alignment::BottomRight: return TextAlign::BottomRight;
    }
    return TextAlign::Center;
}

} // namespace

Color Desaturate(Color c, float amount) {
    // Alpha is kept. Pure red (1, 0, 0) at amount 1 becomes 0.299 in all three channels; at 0.5 it
    // becomes about (0.65, 0.15, 0.15).
    const float y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    const float t = std::clamp(amount, 0.0f, 1.0f);
    return {c.r + (y - c.r) * t, c.g + (y - c.g) * t, c.b + (y - c.b) * t, c.a};
}

// --- Image

void Image::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

Color Image::VertexColor() const {
    Color c = color * tint_;
    // The tint is already mixed in here, so a Selectable's colour is greyed along with the image's
    // own.
    if (greyed)
        c = Desaturate(c, 1) * kGreyedTint;
    return c;
}

void Image::Draw(UiDrawContext& ctx) {
    ImageShape shape;
    shape.rect = ctx.rect;
    const Sprite* drawn = nullptr;
    if (!sprite.empty()) {
        const Sprite* s = ctx.ui.FindSprite(sprite);
        if (!s) {
            // Remembering the name keeps a missing sprite from logging on every draw; another
            // missing name is logged in its turn.
            if (missingReported_ != sprite) {
                missingReported_ = sprite;
                LogErrorF("{}: no sprite \"{}\"", GetObject().Path(), sprite);
            }
            return;
        }
        drawn = s;
        shape.uv = s->uv;
        shape.spriteSize = s->size;
        shape.slice = s->slice;
        shape.hollow = s->hollow;
        shape.trim = s->trim;
    }
    const Color c = VertexColor();
    // Tested after the sprite lookup, so even a fully transparent image reports a missing sprite.
    if (c.a * ctx.alpha <= 0)
        return;
    shape.type = type;
    shape.fillMethod = fillMethod;
    shape.fillOrigin = fillOrigin;
    shape.fillAmount = fillAmount;
    shape.clockwise = fillClockwise;
    shape.preserveAspect = preserveAspect;
    shape.color = Packed(c, ctx.alpha);
    // One mesh per thread is shared by all images to reuse its storage. Its vertices are
    // overwritten with screen positions below, so it has to be built anew for each draw and
    // nothing may hold on to it afterwards.
    static thread_local ImageMesh mesh;
    BuildImageMesh(shape, mesh);
    if (mesh.indices.empty())
        return;
    // Unturned images land on whole pixels: slices then meet without a seam at any scale.
    const bool axisAligned = ctx.toScreen[0][1] == 0 && ctx.toScreen[1][0] == 0;
    for (auto& v : mesh.vertices) {
        v.position = glm::vec2(ctx.toScreen * glm::vec3(v.position, 1));
        if (axisAligned)
            v.position = glm::round(v.position);
    }
    if (drawn)
        UseSprite(ctx.list, *drawn);
    else
        ctx.list.SetTexture({});
    ctx.list.SetBlend(BlendMode::Alpha);
    ctx.list.AddTriangles(mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(),
                          mesh.indices.size());
    if (drawn)
        MarkOpaque(ctx.list, *drawn);
    else
        ctx.list.MarkOpaque();
}

// --- Label

Font* Label::ResolveFont() {
    UiSystem* ui = UiSystem::Current();
    Font* f = ui ? ui->FindFont(font) : nullptr;
    // Without a current UiSystem the result is null but nothing is logged, as the font may well
    // exist.
    if (!f && ui && missingReported_ != font) {
        missingReported_ = font;
        LogErrorF("{}: no font \"{}\"", GetObject().Path(), font);
    }
    return f;
}

TextStyle Label::Style() const {
    TextStyle s;
    s.size = fontSize;
    s.color = color * tint_;
    s.outline = outline;
    s.outlineColor = outlineColor;
    return s;
}

TextBox Label::Box(glm::vec2 size) const {
    TextBox b;
    b.width = size.x;
    b.height = size.y;
    b.wrap = wrap;
    b.align = ToTextAlign(alignment);
    b.shrinkToFit = shrinkToFit;
    b.minSize = minSize;
    b.lineSpacing = lineSpacing;
    return b;
}

// Compares field by field, which avoids copying both strings into a new key on each call. A
// setting that affects the layout must appear here and in the key stored by Layout(), or changing
// it would keep the old layout. Colour is compared as packed RGBA8, so a change too small to alter
// those bytes costs no new layout.
bool Label::KeyMatches() const {
    const LayoutKey& k = cachedKey_;
    return k.text == text && k.font == font && k.fontSize == fontSize && k.outline == outline &&
           k.minSize == minSize && k.lineSpacing == lineSpacing && k.color == (color * tint_).ToRGBA8() &&
           k.alignment == alignment && k.wrap == wrap && k.shrinkToFit == shrinkToFit && k.box == boxSize_;
}

// The pointer refers to the label's own cache: the next call that lays out again overwrites what
// it points to.
const TextLayout* Label::Layout() {
    Font* f = ResolveFont();
    if (!f)
        return nullptr;
    if (!hasLayout_ || !KeyMatches()) {
        layout_ = LayoutText(*f, text, Style(), Box(boxSize_));
        cachedKey_ = {text,      font, fontSize,    outline, minSize, lineSpacing, (color * tint_).ToRGBA8(),
                      alignment, wrap, shrinkToFit, boxSize_};
        hasLayout_ = true;
    }
    return &layout_;
}

bool Label::overflowed() {
    const TextLayout* l = Layout();
    return l && l->overflowed;
}

glm::vec2 Label::PreferredSize(float maxWidth) {
    Font* f = ResolveFont();
    if (!f || text.empty())
        return {0, 0};
    constexpr float kUnbounded = 1e6f;
    TextBox box = Box({wrap ? (maxWidth > 0 ? maxWidth : boxSize_.x) : kUnbounded, kUnbounded});
    // Measured at the full font size; with shrinking on, the answer would depend on the box being
    // asked about.
    box.shrinkToFit = false;
    return LayoutText(*f, text, Style(), box).extent;
}

std::string Label::PlainText() const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // An opening tag with no closing '>' is kept as ordinary text, while a stray closing tag
        // is dropped.
        if (text.compare(i, 7, "<color=") == 0) {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        } else if (text.compare(i, 8, "</color>") == 0) {
            i += 8;
            continue;
        }
        out += text[i++];
    }
    return out;
}

float Label::CaretX(int index) {
    Font* f = ResolveFont();
    const TextLayout* l = Layout();
    if (!f || !l)
        return 0;
    const std::u32string chars = DecodeUtf8(text);
    const float size = l->size > 0 ? l->size : fontSize;
    float prefix = 0, total = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        // Kerning is counted with the second character of a pair, so the caret between the two
        // sits before the kerning is applied. An index of 0 or less gives the line's start, one
        // past the end gives its end.
        const float step =
            f->Advance(chars[i], size) + (i > 0 ? f->Kerning(chars[i - 1], chars[i], size) : 0);
        if (static_cast<int>(i) < index)
            prefix += step;
        total += step;
    }
    // The free space is shared out by the alignment: with a fraction of 0.5, text 120 wide in a
    // box of 200 starts at 40.
    const float start = (boxSize_.x - total) * AlignmentFraction(alignment).x;
    return start + prefix;
}

int Label::IndexAtX(float x) {
    const int n = static_cast<int>(DecodeUtf8(text).size());
    int best = 0;
    float bestDistance = 1e30f;
    for (int i = 0; i <= n; ++i) {
        const float d = std::abs(CaretX(i) - x);
        // The strict comparison keeps the lower index on a tie. Empty text has the single boundary
        // 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void Label::DrawMarks(UiDrawContext& ctx, const TextLayout& layout, Font& f) {
    const float size = layout.size > 0 ? layout.size : fontSize;
    const float lineHeight = f.LineHeight(size);
    const float fromTop = (boxSize_.y - lineHeight) * (1.0f - AlignmentFraction(alignment).y);
    const float top = ctx.rect.max.y - fromTop, bottom = top - lineHeight;
    const float left = ctx.rect.min.x;
    if (edit.selectionEnd > edit.selectionStart) {
        const float x0 = CaretX(edit.selectionStart), x1 = CaretX(edit.selectionEnd);
        DrawSolid(ctx.list, ctx.toScreen, {{left + x0, bottom}, {left + x1, top}},
                  Packed(edit.selectionColor, ctx.alpha));
    }
}

float Label::RasterScale(const UiDrawContext& ctx, float size) {
    // A moving raster is stretched by at most a quarter (softness nobody sees in motion) and shrunk to
    // at most half (finer than that, a shrunk raster starts to shimmer).
    constexpr float kMaxStretch = 1.25f, kMaxShrink = 0.5f;
    if (size <= 0 || ctx.screenScale <= 0)
        return ctx.screenScale;
    const float pixels = size * ctx.screenScale;
    const uint64_t frame = Engine::Get().frame();
    // The choice is made once per frame; further draws in the same frame reuse it, since comparing
    // with a height stored moments ago would look like standing still.
    if (frame != drawnFrame_) {
        // Moving means drawn in the previous frame too, at a height differing by more than 0.01%.
        // A label that was hidden for a while starts again at its exact size.
        const bool moving = drawnFrame_ + 1 == frame && std::abs(pixels - drawnPixels_) > pixels * 1e-4f;
        const auto fits = [pixels](float raster) {
            return raster > 0 && pixels <= raster * kMaxStretch && pixels >= raster * kMaxShrink;
        };
        if (!moving) {
            heldPixels_ = 0;
        } else if (!fits(heldPixels_)) {
            // First the size it held still at (already rasterised), then its size at rest on its canvas
            // (where a tween that springs or pulses it comes back to), else a step of half an octave.
            const float still = heldPixels_ <= 0 ? drawnPixels_ : 0, rest = size * ctx.canvasScale;
            // Growing from 40 to 44 pixels holds 40, as 44 is within 40 * 1.25 = 50. At 52 that no
            // longer fits; if the rest size doesn't either, log2(52) = 5.70 rounds up to 6 and 64
            // is held. Rounding up by at most half an octave means the raster is only shrunk, by
            // no more than about 0.71, so the last choice fits.
            heldPixels_ = fits(still)  ? still
                          : fits(rest) ? rest
                                       : std::exp2(std::ceil(std::log2(pixels) * 2) / 2);
        }
        drawnFrame_ = frame;
        drawnPixels_ = pixels;
    }
    return heldPixels_ > 0 ? heldPixels_ / size : ctx.screenScale;
}

void Label::Draw(UiDrawContext& ctx) {
    // Must come before Layout(), whose cache key includes the box.
    boxSize_ = ctx.rect.Size();
    const TextLayout* l = Layout();
    if (!l)
        return;
    // A layout exists only if the font was found, so this lookup can be dereferenced.
    Font& f = *ResolveFont();
    if (edit.visible)
        DrawMarks(ctx, *l, f);
    if ((color * tint_).a * ctx.alpha > 0 && !text.empty()) {
        // Text is laid out from the box's top-left with y down; the node's units have y up.
        glm::mat3 boxToNode(1.0f);
        // Flips y about the rectangle's top edge: with the top-left at (0, 100), layout point (10,
        // 20) lands on (10, 80).
        boxToNode[1][1] = -1;
        boxToNode[2] = glm::vec3(ctx.rect.min.x, ctx.rect.max.y, 1);
        const float size = l->size > 0 ? l->size : fontSize;
        DrawLayout(ctx.list, f, *l, Style(), {0, 0}, ctx.toScreen * boxToNode, RasterScale(ctx, size),
                   ctx.alpha);
    }
    // Kept outside the text's test, so an empty or fully transparent label still shows its caret.
    if (edit.visible && edit.caretOn) {
        const float size = l->size > 0 ? l->size : fontSize;
        const float lineHeight = f.LineHeight(size);
        const float fromTop = (boxSize_.y - lineHeight) * (1.0f - AlignmentFraction(alignment).y);
        const float top = ctx.rect.max.y - fromTop;
        const float x = ctx.rect.min.x + CaretX(edit.caret);
        // The caret is at least 3 units wide: size 36 would give a half width of 1.44 and is
        // raised to 1.5, size 50 gives 2.
        const float halfWidth = std::max(1.5f, size * 0.04f);
        DrawSolid(ctx.list, ctx.toScreen, {{x - halfWidth, top - lineHeight}, {x + halfWidth, top}},
                  Packed(edit.caretColor, ctx.alpha));
    }
}

} // namespace engine::ui
