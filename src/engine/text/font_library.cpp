/*
 * Draws glyphs as textured quads from a shared atlas that fills on demand. DrawGlyph picks a
 * raster size and asks the library for the glyph; on a miss it is rasterised, padded, placed on a
 * page and uploaded. Measuring takes another path: advances and kerning are read at one fixed
 * size, cached per font and scaled, without touching the atlas. BeginFrame has to run once per
 * frame, because a page may be reused only when its last use is older than the frame counter.
 */
#include "engine/text/font_library.h"

#include "engine/core/log.h"
#include "engine/text/utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
FontLibrary* gCurrent = nullptr;

constexpr int kMinRasterSize = 4;
constexpr int kMaxRasterSize = 512;
constexpr int kShelfRounding = 8;

// Gives each part its own bits: 8 for the font, 8 for the outline, 12 for the raster size and 32
// for the character. Sizes stop at 512 and outlines at 255, so both fit; font indices are distinct
// only below 256.
uint64_t GlyphKey(int font, char32_t c, int rasterSize, int outline) {
    return uint64_t(font & 0xFF) << 56 | uint64_t(outline & 0xFF) << 48 | uint64_t(rasterSize & 0xFFF) << 32 |
           uint64_t(c);
}

// Clear pixels are white too, so that filtering at a glyph's edge never darkens it.
Image ClearWhite(int w, int h) {
    Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255)};
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 0;
    return image;
}

// glm indexes by column first, so these are the two off-diagonal terms: zero means no rotation or
// shear.
bool AxisAligned(const glm::mat3& m) {
    return m[0][1] == 0 && m[1][0] == 0;
}
} // namespace

FontLibrary::FontLibrary() {
    gCurrent = this;
}

FontLibrary::~FontLibrary() {
    // A newer library may have taken the slot, and destroying an older one must not clear it.
    if (gCurrent == this)
        gCurrent = nullptr;
}

FontLibrary* FontLibrary::Current() {
    return gCurrent;
}

// --- GlyphFont

GlyphFont::GlyphFont(GlyphFontLibrary& library, std::string name, int face, int index)
    : library_(library), name_(std::move(name)), face_(face), index_(index),
      metrics_(library.rasterizer_.GetMetrics(face, GlyphFontLibrary::kMeasureSize)) {}

// Both measuring and drawing go through this substitution, so a missing character takes the width
// of what is drawn in its place. The answer is cached, also for characters the face has.
char32_t GlyphFont::Drawable(char32_t c) {
    if (c == '\t')
        return ' ';
    auto it = drawable_.find(c);
    if (it != drawable_.end())
        return it->second;
    char32_t d = c;
    auto& r = library_.rasterizer_;
    if (!r.HasGlyph(face_, c))
        d = r.HasGlyph(face_, kReplacementChar) ? kReplacementChar : U'?';
    drawable_.emplace(c, d);
    return d;
}

float GlyphFont::Advance(char32_t c, float size) {
    if (c < 0x20 && c != '\t')
        return 0;
    c = Drawable(c);
    auto it = advances_.find(c);
    if (it == advances_.end())
        it = advances_.emplace(c, library_.rasterizer_.Advance(face_, c, GlyphFontLibrary::kMeasureSize))
                 .first;
    // An advance of 64 at the measuring size of 128 becomes 64 * 36 / 128 = 18 at size 36.
    return it->second * size / GlyphFontLibrary::kMeasureSize;
}

float GlyphFont::Kerning(char32_t a, char32_t b, float size) {
    if (a < 0x20 || b < 0x20)
        return 0;
    a = Drawable(a);
    b = Drawable(b);
    // The pair is ordered: "AV" and "VA" have separate entries.
    const uint64_t key = uint64_t(a) << 32 | b;
    auto it = kerning_.find(key);
    if (it == kerning_.end())
        it = kerning_.emplace(key, library_.rasterizer_.Kerning(face_, a, b, GlyphFontLibrary::kMeasureSize))
                 .first;
    return it->second * size / GlyphFontLibrary::kMeasureSize;
}

