// The offscreen screen, checked pixel by pixel: plain and blended quads, clips, textures, baked sprites
// at both scales, and outlined text from the system's fonts.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_draw.h"
#include "engine/render/sprite_renderer.h"
#include "engine/text/font_library.h"
#include "engine/text/layout.h"
#include "platform/sdl/font_rasterizer.h"
#include "platform/sdl/game_fonts.h"
#include "platform/sdl/graphics_device.h"
#include "support.h"
#include "testpaths/test_paths.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace engine;
using platform::SdlGraphicsDevice;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPlum = 0x4a2c4fff, kCream = 0xfffaf0ff, kTeal = 0x3bb8b0ff, kWhite = 0xffffffff;

Color Rgba(uint32_t c) {
    return {(c >> 24) / 255.0f, ((c >> 16) & 0xff) / 255.0f, ((c >> 8) & 0xff) / 255.0f, (c & 0xff) / 255.0f};
}

uint32_t Pixel(const Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Largest difference of one channel, alpha left out.
int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {24, 16, 8})
        d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

// Where a test's pictures go for a person to look at; none unless asked for.
void Snapshot(const Image& image, const std::string& name) {
    platform::test::KeepSnapshot(image, name + ".png");
}

glm::mat3 CanvasToScreen(float scale) {
    glm::mat3 m(scale);
    m[2][2] = 1;
    return m;
}

void Quad(DrawList& list, glm::vec2 tl, glm::vec2 br, uint32_t color, glm::vec4 uv = {0, 0, 1, 1}) {
    const glm::vec2 c[4] = {tl, {br.x, tl.y}, br, {tl.x, br.y}};
    list.AddQuad(c, uv, color);
}

std::unique_ptr<SdlGraphicsDevice> Offscreen(int w, int h) {
    auto device = SdlGraphicsDevice::CreateOffscreen(w, h);
    EXPECT_NE(device, nullptr) << SDL_GetError();
    return device;
}

TEST(OffscreenDevice, DrawsPlainBlendedAndClippedQuadsAndCountsDrawCalls) {
    auto device = Offscreen(64, 64);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Size(), glm::ivec2(64, 64));
    DrawList list;
    Quad(list, {0, 0}, {32, 32}, 0xff0000ff);
    Quad(list, {16, 16}, {48, 48}, 0xffffff80); // half white over red and over black
    list.SetBlend(BlendMode::Additive);
    Quad(list, {40, 0}, {64, 24}, 0x00ff00ff);
    Quad(list, {40, 0}, {64, 8}, 0x0000ffff); // adds blue onto the green
    list.SetBlend(BlendMode::Alpha);
    list.PushClip({0, 50, 10, 14});
    Quad(list, {0, 40}, {64, 64}, 0xffbb2eff); // only its clipped corner shows
    list.PopClip();

    device->Clear(Color{0, 0, 0, 1});
    device->Submit(list);
    device->Present();
    EXPECT_EQ(device->DrawCallsLastFrame(), int(list.commands().size()));
    EXPECT_EQ(device->DrawCallsLastFrame(), 3);

    Image shot;
    ASSERT_TRUE(device->ReadPixels(shot));
    ASSERT_EQ(shot.width, 64);
    struct Probe {
        int x, y;
        uint32_t color;
    };
    const Probe probes[] = {
        {4, 4, 0xff0000ff},   {20, 20, 0xff8080ff}, {44, 44, 0x808080ff},
        {50, 16, 0x00ff00ff}, {50, 4, 0x00ffffff},  {2, 60, 0xffbb2eff},
        {20, 60, 0x000000ff}, {2, 45, 0x000000ff},  {60, 60, 0x000000ff},
    };
    for (auto& p : probes)
        EXPECT_LE(Distance(Pixel(shot, p.x, p.y), p.color), 2)
            << p.x << "," << p.y << ": " << std::hex << Pixel(shot, p.x, p.y);
}

TEST(OffscreenDevice, TexturesKeepTheirBytesAndUpdateInPlace) {
    auto device = Offscreen(8, 4);
    ASSERT_TRUE(device);
    Image image{4, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 74, 44, 79, 255}};
    TextureHandle t = device->CreateTexture(image, false);
    ASSERT_TRUE(t);
    device->UpdateTexture(t, 1, 0, Image{1, 1, {255, 187, 46, 255}});
    DrawList list;
    list.SetTexture(t);
    Quad(list, {0, 0}, {8, 4}, kWhite); // each texel two pixels wide
    device->Clear(Color{0, 0, 0, 1});
    device->Submit(list);
    device->Present();
    Image shot;
    ASSERT_TRUE(device->ReadPixels(shot));
    const uint32_t expected[] = {0xff0000ff, 0xffbb2eff, 0x0000ffff, kPlum};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(Pixel(shot, x, y), expected[x / 2]) << x << "," << y;

    // A tinted, translucent texture multiplies by the vertex colour.
    list.Clear();
    list.SetTexture(t);
    Quad(list, {0, 0}, {8, 4}, 0xffffff80);
    device->Clear(Color{1, 1, 1, 1});
    device->Submit(list);
    device->Present();
    ASSERT_TRUE(device->ReadPixels(shot));
    EXPECT_LE(Distance(Pixel(shot, 0, 0), 0xff8080ff), 2);

    device->DestroyTexture(t);
    EXPECT_EQ(device->TextureCount(), 0u);
}

