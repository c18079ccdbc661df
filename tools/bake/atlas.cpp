#include "bake/atlas.h"

#include "bake/process.h"

#include <librsvg/rsvg.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace bake {
namespace {

constexpr int kScales[] = {1, 2};
constexpr int kSmallestPage = 32;

struct Sprite {
    std::string id;
    fs::path file;
    double width = 0; // as the SVG gives them
    double height = 0;
    Size size; // whole px at 1x
    double pivot[2] = {0.5, 0.5};
    int slice[4] = {0, 0, 0, 0};
    std::string svg; // with the palette added
};

// Straight (not premultiplied) RGBA, row by row.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgba;
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

[[noreturn]] void Fail(const fs::path& file, const std::string& why) {
    throw Error(file.string() + ": " + why);
}

std::vector<double> Numbers(const char* text) {
    std::vector<double> out;
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    for (double v; in >> v;)
        out.push_back(v);
    if (!in.eof())
        out.push_back(NAN); // something that is not a number
    return out;
}

// A length in px: a plain number, or one ending in "px".
double Pixels(const fs::path& file, const pugi::xml_node& root, const char* name) {
    const pugi::xml_attribute a = root.attribute(name);
    if (!a)
        Fail(file, std::string("the root <svg> has no ") + name);
    const char* text = a.value();
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    const std::string unit(end);
    if (end == text || !(unit.empty() || unit == "px") || !(v > 0))
        Fail(file, std::string(name) + " \"" + text + "\" is not a positive size in px");
    return v;
}

Sprite LoadSprite(const fs::path& file, const std::string& sheet, const pugi::xml_document& palette) {
    Sprite s;
    s.file = file;
    s.id = sheet + "/" + file.stem().string();
    if (sheet.empty() || sheet.find('/') != std::string::npos)
        Fail(file, "its folder gives no sheet name for its id");

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(file.c_str());
    if (!parsed)
        Fail(file, std::string("not valid XML at byte ") + std::to_string(parsed.offset) + ": " +
                       parsed.description());
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "svg")
        Fail(file, "the root element is not <svg>");

    s.width = Pixels(file, root, "width");
    s.height = Pixels(file, root, "height");
    s.size = {static_cast<int>(std::ceil(s.width - 1e-6)), static_cast<int>(std::ceil(s.height - 1e-6))};
    const pugi::xml_attribute viewBox = root.attribute("viewBox");
    if (!viewBox)
        Fail(file, "the root <svg> has no viewBox");
    const auto box = Numbers(viewBox.value());
    if (box.size() != 4 || std::abs(box[2] - s.width) > 1e-6 || std::abs(box[3] - s.height) > 1e-6)
        Fail(file, std::string("viewBox \"") + viewBox.value() + "\" does not match width and height");

    if (const auto a = root.attribute("data-pivot")) {
        const auto v = Numbers(a.value());
        if (v.size() != 2 || !std::isfinite(v[0]) || !std::isfinite(v[1]))
            Fail(file, std::string("data-pivot \"") + a.value() + "\" is not two numbers");
        s.pivot[0] = v[0];
        s.pivot[1] = v[1];
    }
    if (const auto a = root.attribute("data-slice")) {
        const auto v = Numbers(a.value());
        bool whole = v.size() == 4;
        for (double x : v)
            whole = whole && x >= 0 && x == std::floor(x);
        if (!whole)
            Fail(file, std::string("data-slice \"") + a.value() +
                           "\" is not four whole px (left top right bottom)");
        for (int i = 0; i < 4; ++i)
            s.slice[i] = static_cast<int>(v[i]);
        if (s.slice[0] + s.slice[2] > s.size.w || s.slice[1] + s.slice[3] > s.size.h)
            Fail(file, std::string("data-slice \"") + a.value() + "\" is wider or taller than the sprite");
    }