float GlyphFont::LineHeight(float size) {
    return metrics_.lineHeight * size / GlyphFontLibrary::kMeasureSize;
}

float GlyphFont::Ascent(float size) {
    return metrics_.ascent * size / GlyphFontLibrary::kMeasureSize;
}

void GlyphFont::DrawGlyph(DrawList& list, char32_t c, glm::vec2 pen, const TextStyle& style,
                          const glm::mat3& canvasToScreen, float screenScale, float alpha, GlyphPass pass) {
    if (c <= 0x20 || style.size <= 0 || screenScale <= 0)
        return;
    c = Drawable(c);
    // Size 36 at 1.5 screen pixels per canvas pixel needs 54 pixels, which the buckets round up to
    // 56; each raster pixel then covers 36 / 56, about 0.64, canvas pixels.
    const int raster = GlyphFontLibrary::BucketSize(style.size * screenScale);
    const float canvasPerRaster = style.size / raster;
    if (pass != GlyphPass::Fill && style.outline > 0 && style.outlineColor.a > 0) {
        // Whole raster pixels, at least 1 so that a thin outline still shows, and at most 255 to
        // fit its bits in the glyph key.
        const int outline = std::clamp(int(std::lround(style.outline / canvasPerRaster)), 1, 255);
        const Color oc = style.outlineColor.WithAlpha(style.outlineColor.a * alpha);
        DrawLayer(list, c, pen, raster, outline, canvasPerRaster, canvasToScreen, oc.ToRGBA8());
    }
    if (pass != GlyphPass::Outline && style.color.a > 0) {
        const Color fc = style.color.WithAlpha(style.color.a * alpha);
        DrawLayer(list, c, pen, raster, 0, canvasPerRaster, canvasToScreen, fc.ToRGBA8());
    }
}

void GlyphFont::DrawLayer(DrawList& list, char32_t c, glm::vec2 pen, int rasterSize, int outline,
                          float canvasPerRaster, const glm::mat3& m, uint32_t color) {
    // The pointer is good only until the next Glyph call, which may reset a page and erase its
    // entries.
    const auto* e = library_.Glyph(index_, face_, c, rasterSize, outline);
    if (!e || e->empty)
        return;
    const glm::vec2 tl = pen + e->offset * canvasPerRaster, br = tl + e->size * canvasPerRaster;
    const auto map = [&](glm::vec2 p) { return glm::vec2(m * glm::vec3(p, 1)); };
    glm::vec2 corners[4] = {map(tl), map({br.x, tl.y}), map(br), map({tl.x, br.y})};
    if (AxisAligned(m)) {
        // Whole screen pixels keep a glyph drawn at its raster size exactly as rasterised.
        const glm::vec2 screenPen = map(pen);
        // All four corners move by the pen's rounding error, so the quad keeps its size: a pen at
        // x 100.4 shifts it left by 0.4.
        const glm::vec2 shift = glm::round(screenPen) - screenPen;
        for (auto& p : corners)
            p += shift;
    }
    list.SetTexture(library_.pages_[e->page].texture, GlyphFontLibrary::WhiteTexel());
    list.AddQuad(corners, e->uv, color);
}

// --- GlyphFontLibrary

GlyphFontLibrary::GlyphFontLibrary(FontRasterizer& rasterizer, GraphicsDevice& device)
    : rasterizer_(rasterizer), device_(device) {}

// The textures are released through the device, which therefore has to outlive the library.
GlyphFontLibrary::~GlyphFontLibrary() {
    for (auto& p : pages_)
        device_.DestroyTexture(p.texture);
}