// A popup over a busy screen: a dim over everything, then an opaque panel with a translucent shine
// under it. What the panel hides is left out or drawn around it, and the picture stays the same to the
// byte, on whole pixels and off them, with a clip and a turned quad among it.
TEST(OffscreenDevice, WhatOpaquePanelsHideIsLeftOutAndThePictureStays) {
    auto device = Offscreen(320, 200);
    ASSERT_TRUE(device);
    Image checks{8, 8, {}};
    for (int i = 0; i < 64; ++i)
        for (uint8_t c : {uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t((i % 8) * 30), uint8_t(255)})
            checks.rgba.push_back(c);
    const TextureHandle t = device->CreateTexture(checks, false);
    ASSERT_TRUE(t);
    const auto draw = [&](DrawList& list, bool mark) {
        list.SetExactQuads(device->DrawsTrimmedSpritesAlike());
        list.SetTexture(t);
        Quad(list, {0, 0}, {320, 140}, kWhite, {0, 0, 1, 0.5f}); // a floor, partly under the panel
        Quad(list, {90, 60}, {150.5f, 120.3f}, kWhite);          // a room, wholly under it
        const glm::vec2 turned[4] = {{160, 20}, {260, 80}, {200, 180}, {100, 120}};
        list.AddQuad(turned, glm::vec4(0, 0, 1, 1), kWhite);
        list.SetTexture({});
        list.PushClip({0, 150, 320, 50});
        Quad(list, {0, 100}, {320, 200}, kTeal); // a bar, clipped to below the panel's top
        list.PopClip();
        Quad(list, {0, 0}, {320, 200}, 0x2f1a359e); // the dim
        list.SetBlend(BlendMode::Additive);
        Quad(list, {60, 30}, {260, 170}, 0x806040ff); // a glow behind the panel
        list.SetBlend(BlendMode::Alpha);
        Quad(list, {80, 40}, {240, 160}, kCream); // the panel
        if (mark)
            list.MarkOpaque();
        Quad(list, {100.4f, 70.6f}, {220.2f, 150.1f}, kPlum); // an inset off whole pixels
        if (mark)
            list.MarkOpaque();
        Quad(list, {120, 90}, {200, 110}, 0xffffff80); // text on the inset
    };
    Image pictures[2];
    double covered[2] = {};
    for (int mark = 0; mark < 2; ++mark) {
        DrawList list;
        draw(list, mark == 1);
        covered[mark] = list.CoveredPixels(device->Size());
        device->Clear(Color{0, 0, 0, 1});
        device->Submit(list);
        device->Present();
        ASSERT_TRUE(device->ReadPixels(pictures[mark]));
    }
    Snapshot(pictures[1], "occluded_popup");
    ASSERT_EQ(pictures[0].rgba.size(), pictures[1].rgba.size());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Pixel(pictures[0], x, y), Pixel(pictures[1], x, y)) << x << "," << y;
    // The dim and the glow are drawn around the panel, the room not at all.
    EXPECT_LT(covered[1], covered[0] - 2 * 140 * 100) << covered[0] << " then " << covered[1];
    device->DestroyTexture(t);
}

// A black dim over the whole screen is not drawn: what lies under it, and the clear colour, are
// darkened by as much instead, and the picture is the one the dim would give, to rounding (where
// additive light saturated under it, the folded dim lets a little more of it through). A dim of
// another colour, one under a clip and one short of an edge are drawn as they are.
TEST(OffscreenDevice, ABlackDimOverTheScreenDarkensWhatItCoversWithoutBeingDrawn) {
    auto device = Offscreen(320, 200);
    ASSERT_TRUE(device);
    Image checks{8, 8, {}};
    for (int i = 0; i < 64; ++i)
        for (uint8_t c :
             {uint8_t(i * 3), uint8_t(200 - i * 3), uint8_t((i % 8) * 25), uint8_t(i < 32 ? 255 : 120)})
            checks.rgba.push_back(c);
    const TextureHandle t = device->CreateTexture(checks, false);
    ASSERT_TRUE(t);
    const auto draw = [&](DrawList& list, uint32_t dim, glm::vec2 dimEnd, bool clipped) {
        list.SetTexture(t);
        Quad(list, {0, 0}, {320, 160}, kWhite); // a floor, half of it translucent, over the clear colour
        list.SetBlend(BlendMode::Additive);
        Quad(list, {40, 20}, {200, 120}, 0x303030ff); // a glow that doesn't saturate
        list.SetBlend(BlendMode::Alpha);
        list.SetTexture({});
        Quad(list, {0, 150}, {320, 200}, kTeal); // a bar
        if (clipped)
            list.PushClip({0, 0, 320, 200});
        // As the UI draws an image: four corners and two triangles of its own.
        const Vertex corners[4] = {{{-4, -4}, {0, 0}, dim},
                                   {{dimEnd.x, -4}, {1, 0}, dim},
                                   {{-4, dimEnd.y}, {0, 1}, dim},
                                   {dimEnd, {1, 1}, dim}};
        const uint32_t triangles[6] = {0, 1, 3, 0, 3, 2};
        list.AddTriangles(corners, 4, triangles, 6);
        if (clipped)
            list.PopClip();
        Quad(list, {80, 40}, {240, 160}, kCream); // the panel, over the dim
    };
    const Color clear{0.8f, 0.4f, 0.2f, 1};
    const auto shoot = [&](DrawList& list, Image& picture) {
        const float shade = list.ClearShade();
        device->Clear({clear.r * shade, clear.g * shade, clear.b * shade, 1});
        device->Submit(list);
        device->Present();
        ASSERT_TRUE(device->ReadPixels(picture));
    };
    Image drawn, folded;
    DrawList plain, fold;
    draw(plain, 0x0000009e, {330, 210}, false); // no screen given: the dim is drawn
    fold.SetScreen(device->Size());
    draw(fold, 0x0000009e, {330, 210}, false);
    shoot(plain, drawn);
    shoot(fold, folded);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_LE(Distance(Pixel(drawn, x, y), Pixel(folded, x, y)), 3) << x << "," << y;
    EXPECT_NEAR(fold.CoveredPixels(device->Size()), plain.CoveredPixels(device->Size()) - 320 * 200, 1);
    EXPECT_LT(fold.ClearShade(), 0.5f);
    DrawList quad; // the same dim as a quad of the list's own
    quad.SetScreen(device->Size());
    Quad(quad, {0, 0}, {320, 200}, 0x00000080);
    EXPECT_EQ(quad.CoveredPixels(device->Size()), 0);

    struct Case {
        const char* what;
        uint32_t dim;
        glm::vec2 end;
        bool clipped;
    };
    for (const Case& c :
         {Case{"purple", 0x2f1a359e, {330, 210}, false}, Case{"clipped", 0x0000009e, {330, 210}, true},
          Case{"short of the right edge", 0x0000009e, {319, 210}, false}}) {
        DrawList list, reference;
        list.SetScreen(device->Size());
        draw(list, c.dim, c.end, c.clipped);
        draw(reference, c.dim, c.end, c.clipped);
        EXPECT_EQ(list.CoveredPixels(device->Size()), reference.CoveredPixels(device->Size())) << c.what;
        EXPECT_EQ(list.ClearShade(), 1.0f) << c.what;
    }
    device->DestroyTexture(t);
}

