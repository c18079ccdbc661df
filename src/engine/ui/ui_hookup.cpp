// Wiring the UI to the engine's own sprite and font libraries and to its renderer. Kept apart so that
// a program that brings its own (the tests) needs none of them.
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

UiSystem::Resources UiSystem::Resources::FromLibraries(SpriteLibrary& sprites, FontLibrary& fonts) {
    Resources r;
    r.sprite = [&sprites](const std::string& id) { return sprites.Find(id); };
    r.font = [&fonts](const std::string& name) { return fonts.Get(name); };
    return r;
}

void UiSystem::AttachTo(RenderSystem& render) {
    std::weak_ptr<bool> alive = alive_;
    render.AddOverlay(
        [this, alive](RenderContext& context) {
            if (alive.lock())
                Draw(context);
        },
        [this, alive](glm::ivec2 screen) {
            if (alive.lock())
                Layout(screen.x > 0 && screen.y > 0 ? screen : ScreenSize());
        });
}

} // namespace engine::ui
