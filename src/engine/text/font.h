#pragma once
// Fonts drawn from a glyph atlas. Glyphs are rasterised at the pixel size they appear on screen, so
// text stays sharp at every window size; outlines are rasterised too, not faked.
#include "engine/render/device.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

// Supplied by the platform (a TrueType rasteriser).
class FontRasterizer {
public:
    struct Glyph {
        Image image;            // white glyph, alpha coverage
        glm::vec2 offset{0, 0}; // from the pen position on the baseline to the image's top-left, y down
        float advance = 0;
    };
    struct Metrics {
        float ascent = 0, descent = 0, lineHeight = 0; // pixels; descent below the baseline, positive
    };
    virtual ~FontRasterizer() = default;
    // Opens a face; returns a face id (>= 0), or -1 with `error` set.
    virtual int Open(const std::string& path, std::string& error) = 0;
    virtual Metrics GetMetrics(int face, int pixelSize) = 0;
    // outline > 0: the outline ring only, that many pixels wide.
    virtual bool Rasterize(int face, char32_t codepoint, int pixelSize, int outline, Glyph& out) = 0;
    virtual float Kerning(int face, char32_t a, char32_t b, int pixelSize) = 0;
    // The pen advance alone, without rasterising (layout measures every character).
    virtual float Advance(int face, char32_t codepoint, int pixelSize) = 0;
    // Whether the face draws this character itself (and not its missing-glyph box).
    virtual bool HasGlyph(int face, char32_t codepoint) = 0;
};

struct TextStyle {
    float size = 36; // canvas pixels
    Color color = Color::White();
    float outline = 0; // canvas pixels; 0: none
    Color outlineColor{0.29f, 0.17f, 0.31f, 1};
};

// Which layers of a glyph to draw. A line draws every outline before any fill, so that an outline never
// covers the letter before it.
enum class GlyphPass { Both, Outline, Fill };

class Font {
public:
    virtual ~Font() = default;
    virtual const std::string& name() const = 0;
    // Measures in canvas pixels at `size`.
    virtual float Advance(char32_t c, float size) = 0;
    virtual float Kerning(char32_t a, char32_t b, float size) = 0;
    virtual float LineHeight(float size) = 0;
    virtual float Ascent(float size) = 0;
    // Draws one glyph with its pen at `pen` (canvas pixels, baseline), mapped to the screen by
    // `canvasToScreen`; `screenScale` is screen pixels per canvas pixel (picks the raster size).
    // A character the face lacks draws as U+FFFD, or '?' when it lacks that too.
    virtual void DrawGlyph(DrawList& list, char32_t c, glm::vec2 pen, const TextStyle& style,
                           const glm::mat3& canvasToScreen, float screenScale, float alpha,
                           GlyphPass pass = GlyphPass::Both) = 0;
};

class FontLibrary {
public:
    virtual ~FontLibrary();
    // "body" and "logo" always exist once loaded; nullptr for an unknown name.
    virtual Font* Get(const std::string& name) = 0;
    // Marks the start of a frame: glyphs drawn since may not be evicted until the next one.
    virtual void BeginFrame() {}
    // The library made last (nullptr when none lives).
    static FontLibrary* Current();

protected:
    FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
};

} // namespace engine
