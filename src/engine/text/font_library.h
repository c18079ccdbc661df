#pragma once
// Fonts over a platform rasteriser, sharing one glyph atlas. Glyphs are rasterised at the pixel size
// they take on screen, rounded up to a few bucket sizes so that the cache stays small; outlines are
// separate glyphs. Full pages are reused least recently drawn first, never one drawn this frame.
#include "engine/text/font.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class GlyphFontLibrary;

class GlyphFont final : public Font {
public:
    const std::string& name() const override { return name_; }
    float Advance(char32_t c, float size) override;
    float Kerning(char32_t a, char32_t b, float size) override;
    float LineHeight(float size) override;
    float Ascent(float size) override;
    void DrawGlyph(DrawList& list, char32_t c, glm::vec2 pen, const TextStyle& style,
                   const glm::mat3& canvasToScreen, float screenScale, float alpha,
                   GlyphPass pass = GlyphPass::Both) override;

private:
    friend class GlyphFontLibrary;
    GlyphFont(GlyphFontLibrary& library, std::string name, int face, int index);
    char32_t Drawable(char32_t c);
    void DrawLayer(DrawList& list, char32_t c, glm::vec2 pen, int rasterSize, int outline,
                   float canvasPerRaster, const glm::mat3& canvasToScreen, uint32_t color);

    GlyphFontLibrary& library_;
    std::string name_;
    int face_;
    int index_;
    FontRasterizer::Metrics metrics_; // at the measuring size
    std::unordered_map<char32_t, float> advances_;
    std::unordered_map<uint64_t, float> kerning_;
    std::unordered_map<char32_t, char32_t> drawable_;
};

class GlyphFontLibrary final : public FontLibrary {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 4;
    // Characters are measured at this pixel size and scaled, so layout is the same on every screen.
    static constexpr int kMeasureSize = 128;

    GlyphFontLibrary(FontRasterizer& rasterizer, GraphicsDevice& device);
    ~GlyphFontLibrary() override;
    // Opens a font file under `name`; false with `error` naming the file.
    bool Add(const std::string& name, const std::string& path, std::string& error);
    Font* Get(const std::string& name) override;
    void BeginFrame() override { ++frame_; }
    // The raster size used for text `screenPixels` tall.
    static int BucketSize(float screenPixels);

    size_t PageCount() const { return pages_.size(); }

private:
    friend class GlyphFont;
    struct Entry {
        uint32_t page = 0;
        glm::vec4 uv{0};
        glm::vec2 offset{0}; // raster pixels from the pen to the image's top-left
        glm::vec2 size{0};   // raster pixels
        bool empty = true;
    };
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        TextureHandle texture;
        std::vector<Shelf> shelves;
        int top = 0;
        uint64_t lastUse = 0;
        std::vector<uint64_t> keys;
    };
    // The glyph, rasterised and packed on first use; nullptr when it can't be.
    const Entry* Glyph(int fontIndex, int face, char32_t c, int rasterSize, int outline);
    bool Place(const Image& image, uint32_t& pageIndex, glm::ivec2& at);
    bool PlaceIn(Page& page, glm::ivec2 size, glm::ivec2& at);
    uint32_t AddPage();
    void ResetPage(uint32_t index);
    // Every page keeps a solid white block of this many pixels a side at its top-left corner.
    static constexpr int kWhiteBlock = 4;
    void KeepWhiteBlock(Page& page);
    static glm::vec2 WhiteTexel();

    FontRasterizer& rasterizer_;
    GraphicsDevice& device_;
    std::map<std::string, std::unique_ptr<GlyphFont>> fonts_;
    std::unordered_map<uint64_t, Entry> glyphs_;
    std::vector<Page> pages_;
    uint64_t frame_ = 1;
    bool warnedFull_ = false;
};

} // namespace engine