    // A sprite's own styles and definitions win over the palette's: CSS rules that come later win, so
    // the palette's <style> goes first; librsvg takes the first element with an id, so its <defs> go last.
    const pugi::xml_node paletteRoot = palette.document_element();
    const pugi::xml_node first = root.first_child();
    for (const pugi::xml_node& n : paletteRoot.children()) {
        const std::string name = n.name();
        if (name == "style" && first)
            root.insert_copy_before(n, first);
        else if (name == "style" || name == "defs")
            root.append_copy(n);
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    s.svg = out.str();
    return s;
}

Image Render(const Sprite& s, int scale) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(s.svg.data()), s.svg.size(), &error);
    if (!handle) {
        const std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        Fail(s.file, "librsvg cannot read it: " + why);
    }
    std::unique_ptr<RsvgHandle, void (*)(gpointer)> keepHandle(handle, g_object_unref);

    Image img{s.size.w * scale, s.size.h * scale, {}};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> keepSurface(surface, cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> keepCairo(cr, cairo_destroy);

    const RsvgRectangle viewport{0, 0, s.width * scale, s.height * scale};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
        const std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        Fail(s.file, "librsvg cannot draw it: " + why);
    }
    cairo_surface_flush(surface);

    // Cairo keeps premultiplied ARGB in native-endian words; the atlas wants straight RGBA bytes.
    img.rgba.resize(static_cast<size_t>(img.w) * img.h * 4);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < img.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < img.w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = img.At(x, y);
            o[3] = static_cast<uint8_t>(a);
            if (a == 0) {
                o[0] = o[1] = o[2] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
                o[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
            }
        }
    }
    return img;
}

// Copies the sprite in at (x, y) and repeats its outer rows and columns `extrude` px outward, so
// filtering at its edge never reaches a neighbour.
void Blit(Image& page, Image& sprite, int x, int y, int extrude) {
    for (int row = 0; row < sprite.h; ++row) {
        std::copy_n(sprite.At(0, row), sprite.w * 4, page.At(x, y + row));
        for (int e = 1; e <= extrude; ++e) {
            std::copy_n(sprite.At(0, row), 4, page.At(x - e, y + row));
            std::copy_n(sprite.At(sprite.w - 1, row), 4, page.At(x + sprite.w - 1 + e, y + row));
        }
    }
    const int left = x - extrude;
    const size_t span = static_cast<size_t>(sprite.w + 2 * extrude) * 4;
    for (int e = 1; e <= extrude; ++e) {
        std::copy_n(page.At(left, y), span, page.At(left, y - e));
        std::copy_n(page.At(left, y + sprite.h - 1), span, page.At(left, y + sprite.h - 1 + e));
    }
}

// A rectangle of pixels, x0 y0 inclusive, x1 y1 exclusive; empty until something is added.
struct Bounds {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    // Adds `b`, given in pixels of an image drawn at `scale`, as the 1x pixels that hold it.
    void Add(const Bounds& b, int scale) {
        if (b.Empty())
            return;
        x0 = std::min(x0, b.x0 / scale);
        y0 = std::min(y0, b.y0 / scale);
        x1 = std::max(x1, (b.x1 + scale - 1) / scale);
        y1 = std::max(y1, (b.y1 + scale - 1) / scale);
    }
};

// The pixels of `img` that are not wholly transparent.
Bounds VisibleBounds(Image& img) {
    Bounds b;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.At(x, y)[3] != 0) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x + 1);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

// The part of a sprite that the game draws, when it is smaller than the whole: its visible pixels
// and a clear pixel around them, so that filtering at the cut edge reads only clear texels, as it did
// across the whole sprite. Nine-sliced sprites stretch their parts and are drawn whole.
std::optional<Bounds> Trim(const Sprite& s, const Bounds& visible) {
    if (visible.Empty() || s.slice[0] || s.slice[1] || s.slice[2] || s.slice[3])
        return std::nullopt;
    const Bounds t{std::max(0, visible.x0 - kTrimMargin), std::max(0, visible.y0 - kTrimMargin),
                   std::min(s.size.w, visible.x1 + kTrimMargin),
                   std::min(s.size.h, visible.y1 + kTrimMargin)};
    if (t.x0 == 0 && t.y0 == 0 && t.x1 == s.size.w && t.y1 == s.size.h)
        return std::nullopt;
    return t;
}

std::string PageName(const std::string& sheet, int scale, size_t page) {
    return sheet + "@" + std::to_string(scale) + "x_" + std::to_string(page) + ".png";
}

