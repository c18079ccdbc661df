#pragma once
// A small world for UI tests: an engine with one scene, the UI system on a screen of a chosen size,
// a font whose every character is half its size wide, and sprites from a map.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace uitest {

using namespace engine;
using namespace engine::ui;
using UiImage = engine::ui::Image; // engine::Image is a bitmap

// Every character is size/2 wide; lines are 1.25 sizes apart. Drawn glyphs are remembered with
// their pen on the screen.
class FakeFont : public Font {
public:
    struct Drawn {
        char32_t c;
        glm::vec2 screenPen;
        Color color;
    };
    std::vector<Drawn> drawn;
    const std::string& name() const override { return name_; }
    float Advance(char32_t, float size) override { return size * 0.5f; }
    float Kerning(char32_t, char32_t, float) override { return 0; }
    float LineHeight(float size) override { return size * 1.25f; }
    float Ascent(float size) override { return size; }
    void DrawGlyph(DrawList& list, char32_t c, glm::vec2 pen, const TextStyle& style, const glm::mat3& m,
                   float, float, GlyphPass pass) override {
        if (pass == GlyphPass::Outline)
            return;
        const glm::vec2 p(m * glm::vec3(pen, 1));
        drawn.push_back({c, p, style.color});
        const glm::vec2 corners[4] = {p, p + glm::vec2(1, 0), p + glm::vec2(1, 1), p + glm::vec2(0, 1)};
        list.SetTexture({77});
        list.AddQuad(corners, glm::vec4(0, 0, 1, 1), style.color.ToRGBA8());
    }

private:
    std::string name_ = "body";
};

struct UiTest : ::testing::Test {
    Engine engine{Engine::Config{}};
    Scene* scene = nullptr;
    FakeFont font;
    std::map<std::string, Sprite> sprites;
    std::unique_ptr<UiSystem> ui;

    void SetUp() override {
        ResetErrorCounts();
        engine.RegisterScene("Test", [](Scene&) {});
        scene = engine.LoadScene("Test");
        UiSystem::Resources r;
        r.sprite = [this](const std::string& id) -> const Sprite* {
            auto it = sprites.find(id);
            return it == sprites.end() ? nullptr : &it->second;
        };
        r.font = [this](const std::string& n) -> Font* { return n == "body" ? &font : nullptr; };
        ui = std::make_unique<UiSystem>(engine, r);
        ui->SetScreenSize({1920, 1080});
    }
    void TearDown() override {
        // Objects go while the test's listeners still exist.
        for (auto& root : scene->roots())
            engine.Destroy(root.get());
        Frame();
        EXPECT_EQ(UnexpectedErrorCount(), 0);
    }

    // A canvas that scales a 1920x1080 layout, matching height unless told otherwise.
    Object* MakeCanvas(const std::string& name, int order = 0, float match = 1) {
        Object* o = scene->CreateRoot(name);
        o->AddComponent<Canvas>()->sortingOrder = order;
        o->AddComponent<CanvasScaler>()->matchWidthOrHeight = match;
        return o;
    }
    // A node with a RectTransform: anchors, pivot, position and size.
    Object* MakeNode(Object* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                     glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
        Object* o = parent->AddChild(name);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return o;
    }
    // A centred box with an Image.
    Object* MakeBox(Object* parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
        Object* o = MakeNode(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        o->AddComponent<UiImage>();
        return o;
    }
    Camera* MakeCamera() {
        Object* o = scene->CreateRoot("Camera");
        return o->AddComponent<Camera>();
    }

    RectTransform& Rt(Object* o) { return *o->GetComponent<RectTransform>(); }
    // The screen point at a node's centre after the last layout.
    glm::vec2 Centre(Object* o) {
        ui->Layout();
        return Rt(o).ScreenRect().Center();
    }

    void Frame(double dt = 1.0 / 60) { engine.Frame(dt); }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    void Pointer(PointerEvent::Kind kind, glm::vec2 p) {
        PointerEvent e;
        e.kind = kind;
        e.position = p;
        engine.input().Push(e);
        Frame();
    }
    void Press(glm::vec2 p) { Pointer(PointerEvent::Kind::Down, p); }
    void MoveTo(glm::vec2 p) { Pointer(PointerEvent::Kind::Move, p); }
    void Release(glm::vec2 p) { Pointer(PointerEvent::Kind::Up, p); }
    void Tap(glm::vec2 p) {
        Press(p);
        Release(p);
    }
    // Press, move in `steps` frames, release.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 10) {
        Press(from);
        for (int i = 1; i <= steps; ++i)
            MoveTo(from + (to - from) * (float(i) / float(steps)));
        Release(to);
    }
};

} // namespace uitest
