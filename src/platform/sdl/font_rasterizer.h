#pragma once
// TrueType and OpenType glyphs through SDL_ttf.
#include "engine/text/font.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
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
    // One open font per face and outline, set to the size asked for. Opening a face reads its tables
    // again, which costs far more than a change of size; glyphs are rasterised once each, so the
    // rendered glyphs that a change of size drops are seldom asked for again.
    _TTF_Font* Sized(int face, int pixelSize, int outline);
    std::vector<std::unique_ptr<std::vector<unsigned char>>> faces_; // file bytes, read once
    struct OpenFont {
        _TTF_Font* font = nullptr;
        int pixelSize = 0;
        uint64_t used = 0; // when it was last asked for
    };
    // By face and outline: the ones asked for lately (see kMostOpenFonts).
    std::map<std::pair<int, int>, OpenFont> fonts_;
    uint64_t uses_ = 0;
    bool started_ = false;
};

} // namespace platform
