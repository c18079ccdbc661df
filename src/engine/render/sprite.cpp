/*
 * Loads baked atlas sheets into sprites found by id, and decides when the pixels of their pages
 * take up memory. Load empties the library and reads the sheets' JSON; a page whose size is listed
 * starts as a transparent texel and waits in unread_. LoadPagesOf moves a page to read_ when a
 * draw list first uses it, and the drop methods move it back. The texture handle stays the same
 * throughout, so sprites and draw lists that hold it need no update.
 */
#include "engine/render/sprite.h"

#include "engine/core/log.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr float kTwoTimesThreshold = 1.1f;
// How often, in calls of LoadPagesOf, idle pages are looked for.
constexpr uint64_t kIdleCheckEvery = 60;

// Takes [x, y] or {"x", "y"}. On false `out` is untouched, so a caller's default survives.
bool ReadVec2(const nlohmann::json& j, glm::vec2& out) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = {j[0].get<float>(), j[1].get<float>()};
        return true;
    }
    if (j.is_object() && j.contains("x") && j.contains("y") && j["x"].is_number() && j["y"].is_number()) {
        out = {j["x"].get<float>(), j["y"].get<float>()};
        return true;
    }
    return false;
}

// Takes four numbers in an array, or an object with l, t, r and b, which fill x, y, z and w in
// that order.
bool ReadVec4(const nlohmann::json& j, glm::vec4& out) {
    if (j.is_array() && j.size() == 4 &&
        std::all_of(j.begin(), j.end(), [](auto& v) { return v.is_number(); })) {
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
        return true;
    }
    if (j.is_object() && j.contains("l") && j.contains("t") && j.contains("r") && j.contains("b")) {
        out = {j["l"].get<float>(), j["t"].get<float>(), j["r"].get<float>(), j["b"].get<float>()};
        return true;
    }
    return false;
}

} // namespace

// Each corner is found by going along the top edge (c[0] to c[1]) and the bottom edge (c[3] to
// c[2]) by fx, then between those two points by fy, so rotated and skewed quads work too. A trim
// of 0.25 to 0.75 across a sprite whose u runs from 0 to 0.5 gives u 0.125 to 0.375. `out` must
// not be the same array as `c`, which is still read after out[0] is written.
void TrimQuad(const Sprite& sprite, const glm::vec2 c[4], glm::vec2 out[4], glm::vec4& uv) {
    const glm::vec4 t = sprite.trim;
    const auto at = [c](float fx, float fy) {
        return Between(Between(c[0], c[1], fx), Between(c[3], c[2], fx), fy);
    };
    out[0] = at(t.x, t.y);
    out[1] = at(t.z, t.y);
    out[2] = at(t.z, t.w);
    out[3] = at(t.x, t.w);
    const glm::vec4 u = sprite.uv;
    uv = {Between(u.x, u.z, t.x), Between(u.y, u.w, t.y), Between(u.x, u.z, t.z), Between(u.y, u.w, t.w)};
}

int SpriteLibrary::ScaleFor(float screenPixelsPerCanvasPixel) {
    return screenPixelsPerCanvasPixel > kTwoTimesThreshold ? 2 : 1;
}

// 2560x1440 gives 1.33 both ways and so scale 2; 2560x1080 gives 1.33 and 1, and the 1 picks scale
// 1.
int SpriteLibrary::ScaleFor(glm::ivec2 screen) {
    // The canvas fits inside the screen, so the tighter side sets how large a canvas pixel is.
    return ScaleFor(std::min(screen.x / kCanvasSize.x, screen.y / kCanvasSize.y));
}