// A wide screen full of what a scene may hand the device: huge turned pictures reaching far past
// every edge, under clips and not, a degenerate and a broken (not-a-number) triangle, and a clip
// that lies off the screen. All of it draws without a fault, and what lies inside shows.
TEST(OffscreenDevice, HugeTurnedBrokenAndOffScreenGeometryDrawsSafely) {
    auto device = Offscreen(1680, 720);
    ASSERT_TRUE(device);
    std::vector<uint8_t> texels(size_t{64} * 64 * 4, 255);
    TextureHandle t = device->CreateTexture(Image{64, 64, texels}, true);
    ASSERT_TRUE(t);
    DrawList list;
    list.SetTexture(t);
    const glm::vec2 centre(840, 360);
    for (float degrees : {0.0f, 7.5f, 33.0f, 45.0f, 89.9f, 123.0f, 270.5f}) {
        const float a = glm::radians(degrees);
        const glm::vec2 u(std::cos(a), std::sin(a)), v(-u.y, u.x);
        for (float half : {900.0f, 4000.0f, 60000.0f}) {
            const glm::vec2 c[4] = {centre - half * u - half * v, centre + half * u - half * v,
                                    centre + half * u + half * v, centre - half * u + half * v};
            list.AddQuad(c, {0, 0, 1, 1}, 0xffffff40);
            list.PushClip({100, 50, 1500, 600});
            list.AddQuad(c, {0, 0, 1, 1}, 0xffffff40);
            list.PopClip();
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const glm::vec2 flat[4] = {{10, 10}, {10, 10}, {10, 10}, {10, 10}};
    const glm::vec2 broken[4] = {{nan, 10}, {200, nan}, {200, 200}, {10, 200}};
    list.AddQuad(flat, {0, 0, 1, 1}, kWhite);
    list.AddQuad(broken, {0, 0, 1, 1}, kWhite);
    list.PushClip({1600, 600, 500, 500}); // runs past the bottom-right corner
    list.AddQuad(broken, {0, 0, 1, 1}, kWhite);
    Quad(list, {1500, 500}, {1800, 800}, kWhite);
    list.PopClip();
    list.PushClip({-400, -400, 100, 100}); // wholly off the screen
    Quad(list, {-500, -500}, {50, 50}, kWhite);
    list.PopClip();
    device->Clear(Color{0, 0, 0, 1});
    device->Submit(list);
    device->Present();
    Image shot;
    ASSERT_TRUE(device->ReadPixels(shot));
    EXPECT_GT(Pixel(shot, 840, 360) >> 24, 0x80u) << "the turned pictures cover the middle";
    EXPECT_EQ(Pixel(shot, 1650, 650), kWhite) << "the clip's part on the screen";
}

TEST(WindowDevice, ScreenshotsShowTheLastPresentedFrame) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
        SdlGraphicsDevice device(renderer);
        DrawList list;
        list.PushClip({0, 0, 16, 32});
        Quad(list, {0, 0}, {32, 32}, 0xff0000ff); // the left half red
        device.Clear(Color{0, 0, 0, 1});
        device.Submit(list);
        device.Present();
        Image shot;
        ASSERT_TRUE(device.ReadPixels(shot));
        EXPECT_EQ(Pixel(shot, 4, 4), 0xff0000ffu);
        EXPECT_EQ(Pixel(shot, 20, 4), 0x000000ffu);

        // Half way through the next frame a screenshot still shows the last one, and the frame goes on.
        device.Clear(Color{0, 0, 1, 1});
        list.Clear();
        Quad(list, {0, 0}, {8, 8}, 0x00ff00ff);
        device.Submit(list);
        ASSERT_TRUE(device.ReadPixels(shot));
        EXPECT_EQ(Pixel(shot, 4, 4), 0xff0000ffu);
        list.Clear();
        Quad(list, {24, 24}, {32, 32}, 0xffffffff);
        device.Submit(list);
        device.Present();
        ASSERT_TRUE(device.ReadPixels(shot));
        EXPECT_EQ(Pixel(shot, 4, 4), 0x00ff00ffu);
        EXPECT_EQ(Pixel(shot, 20, 4), 0x0000ffffu);
        EXPECT_EQ(Pixel(shot, 28, 28), 0xffffffffu);
        EXPECT_EQ(device.DrawCallsLastFrame(), 2);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

// --- a small baked atlas, made here the way the baker lays it out

// Coverage of a rounded rectangle at `p`, antialiased over one output pixel of `scale`.
float RoundRect(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float radius, float scale) {
    const glm::vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f - radius;
    const glm::vec2 q = glm::abs(p - centre) - half;
    const float d = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    return std::clamp(0.5f - d * scale, 0.0f, 1.0f);
}

struct Canvas {
    Image image;
    int scale;
    Canvas(int w, int h, int s)
        : image{w * s, h * s, std::vector<uint8_t>(size_t(w) * h * s * s * 4, 0)}, scale(s) {}
    // Paints `color` over what is there wherever `coverage` (of a 1x point) says.
    void Paint(glm::vec2 origin, glm::vec2 size, uint32_t color,
               const std::function<float(glm::vec2)>& coverage) {
        const Color c = Rgba(color);
        for (int y = int(origin.y * scale); y < int((origin.y + size.y) * scale); ++y)
            for (int x = int(origin.x * scale); x < int((origin.x + size.x) * scale); ++x) {
                const float a = coverage(glm::vec2(x + 0.5f, y + 0.5f) / float(scale) - origin) * c.a;
                if (a <= 0)
                    continue;
                uint8_t* d = &image.rgba[(size_t(y) * image.width + x) * 4];
                const float da = d[3] / 255.0f, oa = a + da * (1 - a);
                const float src[3] = {c.r, c.g, c.b};
                for (int k = 0; k < 3; ++k)
                    d[k] = uint8_t(std::lround((src[k] * a + d[k] / 255.0f * da * (1 - a)) / oa * 255));
                d[3] = uint8_t(std::lround(oa * 255));
            }
    }
};

// A plum-framed cream panel, a green button, a gold ball and a checker only the 2x page can show.
Image DrawPage(int s) {
    Canvas c(256, 128, s);
    const float k = float(s);
    c.Paint({0, 0}, {8, 8}, 0x000000ff, [&](glm::vec2 p) {
        const int cells = int(p.x * k) + int(p.y * k);
        return cells % 2 ? 1.0f : 0.0f;
    });
    c.Paint({0, 0}, {8, 8}, kWhite,
            [&](glm::vec2 p) { return (int(p.x * k) + int(p.y * k)) % 2 ? 0.0f : 1.0f; });
    // panel, 96 x 96 at (16, 0)
    c.Paint({16, 0}, {96, 96}, kPlum, [&](glm::vec2 p) { return RoundRect(p, {4, 4}, {92, 92}, 24, k); });
    c.Paint({16, 0}, {96, 96}, kCream, [&](glm::vec2 p) { return RoundRect(p, {8, 8}, {88, 88}, 20, k); });
    c.Paint({16, 0}, {96, 96}, 0xf3dfc1ff, [&](glm::vec2 p) {
        return RoundRect(p, {8, 8}, {88, 88}, 20, k) * std::clamp((p.y - 70) * k, 0.0f, 1.0f);
    });
    // button, 120 x 60 at (120, 0)
    c.Paint({120, 0}, {120, 60}, kPlum, [&](glm::vec2 p) { return RoundRect(p, {4, 4}, {116, 56}, 22, k); });
    c.Paint({120, 0}, {120, 60}, 0x4fb832ff, [&](glm::vec2 p) {
        return RoundRect(p, {8, 8}, {112, 52}, 18, k);
    });
    c.Paint({120, 0}, {120, 60}, 0x8fe06aff, [&](glm::vec2 p) {
        return RoundRect(p, {16, 11}, {104, 22}, 5, k);
    });
    // ball, 56 x 56 at (120, 64)
    c.Paint({120, 64}, {56, 56}, kPlum, [&](glm::vec2 p) { return RoundRect(p, {4, 4}, {52, 52}, 24, k); });
    c.Paint({120, 64}, {56, 56}, 0xffbb2eff, [&](glm::vec2 p) {
        return RoundRect(p, {8, 8}, {48, 48}, 20, k);
    });
    c.Paint({120, 64}, {56, 56}, 0xfff1b0ff, [&](glm::vec2 p) {
        return RoundRect(p, {15, 13}, {27, 23}, 5, k);
    });
    return c.image;
}

constexpr const char* kSheet = R"({
  "sheet": "test",
  "sprites": [
    {"id": "test/checker", "page": 0, "x": 0, "y": 0, "w": 8, "h": 8, "pivot": [0.5, 0.5]},
    {"id": "test/panel", "page": 0, "x": 16, "y": 0, "w": 96, "h": 96, "slice": [32, 32, 32, 32]},
    {"id": "test/button", "page": 0, "x": 120, "y": 0, "w": 120, "h": 60, "slice": [28, 28, 28, 28]},
    {"id": "test/ball", "page": 0, "x": 120, "y": 64, "w": 56, "h": 56, "pivot": [0.5, 0.93]}
  ]
})";

