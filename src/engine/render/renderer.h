#pragma once
// Drawing the world and the canvases. World renderers are ordered by sorting order, then by the ground
// y of their object (higher y is farther back), then by z (smaller is nearer). Canvases draw after the
// world, in tree order.
#include "engine/core/engine.h"
#include "engine/render/device.h"
#include "engine/render/sprite.h"

#include <functional>
#include <memory>

namespace engine {

class Camera;

struct RenderContext {
    DrawList& list;
    glm::mat3 worldToScreen{1.0f}; // world units (y up) to screen pixels (y down)
    float pixelsPerUnit = 100;     // screen pixels per world unit at the current zoom
    glm::ivec2 screen{0, 0};
    int spriteScale = 1; // which baked scale is loaded
    const SpriteLibrary* sprites = nullptr;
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

// An orthographic view of the floor, centred on its object. `size` is half the visible height in world
// units on a screen at least `designAspect` wide; a narrower screen keeps the width of that view and
// shows more height instead, so the floor is never cut at the sides.
class Camera : public Component {
    COMPONENT(Camera, Component)
public:
    float size = 5.4f;
    float designAspect = 16.0f / 9.0f;
    Color background = Color::White();
    FIELDS(size, designAspect, background)
    // The first enabled camera, or nullptr.
    static Camera* Main();
    ~Camera() override;
    // Screen pixels per world unit on this screen.
    float PixelsPerUnit(glm::ivec2 screen) const;
    void OnEnable() override;
    void OnDisable() override;
    glm::mat3 WorldToScreen(glm::ivec2 screen) const;
    glm::vec2 ScreenToWorld(glm::vec2 screenPoint, glm::ivec2 screen) const;
    glm::vec2 WorldToScreenPoint(glm::vec2 world, glm::ivec2 screen) const;
};

// Collects renderers and overlays each frame and hands the list to the device (Phase::Draw).
class RenderSystem {
public:
    // Draws in `engine`'s Draw phase from now on; lives as long as the engine runs frames.
    explicit RenderSystem(Engine& engine, SpriteLibrary& sprites);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    // Called after the world, in registration order; the UI's canvases draw through this. `undrawn`, if
    // given, runs instead on a frame that is not drawn (see SetDrawEveryFrame), for what the overlay
    // keeps up to date as it draws (the UI's layout). Returns an id for RemoveOverlay.
    int AddOverlay(std::function<void(RenderContext&)> draw,
                   std::function<void(glm::ivec2 screen)> undrawn = {});
    void RemoveOverlay(int id);
    // Builds the frame's draw list; with a device, clears, submits and presents it.
    void DrawFrame();
    // Off: frames are built but reach the device only through PresentLastFrame (headless runs draw
    // only the pictures they save).
    void SetPresentEveryFrame(bool on) { presentEveryFrame_ = on; }
    // Off: the Draw phase builds no list and only runs the overlays' `undrawn`; PresentLastFrame builds
    // the frame as things stand (a run nobody watches builds only the pictures it saves).
    void SetDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    // Clears the device, submits the last built list and presents it.
    void PresentLastFrame();
    // The screen changes wholesale (the lobby after a level, a level after the lobby): the next frame
    // presented gives back the pages it doesn't draw, as the first frame after a change of scene does.
    void LetGoUndrawnPages() { letGoUndrawn_ = true; }
    const DrawList& lastList() const { return list_; }
    SpriteLibrary& sprites() { return sprites_; }
    static RenderSystem* Current();

private:
    Engine& engine_;
    SpriteLibrary& sprites_;
    DrawList list_;
    struct Overlay {
        int id;
        std::function<void(RenderContext&)> draw;
        std::function<void(glm::ivec2)> undrawn;
    };
    // Runs the overlays' `undrawn` for a frame not drawn.
    void SkipFrame();
    // The loaded scenes when a frame was last presented: when they change, the pages only the scenes
    // gone drew are given back.
    std::vector<const Scene*> scenesPresented_, scenesNow_;
    bool letGoUndrawn_ = false;
    std::vector<Overlay> overlays_;
    int nextOverlay_ = 1;
    glm::ivec2 fallbackScreen_{1920, 1080};
    Color clear_{0, 0, 0, 1};
    bool presentEveryFrame_ = true;
    bool drawEveryFrame_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<Renderer*> order_;
};

// Sorts world renderers into drawing order: sorting order, then ground y (higher first), then z
// (larger first); equal ones keep their scene order.
void SortForDrawing(std::vector<Renderer*>& renderers);

} // namespace engine