// Removes pages of this sheet left over from a bake that needed more of them.
void RemoveStalePages(const fs::path& outDir, const std::string& sheet, size_t pageCount) {
    for (const auto& entry : fs::directory_iterator(outDir)) {
        const std::string name = entry.path().filename().string();
        for (int scale : kScales) {
            const std::string prefix = sheet + "@" + std::to_string(scale) + "x_";
            if (!name.starts_with(prefix) || !name.ends_with(".png"))
                continue;
            const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
            if (number.empty() ||
                !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
                continue;
            if (std::stoul(number) >= pageCount)
                fs::remove(entry.path());
        }
    }
}

std::vector<Size> CandidatePages(int maxSide) {
    std::vector<int> sides;
    for (int s = kSmallestPage; s < maxSide; s *= 2)
        sides.push_back(s);
    sides.push_back(maxSide);
    std::vector<Size> out;
    for (int w : sides)
        for (int h : sides)
            if (w <= 2 * h && h <= 2 * w)
                out.push_back({w, h});
    std::sort(out.begin(), out.end(), [](Size a, Size b) {
        const long long areaA = 1LL * a.w * a.h, areaB = 1LL * b.w * b.h;
        return areaA != areaB ? areaA < areaB : a.w > b.w;
    });
    return out;
}

// Whether the middle of sliced sprite `s`, drawn at `scale` as `img`, is wholly clear.
bool ClearMiddle(const Sprite& s, Image& img, int scale) {
    const int x0 = s.slice[0] * scale, y0 = s.slice[1] * scale;
    const int x1 = (s.size.w - s.slice[2]) * scale, y1 = (s.size.h - s.slice[3]) * scale;
    if (x1 <= x0 || y1 <= y0)
        return false;
    for (int y = y0; y < std::min(y1, img.h); ++y)
        for (int x = x0; x < std::min(x1, img.w); ++x)
            if (img.At(x, y)[3] != 0)
                return false;
    return true;
}

// Marks the 1x pixels of `solid` (one per 1x pixel of `s`, row by row) that `img`, drawn at `scale`,
// does not fill wholly opaque.
void KeepOpaque(const Sprite& s, Image& img, int scale, std::vector<uint8_t>& solid) {
    for (int y = 0; y < s.size.h; ++y)
        for (int x = 0; x < s.size.w; ++x)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const int px = x * scale + dx, py = y * scale + dy;
                    if (px >= img.w || py >= img.h || img.At(px, py)[3] != 255)
                        solid[static_cast<size_t>(y) * s.size.w + x] = 0;
                }
}

// The largest rectangle of 1x pixels that are wholly opaque at every scale, as are the pixels around
// it, so that filtering anywhere inside reads only opaque texels (the sprite's edge pixels are
// repeated outward on the page). Found row by row from the heights of opaque columns above it.
std::optional<Bounds> OpaqueRect(const Sprite& s, const std::vector<uint8_t>& solid) {
    const int w = s.size.w, h = s.size.h;
    const auto at = [&](int x, int y) {
        return solid[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)] != 0;
    };
    std::vector<int> heights(w + 1, 0), stack;
    Bounds best;
    long long bestArea = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool inner = true;
            for (int dy = -1; dy <= 1 && inner; ++dy)
                for (int dx = -1; dx <= 1 && inner; ++dx)
                    inner = at(x + dx, y + dy);
            heights[x] = inner ? heights[x] + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            const int height = x < w ? heights[x] : 0;
            while (!stack.empty() && heights[stack.back()] >= height) {
                const int top = heights[stack.back()];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long long area = 1LL * top * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = {left, y + 1 - top, x, y + 1};
                }
            }
            stack.push_back(x);
        }
    }
    if (best.Empty())
        return std::nullopt;
    return best;
}

