#pragma once
// TrueType and OpenType glyphs through SDL_ttf.
#include "engine/text/font.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

struct _TTF_Font; // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name for its font

namespace platform {

class SdlFontRasterizer final : public engine::FontRasterizer {
public:
    SdlFontRasterizer();
    ~SdlFontRasterizer() override;
    SdlFontRasterizer(const SdlFontRasterizer&) = delete;
    SdlFontRasterizer& operator=(const SdlFontRasterizer&) = delete;

    int Open(const std::string& path, std::string& error) override;
    Metrics GetMetrics(int face, int pixelSize) override;
    // The outline glyph is the stroke of the letter's edge; it reaches `outline` pixels past the edge.
    bool Rasterize(int face, char32_t codepoint, int pixelSize, int outline, Glyph& out) override;
    float Kerning(int face, char32_t a, char32_t b, int pixelSize) override;
    float Advance(int face, char32_t codepoint, int pixelSize) override;
    bool HasGlyph(int face, char32_t codepoint) override;

private:
    // One open font per face, size and outline: changing either on an open font drops its cache.
    _TTF_Font* Sized(int face, int pixelSize, int outline);
    std::vector<std::unique_ptr<std::vector<unsigned char>>> faces_; // file bytes, read once
    struct OpenFont {
        _TTF_Font* font = nullptr;
        uint64_t used = 0; // when it was last asked for
    };
    // By face, size and outline: the ones asked for lately (see kMostOpenFonts).
    std::map<std::tuple<int, int, int>, OpenFont> fonts_;
    uint64_t uses_ = 0;
    bool started_ = false;
};

} // namespace platform
