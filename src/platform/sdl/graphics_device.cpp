#include "platform/sdl/graphics_device.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
SDL_Vertex Mix(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto channel = [t](Uint8 x, Uint8 y) { return Uint8(std::lround(x + (float(y) - float(x)) * t)); };
    return {
        {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t},
        {channel(a.color.r, b.color.r), channel(a.color.g, b.color.g), channel(a.color.b, b.color.b),
         channel(a.color.a, b.color.a)},
        {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
         a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t}};
}

// Twice a triangle's area in square pixels; a triangle smaller than half a pixel is left out.
float TwiceArea(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    return std::abs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                    (c.position.x - a.position.x) * (b.position.y - a.position.y));
}
constexpr float kLeastTwiceArea = 1.0f;

// Cuts triangles to a rectangle, edge by edge, and fans what is left back into triangles; broken and
// degenerate ones are left out.
void CutToRect(const SDL_Vertex* vertices, const int* indices, uint32_t count, const SDL_Rect& r,
               std::vector<SDL_Vertex>& outVertices, std::vector<int>& outIndices) {
    outVertices.clear();
    outIndices.clear();
    const float x0 = float(r.x), y0 = float(r.y), x1 = float(r.x + r.w), y1 = float(r.y + r.h);
    // Signed distance inside edge `e`: left, right, top, bottom.
    const auto inside = [&](const SDL_Vertex& v, int e) {
        switch (e) {
        case 0: return v.position.x - x0;
        case 1: return x1 - v.position.x;
        case 2: return v.position.y - y0;
        default: return y1 - v.position.y;
        }
    };
    std::vector<SDL_Vertex> poly, next;
    const auto finite = [](const SDL_Vertex& v) {
        return std::isfinite(v.position.x) && std::isfinite(v.position.y);
    };
    for (uint32_t i = 0; i + 2 < count; i += 3) {
        poly.assign({vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]});
        if (!std::all_of(poly.begin(), poly.end(), finite))
            continue; // a broken triangle draws nothing
        const auto within = [&](const SDL_Vertex& v) {
            return inside(v, 0) >= 0 && inside(v, 1) >= 0 && inside(v, 2) >= 0 && inside(v, 3) >= 0;
        };
        if (TwiceArea(poly[0], poly[1], poly[2]) < kLeastTwiceArea)
            continue; // covers no pixel, and SDL's software triangles divide by the area
        if (std::all_of(poly.begin(), poly.end(), within)) { // the common case: nothing to cut
            const int base = int(outVertices.size());
            outVertices.insert(outVertices.end(), poly.begin(), poly.end());
            outIndices.insert(outIndices.end(), {base, base + 1, base + 2});
            continue;
        }
        for (int edge = 0; edge < 4; ++edge) {
            next.clear();
            for (size_t k = 0; k < poly.size(); ++k) {
                const SDL_Vertex& a = poly[k];
                const SDL_Vertex& b = poly[(k + 1) % poly.size()];
                const float da = inside(a, edge), db = inside(b, edge);
                if (da >= 0)
                    next.push_back(a);
                if ((da >= 0) != (db >= 0))
                    next.push_back(Mix(a, b, da / (da - db)));
            }
            poly.swap(next);
            if (poly.size() < 3)
                break;
        }
        if (poly.size() < 3)
            continue;
        const int base = int(outVertices.size());
        outVertices.insert(outVertices.end(), poly.begin(), poly.end());
        for (int k = 1; k + 1 < int(poly.size()); ++k)
            if (TwiceArea(poly[0], poly[k], poly[k + 1]) >= kLeastTwiceArea)
                outIndices.insert(outIndices.end(), {base, base + k, base + k + 1});
    }
}

// Whether any of these triangles reaches past `r` or is broken (a coordinate that is not a number).
bool Reaches(const SDL_Vertex* vertices, const int* indices, uint32_t count, const SDL_Rect& r) {
    for (uint32_t i = 0; i < count; ++i) {
        const SDL_FPoint& p = vertices[indices[i]].position;
        if (!(p.x >= float(r.x) && p.x <= float(r.x + r.w) && p.y >= float(r.y) && p.y <= float(r.y + r.h)))
            return true;
    }
    return false;
}

} // namespace

