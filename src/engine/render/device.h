#pragma once
// What the engine asks of the screen: textures, and lists of textured triangles in screen pixels.
// platform/ supplies one for a window and one that draws into memory (tests, playtest).
#include "engine/render/color.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct TextureHandle {
    uint32_t id = 0; // 0: none (draws as plain colour)
    explicit operator bool() const { return id != 0; }
    bool operator==(const TextureHandle&) const = default;
};

struct Vertex {
    glm::vec2 position; // screen pixels, y down, origin top-left
    glm::vec2 uv;
    uint32_t color; // 0xRRGGBBAA, straight alpha
};

enum class BlendMode : uint8_t { Alpha, Additive };

struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0; // screen pixels
    bool enabled = false;
    bool operator==(const ClipRect&) const = default;
};

// One run of triangles sharing texture, blend and clip. Triangles go to the latest run of their state
// when nothing drawn after that run lies under them (the bounds of each piece apart), so that a change of
// state and back again breaks no batch where the order can't be seen; otherwise they start a new run. Plain
// colour (no texture) joins a run of a texture that holds a white texel, drawn from that texel, and a plain
// run is taken over by such a texture the same way: a plain panel under text breaks no batch either.
struct DrawCommand {
    TextureHandle texture;
    BlendMode blend = BlendMode::Alpha;
    ClipRect clip;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class DrawList {
public:
    void Clear();
    void SetTexture(TextureHandle t) {
        texture_ = t;
        white_.reset();
    }
    // A texture with a wholly white texel at `white` (its uv), which plain colour may draw from.
    void SetTexture(TextureHandle t, glm::vec2 white) {
        texture_ = t;
        white_ = white;
    }
    void SetBlend(BlendMode b) { blend_ = b; }
    void PushClip(ClipRect clip); // intersects with the current clip
    void PopClip();
    // A quad from four corners (clockwise from top-left) and its uv rectangle (u0, v0, u1, v1).
    void AddQuad(const glm::vec2 corners[4], glm::vec4 uv, uint32_t color);
    void AddQuad(const glm::vec2 corners[4], const glm::vec2 uvs[4], uint32_t color);
    // Triangles with their own vertices; indices are relative to `vertices`.
    void AddTriangles(const Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount);
    // Says that the draw just added shows wholly opaque texels: all of them, or those of the uv
    // rectangle `texels` (u0, v0, u1, v1). Drawn alpha-blended at full alpha, they hide what was added
    // before them: each of the draw's quads that lines up with the screen and its texture makes the
    // rectangle where it lays out such texels opaque. The largest few opaque rectangles of a list, cut
    // to their clip and to whole pixels, leave out the triangles wholly under them, and a quad that
    // lines up likewise and lies partly under one is drawn as the pieces around it. A pixel under an
    // opaque rectangle shows that rectangle whatever was drawn there before, so the picture stays.
    void MarkOpaque();
    void MarkOpaque(glm::vec4 texels);
    // Whether the device draws each quad as its two triangles, interpolating uvs across them (the
    // default). SDL's software renderer draws a quad that lines up with the screen as a scaled picture,
    // rounding its edges and picking texels of its own: there only plain quads are cut, and opaque
    // rectangles count from a little inside their edges.
    void SetExactQuads(bool exact) { exactQuads_ = exact; }
    // The screen the list is drawn on. A black plain quad over all of it, drawn alpha-blended (a
    // popup's dim), is then not drawn: everything added before it, and the clear colour, have their
    // colour multiplied by what the dim lets through, which gives the same picture without filling
    // the screen once more. Blending is linear in the colours drawn, so the product is exact but for
    // rounding, and where additive light saturated: there a little more of it shows through.
    void SetScreen(glm::ivec2 screen) { screen_ = screen; }
    // What the clear colour is multiplied by, for the dims so folded (1 without one).
    float ClearShade() const {
        Flatten();
        return clearShade_;
    }

    const std::vector<Vertex>& vertices() const {
        Flatten();
        return vertices_;
    }
    const std::vector<uint32_t>& indices() const {
        Flatten();
        return indices_;
    }
    const std::vector<DrawCommand>& commands() const {
        Flatten();
        return commands_;
    }
    // Pixels the triangles cover on a screen of `screen` pixels, each cut to its clip and the screen:
    // what drawing the list fills, counting every layer. Bare triangle areas, so it costs little.
    double CoveredPixels(glm::ivec2 screen) const;

private:
    // Runs being built: their indices apart, and the bounds (x0, y0, x1, y1) of what each holds.
    struct Run {
        DrawCommand state;
        std::optional<glm::vec2> white; // the texture's white texel, if it has one
        std::vector<uint32_t> indices;
        glm::vec4 bounds{0};
        // The bounds of each piece it holds, while they are few enough to look through: a run of two
        // pieces far apart leaves room between them for others to go under.
        std::vector<glm::vec4> pieces;
        bool whole = false; // too many pieces to look through: only `bounds` counts
        // Whether anything it holds lies under `b`.
        bool Under(glm::vec4 b) const;
    };
    // The run that takes triangles within `bounds` in the current state. Plain triangles that join a
    // textured run get its white texel as their uv; vertices from `firstVertex` on are theirs.
    Run& RunFor(glm::vec4 bounds, size_t firstVertex);
    // Whether a run in `run`'s state can take triangles in the current one.
    bool Joins(const Run& run, const ClipRect& clip) const;
    // Lays the runs' indices end to end as the commands show them, leaving out or cutting what the
    // opaque rectangles hide (their pieces' vertices go at the end).
    void Flatten() const;
    // Appends `count` indices of a run in `clip` drawing from `texture`, as the opaque rectangles leave
    // them.
    void Occlude(const uint32_t* indices, size_t count, const ClipRect& clip, TextureHandle texture) const;
    // Appends the pieces of the quad on `corners` (vertices ending before `end`) around the opaque
    // rectangles that hide enough of it within `drawn`; false, appending nothing, if none does or the
    // quad can't be cut exactly. `plain`: drawn without a texture.
    bool CutAround(const uint32_t corners[4], uint32_t end, glm::vec4 drawn, bool plain) const;
    // An opaque rectangle in whole pixels, and the first vertex of its draw: what it hides has only
    // vertices before that one.
    struct Occluder {
        glm::vec4 rect;
        uint32_t firstVertex = 0;
    };
    std::vector<Occluder> occluders_; // the largest, in no order
    // Keeps `rect` (screen pixels) among the occluders, cut to `clip` and to whole pixels, if it is
    // large enough.
    void AddOccluder(glm::vec4 rect, const ClipRect& clip);
    void MarkOpaque(const glm::vec4* texels);
    // A dim to fold: its quad's first vertex, and the share of what lies under it that it lets through.
    struct Dim {
        uint32_t firstVertex = 0;
        float through = 1;
    };
    std::vector<Dim> dims_;
    mutable size_t dimsFolded_ = 0;
    mutable float clearShade_ = 1;
    glm::ivec2 screen_{0, 0};
    // Whether the triangles just added (`count` vertices, `indexCount` indices into them) are a dim to
    // fold.
    bool IsDim(const Vertex* vertices, size_t count, const uint32_t* indices, size_t indexCount) const;
    // Multiplies the colours under the dims not folded yet; their own quads are left out of the runs.
    void FoldDims() const;
    // `count` indices of a run without the triangles of dims.
    const uint32_t* WithoutDims(const uint32_t* indices, size_t& count) const;
    mutable std::vector<uint32_t> undimmed_;
    // The latest draw: its first vertex, its run and where its indices start there.
    uint32_t lastDraw_ = 0;
    size_t lastRun_ = 0, lastIndex_ = 0;
    bool exactQuads_ = true;
    mutable std::vector<Vertex> vertices_; // Flatten appends the pieces of cut quads
    // Where the pieces of cut quads begin in `vertices_`, once flattened: a change to the list drops
    // them, so that flattening it again makes them anew rather than after the old ones.
    static constexpr size_t kNoPieces = SIZE_MAX;
    mutable size_t piecesFrom_ = kNoPieces;
    void DropCutPieces();
    std::vector<Run> runs_; // the first runCount_ are in use; the rest keep their storage
    size_t runCount_ = 0;
    mutable std::vector<uint32_t> indices_;
    mutable std::vector<DrawCommand> commands_;
    mutable bool flat_ = true;
    std::vector<ClipRect> clips_;
    TextureHandle texture_;
    std::optional<glm::vec2> white_;
    BlendMode blend_ = BlendMode::Alpha;
};

// A bitmap in memory: straight RGBA, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    // Output size in pixels.
    virtual glm::ivec2 Size() const = 0;
    virtual TextureHandle CreateTexture(const Image& image, bool smooth = true) = 0;
    virtual void UpdateTexture(TextureHandle texture, int x, int y, const Image& image) = 0;
    // Gives `texture` new pixels of any size, keeping its handle; false if there is no such texture or
    // the new one can't be made (the old one stays).
    virtual bool ReplaceTexture(TextureHandle texture, const Image& image, bool smooth = true) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;
    // Reads a PNG file into an image; false with `error` set when it can't. Safe to call from several
    // threads at once.
    virtual bool LoadImage(const std::string& path, Image& out, std::string& error) = 0;
    // Reads a PNG file into `texture` when it is `size` pixels, as LoadImage and ReplaceTexture would;
    // a device may do it without holding the pixels twice. False with `found` set to the file's size
    // when that differs, else with `error` set.
    virtual bool LoadTexture(TextureHandle texture, const std::string& path, glm::ivec2 size,
                             glm::ivec2& found, std::string& error) {
        Image image;
        if (!LoadImage(path, image, error))
            return false;
        found = {image.width, image.height};
        if (found != size)
            return false;
        if (!ReplaceTexture(texture, image, true)) {
            error = "no texture could be made of it";
            return false;
        }
        return true;
    }
    // One page to read into its texture, as LoadTexture does, and what came of it.
    struct PageRead {
        TextureHandle texture;
        std::string path;
        glm::ivec2 size{0, 0};
        glm::ivec2 found{0, 0};
        std::string error;
        bool ok = false;
    };
    // Reads every page of `reads` into its texture, each as LoadTexture would. A device may decode
    // them side by side: a scene's first frame reads many.
    virtual void LoadTextures(std::vector<PageRead>& reads) {
        for (auto& r : reads) {
            r.found = r.size;
            r.ok = LoadTexture(r.texture, r.path, r.size, r.found, r.error);
        }
    }
    virtual void Clear(Color color) = 0;
    virtual void Submit(const DrawList& list) = 0;
    virtual void Present() = 0;
    // The last presented frame, for screenshots.
    virtual bool ReadPixels(Image& out) = 0;
    virtual int DrawCallsLastFrame() const = 0;
    // Whether a sprite drawn cut to its trim looks exactly as it does drawn whole. A renderer that
    // scales each quad as a picture of its own (SDL's software one) picks other texels for a cut quad,
    // so there sprites are drawn whole.
    virtual bool DrawsTrimmedSpritesAlike() const { return true; }
};

} // namespace engine