// The pointer holds until the next Clear or Load, since map entries don't move when others are
// added.
const Sprite* SpriteLibrary::Find(const std::string& id) const {
    auto it = sprites_.find(id);
    return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteLibrary::Ids() const {
    std::vector<std::string> ids;
    ids.reserve(sprites_.size());
    for (auto& [id, s] : sprites_)
        ids.push_back(id);
    return ids;
}

// Pointers from Find dangle after this; the changed generation tells those who cache them. The ids
// in unread_ and read_ belong to textures in pages_, so destroying pages_ covers them as well.
void SpriteLibrary::Clear(GraphicsDevice& device) {
    for (auto page : pages_)
        device.DestroyTexture(page);
    pages_.clear();
    unread_.clear();
    read_.clear();
    sprites_.clear();
    if (white_.texture)
        device.DestroyTexture(white_.texture);
    white_ = {};
    scale_ = 0;
    ++generation_;
}

// What was loaded goes first, even if the new scale is then refused. On failure scale() stays 0.
// An atlas folder without sheets is no error and loads no sprites.
bool SpriteLibrary::Load(GraphicsDevice& device, const std::string& bakedAssets, int scale,
                         std::string& error) {
    Clear(device);
    if (scale != 1 && scale != 2) {
        error = fmt::format("sprite scale {} is not baked (1 or 2)", scale);
        return false;
    }
    Image white{1, 1, {255, 255, 255, 255}};
    white_.id = "white";
    white_.texture = device.CreateTexture(white, false);
    white_.size = {1, 1};

    const fs::path atlasDir = fs::path(bakedAssets) / "atlas";
    std::error_code ec;
    if (!fs::is_directory(atlasDir, ec)) {
        error = fmt::format("{}: no baked atlas folder", atlasDir.string());
        return false;
    }
    std::vector<fs::path> sheets;
    for (auto& entry : fs::directory_iterator(atlasDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            sheets.push_back(entry.path());
    // Directory order is unspecified; sorting makes the load order, and which error is met first,
    // the same on each run.
    std::sort(sheets.begin(), sheets.end());
    for (auto& sheet : sheets)
        if (!LoadSheet(device, sheet.string(), atlasDir.string(), scale, error))
            return false;
    scale_ = scale;
    ++generation_;
    return true;
}

// `reads` and `pages` run in parallel: entry i of one belongs to entry i of the other. A page used
// by several commands is queued once, because queuing takes it out of unread_ and the later
// commands then find it in neither map.
void SpriteLibrary::LoadPagesOf(GraphicsDevice& device, const DrawList& list) {
    ++frame_;
    std::vector<GraphicsDevice::PageRead> reads;
    std::vector<UnreadPage> pages;
    for (const auto& cmd : list.commands()) {
        if (auto read = read_.find(cmd.texture.id); read != read_.end()) {
            read->second.drawn = frame_;
            continue;
        }
        auto it = unread_.find(cmd.texture.id);
        // In neither map: not a page to be read on demand, already queued in this call, or tried
        // before without success.
        if (it == unread_.end())
            continue;
        auto& read = reads.emplace_back();
        read.texture = cmd.texture;
        read.path = it->second.file;
        read.size = it->second.size;
        pages.push_back(std::move(it->second));
        unread_.erase(it); // tried once, whatever comes of it
    }
    if (!reads.empty())
        device.LoadTextures(reads);
    // A page that fails goes into neither map, so it isn't tried or logged again before the next
    // Load.
    for (size_t i = 0; i < reads.size(); ++i) {
        const auto& r = reads[i];
        UnreadPage& page = pages[i];
        if (r.ok)
            read_[r.texture.id] = {std::move(page), frame_};
        else if (r.found != page.size)
            LogErrorF("{}: {}x{} pixels where {} lists {}x{}; bake again", page.file, r.found.x, r.found.y,
                      page.sheet, page.size.x, page.size.y);
        else
            LogErrorF("{}: {}", page.file, r.error);
    }
    // Runs after the stamping above, so a page drawn in this call has an idle count of 0 and
    // stays.
    if (frame_ % kIdleCheckEvery == 0)
        DropIdlePages(device);
}

// A page given back returns to unread_ under the same texture id, ready for LoadPagesOf. If the
// replacement fails it leaves both maps, and is neither read nor given back again. The iterator
// moves on either by ++ or by what erase returns, never both.
template <class Drop>
void SpriteLibrary::DropPages(GraphicsDevice& device, Drop drop) {
    for (auto it = read_.begin(); it != read_.end();) {
        if (!drop(it->first, it->second)) {
            ++it;
            continue;
        }
        // The transparent texel it stood as before it was read, until it is drawn again.
        if (device.ReplaceTexture({it->first}, Image{1, 1, {0, 0, 0, 0}}, true))
            unread_[it->first] = std::move(it->second.page);
        it = read_.erase(it);
    }
}

// Being looked for once in 60 calls, a page can stay a little past the limit: last drawn at call
// 100, it is idle for 3560 calls at call 3660 and is kept, then for 3620 at call 3720 and goes.
void SpriteLibrary::DropIdlePages(GraphicsDevice& device) {
    DropPages(device, [this](uint32_t, const ReadPage& page) { return frame_ - page.drawn >= kIdleFrames; });
}

// Touches only pages in read_; those read while their sheet was loading stay until Clear.
void SpriteLibrary::DropPagesUndrawnBy(GraphicsDevice& device, const DrawList& list) {
    const auto& commands = list.commands();
    DropPages(device, [&commands](uint32_t id, const ReadPage&) {
        return std::none_of(commands.begin(), commands.end(),
                            [id](const DrawCommand& cmd) { return cmd.texture.id == id; });
    });
}

// Sprites are added one by one, with their pages made on demand; the white texels are handed out
// last, once all the sheet's sprites are known. On false `error` is set, and sprites added before
// the failure stay in the library until the next Clear.
bool SpriteLibrary::LoadSheet(GraphicsDevice& device, const std::string& jsonPath,
                              const std::string& atlasDir, int scale, std::string& error) {
    const std::string sheet = fs::path(jsonPath).stem().string();
    std::ifstream in(jsonPath);
    // Parsing without exceptions: bad JSON, or a file that can't be opened, comes back as a
    // discarded value and is reported below.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = fmt::format("{}: not a JSON object", jsonPath);
        return false;
    }
    if (!doc.contains("sprites") || !(doc["sprites"].is_array() || doc["sprites"].is_object())) {
        error = fmt::format("{}: no \"sprites\" list", jsonPath);
        return false;
    }

    // The page list, when there is one, names each page's files and its size at 1x.
    const nlohmann::json* pageList =
        doc.contains("pages") && doc["pages"].is_array() ? &doc["pages"] : nullptr;
    const std::string scaleKey = fmt::format("{}x", scale);

    // Pages load as sprites first name them, each once.
    std::map<int, std::pair<TextureHandle, glm::ivec2>> pages;
    // Points `out` at the page's texture and pixel size, or sets `error` and returns false. The
    // pointer stays good as more pages are added, because map entries don't move.
    auto page = [&](int index, std::pair<TextureHandle, glm::ivec2>*& out) {
        if (auto it = pages.find(index); it != pages.end()) {
            out = &it->second;
            return true;
        }
        std::string name = fmt::format("{}@{}x_{}.png", sheet, scale, index);
        glm::ivec2 expected{0, 0};
        if (pageList) {
            if (index < 0 || size_t(index) >= pageList->size() || !(*pageList)[index].is_object()) {
                error = fmt::format("{}: no page {} in its page list", jsonPath, index);
                return false;
            }
            const auto& entry = (*pageList)[index];
            if (entry.contains(scaleKey) && entry[scaleKey].is_string())
                name = entry[scaleKey].get<std::string>();
            // Listed sizes are at 1x, so 1024x512 at scale 2 expects a file of 2048x1024.
            if (entry.contains("w") && entry.contains("h") && entry["w"].is_number() &&
                entry["h"].is_number())
                expected = glm::ivec2(entry["w"].get<int>(), entry["h"].get<int>()) * scale;
        }
        const std::string file = (fs::path(atlasDir) / name).string();
        // The listed size is enough to work out the uvs, so the pixels can wait.
        if (expected.x > 0 && expected.y > 0) {
            // Its size is known: a transparent texel stands in until the page is first drawn.
            TextureHandle t = device.CreateTexture(Image{1, 1, {0, 0, 0, 0}}, true);
            pages_.push_back(t);
            unread_[t.id] = {file, fs::path(jsonPath).filename().string(), expected};
            out = &(pages[index] = {t, expected});
            return true;
        }
        // Without a listed size the image itself must tell it, as the uvs depend on it. Such a
        // page is read now and never enters unread_ or read_.
        Image image;
        std::string why;
        if (!device.LoadImage(file, image, why)) {
            error = fmt::format("{}: {}", file, why);
            return false;
        }
        if (expected.x > 0 && (image.width != expected.x || image.height != expected.y)) {
            error = fmt::format("{}: {}x{} pixels where {} lists {}x{}; bake again", file, image.width,
                                image.height, fs::path(jsonPath).filename().string(), expected.x, expected.y);
            return false;
        }
        TextureHandle t = device.CreateTexture(image, true);
        pages_.push_back(t);
        out = &(pages[index] = {t, {image.width, image.height}});
        return true;
    };

    // What this file lists: a pack's sprites come from several sheets.
    std::vector<Sprite*> added;
    // Checks one entry and adds it to the library. `id` is the entry's key, or empty when the
    // sprites come as an array and name themselves.
    auto add = [&](std::string id, const nlohmann::json& e) {
        if (!e.is_object()) {
            error = fmt::format("{}: sprite {} is not an object", jsonPath, id);
            return false;
        }
        if (id.empty() && e.contains("id") && e["id"].is_string())
            id = e["id"].get<std::string>();
        if (id.empty()) {
            error = fmt::format("{}: a sprite has no id", jsonPath);
            return false;
        }
        // "play" in sheet "ui" becomes "ui/play"; an id that already has a slash is kept, so a
        // sheet can add to another's group.
        if (id.find('/') == std::string::npos)
            id = sheet + "/" + id;
        for (const char* key : {"x", "y", "w", "h"})
            if (!e.contains(key) || !e[key].is_number()) {
                error = fmt::format("{}: sprite {} has no number \"{}\"", jsonPath, id, key);
                return false;
            }
        // A missing page, or one that isn't a whole number, means page 0.
        const int pageIndex = e.contains("page") && e["page"].is_number_integer() ? e["page"].get<int>() : 0;
        std::pair<TextureHandle, glm::ivec2>* p = nullptr;
        if (!page(pageIndex, p))
            return false;
        Sprite s;
        s.id = id;
        s.texture = p->first;
        const float x = e["x"].get<float>(), y = e["y"].get<float>();
        s.size = {e["w"].get<float>(), e["h"].get<float>()};
        const glm::vec2 pageSize(p->second);
        // From 1x pixels to page pixels. A 30x40 sprite at (10, 20) and scale 2 spans (20, 40) to
        // (80, 120); on a 200x200 page its uv is 0.1, 0.2, 0.4, 0.6.
        const glm::vec2 lo = glm::vec2(x, y) * float(scale), hi = (glm::vec2(x, y) + s.size) * float(scale);
        // Half a page pixel of slack at the far edges allows for fractional sizes.
        if (x < 0 || y < 0 || s.size.x <= 0 || s.size.y <= 0 || hi.x > pageSize.x + 0.5f ||
            hi.y > pageSize.y + 0.5f) {
            error = fmt::format("{}: sprite {} lies outside its {}x{} page", jsonPath, id, p->second.x,
                                p->second.y);
            return false;
        }
        s.uv = {lo.x / pageSize.x, lo.y / pageSize.y, hi.x / pageSize.x, hi.y / pageSize.y};
        // Null counts as absent here and for slice, trim and opaque, and leaves the default.
        if (e.contains("pivot") && !e["pivot"].is_null() && !ReadVec2(e["pivot"], s.pivot)) {
            error = fmt::format("{}: sprite {} has a bad pivot", jsonPath, id);
            return false;
        }
        if (e.contains("slice") && !e["slice"].is_null() && !ReadVec4(e["slice"], s.slice)) {
            error = fmt::format("{}: sprite {} has a bad slice", jsonPath, id);
            return false;
        }
        // Comes as x y w h in 1x pixels and is kept as edge fractions: 10, 5, 80, 40 in a 100x50
        // sprite becomes 0.1, 0.1, 0.9, 0.9. It is checked on any device, though only some keep
        // it; elsewhere the sprite stays untrimmed.
        if (e.contains("trim") && !e["trim"].is_null()) {
            glm::vec4 t{0};
            if (!ReadVec4(e["trim"], t) || t.x < 0 || t.y < 0 || t.z <= 0 || t.w <= 0 ||
                t.x + t.z > s.size.x || t.y + t.w > s.size.y) {
                error = fmt::format("{}: sprite {} has a bad trim (x y w h within the sprite)", jsonPath, id);
                return false;
            }
            if (device.DrawsTrimmedSpritesAlike())
                s.trim = {t.x / s.size.x, t.y / s.size.y, (t.x + t.z) / s.size.x, (t.y + t.w) / s.size.y};
        }
        // Turned into page uvs, so s.uv must be set by now. With uv 0.1, 0.2, 0.4, 0.6 and size
        // 30x40, an opaque part of 3, 4, 24, 32 gives 0.13, 0.24, 0.37, 0.56.
        if (e.contains("opaque") && !e["opaque"].is_null()) {
            glm::vec4 o{0};
            if (!ReadVec4(e["opaque"], o) || o.x < 0 || o.y < 0 || o.z <= 0 || o.w <= 0 ||
                o.x + o.z > s.size.x || o.y + o.w > s.size.y) {
                error =
                    fmt::format("{}: sprite {} has a bad opaque (x y w h within the sprite)", jsonPath, id);
                return false;
            }
            const glm::vec2 u0{s.uv.x, s.uv.y}, du = glm::vec2(s.uv.z, s.uv.w) - u0;
            const glm::vec2 a = u0 + du * (glm::vec2(o.x, o.y) / s.size);
            const glm::vec2 b = u0 + du * (glm::vec2(o.x + o.z, o.y + o.w) / s.size);
            s.opaque = glm::vec4(a, b);
        }
        // Needs the slice read above: without insets there is no middle to leave out, and the flag
        // is dropped. Unlike the fields before it, null is refused.
        if (e.contains("hollow")) {
            if (!e["hollow"].is_boolean()) {
                error = fmt::format("{}: sprite {} has a bad hollow (true or false)", jsonPath, id);
                return false;
            }
            s.hollow = e["hollow"].get<bool>() && s.HasSlice();
        }
        // The map is shared by all sheets, so a clash with an earlier sheet's sprite is caught
        // too.
        if (sprites_.count(id)) {
            error = fmt::format("{}: sprite {} appears twice", jsonPath, id);
            return false;
        }
        // The address stays valid as the map grows, which lets the passes below fill in `white`
        // through it.
        added.push_back(&sprites_.emplace(id, std::move(s)).first->second);
        return true;
    };

    // An array's entries carry their own ids; an object's keys are the ids.
    const auto& list = doc["sprites"];
    if (list.is_array()) {
        for (auto& e : list)
            if (!add("", e))
                return false;
    } else {
        for (auto& [id, e] : list.items())
            if (!add(id, e))
                return false;
    }
    // A sheet's white sprite lends its middle to every sprite of its page, whatever their sheet.
    for (Sprite* white : added) {
        if (!white->id.ends_with("/white"))
            continue;
        white->plain = true;
        const glm::vec4 uv = white->uv;
        // The middle is farthest from the square's edges, so filtering there is least likely to
        // mix in a neighbour's colour.
        const glm::vec2 middle{(uv.x + uv.z) / 2, (uv.y + uv.w) / 2};
        for (Sprite* s : added)
            if (s->texture == white->texture && !s->white)
                s->white = middle;
    }
    // A page may hold a white square of its own, for its sprites that have no white sprite beside them.
    for (auto& [index, p] : pages) {
        // `pages` holds just the pages that sprites named, and page() checked each index against
        // the list, so this lookup stays in range.
        if (!pageList || !(*pageList)[index].contains("white"))
            continue;
        glm::vec2 at{0};
        const glm::vec2 pageSize(p.second);
        if (!ReadVec2((*pageList)[index]["white"], at) || at.x < 0 || at.y < 0 ||
            at.x * float(scale) > pageSize.x || at.y * float(scale) > pageSize.y) {
            error = fmt::format("{}: page {} has a bad white (x y within the page)", jsonPath, index);
            return false;
        }
        // The point is listed in 1x pixels: 8 at scale 2 on a page 512 wide gives 16 / 512 =
        // 0.03125.
        const glm::vec2 middle = at * float(scale) / pageSize;
        // Sprites that got their texel from a white sprite above keep it.
        for (Sprite* s : added)
            if (s->texture == p.first && !s->white)
                s->white = middle;
    }
    return true;
}

} // namespace engine
