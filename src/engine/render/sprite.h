#pragma once
// Sprites baked from SVG into atlas pages (see tools/bake). A sprite's size is in 1x art pixels.
#include "engine/render/device.h"

#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Sprite {
    std::string id; // "sheet/name"
    TextureHandle texture;
    glm::vec4 uv{0, 0, 1, 1};    // u0 v0 u1 v1 on the page
    glm::vec2 size{0, 0};        // 1x pixels
    glm::vec2 pivot{0.5f, 0.5f}; // 0..1 from the top-left
    glm::vec4 slice{0, 0, 0, 0}; // nine-slice insets l t r b, 1x pixels; all zero: none
    // The middle of its sheet's "white" sprite, when the sheet has one on this page: plain colour
    // drawn among this page's sprites draws from it, in the same batch.
    std::optional<glm::vec2> white;
    // The part of the sprite that holds all its visible pixels, as fractions of its rectangle from the
    // top-left (x0 y0 x1 y1): drawing the sprite whole draws only this part, where it lies, and leaves
    // out the clear margins. `uv` still spans the whole sprite.
    glm::vec4 trim{0, 0, 1, 1};
    // The uv rectangle (u0 v0 u1 v1) of its largest part that is wholly opaque, filtering included:
    // what it covers there hides what was drawn before (DrawList::MarkOpaque).
    std::optional<glm::vec4> opaque{};
    // Wholly white (a sheet's "white" sprite): drawn as plain colour, which joins a run of any page
    // that holds a white texel instead of breaking it.
    bool plain = false;
    // Sliced with a wholly clear middle: drawn as its border alone.
    bool hollow = false;
    bool HasSlice() const { return slice.x > 0 || slice.y > 0 || slice.z > 0 || slice.w > 0; }
};

// `a` to `b` by `t`, giving `a` and `b` exactly at 0 and 1, so an untrimmed sprite draws as before.
template <class T>
T Between(T a, T b, float t) {
    return t <= 0 ? a : t >= 1 ? b : a + (b - a) * t;
}

// The quad that draws `sprite` whole over the quad `corners` (clockwise from the sprite's top-left),
// cut to its trim: the cut quad's corners and its uv rectangle.
void TrimQuad(const Sprite& sprite, const glm::vec2 corners[4], glm::vec2 out[4], glm::vec4& uv);

// Draws from `sprite`'s page from now on, telling `list` of the page's white texel.
inline void UseSprite(DrawList& list, const Sprite& sprite) {
    if (sprite.plain)
        list.SetTexture({});
    else if (sprite.white)
        list.SetTexture(sprite.texture, *sprite.white);
    else
        list.SetTexture(sprite.texture);
}

// Tells `list` which texels of `sprite` the draw just added shows wholly opaque, if any: a plain
// sprite's all of them.
inline void MarkOpaque(DrawList& list, const Sprite& sprite) {
    if (sprite.plain)
        list.MarkOpaque();
    else if (sprite.opaque)
        list.MarkOpaque(*sprite.opaque);
}

// Width and height of the UI canvas, in canvas pixels (1x art pixels).
inline constexpr glm::vec2 kCanvasSize{1920, 1080};

class SpriteLibrary {
public:
    // The baked scale to load for a screen: 2 once a canvas pixel covers more than 1.1 screen pixels.
    static int ScaleFor(float screenPixelsPerCanvasPixel);
    static int ScaleFor(glm::ivec2 screen);
    // Loads every sheet found under `bakedAssets`/atlas at the given scale (1 or 2), replacing what was
    // loaded; errors name the file. Trims are kept only where `device` draws trimmed sprites alike. A
    // page whose size the sheet lists is read only when first drawn (LoadPagesOf): most screens draw
    // from a few of the pages.
    bool Load(GraphicsDevice& device, const std::string& bakedAssets, int scale, std::string& error);
    // Reads the pages that `list` draws from and that have not been read yet. A page that can't be read
    // is logged once and draws as nothing. A page read this way and then not drawn for kIdleFrames
    // calls is given back, to be read again when next drawn: what the screens of a past scene drew
    // holds no memory.
    void LoadPagesOf(GraphicsDevice& device, const DrawList& list);
    static constexpr uint64_t kIdleFrames = 3600;
    // Gives back every page read by LoadPagesOf that `list` does not draw, to be read again when next
    // drawn: when a scene goes, its pages hold no memory while the next scene's are read.
    void DropPagesUndrawnBy(GraphicsDevice& device, const DrawList& list);
    // Pages whose file has been read (or tried), and pages in all.
    size_t PagesRead() const { return pages_.size() - unread_.size(); }
    size_t Pages() const { return pages_.size(); }
    // nullptr for an unknown id.
    const Sprite* Find(const std::string& id) const;
    bool Has(const std::string& id) const { return Find(id) != nullptr; }
    std::vector<std::string> Ids() const;
    // A 1x1 white texture for plain colour quads.
    const Sprite& White() const { return white_; }
    void Clear(GraphicsDevice& device);
    // The baked scale loaded (1 or 2); 0 before loading.
    int scale() const { return scale_; }
    // Changes whenever sprites are loaded or cleared, so that cached lookups know to look again.
    uint32_t generation() const { return generation_; }

private:
    bool LoadSheet(GraphicsDevice& device, const std::string& jsonPath, const std::string& atlasDir,
                   int scale, std::string& error);
    std::map<std::string, Sprite> sprites_;
    std::vector<TextureHandle> pages_;
    // Pages not read yet, by texture id: the file and the size its sheet lists.
    struct UnreadPage {
        std::string file, sheet;
        glm::ivec2 size{0, 0};
    };
    std::map<uint32_t, UnreadPage> unread_;
    // Pages read by LoadPagesOf, by texture id, with the call that last drew each.
    struct ReadPage {
        UnreadPage page;
        uint64_t drawn = 0;
    };
    std::map<uint32_t, ReadPage> read_;
    uint64_t frame_ = 0;
    // Gives back the pages idle for kIdleFrames.
    void DropIdlePages(GraphicsDevice& device);
    // Gives back the read pages for which `drop(texture id, page)` holds.
    template <class Drop>
    void DropPages(GraphicsDevice& device, Drop drop);
    Sprite white_;
    int scale_ = 0;
    uint32_t generation_ = 0;
};

} // namespace engine
