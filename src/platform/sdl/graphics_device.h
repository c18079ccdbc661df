#pragma once
// The screen over an SDL_Renderer: each draw command is one SDL_RenderGeometry call.
#include "engine/render/device.h"

#include <SDL2/SDL_render.h>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class SdlGraphicsDevice final : public engine::GraphicsDevice {
public:
    // Draws through a renderer that the window made and still owns.
    explicit SdlGraphicsDevice(SDL_Renderer* renderer);
    // Draws into memory through SDL's software renderer: no window, no display. nullptr if SDL fails.
    static std::unique_ptr<SdlGraphicsDevice> CreateOffscreen(int width, int height);
    ~SdlGraphicsDevice() override;
    SdlGraphicsDevice(const SdlGraphicsDevice&) = delete;
    SdlGraphicsDevice& operator=(const SdlGraphicsDevice&) = delete;

    glm::ivec2 Size() const override;
    engine::TextureHandle CreateTexture(const engine::Image& image, bool smooth = true) override;
    void UpdateTexture(engine::TextureHandle texture, int x, int y, const engine::Image& image) override;
    bool ReplaceTexture(engine::TextureHandle texture, const engine::Image& image,
                        bool smooth = true) override;
    void DestroyTexture(engine::TextureHandle texture) override;
    bool LoadImage(const std::string& path, engine::Image& out, std::string& error) override;
    // Straight from the decoded file into the texture: a page's pixels are never held twice.
    bool LoadTexture(engine::TextureHandle texture, const std::string& path, glm::ivec2 size,
                     glm::ivec2& found, std::string& error) override;
    // Pages decoded on a few threads at once, each put in its texture on this one as it is ready.
    void LoadTextures(std::vector<PageRead>& reads) override;
    void Clear(engine::Color color) override;
    void Submit(const engine::DrawList& list) override;
    void Present() override;
    // Shows the last presented frame again, as it was: for a window uncovered while no frames are drawn.
    void PresentAgain();
    bool ReadPixels(engine::Image& out) override;
    int DrawCallsLastFrame() const override { return drawCallsLastFrame_; }
    bool DrawsTrimmedSpritesAlike() const override { return !software_; }

    SDL_Renderer* renderer() const { return renderer_; }
    // The SDL texture a command of `texture` draws with: the white texel for none, nullptr once gone.
    SDL_Texture* Texture(engine::TextureHandle texture) const;
    size_t TextureCount() const { return textures_.size(); }

private:
    // A list as SDL takes it: its vertices converted, its indices laid end to end, its commands.
    struct Batch {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        std::vector<engine::DrawCommand> commands;
    };
    static void Convert(const engine::DrawList& list, Batch& out);
    void Draw(const Batch& batch);
    SDL_Texture* MakeTexture(const engine::Image& image, bool smooth);
    SDL_Texture* MakeTexture(int width, int height, const void* pixels, int pitch, bool smooth);
    // The file's pixels as RGBA, converted only when they are not; nullptr with `error` set.
    static SDL_Surface* ReadRgba(const std::string& path, std::string& error);
    // Puts the decoded `rgba` (freed here) into `texture` when it is `size` pixels, as LoadTexture.
    bool PutPage(engine::TextureHandle texture, SDL_Surface* rgba, glm::ivec2 size, glm::ivec2& found,
                 std::string& error);
    void DrawClear(engine::Color color);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr; // offscreen only, owned with the renderer
    SDL_Texture* white_ = nullptr;
    bool software_ = false;
    std::unordered_map<uint32_t, SDL_Texture*> textures_;
    uint32_t nextTexture_ = 1;
    int drawCalls_ = 0;
    int drawCallsLastFrame_ = 0;
    // A window's back buffer is gone once presented, so a screenshot draws the last frame again from
    // the batches it was drawn from. Two frames' batches are kept and swapped, their storage reused,
    // so that keeping them costs nothing beyond the conversion every frame needs anyway.
    struct Frame {
        engine::Color clear{0, 0, 0, 1};
        std::vector<Batch> batches; // the first `used` hold this frame's lists
        size_t used = 0;
    };
    Frame building_, presented_;
    bool frameOpen_ = false; // cleared and not yet presented
};

} // namespace platform
