#pragma once
// Drawing the world and the canvases. World renderers are ordered by sorting order, then by the ground
// y of their object (higher y is farther back), then by z (smaller is nearer). Canvases draw after the
// world, in tree order.
#include "engine/core/engine.h"
#include "engine/render/device.h"
#include "engine/render/sprite.h"

#include <functional>

namespace engine {

class Camera;

struct RenderContext {
    DrawList& list;
    glm::mat3 worldToScreen{1.0f}; // world units (y up) to screen pixels (y down)
    float pixelsPerUnit = 100;     // screen pixels per world unit at the current zoom
    glm::ivec2 screen{0, 0};
    int spriteScale = 1; // which baked scale is loaded
};

// Base of everything drawn in the world.
class Renderer : public Component {
    COMPONENT(Renderer, Component)
public:
    int sortingOrder = 0;
    Color color = Color::White();
    // Draw at this ground y instead of the object's own (a character drawn by its feet).
    bool useSortPoint = false;
    float sortPointY = 0;
    FIELDS(sortingOrder, color, useSortPoint, sortPointY)
    virtual void Render(RenderContext& context) = 0;
    float SortY() const;
};

// An orthographic view of the floor. `size` is half the visible height in world units.
class Camera : public Component {
    COMPONENT(Camera, Component)
public:
    float size = 5.4f;
    Color background = Color::White();
    FIELDS(size, background)
    static Camera* Main();
    void OnEnable() override;
    void OnDisable() override;
    glm::mat3 WorldToScreen(glm::ivec2 screen) const;
    glm::vec2 ScreenToWorld(glm::vec2 screenPoint, glm::ivec2 screen) const;
    glm::vec2 WorldToScreenPoint(glm::vec2 world, glm::ivec2 screen) const;
};

// Collects renderers and overlays each frame and hands the list to the device (Phase::Draw).
class RenderSystem {
public:
    explicit RenderSystem(Engine& engine, SpriteLibrary& sprites);
    // Called after the world, in registration order; the UI's canvases draw through this.
    void AddOverlay(std::function<void(RenderContext&)> draw);
    void DrawFrame();
    const DrawList& lastList() const { return list_; }
    SpriteLibrary& sprites() { return sprites_; }
    static RenderSystem* Current();

private:
    Engine& engine_;
    SpriteLibrary& sprites_;
    DrawList list_;
    std::vector<std::function<void(RenderContext&)>> overlays_;
};

} // namespace engine