bool GlyphFontLibrary::Add(const std::string& name, const std::string& path, std::string& error) {
    std::string why;
    const int face = rasterizer_.Open(path, why);
    if (face < 0) {
        error = path + ": " + why;
        return false;
    }
    auto index = static_cast<int>(fonts_.size());
    auto& slot = fonts_[name];
    if (slot)
        index = slot->index_;
    // Replacing a font destroys the old GlyphFont, so pointers that Get returned for this name
    // earlier become invalid. When opening fails, the code above returns first and the old font
    // stays.
    slot.reset(new GlyphFont(*this, name, face, index));
    return true;
}

Font* GlyphFontLibrary::Get(const std::string& name) {
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second.get();
}

// Steps widen with size: 24 stays 24, 25 becomes 28, 70 becomes 72 and 130 becomes 144. Rounding
// up means glyphs are scaled down rather than up, until the cap, beyond which they are enlarged.
int GlyphFontLibrary::BucketSize(float screenPixels) {
    // The small allowance absorbs float error, so 36.005 still gives 36 and not 37.
    int px = std::max(kMinRasterSize, int(std::ceil(screenPixels - 0.01f)));
    const int step = px <= 24 ? 1 : px <= 64 ? 4 : px <= 128 ? 8 : px <= 256 ? 16 : 32;
    px = (px + step - 1) / step * step;
    return std::min(px, kMaxRasterSize);
}

const GlyphFontLibrary::Entry* GlyphFontLibrary::Glyph(int fontIndex, int face, char32_t c, int rasterSize,
                                                       int outline) {
    const uint64_t key = GlyphKey(fontIndex, c, rasterSize, outline);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        // A hit must mark its page too, or the page could be reused while quads of this frame
        // still point at it.
        if (!it->second.empty)
            pages_[it->second.page].lastUse = frame_;
        return &it->second;
    }
    FontRasterizer::Glyph g;
    Entry e;
    // Failures and glyphs without pixels are cached as empty entries, so the rasteriser isn't
    // asked for them at every draw.
    if (!rasterizer_.Rasterize(face, c, rasterSize, outline, g) || g.image.width <= 0 || g.image.height <= 0)
        return &(glyphs_[key] = e);

    // A clear pixel around each glyph keeps neighbours from bleeding in when it is drawn scaled.
    Image padded = ClearWhite(g.image.width + 2, g.image.height + 2);
    for (int y = 0; y < g.image.height; ++y)
        std::copy_n(&g.image.rgba[size_t(y) * g.image.width * 4], size_t(g.image.width) * 4,
                    &padded.rgba[(size_t(y + 1) * padded.width + 1) * 4]);
    uint32_t pageIndex = 0;
    glm::ivec2 at;
    // Nothing is cached here, so the next draw of this glyph tries again.
    if (!Place(padded, pageIndex, at))
        return nullptr;
    // Taken only after Place, which may grow pages_ and move its elements.
    Page& page = pages_[pageIndex];
    device_.UpdateTexture(page.texture, at.x, at.y, padded);
    const float inv = 1.0f / kPageSize;
    e.page = pageIndex;
    e.uv = {at.x * inv, at.y * inv, (at.x + padded.width) * inv, (at.y + padded.height) * inv};
    // The clear border moved the image's corner one pixel up and left; offset and size both
    // include it, so the visible glyph stays where the rasteriser put it.
    e.offset = g.offset - glm::vec2(1, 1);
    e.size = {padded.width, padded.height};
    e.empty = false;
    page.keys.push_back(key);
    page.lastUse = frame_;
    return &(glyphs_[key] = e);
}