struct Baked {
    fs::path dir;
    Baked() {
        dir =
            fs::temp_directory_path() /
            ("brellow_baked_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "atlas");
        std::ofstream(dir / "atlas" / "test.json") << kSheet;
        for (int s : {1, 2})
            EXPECT_TRUE(
                platform::SavePng(DrawPage(s), dir / "atlas" / ("test@" + std::to_string(s) + "x_0.png")));
    }
    ~Baked() { fs::remove_all(dir); }
};

TEST(OffscreenDevice, LoadsPngsAndNamesWhatIsMissing) {
    auto device = Offscreen(4, 4);
    ASSERT_TRUE(device);
    Baked baked;
    Image image;
    std::string error;
    ASSERT_TRUE(device->LoadImage((baked.dir / "atlas" / "test@2x_0.png").string(), image, error)) << error;
    const Image drawn = DrawPage(2);
    EXPECT_EQ(image.width, drawn.width);
    EXPECT_EQ(image.height, drawn.height);
    EXPECT_EQ(image.rgba, drawn.rgba);
    EXPECT_FALSE(device->LoadImage((baked.dir / "nothing.png").string(), image, error));
    EXPECT_FALSE(error.empty());
}

TEST(OffscreenDevice, ManyPagesReadAtOnceEachReachTheirTexture) {
    // More pages than decoders, with a missing file and one of another size among them: each page
    // gets its own pixels or its own reason, in the order asked.
    auto device = Offscreen(4, 4);
    ASSERT_TRUE(device);
    Baked baked;
    const std::string page1 = (baked.dir / "atlas" / "test@1x_0.png").string();
    const std::string page2 = (baked.dir / "atlas" / "test@2x_0.png").string();
    const Image one = DrawPage(1), two = DrawPage(2);
    std::vector<engine::GraphicsDevice::PageRead> reads;
    for (int i = 0; i < 11; ++i) {
        auto& r = reads.emplace_back();
        r.texture = device->CreateTexture(Image{1, 1, {0, 0, 0, 0}});
        r.path = i == 5 ? (baked.dir / "gone.png").string() : i % 2 ? page2 : page1;
        r.size = i % 2 ? glm::ivec2(two.width, two.height) : glm::ivec2(one.width, one.height);
    }
    reads[8].size = {two.width, two.height}; // page 8 is the 1x file
    device->LoadTextures(reads);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const auto& r = reads[size_t(i)];
        int w = 0, h = 0;
        SDL_QueryTexture(device->Texture(r.texture), nullptr, nullptr, &w, &h);
        if (i == 5 || i == 8) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(glm::ivec2(w, h), glm::ivec2(1, 1));
            if (i == 5)
                EXPECT_FALSE(r.error.empty());
            else
                EXPECT_EQ(r.found, glm::ivec2(one.width, one.height));
            continue;
        }
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(glm::ivec2(w, h), r.size);
    }
}

