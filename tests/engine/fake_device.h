/*
 * Stands in for a graphics device in tests, drawing nothing. Calls that would reach the screen are
 * counted or ignored, and image loading is served from a map the test fills, so a test can run
 * without a window or files and then read the public members to see what was asked.
 */
#pragma once
// A screen that only remembers: textures by size, images that LoadImage hands out by file name.
#include "engine/render/device.h"

#include <map>
#include <mutex>

namespace enginetest {

class FakeDevice : public engine::GraphicsDevice {
public:
    glm::ivec2 screen{1920, 1080};
    std::map<uint32_t, glm::ivec2> textures;
    std::map<std::string, engine::Image> files; // by path
    // Successful loads in order, repeats included; a failed one leaves no entry.
    std::vector<std::string> loaded;
    int updates = 0, submits = 0, presents = 0;
    // Ids start at 1 and are not reused after DestroyTexture, so a stale handle finds nothing.
    uint32_t next = 1;
    // Held for the whole of LoadImage, covering both the lookup and the entry in loaded.
    std::mutex filesMutex; // LoadImage may be called from several threads

    glm::ivec2 Size() const override { return screen; }
    engine::TextureHandle CreateTexture(const engine::Image& image, bool) override {
        textures[next] = {image.width, image.height};
        return {next++};
    }
    void UpdateTexture(engine::TextureHandle, int, int, const engine::Image&) override { ++updates; }
    bool ReplaceTexture(engine::TextureHandle t, const engine::Image& image, bool) override {
        // Keeps the handle and changes the size; an unknown id is refused, not created.
        auto it = textures.find(t.id);
        if (it == textures.end())
            return false;
        it->second = {image.width, image.height};
        return true;
    }
    void DestroyTexture(engine::TextureHandle t) override { textures.erase(t.id); }
    bool LoadImage(const std::string& path, engine::Image& out, std::string& error) override {
        std::lock_guard lock(filesMutex);
        auto it = files.find(path);
        if (it == files.end()) {
            error = "no such file";
            return false;
        }
        loaded.push_back(path);
        out = it->second;
        return true;
    }
    void Clear(engine::Color) override {}
    void Submit(const engine::DrawList&) override { ++submits; }
    void Present() override { ++presents; }
    bool ReadPixels(engine::Image&) override { return false; }
    int DrawCallsLastFrame() const override { return 0; }
    bool DrawsTrimmedSpritesAlike() const override { return trimsAlike; }
    bool trimsAlike = true;
};

inline engine::Image Blank(int w, int h) {
    // Four bytes per pixel, so Blank(2, 3) holds 24. Widening w first keeps the product out of
    // int.
    return {w, h, std::vector<uint8_t>(size_t(w) * h * 4, 0)};
}

} // namespace enginetest
