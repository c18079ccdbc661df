#pragma once
// Sprite sheets: a folder of SVG files rendered and packed into atlas pages at 1x and 2x.
#include <filesystem>
#include <string>
#include <vector>

namespace bake {

constexpr int kMaxPage1x = 2048;  // 4096 at 2x
constexpr int kSpritePadding = 2; // clear px around each sprite at 1x, doubled at 2x
constexpr int kEdgeExtrusion = 1; // px of the sprite's edge repeated outward at 1x, doubled at 2x
constexpr int kTrimMargin = 1;    // clear px kept around a sprite's visible part at 1x, doubled at 2x
constexpr int kWhiteSide = 4;     // px of a page's white square at 1x, doubled at 2x

struct Size {
    int w = 0;
    int h = 0;
};

struct Placement {
    int page = 0;
    int x = 0; // top-left corner
    int y = 0;
};

struct Packing {
    std::vector<Placement> places; // one per rectangle, in the order given
    std::vector<Size> pages;       // each page trimmed to what it holds
};

// Packs rectangles (each no larger than maxSide square) into as few pages as it can, each page as
// small as it can be; a page is never larger than maxSide square.
Packing PackPages(const std::vector<Size>& rects, int maxSide);

// Where a sprite's id takes its sheet from: the sheet baked, or the folder of its SVG file (a pack of
// several sheets sharing pages, each sprite keeping its own sheet's id).
enum class IdsFrom { Sheet, Folder };

// Bakes the sprite sheet `sheet` from `svgs`, each with the palette's <style> and <defs> added, into
// outDir/<sheet>@1x_N.png, outDir/<sheet>@2x_N.png and outDir/<sheet>.json. A sprite whose edges are
// clear lists the part that holds its visible pixels as "trim" (x y w h, 1x px from its top-left), so
// that it can be drawn without its clear margins. A page with room for it holds a white square apart
// from every sprite, listed as the page's "white" (its middle, 1x px), for plain colour to draw from.
// A sliced sprite whose middle is wholly clear is listed as "hollow": its middle need not be drawn.
// With IdsFrom::Folder, `sheet` names only the pages and the JSON, and the sprites of several folders
// are packed together, so that sheets drawn together draw from the same pages.
// The largest rectangle of a sprite that is wholly opaque at every scale, with a pixel around it that
// is too, is listed as "opaque" (x y w h, 1x px): what is drawn under it there is never seen.
void BakeAtlas(const std::filesystem::path& palette, const std::string& sheet,
               const std::vector<std::filesystem::path>& svgs, const std::filesystem::path& outDir,
               IdsFrom ids = IdsFrom::Sheet);

} // namespace bake