SdlGraphicsDevice::SdlGraphicsDevice(SDL_Renderer* renderer) : renderer_(renderer) {
    // Plain colour draws through a white texel too: SDL's software renderer ignores additive blending on
    // untextured triangles.
    const Uint32 white = 0xffffffff;
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_)
        SDL_UpdateTexture(white_, nullptr, &white, 4);
    // Loading the PNG reader now lets pages be read on several threads later.
    IMG_Init(IMG_INIT_PNG);
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && std::strcmp(info.name, "software") == 0;
}

std::unique_ptr<SdlGraphicsDevice> SdlGraphicsDevice::CreateOffscreen(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto device = std::make_unique<SdlGraphicsDevice>(renderer);
    device->surface_ = surface;
    return device;
}

SdlGraphicsDevice::~SdlGraphicsDevice() {
    for (auto& [id, t] : textures_)
        SDL_DestroyTexture(t);
    if (white_)
        SDL_DestroyTexture(white_);
    if (surface_) {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
}

glm::ivec2 SdlGraphicsDevice::Size() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

SDL_Texture* SdlGraphicsDevice::MakeTexture(const engine::Image& image, bool smooth) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < size_t(image.width) * size_t(image.height) * 4)
        return nullptr;
    return MakeTexture(image.width, image.height, image.rgba.data(), image.width * 4, smooth);
}

SDL_Texture* SdlGraphicsDevice::MakeTexture(int width, int height, const void* pixels, int pitch,
                                            bool smooth) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t)
        return nullptr;
    SDL_UpdateTexture(t, nullptr, pixels, pitch);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return t;
}

engine::TextureHandle SdlGraphicsDevice::CreateTexture(const engine::Image& image, bool smooth) {
    SDL_Texture* t = MakeTexture(image, smooth);
    if (!t)
        return {};
    const uint32_t id = nextTexture_++;
    textures_[id] = t;
    return {id};
}

bool SdlGraphicsDevice::ReplaceTexture(engine::TextureHandle texture, const engine::Image& image,
                                       bool smooth) {
    auto it = textures_.find(texture.id);
    if (it == textures_.end())
        return false;
    SDL_Texture* t = MakeTexture(image, smooth);
    if (!t)
        return false;
    SDL_DestroyTexture(it->second);
    it->second = t;
    return true;
}

void SdlGraphicsDevice::UpdateTexture(engine::TextureHandle texture, int x, int y,
                                      const engine::Image& image) {
    auto it = textures_.find(texture.id);
    if (it == textures_.end() || image.width <= 0 || image.height <= 0)
        return;
    const SDL_Rect rect{x, y, image.width, image.height};
    SDL_UpdateTexture(it->second, &rect, image.rgba.data(), image.width * 4);
}

SDL_Texture* SdlGraphicsDevice::Texture(engine::TextureHandle texture) const {
    if (!texture)
        return white_;
    auto it = textures_.find(texture.id);
    return it == textures_.end() ? nullptr : it->second;
}

void SdlGraphicsDevice::DestroyTexture(engine::TextureHandle texture) {
    auto it = textures_.find(texture.id);
    if (it == textures_.end())
        return;
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
}

SDL_Surface* SdlGraphicsDevice::ReadRgba(const std::string& path, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    // Most pages are RGBA already, and a page's pixels are large: they are converted only when not.
    SDL_Surface* rgba = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    if (!rgba)
        error = SDL_GetError();
    return rgba;
}