// The top-left corner (1x px) of a square of kWhiteSide px on page `page` of `packing` that no cell
// touches, or none when the page has no such room. Cells hold their sprite's padding, so what is drawn
// from the square never reaches a sprite, nor a sprite's edge the square.
std::optional<Placement> FreeSquare(const Packing& packing, const std::vector<Size>& cells, int page) {
    const Size extent = packing.pages[page];
    const int w = extent.w, h = extent.h, side = kWhiteSide;
    if (w < side || h < side)
        return std::nullopt;
    // Taken pixels, then their running sums, so that any square is looked at in four reads.
    std::vector<int> taken(static_cast<size_t>(w + 1) * (h + 1), 0);
    const auto at = [&](int x, int y) -> int& { return taken[static_cast<size_t>(y) * (w + 1) + x]; };
    for (size_t i = 0; i < cells.size(); ++i) {
        const Placement& p = packing.places[i];
        if (p.page != page)
            continue;
        for (int y = p.y; y < std::min(h, p.y + cells[i].h); ++y)
            for (int x = p.x; x < std::min(w, p.x + cells[i].w); ++x)
                at(x + 1, y + 1) = 1;
    }
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            at(x, y) += at(x - 1, y) + at(x, y - 1) - at(x - 1, y - 1);
    for (int y = 0; y + side <= h; ++y)
        for (int x = 0; x + side <= w; ++x)
            if (at(x + side, y + side) - at(x, y + side) - at(x + side, y) + at(x, y) == 0)
                return Placement{page, x, y};
    return std::nullopt;
}

} // namespace

Packing PackPages(const std::vector<Size>& rects, int maxSide) {
    Packing result;
    result.places.resize(rects.size());
    std::vector<int> left(rects.size());
    std::iota(left.begin(), left.end(), 0);
    const std::vector<Size> candidates = CandidatePages(maxSide);

    while (!left.empty()) {
        std::vector<stbrp_rect> packed;
        auto attempt = [&](Size page) {
            std::vector<stbrp_node> nodes(page.w);
            stbrp_context ctx;
            stbrp_init_target(&ctx, page.w, page.h, nodes.data(), page.w);
            packed.clear();
            for (int i : left)
                packed.push_back({i, rects[i].w, rects[i].h, 0, 0, 0});
            return stbrp_pack_rects(&ctx, packed.data(), static_cast<int>(packed.size())) == 1;
        };
        // The smallest page that holds everything left; failing that, a full page holds what it can.
        bool all = false;
        for (Size page : candidates) {
            all = attempt(page);
            if (all)
                break;
        }
        if (!all)
            attempt({maxSide, maxSide});

        const int pageIndex = static_cast<int>(result.pages.size());
        Size extent;
        std::vector<int> rest;
        for (const stbrp_rect& r : packed) {
            if (!r.was_packed) {
                rest.push_back(r.id);
                continue;
            }
            result.places[r.id] = {pageIndex, r.x, r.y};
            extent.w = std::max(extent.w, r.x + r.w);
            extent.h = std::max(extent.h, r.y + r.h);
        }
        if (rest.size() == left.size())
            throw Error("bake: a sprite is larger than an atlas page");
        std::sort(rest.begin(), rest.end());
        left = std::move(rest);
        result.pages.push_back(extent);
    }
    return result;
}

