#pragma once
// A screen of its own for the tests that look at the art: the engine draws on an offscreen device from
// the baked sprites (and, when asked, the game's fonts), and the picture is read back.
#include "../platform/support.h"
#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/text/font_library.h"
#include "platform/sdl/font_rasterizer.h"
#include "platform/sdl/game_fonts.h"
#include "platform/sdl/graphics_device.h"
#include "testpaths/test_paths.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace brellow::test {

struct Offscreen {
    engine::Engine& engine;
    std::unique_ptr<platform::SdlGraphicsDevice> device;
    engine::SpriteLibrary sprites;
    platform::SdlFontRasterizer raster;
    std::unique_ptr<engine::GlyphFontLibrary> fonts;
    std::unique_ptr<engine::RenderSystem> render;

    // Draws `engine` on a 1920 x 1080 screen; ok() says whether the device, the art and the fonts came
    // up (each failure is added to the test).
    explicit Offscreen(engine::Engine& e, bool withFonts = true) : engine(e) {
        device = platform::SdlGraphicsDevice::CreateOffscreen(1920, 1080);
        if (!device) {
            ADD_FAILURE() << SDL_GetError();
            return;
        }
        engine.SetDevice(device.get());
        std::string error;
        if (!sprites.Load(*device, testpaths::BakedAssets().string(), 1, error)) {
            ADD_FAILURE() << error;
            return;
        }
        if (withFonts) {
            fonts = std::make_unique<engine::GlyphFontLibrary>(raster, *device);
            if (!platform::LoadGameFonts(*fonts, error)) {
                ADD_FAILURE() << error;
                return;
            }
        }
        render = std::make_unique<engine::RenderSystem>(engine, sprites);
        render->SetPresentEveryFrame(false);
    }
    ~Offscreen() {
        render.reset();
        fonts.reset();
        if (device)
            sprites.Clear(*device);
        engine.SetDevice(nullptr);
    }
    bool ok() const { return render != nullptr; }

    // A camera at (0, 0, -10) in `scene` on the floor's cream.
    engine::Camera& AddCamera(engine::Scene& scene) {
        auto* camera = scene.CreateRoot("Camera");
        camera->transform.localPosition = {0, 0, -10};
        auto* c = camera->AddComponent<engine::Camera>();
        engine::Color::Parse("#f6e7d6", c->background);
        return *c;
    }
    // The frame drawn now, read back into `shot` and kept as `file` (see KeepSnapshot).
    bool Shoot(engine::Image& shot, const std::string& file) {
        render->DrawFrame();
        render->PresentLastFrame();
        if (!device->ReadPixels(shot))
            return false;
        platform::test::KeepSnapshot(shot, file);
        return true;
    }
};

// The pixel at `p` of a picture read back, its red first.
inline const uint8_t* Pixel(const engine::Image& image, glm::vec2 p) {
    return &image.rgba[(size_t(p.y) * image.width + size_t(p.x)) * 4];
}

// 0 red, 1 green, 2 blue: the strongest channel, or -1 for a pale or grey pixel.
inline int Hue(const engine::Image& image, glm::vec2 p) {
    const uint8_t* px = Pixel(image, p);
    const int hi = std::max({px[0], px[1], px[2]}), lo = std::min({px[0], px[1], px[2]});
    if (hi - lo < 60)
        return -1;
    return px[0] == hi ? 0 : px[1] == hi ? 1 : 2;
}

} // namespace brellow::test