bool SdlGraphicsDevice::LoadImage(const std::string& path, engine::Image& out, std::string& error) {
    SDL_Surface* rgba = ReadRgba(path, error);
    if (!rgba)
        return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[size_t(y) * out.width * 4],
                    static_cast<const Uint8*>(rgba->pixels) + ptrdiff_t(y) * rgba->pitch,
                    size_t(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool SdlGraphicsDevice::LoadTexture(engine::TextureHandle texture, const std::string& path, glm::ivec2 size,
                                    glm::ivec2& found, std::string& error) {
    auto it = textures_.find(texture.id);
    if (it == textures_.end()) {
        error = "its texture is gone";
        return false;
    }
    SDL_Surface* rgba = ReadRgba(path, error);
    if (!rgba)
        return false;
    return PutPage(texture, rgba, size, found, error);
}

bool SdlGraphicsDevice::PutPage(engine::TextureHandle texture, SDL_Surface* rgba, glm::ivec2 size,
                                glm::ivec2& found, std::string& error) {
    auto it = textures_.find(texture.id);
    if (it == textures_.end()) {
        SDL_FreeSurface(rgba);
        error = "its texture is gone";
        return false;
    }
    found = {rgba->w, rgba->h};
    SDL_Texture* t = nullptr;
    if (found == size) {
        SDL_LockSurface(rgba);
        t = MakeTexture(rgba->w, rgba->h, rgba->pixels, rgba->pitch, true);
        SDL_UnlockSurface(rgba);
        if (!t)
            error = "no texture could be made of it";
    }
    SDL_FreeSurface(rgba);
    if (!t)
        return false;
    SDL_DestroyTexture(it->second);
    it->second = t;
    return true;
}

void SdlGraphicsDevice::LoadTextures(std::vector<PageRead>& reads) {
    // Decoding takes most of a page's time and needs nothing of the renderer, so a few threads decode
    // while this one makes the textures, in order, as each page is ready. A decoder starts a page only
    // while fewer than kDecoders pages are decoding or waiting: a decoded page is as large as its
    // texture, and a scene's first frame reads many, so they must not all be held at once.
    constexpr size_t kDecoders = 4;
    if (reads.empty())
        return;
    struct Decoded {
        SDL_Surface* rgba = nullptr;
        std::string error;
        bool done = false;
    };
    std::vector<Decoded> decoded(reads.size());
    std::mutex mutex;
    std::condition_variable ready, room;
    size_t next = 0, held = 0; // the next page to start; pages started and not yet put in a texture
    const auto decode = [&] {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return held < kDecoders || next == reads.size(); });
                if (next == reads.size()) {
                    // SDL keeps an error it set on this thread until told: a page that failed left one.
                    SDL_TLSCleanup();
                    return;
                }
                i = next++;
                ++held;
            }
            std::string error;
            SDL_Surface* rgba = ReadRgba(reads[i].path, error);
            const std::lock_guard lock(mutex);
            decoded[i] = {rgba, std::move(error), true};
            ready.notify_all();
        }
    };
    std::vector<std::thread> decoders;
    for (size_t k = 0; k < std::min(kDecoders, reads.size()); ++k)
        decoders.emplace_back(decode);
    for (size_t i = 0; i < reads.size(); ++i) {
        Decoded page;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return decoded[i].done; });
            page = std::move(decoded[i]);
        }
        PageRead& r = reads[i];
        r.found = r.size;
        if (page.rgba)
            r.ok = PutPage(r.texture, page.rgba, r.size, r.found, r.error);
        else
            r.error = std::move(page.error);
        {
            const std::lock_guard lock(mutex);
            --held;
        }
        room.notify_all();
    }
    for (auto& d : decoders)
        d.join();
}

void SdlGraphicsDevice::DrawClear(engine::Color c) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
    SDL_RenderClear(renderer_);
}

void SdlGraphicsDevice::Clear(engine::Color color) {
    building_.clear = color;
    building_.used = 0;
    frameOpen_ = true;
    DrawClear(color);
}

void SdlGraphicsDevice::Convert(const engine::DrawList& list, Batch& out) {
    const auto& src = list.vertices();
    out.vertices.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        const uint32_t c = src[i].color;
        out.vertices[i] = {{src[i].position.x, src[i].position.y},
                           {Uint8(c >> 24), Uint8(c >> 16), Uint8(c >> 8), Uint8(c)},
                           {src[i].uv.x, src[i].uv.y}};
    }
    out.indices.assign(list.indices().begin(), list.indices().end());
    out.commands.assign(list.commands().begin(), list.commands().end());
}