struct SceneFixture : ::testing::Test {
    Engine engine{Engine::Config{}};
    SpriteLibrary sprites;
    std::unique_ptr<SdlGraphicsDevice> device;
    std::unique_ptr<RenderSystem> render;
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    // A screen of this size; called again, it replaces the screen and keeps the scene.
    void Start(int w, int h) {
        ResetErrorCounts();
        if (device)
            sprites.Clear(*device);
        render.reset();
        device = Offscreen(w, h);
        ASSERT_TRUE(device);
        engine.SetDevice(device.get());
        render = std::make_unique<RenderSystem>(engine, sprites);
        if (scene)
            return;
        engine.RegisterScene("World", [](Scene&) {});
        scene = engine.LoadScene("World");
        camera = scene->CreateRoot("Camera")->AddComponent<Camera>();
    }
    void TearDown() override {
        if (device)
            sprites.Clear(*device);
        engine.SetDevice(nullptr);
    }
    Image Shot() {
        engine.Frame(0.016);
        Image image;
        EXPECT_TRUE(device->ReadPixels(image));
        return image;
    }
};

TEST_F(SceneFixture, TwoTimesSpritesAreDrawnSharpWhereTheScreenIsDense) {
    Start(320, 180);
    Baked baked;
    camera->size = 0.45f; // 200 screen px a unit: 2 screen px per art px
    camera->background = Color{0.2f, 0.2f, 0.2f, 1};
    auto* r = scene->CreateRoot("Checker")->AddComponent<SpriteRenderer>();
    r->sprite = "test/checker";
    std::string error;

    ASSERT_TRUE(sprites.Load(*device, baked.dir.string(), 2, error)) << error;
    Image shot = Shot();
    // 8 x 8 art px centred on the screen: 16 x 16 pixels of the 2x page, one texel each.
    int exact = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            exact += Pixel(shot, 152 + x, 82 + y) == ((x + y) % 2 ? 0x000000ffu : kWhite);
    EXPECT_EQ(exact, 256);
    EXPECT_EQ(Pixel(shot, 151, 82), Color(0.2f, 0.2f, 0.2f, 1).ToRGBA8());
    Snapshot(shot, "checker_2x");

    // The 1x page can't hold that detail: neighbours of a 2 x 2 block match.
    ASSERT_TRUE(sprites.Load(*device, baked.dir.string(), 1, error)) << error;
    shot = Shot();
    int pairs = 0;
    for (int y = 0; y < 16; y += 2)
        for (int x = 0; x < 16; x += 2)
            pairs += Distance(Pixel(shot, 152 + x, 82 + y), Pixel(shot, 153 + x, 82 + y)) < 64;
    EXPECT_GT(pairs, 48);
}

// --- text from the installed fonts

struct TextFixture : SceneFixture {
    platform::SdlFontRasterizer raster;
    std::unique_ptr<GlyphFontLibrary> fonts;
    void StartText(int w, int h) {
        fonts.reset();
        Start(w, h);
        fonts = std::make_unique<GlyphFontLibrary>(raster, *device);
        std::string error;
        ASSERT_TRUE(platform::LoadGameFonts(*fonts, error)) << error;
    }
    void TearDown() override {
        fonts.reset();
        SceneFixture::TearDown();
    }
    // Draws one label on the canvas, scaled by `screenScale`, in a frame of its own.
    Image Label(const std::string& text, const std::string& font, const TextStyle& style, glm::vec2 at,
                float screenScale, Color background) {
        camera->background = background;
        DrawList list;
        Font* f = fonts->Get(font);
        EXPECT_NE(f, nullptr);
        const TextLayout layout = LayoutText(*f, text, style, TextBox{0, 0, false, TextAlign::TopLeft});
        const glm::mat3 m = CanvasToScreen(screenScale);
        DrawLayout(list, *f, layout, style, at, m, screenScale, 1);
        device->Clear(background);
        device->Submit(list);
        device->Present();
        Image image;
        EXPECT_TRUE(device->ReadPixels(image));
        return image;
    }
};

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void Add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < 0; }
};

Box Find(const Image& image, uint32_t color, int tolerance) {
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (Distance(Pixel(image, x, y), color) <= tolerance)
                b.Add(x, y);
    return b;
}

