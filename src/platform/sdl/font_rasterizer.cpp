#include "platform/sdl/font_rasterizer.h"

#include "engine/text/utf8.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace platform {

namespace {
constexpr int kMaxPixelSize = 2048;
constexpr int kMaxOutline = 255;
// Shaping places glyphs by unrounded advances and measuring rounds them, so a measured pair is off by up
// to this many pixels per 64 of size before any kerning.
constexpr int kKerningNoisePer64 = 1;
// Open fonts kept at once. Each holds its face's tables and a cache of rendered glyphs.
constexpr size_t kMostOpenFonts = 8;
} // namespace

SdlFontRasterizer::SdlFontRasterizer() {
    started_ = TTF_Init() == 0;
}

SdlFontRasterizer::~SdlFontRasterizer() {
    for (auto& [key, open] : fonts_)
        TTF_CloseFont(open.font);
    if (started_)
        TTF_Quit();
}

int SdlFontRasterizer::Open(const std::string& path, std::string& error) {
    if (!started_) {
        error = std::string("SDL_ttf did not start: ") + TTF_GetError();
        return -1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the font file";
        return -1;
    }
    auto bytes = std::make_unique<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    const int face = static_cast<int>(faces_.size());
    faces_.push_back(std::move(bytes));
    if (!Sized(face, 32, 0)) {
        error = std::string("not a font SDL_ttf can read: ") + TTF_GetError();
        faces_.back()->clear();
        return -1;
    }
    return face;
}

TTF_Font* SdlFontRasterizer::Sized(int face, int pixelSize, int outline) {
    if (face < 0 || face >= int(faces_.size()) || faces_[face]->empty())
        return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    outline = std::clamp(outline, 0, kMaxOutline);
    const auto key = std::make_pair(face, outline);
    ++uses_;
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        OpenFont& open = it->second;
        if (open.pixelSize != pixelSize) {
            if (TTF_SetFontSize(open.font, pixelSize) != 0)
                return nullptr;
            open.pixelSize = pixelSize;
        }
        open.used = uses_;
        return open.font;
    }
    auto& bytes = *faces_[face];
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font)
        return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(font, 1);
    if (outline > 0)
        TTF_SetFontOutline(font, outline);
    if (fonts_.size() >= kMostOpenFonts) {
        // The least recently used goes, and is opened again if it is asked for.
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](auto& a, auto& b) { return a.second.used < b.second.used; });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    fonts_[key] = {font, pixelSize, uses_};
    return font;
}

engine::FontRasterizer::Metrics SdlFontRasterizer::GetMetrics(int face, int pixelSize) {
    TTF_Font* f = Sized(face, pixelSize, 0);
    if (!f)
        return {};
    return {float(TTF_FontAscent(f)), float(-TTF_FontDescent(f)), float(TTF_FontLineSkip(f))};
}

float SdlFontRasterizer::Advance(int face, char32_t c, int pixelSize) {
    TTF_Font* f = Sized(face, pixelSize, 0);
    int minx, maxx, miny, maxy, advance = 0;
    if (!f || TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &advance) != 0)
        return 0;
    return float(advance);
}

bool SdlFontRasterizer::HasGlyph(int face, char32_t c) {
    TTF_Font* f = Sized(face, 32, 0);
    return f && TTF_GlyphIsProvided32(f, c) != 0;
}

float SdlFontRasterizer::Kerning(int face, char32_t a, char32_t b, int pixelSize) {
    TTF_Font* f = Sized(face, pixelSize, 0);
    if (!f)
        return 0;
    if (const int legacy = TTF_GetFontKerningSizeGlyphs32(f, a, b))
        return float(legacy);
    // OpenType fonts keep their kerning where only shaping a run reads it: measure the pair as a run
    // and take away what the two glyphs take alone.
    int minA, maxA, minYA, maxYA, advA, minB, maxB, minYB, maxYB, advB;
    if (TTF_GlyphMetrics32(f, a, &minA, &maxA, &minYA, &maxYA, &advA) != 0 ||
        TTF_GlyphMetrics32(f, b, &minB, &maxB, &minYB, &maxYB, &advB) != 0)
        return 0;
    int width = 0, height = 0;
    if (TTF_SizeUTF8(f, (engine::EncodeUtf8(a) + engine::EncodeUtf8(b)).c_str(), &width, &height) != 0)
        return 0;
    const int alone = std::max(0, -minA) + advA + std::max(advB, maxB);
    const int kerning = width - alone;
    const int noise = std::max(2, kKerningNoisePer64 * pixelSize / 64);
    return std::abs(kerning) <= noise ? 0.0f : float(kerning);
}

bool SdlFontRasterizer::Rasterize(int face, char32_t c, int pixelSize, int outline, Glyph& out) {
    out = {};
    TTF_Font* fill = Sized(face, pixelSize, 0);
    TTF_Font* f = outline > 0 ? Sized(face, pixelSize, outline) : fill;
    if (!f)
        return false;
    int minx = 0, maxx, miny, maxy, advance = 0;
    if (TTF_GlyphMetrics32(fill, c, &minx, &maxx, &miny, &maxy, &advance) != 0)
        return false;
    out.advance = float(advance);
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(f, c, SDL_Color{255, 255, 255, 255});
    if (!rendered)
        return true; // nothing to draw (a space)
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!s)
        return false;
    SDL_LockSurface(s);
    const auto* pixels = static_cast<const Uint8*>(s->pixels);
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (pixels[y * s->pitch + x * 4 + 3]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0) {
        out.image.width = x1 - x0 + 1;
        out.image.height = y1 - y0 + 1;
        out.image.rgba.resize(size_t(out.image.width) * out.image.height * 4);
        for (int y = 0; y < out.image.height; ++y)
            for (int x = 0; x < out.image.width; ++x) {
                Uint8* d = &out.image.rgba[(size_t(y) * out.image.width + x) * 4];
                d[0] = d[1] = d[2] = 255;
                d[3] = pixels[(y + y0) * s->pitch + (x + x0) * 4 + 3];
            }
        // SDL_ttf puts the pen at the surface's left edge (or further in, for a glyph reaching left of
        // it) and the baseline one ascent down; an outlined glyph grows by the outline on every side.
        const float left = float(std::min(minx, 0) - outline), top = float(-TTF_FontAscent(fill) - outline);
        out.offset = {left + x0, top + y0};
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

} // namespace platform