void SdlGraphicsDevice::Draw(const Batch& batch) {
    static thread_local std::vector<SDL_Vertex> cutVertices;
    static thread_local std::vector<int> cutIndices;
    const auto& vertices = batch.vertices;
    const auto& indices = batch.indices;
    const glm::ivec2 screen = Size();

    for (const auto& cmd : batch.commands) {
        if (cmd.indexCount == 0)
            continue;
        SDL_Rect clip{cmd.clip.x, cmd.clip.y, cmd.clip.w, cmd.clip.h};
        if (cmd.clip.enabled && (clip.w <= 0 || clip.h <= 0))
            continue;
        // SDL's software renderer draws no textured triangle at all under a clip rectangle, so there the
        // triangles are cut to it here instead. It also works a textured triangle through a picture the
        // size of the triangle's bounds: a large turned image reaching far past the screen asks for
        // gigabytes and brings the program down, so what reaches more than a screen past an edge is cut
        // to the screen. The rest goes as it is: SDL draws its rectangles whole only as they come.
        bool cutHere = software_ && cmd.clip.enabled;
        if (software_ && !cmd.clip.enabled) {
            const SDL_Rect around{-screen.x, -screen.y, 3 * screen.x, 3 * screen.y};
            if (Reaches(vertices.data(), indices.data() + cmd.firstIndex, cmd.indexCount, around)) {
                cutHere = true;
                clip = {0, 0, screen.x, screen.y};
            }
        }
        SDL_RenderSetClipRect(renderer_, cmd.clip.enabled && !cutHere ? &clip : nullptr);
        const SDL_BlendMode mode =
            cmd.blend == engine::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        SDL_Texture* texture = Texture(cmd.texture);
        if (!texture)
            continue; // destroyed since it was listed
        SDL_SetTextureBlendMode(texture, mode);
        if (cutHere) {
            CutToRect(vertices.data(), indices.data() + cmd.firstIndex, cmd.indexCount, clip, cutVertices,
                      cutIndices);
            if (!cutIndices.empty())
                SDL_RenderGeometry(renderer_, texture, cutVertices.data(), int(cutVertices.size()),
                                   cutIndices.data(), int(cutIndices.size()));
        } else {
            SDL_RenderGeometry(renderer_, texture, vertices.data(), int(vertices.size()),
                               indices.data() + cmd.firstIndex, int(cmd.indexCount));
        }
        ++drawCalls_;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlGraphicsDevice::Submit(const engine::DrawList& list) {
    // Drawing into memory needs nothing kept: its pixels stay to be read.
    if (surface_)
        building_.used = 0;
    if (building_.used == building_.batches.size())
        building_.batches.emplace_back();
    Batch& batch = building_.batches[building_.used++];
    Convert(list, batch);
    Draw(batch);
}

void SdlGraphicsDevice::Present() {
    SDL_RenderPresent(renderer_);
    drawCallsLastFrame_ = drawCalls_;
    drawCalls_ = 0;
    std::swap(presented_, building_);
    building_.used = 0;
    frameOpen_ = false;
}

void SdlGraphicsDevice::PresentAgain() {
    if (surface_ || frameOpen_)
        return;
    const int calls = drawCalls_;
    DrawClear(presented_.clear);
    for (size_t i = 0; i < presented_.used; ++i)
        Draw(presented_.batches[i]);
    SDL_RenderPresent(renderer_);
    drawCalls_ = calls;
}

bool SdlGraphicsDevice::ReadPixels(engine::Image& out) {
    const glm::ivec2 size = Size();
    if (size.x <= 0 || size.y <= 0)
        return false;
    const int calls = drawCalls_;
    if (!surface_) {
        DrawClear(presented_.clear);
        for (size_t i = 0; i < presented_.used; ++i)
            Draw(presented_.batches[i]);
    }
    out.width = size.x;
    out.height = size.y;
    out.rgba.resize(size_t(size.x) * size.y * 4);
    const bool ok =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), size.x * 4) == 0;
    if (!surface_ && frameOpen_) {
        // Asked in the middle of a frame: put back what that frame has drawn so far.
        DrawClear(building_.clear);
        for (size_t i = 0; i < building_.used; ++i)
            Draw(building_.batches[i]);
    }
    drawCalls_ = calls;
    return ok;
}

} // namespace platform