TEST_F(TextFixture, OutlinesRingTheLettersEvenlyAtEverySizeAndScale) {
    StartText(640, 320);
    struct Case {
        float size, outline, screenScale;
    };
    const Case cases[] = {{28, 3, 1}, {28, 3, 2}, {96, 8, 1}, {96, 8, 2}, {40, 0, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " px, outline " << c.outline << ", x" << c.screenScale);
        TextStyle style;
        style.size = c.size;
        style.color = Color::White();
        style.outline = c.outline;
        style.outlineColor = Rgba(kPlum);
        const Image shot = Label("Hotel", "body_bold", style, {12, 8}, c.screenScale, Rgba(kTeal));
        const Box fill = Find(shot, kWhite, 8), ring = Find(shot, kPlum, 8);
        ASSERT_FALSE(fill.empty());
        // The letters are as tall on screen as the size asks: "H" and "l" reach cap height, about 0.7 em.
        const float em = c.size * c.screenScale;
        EXPECT_NEAR(fill.y1 - fill.y0 + 1, 0.75f * em, 0.1f * em);
        if (c.outline == 0) {
            EXPECT_TRUE(ring.empty());
            continue;
        }
        ASSERT_FALSE(ring.empty());
        // The outline reaches its width past the fill on every side, the same on each.
        const float o = c.outline * c.screenScale;
        for (int reach : {fill.x0 - ring.x0, ring.x1 - fill.x1, fill.y0 - ring.y0, ring.y1 - fill.y1})
            EXPECT_NEAR(reach, o, 1.5f);
        // Between the letters the fill is drawn over every outline, so no plum crosses a letter's middle:
        // a row through the middle of "H" goes teal, plum, white, plum, white ... never white-plum-white
        // inside one stroke.
        const int row = (fill.y0 + fill.y1) / 2;
        int plumRuns = 0;
        bool inPlum = false;
        for (int x = ring.x0; x <= ring.x1; ++x) {
            const bool p = Distance(Pixel(shot, x, row), kPlum) <= 40;
            plumRuns += p && !inPlum;
            inPlum = p;
        }
        EXPECT_LE(plumRuns, 12); // two edges each of H (twice), o, t, e, l at most
        EXPECT_GE(plumRuns, 5);
    }
    Snapshot(Label("Hotel", "body_bold", {96, Color::White(), 8, Rgba(kPlum)}, {12, 8}, 1, Rgba(kTeal)),
             "outline_96");
}

TEST(FontRasterizer, AGlyphIsTheSameWhateverWasAskedForBefore) {
    // An open font changes size as asked, and one not asked for lately is closed and opened again:
    // either way a glyph comes out as a font opened for it alone draws it, hinting and outline alike.
    std::vector<platform::FontFile> files;
    std::string error;
    ASSERT_TRUE(platform::FindGameFonts(files, error)) << error;
    platform::SdlFontRasterizer fresh, used;
    const int face = fresh.Open(files.front().path, error);
    ASSERT_GE(face, 0) << error;
    ASSERT_EQ(used.Open(files.front().path, error), face) << error;
    engine::FontRasterizer::Glyph first, outlined, again, outlinedAgain;
    ASSERT_TRUE(fresh.Rasterize(face, U'g', 30, 0, first));
    ASSERT_TRUE(fresh.Rasterize(face, U'g', 30, 3, outlined));
    // More outlines than stay open, each at sizes of its own, with measuring in between.
    for (int size = 31; size < 60; ++size) {
        engine::FontRasterizer::Glyph other;
        ASSERT_TRUE(used.Rasterize(face, U'g', size, size % 12, other));
        EXPECT_GT(used.Advance(face, U'g', 128), 0);
    }
    ASSERT_TRUE(used.Rasterize(face, U'g', 30, 0, again));
    ASSERT_TRUE(used.Rasterize(face, U'g', 30, 3, outlinedAgain));
    EXPECT_EQ(again.image.rgba, first.image.rgba);
    EXPECT_EQ(again.offset, first.offset);
    EXPECT_EQ(again.advance, first.advance);
    EXPECT_EQ(outlinedAgain.image.rgba, outlined.image.rgba);
    EXPECT_EQ(outlinedAgain.offset, outlined.offset);
    EXPECT_GT(outlined.image.width, first.image.width);
}

TEST_F(TextFixture, OpenTypeKerningPullsPairsTogether) {
    StartText(8, 8);
    for (const char* name : {"body", "body_bold"}) {
        SCOPED_TRACE(name);
        Font& f = *fonts->Get(name);
        EXPECT_LT(f.Kerning('T', 'o', 100), -5);
        EXPECT_LT(f.Kerning('A', 'V', 100), -2);
        EXPECT_EQ(f.Kerning('l', 'l', 100), 0);
        EXPECT_EQ(f.Kerning('H', 'H', 100), 0);
        TextStyle style;
        style.size = 100;
        const TextLayout l = LayoutText(f, "To", style, TextBox{0, 0, false, TextAlign::TopLeft});
        ASSERT_EQ(l.glyphs.size(), 2u);
        EXPECT_LT(l.glyphs[1].pen.x, f.Advance('T', 100) - 5);
    }
    Font& logo = *fonts->Get("logo");
    EXPECT_EQ(logo.Kerning('l', 'l', 100), 0);
    EXPECT_EQ(logo.Kerning('o', 'o', 100), 0);
}

TEST_F(TextFixture, BadUtf8AndMissingCharactersStillDraw) {
    StartText(200, 80);
    TextStyle style;
    style.size = 40;
    style.color = Color::White();
    const Image shot = Label("A\xFF\xC3(\xE2\x82", "body", style, {4, 4}, 1, Color{0, 0, 0, 1});
    const Box fill = Find(shot, kWhite, 60);
    ASSERT_FALSE(fill.empty());
    // "A", two question marks, "(" and one more question mark, side by side.
    EXPECT_GT(fill.x1 - fill.x0, 80);
    EXPECT_EQ(UnexpectedErrorCount(), 0);
}