void BakeAtlas(const fs::path& palette, const std::string& sheet, const std::vector<fs::path>& svgs,
               const fs::path& outDir, IdsFrom ids) {
    pugi::xml_document paletteDoc;
    if (const auto parsed = paletteDoc.load_file(palette.c_str()); !parsed)
        Fail(palette, std::string("not valid XML: ") + parsed.description());

    std::vector<Sprite> sprites;
    sprites.reserve(svgs.size());
    for (const auto& file : svgs)
        sprites.push_back(LoadSprite(
            file, ids == IdsFrom::Folder ? fs::absolute(file).parent_path().filename().string() : sheet,
            paletteDoc));
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.id < b.id; });
    for (size_t i = 1; i < sprites.size(); ++i)
        if (sprites[i].id == sprites[i - 1].id)
            Fail(sprites[i].file, "sprite " + sprites[i].id + " is given twice");
    if (sprites.empty())
        throw Error("bake: sheet " + sheet + " has no sprites");

    std::vector<Size> cells;
    for (const auto& s : sprites) {
        const Size cell{s.size.w + 2 * kSpritePadding, s.size.h + 2 * kSpritePadding};
        if (cell.w > kMaxPage1x || cell.h > kMaxPage1x)
            Fail(s.file, "at " + std::to_string(s.size.w) + "x" + std::to_string(s.size.h) +
                             " px it does not fit a " + std::to_string(kMaxPage1x) + " px atlas page");
        cells.push_back(cell);
    }
    const Packing packing = PackPages(cells, kMaxPage1x);

    // Each page gets a white square where room is left, which plain colour drawn among its sprites
    // draws from: such a quad then needs no draw call of its own.
    std::vector<std::optional<Placement>> whites;
    for (size_t p = 0; p < packing.pages.size(); ++p)
        whites.push_back(FreeSquare(packing, cells, static_cast<int>(p)));

    std::vector<Bounds> visible(sprites.size());
    // Sliced sprites whose middle is wholly clear at every scale: their middle is never drawn.
    std::vector<bool> hollow(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i)
        hollow[i] = std::any_of(std::begin(sprites[i].slice), std::end(sprites[i].slice),
                                [](int v) { return v > 0; });
    // Which 1x pixels are wholly opaque at every scale.
    std::vector<std::vector<uint8_t>> solid(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i)
        solid[i].assign(static_cast<size_t>(sprites[i].size.w) * sprites[i].size.h, 1);
    fs::create_directories(outDir);
    for (int scale : kScales) {
        for (size_t p = 0; p < packing.pages.size(); ++p) {
            Image page{packing.pages[p].w * scale, packing.pages[p].h * scale, {}};
            page.rgba.assign(static_cast<size_t>(page.w) * page.h * 4, 0);
            for (size_t i = 0; i < sprites.size(); ++i) {
                const Placement& at = packing.places[i];
                if (at.page != static_cast<int>(p))
                    continue;
                Image img = Render(sprites[i], scale);
                visible[i].Add(VisibleBounds(img), scale);
                if (hollow[i])
                    hollow[i] = ClearMiddle(sprites[i], img, scale);
                KeepOpaque(sprites[i], img, scale, solid[i]);
                Blit(page, img, (at.x + kSpritePadding) * scale, (at.y + kSpritePadding) * scale,
                     kEdgeExtrusion * scale);
            }
            if (const auto& white = whites[p])
                for (int y = white->y * scale; y < (white->y + kWhiteSide) * scale; ++y)
                    for (int x = white->x * scale; x < (white->x + kWhiteSide) * scale; ++x)
                        std::fill_n(page.At(x, y), 4, uint8_t(255));
            const fs::path file = outDir / PageName(sheet, scale, p);
            fs::path part = file;
            part += ".part";
            if (!stbi_write_png(part.c_str(), page.w, page.h, 4, page.rgba.data(), page.w * 4))
                Fail(file, "cannot write the page");
            fs::rename(part, file);
        }
    }
    RemoveStalePages(outDir, sheet, packing.pages.size());

    nlohmann::ordered_json json;
    json["sheet"] = sheet;
    json["pages"] = nlohmann::ordered_json::array();
    for (size_t p = 0; p < packing.pages.size(); ++p) {
        json["pages"].push_back({{"w", packing.pages[p].w},
                                 {"h", packing.pages[p].h},
                                 {"1x", PageName(sheet, 1, p)},
                                 {"2x", PageName(sheet, 2, p)}});
        if (const auto& white = whites[p])
            json["pages"].back()["white"] = {white->x + kWhiteSide / 2, white->y + kWhiteSide / 2};
    }
    json["sprites"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& s = sprites[i];
        const Placement& at = packing.places[i];
        auto& entry = json["sprites"].emplace_back(
            nlohmann::ordered_json{{"id", s.id},
                                   {"page", at.page},
                                   {"x", at.x + kSpritePadding},
                                   {"y", at.y + kSpritePadding},
                                   {"w", s.size.w},
                                   {"h", s.size.h},
                                   {"pivot", {s.pivot[0], s.pivot[1]}},
                                   {"slice", {s.slice[0], s.slice[1], s.slice[2], s.slice[3]}}});
        if (hollow[i])
            entry["hollow"] = true;
        if (const auto opaque = OpaqueRect(s, solid[i]))
            entry["opaque"] = {opaque->x0, opaque->y0, opaque->x1 - opaque->x0, opaque->y1 - opaque->y0};
        if (const auto trim = Trim(s, visible[i]))
            entry["trim"] = {trim->x0, trim->y0, trim->x1 - trim->x0, trim->y1 - trim->y0};
    }
    WriteFileAtomically(outDir / (sheet + ".json"), json.dump(2) + "\n");
}

} // namespace bake
