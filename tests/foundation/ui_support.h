/*
 * Extends the engine fixture with a canvas and helpers that place nodes and send pointer events. A
 * test makes nodes with Node, finds where they landed with Centre and passes that point to Tap, so
 * layout and input are exercised together.
 */
#pragma once
// A canvas for the foundation's UI tests: the UI system on a 1920x1080 screen, nodes with
// RectTransforms, and taps through the real hit test.
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "view_support.h"

#include <memory>

namespace brellow::test {

struct UiFixture : EngineFixture {
    std::unique_ptr<engine::ui::UiSystem> ui;
    engine::Object* canvas = nullptr;

    void SetUp() override {
        // The base comes first, because the engine and scene used below are its own.
        EngineFixture::SetUp();
        engine::ui::UiSystem::Resources r;
        // Sprites and fonts resolve to null, so these tests need no image or font files.
        r.sprite = [](const std::string&) -> const engine::Sprite* { return nullptr; };
        r.font = [](const std::string&) -> engine::Font* { return nullptr; };
        ui = std::make_unique<engine::ui::UiSystem>(engine, r);
        ui->SetScreenSize({1920, 1080});
        canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        canvas->AddComponent<engine::ui::CanvasScaler>()->matchWidthOrHeight = 1;
    }
    void TearDown() override {
        for (auto& root : scene->roots())
            engine.Destroy(root.get());
        // Runs a frame after the roots are given up for destruction, while the UI system and the
        // engine still exist.
        engine.Frame(0.02);
        EngineFixture::TearDown();
    }
    // A centred node of `size` at `position`, under `parent` (the canvas when none).
    engine::Object* Node(const char* name, glm::vec2 position, glm::vec2 size,
                         engine::Object* parent = nullptr) {
        engine::Object* o = (parent ? parent : canvas)->AddChild(name);
        auto* rt = o->AddComponent<engine::ui::RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return o;
    }
    glm::vec2 Centre(engine::Object* o) {
        // Lays out first, so that a node just added or moved has an up-to-date screen rectangle.
        ui->Layout();
        return o->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
    }
    // Each event gets a frame of its own, so a Tap's press and release are handled in separate
    // frames, 0.04 seconds in all.
    void Pointer(engine::PointerEvent::Kind kind, glm::vec2 p, double dt = 0.02) {
        engine::PointerEvent e;
        e.kind = kind;
        e.position = p;
        engine.input().Push(e);
        engine.Frame(dt);
    }
    void Tap(glm::vec2 p) {
        Pointer(engine::PointerEvent::Kind::Down, p);
        Pointer(engine::PointerEvent::Kind::Up, p);
    }
};

} // namespace brellow::test