TEST_F(TextFixture, PlainColourAmongTextSharesItsPageAndKeepsItsColour) {
    StartText(120, 60);
    TextStyle style;
    style.size = 30;
    style.color = Color::White();
    DrawList list;
    Font* f = fonts->Get("body");
    ASSERT_NE(f, nullptr);
    // A plum panel, a word over it, and a teal bar over the word: one batch on the glyph page.
    list.SetTexture({});
    Quad(list, {0, 0}, {120, 60}, kPlum);
    const TextLayout layout = LayoutText(*f, "Hi", style, TextBox{0, 0, false, TextAlign::TopLeft});
    DrawLayout(list, *f, layout, style, {4, 4}, CanvasToScreen(1), 1, 1);
    list.SetTexture({});
    Quad(list, {0, 40}, {120, 50}, kTeal);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_TRUE(list.commands()[0].texture);
    device->Clear(Color{0, 0, 0, 1});
    device->Submit(list);
    device->Present();
    Image shot;
    ASSERT_TRUE(device->ReadPixels(shot));
    EXPECT_EQ(Pixel(shot, 100, 20), kPlum);
    EXPECT_EQ(Pixel(shot, 60, 45), kTeal);
    EXPECT_FALSE(Find(shot, kWhite, 60).empty()); // the word
}

// The picture to look at: sprites, a panel stretched to several sizes, outlined text at 28 and 96 px and
// the logo, at 1x and 2x.
struct Showcase : TextFixture {
    void Run(int scale) {
        StartText(960 * scale, 540 * scale);
        Baked baked;
        std::string error;
        ASSERT_TRUE(sprites.Load(*device, baked.dir.string(), scale, error)) << error;
        camera->size = 2.7f; // the 960 x 540 canvas is 9.6 x 5.4 units
        camera->background = Rgba(0xf6e7d8ff);
        for (int i = 0; i < 3; ++i) {
            auto* ball = scene->CreateRoot("Ball" + std::to_string(i))->AddComponent<SpriteRenderer>();
            ball->sprite = "test/ball";
            ball->GetObject().transform.localPosition = {3.2f + i * 0.45f, -1.9f + (i % 2) * 0.25f, 0};
            ball->flipX = i == 1;
        }
        auto* rug = scene->CreateRoot("Rug")->AddComponent<SpriteRenderer>();
        rug->sprite = "test/panel";
        rug->size = {2.4f, 0.9f};
        rug->GetObject().transform.localPosition = {3.6f, -1.6f, 1};
        rug->sortingOrder = -1;

        render->AddOverlay([&, scale](RenderContext& ctx) {
            const glm::mat3 m = CanvasToScreen(float(scale));
            const Sprite* panel = sprites.Find("test/panel");
            const Sprite* button = sprites.Find("test/button");
            ASSERT_TRUE(panel && button);
            DrawNineSlice(ctx.list, *panel, m, {20, 20}, {560, 330}, kWhite);
            DrawNineSlice(ctx.list, *panel, m, {600, 20}, {150, 150}, kWhite);
            DrawNineSlice(ctx.list, *panel, m, {770, 20}, {70, 240}, kWhite);
            DrawNineSlice(ctx.list, *panel, m, {600, 190}, {150, 60}, kWhite);
            DrawSprite(ctx.list, *panel, m, {860, 20}, {96, 96}, kWhite);
            DrawNineSlice(ctx.list, *button, m, {60, 380}, {240, 100}, kWhite);
            DrawNineSlice(ctx.list, *button, m, {330, 390}, {160, 80}, kWhite);

            Font* bold = fonts->Get("body_bold");
            Font* body = fonts->Get("body");
            Font* logo = fonts->Get("logo");
            ASSERT_TRUE(bold && body && logo);
            const TextStyle title{96, Color::White(), 8, Rgba(kPlum)};
            const TextStyle small{28, Rgba(kPlum), 0, Rgba(kPlum)};
            const TextStyle label{28, Color::White(), 3, Rgba(kPlum)};
            const TextStyle button28{40, Color::White(), 4, Rgba(kPlum)};
            TextBox titleBox{560, 130, false, TextAlign::Center};
            DrawLayout(ctx.list, *bold, LayoutText(*bold, "Level 14", title, titleBox), title, {20, 30}, m,
                       float(scale), 1);
            TextBox bodyBox{500, 170, true, TextAlign::TopLeft};
            const std::string text = "Check guests in at the desk, then lead them to a room of "
                                     "<color=#e8384f>their colour</color>. Serve <color=#3bb8b0>tea</color> "
                                     "before they get bored. ホテルへようこそ！";
            DrawLayout(ctx.list, *body, LayoutText(*body, text, small, bodyBox), small, {50, 160}, m,
                       float(scale), 1);
            TextBox labelBox{240, 100, false, TextAlign::Center};
            DrawLayout(ctx.list, *bold, LayoutText(*bold, "Play", button28, labelBox), button28, {60, 376}, m,
                       float(scale), 1);
            TextBox shrinkBox{140, 70, false, TextAlign::Center, true, 20};
            DrawLayout(ctx.list, *bold, LayoutText(*bold, "Upgrade now", label, shrinkBox), label, {340, 395},
                       m, float(scale), 1);
            const TextStyle brand{72, Rgba(0xffe680ff), 6, Rgba(kPlum)};
            DrawLayout(ctx.list, *logo, LayoutText(*logo, "Brellow", brand, TextBox{300, 110, false}), brand,
                       {600, 260}, m, float(scale), 1);
            DrawLayout(ctx.list, *bold, LayoutText(*bold, "28 px", label, TextBox{}), label, {610, 400}, m,
                       float(scale), 1);
        });
        const Image shot = Shot();
        Snapshot(shot, "showcase_" + std::to_string(scale) + "x");
        // Sprites of one page and glyphs of one atlas page: a handful of batches, not one per quad.
        EXPECT_LE(device->DrawCallsLastFrame(), 8);
        EXPECT_EQ(UnexpectedErrorCount(), 0);
    }
};

TEST_F(Showcase, AtOneTime) {
    Run(1);
}

TEST_F(Showcase, AtTwoTimes) {
    Run(2);
}

} // namespace

// --- the game's own art, as the bake wrote it