// Packs glyphs left to right on horizontal shelves. A shelf accepts a glyph only if the height
// left over is at most 8 pixels or a quarter of the shelf, whichever is larger, which keeps small
// glyphs from using up tall shelves. A glyph 21 pixels high opens a shelf of 24, which then takes
// heights from 16 to 24. On false the page is unchanged.
bool GlyphFontLibrary::PlaceIn(Page& page, glm::ivec2 size, glm::ivec2& at) {
    for (auto& shelf : page.shelves) {
        const bool fits =
            size.y <= shelf.height && shelf.height - size.y <= std::max(kShelfRounding, shelf.height / 4);
        if (fits && shelf.x + size.x <= kPageSize) {
            at = {shelf.x, shelf.y};
            shelf.x += size.x;
            return true;
        }
    }
    const int height = (size.y + kShelfRounding - 1) / kShelfRounding * kShelfRounding;
    if (page.top + height > kPageSize)
        return false;
    page.shelves.push_back({page.top, height, size.x});
    at = {0, page.top};
    page.top += height;
    return true;
}

bool GlyphFontLibrary::Place(const Image& image, uint32_t& pageIndex, glm::ivec2& at) {
    const glm::ivec2 size{image.width, image.height};
    // The width has to be checked here, since PlaceIn tests only the height when it opens a new
    // shelf.
    if (size.x > kPageSize || size.y > kPageSize)
        return false;
    for (uint32_t i = 0; i < pages_.size(); ++i)
        if (PlaceIn(pages_[i], size, at)) {
            pageIndex = i;
            return true;
        }
    if (pages_.size() < kMaxPages) {
        pageIndex = AddPage();
        return PlaceIn(pages_[pageIndex], size, at);
    }
    // Reuse the page drawn least recently, unless every page is in this frame's list.
    auto lru = std::min_element(pages_.begin(), pages_.end(),
                                [](const Page& a, const Page& b) { return a.lastUse < b.lastUse; });
    // Pages used in this frame carry the current frame number, so an older number on the least
    // recent page means that no glyph of this frame lies there. Otherwise the page limit gives
    // way: another page is added and kept for later frames, and the warning is logged once per
    // library.
    if (lru->lastUse < frame_) {
        pageIndex = static_cast<uint32_t>(lru - pages_.begin());
        ResetPage(pageIndex);
    } else {
        if (!warnedFull_)
            LogWarningF("glyph atlas: one frame needs more than {} pages of text", kMaxPages);
        warnedFull_ = true;
        pageIndex = AddPage();
    }
    return PlaceIn(pages_[pageIndex], size, at);
}

uint32_t GlyphFontLibrary::AddPage() {
    Page page;
    Image blank = ClearWhite(kPageSize, kPageSize);
    // The page's first shelf starts with a solid white block, for plain colour drawn among the text.
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x)
            blank.rgba[(size_t(y) * kPageSize + x) * 4 + 3] = 255;
    page.texture = device_.CreateTexture(blank, true);
    page.lastUse = frame_;
    KeepWhiteBlock(page);
    pages_.push_back(std::move(page));
    return static_cast<uint32_t>(pages_.size() - 1);
}

void GlyphFontLibrary::KeepWhiteBlock(Page& page) {
    // With a clear pixel to its right and below, so that no glyph beside it reads its white.
    glm::ivec2 at;
    // The 5 by 5 area opens a shelf 8 pixels high, so glyphs too tall for that shelf start at row
    // 8.
    PlaceIn(page, {kWhiteBlock + 1, kWhiteBlock + 1}, at); // a fresh page: at its top-left corner
}

glm::vec2 GlyphFontLibrary::WhiteTexel() {
    // The middle of the block: linear filtering there reads white alone.
    return glm::vec2(kWhiteBlock * 0.5f / kPageSize);
}

// Makes room without clearing the texture: the white block's pixels are still there and only its
// place is reserved again, while each new glyph overwrites old pixels with its own clear border.
// The page's keys must leave glyphs_ first, or later hits would draw whatever replaced them.
void GlyphFontLibrary::ResetPage(uint32_t index) {
    Page& page = pages_[index];
    for (uint64_t key : page.keys)
        glyphs_.erase(key);
    page.keys.clear();
    page.shelves.clear();
    page.top = 0;
    KeepWhiteBlock(page);
}

} // namespace engine