struct BakedArt : TextFixture {
    void Load(int scale) {
        std::string error;
        ASSERT_TRUE(sprites.Load(*device, testpaths::BakedAssets().string(), scale, error)) << error;
    }
    const Sprite& Get(const std::string& id) {
        const Sprite* s = sprites.Find(id);
        EXPECT_NE(s, nullptr) << id;
        return s ? *s : sprites.White();
    }
};

TEST_F(BakedArt, EverySheetLoadsAtBothScalesWithSpritesInsideTheirPages) {
    Start(64, 64);
    for (int scale : {1, 2}) {
        Load(scale);
        const auto ids = sprites.Ids();
        ASSERT_GT(ids.size(), 40u);
        for (auto& id : ids) {
            const Sprite& s = *sprites.Find(id);
            EXPECT_TRUE(s.texture) << id;
            EXPECT_TRUE(s.uv.x >= 0 && s.uv.y >= 0 && s.uv.z <= 1 && s.uv.w <= 1 && s.uv.x < s.uv.z &&
                        s.uv.y < s.uv.w)
                << id;
            EXPECT_LE(s.slice.x + s.slice.z, s.size.x) << id;
            EXPECT_LE(s.slice.y + s.slice.w, s.size.y) << id;
        }
    }
    EXPECT_TRUE(Get("ui/button_green").HasSlice());
}

// Each sprite lands where it should on its page: the middle of a drawn button is its green, of a coin
// its gold, and just outside them is the background.
TEST_F(BakedArt, SpritesDrawTheirOwnPixels) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        Start(400 * scale, 200 * scale);
        Load(scale);
        const glm::mat3 m = CanvasToScreen(float(scale));
        DrawList list;
        DrawNineSlice(list, Get("ui/button_green"), m, {20, 20}, {240, 112}, kWhite);
        DrawSprite(list, Get("icons/coin"), m, {280, 20}, {96, 96}, kWhite);
        sprites.LoadPagesOf(*device, list); // drawn here, not through the render system
        device->Clear(Color{0, 0, 0, 1});
        device->Submit(list);
        device->Present();
        Image shot;
        ASSERT_TRUE(device->ReadPixels(shot));
        const uint32_t button = Pixel(shot, 140 * scale, 90 * scale);
        EXPECT_GT(int(button >> 16 & 0xff), int(button >> 24) + 40) << std::hex << button; // green
        int gold = 0;
        for (int y = 20 * scale; y < 116 * scale; ++y)
            for (int x = 280 * scale; x < 376 * scale; ++x) {
                const uint32_t p = Pixel(shot, x, y);
                gold += (p >> 24) > 200 && (p >> 16 & 0xff) > 130 && (p >> 8 & 0xff) < 110;
            }
        EXPECT_GT(gold, 96 * 96 * scale * scale / 4); // a quarter of the coin's box at least
        EXPECT_EQ(Pixel(shot, 10 * scale, 150 * scale), 0x000000ffu);
    }
}

// A panel of the real kit, to look at beside the design sketch.
TEST_F(BakedArt, PanelSnapshot) {
    for (int scale : {1, 2}) {
        StartText(960 * scale, 600 * scale);
        Load(scale);
        const glm::mat3 m = CanvasToScreen(float(scale));
        DrawList list;
        const Sprite& backdrop = Get("ui/white");
        DrawSprite(list, backdrop, m, {0, 0}, {960, 600}, 0xf6e7d8ff);
        DrawSprite(list, backdrop, m, {0, 0}, {960, 600}, 0x2a1a2e99);
        DrawNineSlice(list, Get("ui/panel_frame"), m, {150, 90}, {660, 470}, kWhite);
        DrawNineSlice(list, Get("ui/ribbon"), m, {220, 40}, {520, 120}, kWhite);
        DrawNineSlice(list, Get("ui/panel_inset"), m, {200, 190}, {560, 200}, kWhite);
        DrawSprite(list, Get("ui/button_close"), m, {750, 70}, {96, 96}, kWhite);
        DrawNineSlice(list, Get("ui/button_blue"), m, {210, 430}, {240, 100}, kWhite);
        DrawNineSlice(list, Get("ui/button_green"), m, {480, 420}, {280, 112}, kWhite);
        const char* icons[] = {"icons/coin", "icons/gem", "icons/heart", "icons/clock", "icons/gift"};
        for (int i = 0; i < 5; ++i)
            DrawSprite(list, Get(icons[i]), m, {230.0f + i * 104, 240}, {96, 96}, kWhite);
        DrawNineSlice(list, Get("ui/hud_pill"), m, {20, 10}, {200, 60}, kWhite);
        DrawNineSlice(list, Get("ui/bar_track"), m, {230, 350}, {500, 30}, kWhite);
        DrawNineSlice(list, Get("ui/bar_fill_green"), m, {234, 352}, {320, 26}, kWhite);

        Font& bold = *fonts->Get("body_bold");
        const TextStyle title{62, Color::White(), 6, Rgba(kPlum)};
        const TextStyle button{40, Color::White(), 4, Rgba(kPlum)};
        const TextStyle pill{36, Color::White(), 0, Rgba(kPlum)};
        auto label = [&](const std::string& text, const TextStyle& style, glm::vec2 at, glm::vec2 box) {
            const TextLayout l =
                LayoutText(bold, text, style, TextBox{box.x, box.y, false, TextAlign::Center, true});
            DrawLayout(list, bold, l, style, at, m, float(scale), 1);
        };
        label("Level 14", title, {220, 40}, {520, 110});
        label("Upgrade", button, {210, 426}, {240, 96});
        label("Play", {52, Color::White(), 5, Rgba(kPlum)}, {480, 414}, {280, 106});
        label("2480", pill, {60, 10}, {160, 60});
        device->Clear(Color{0, 0, 0, 1});
        device->Submit(list);
        device->Present();
        EXPECT_LE(device->DrawCallsLastFrame(), 12);
        Image shot;
        ASSERT_TRUE(device->ReadPixels(shot));
        Snapshot(shot, "baked_panel_" + std::to_string(scale) + "x");
    }
}
