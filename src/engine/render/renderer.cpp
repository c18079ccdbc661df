/*
 * Builds one draw list per frame from the enabled renderers and the overlays, and presents it
 * through the device. The Draw phase calls DrawFrame, which takes its view from the first enabled
 * camera, sorts and runs the renderers, then runs the overlays; PresentLastFrame settles which
 * atlas pages are in memory before it submits. The list and clear colour stay in the system
 * afterwards, so a frame can be presented later than it was built.
 */
#include "engine/render/renderer.h"

#include "engine/text/font.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Camera*> gCameras;
RenderSystem* gRenderSystem = nullptr;
} // namespace

float Renderer::SortY() const {
    return useSortPoint ? sortPointY : GetObject().Position().y;
}

// --- Camera

Camera* Camera::Main() {
    // Cameras stand in the order they were enabled: disabling the front one hands the view to the
    // next, and enabling it again puts it last.
    return gCameras.empty() ? nullptr : gCameras.front();
}

// Taken out here too, so that a camera destroyed while still listed leaves no dangling pointer for
// Main to return.
Camera::~Camera() {
    std::erase(gCameras, this);
}

void Camera::OnEnable() {
    gCameras.push_back(this);
}

void Camera::OnDisable() {
    std::erase(gCameras, this);
}

// The smaller scale wins, so the wanted height and width both fit. With size 5.4 at 16:9 the view
// is 19.2 by 10.8 units: 1920x1080 gives 100 either way, while 1080x1920 gives 177.8 by height and
// 56.25 by width, so 56.25 is used. The 0.01 floors keep a zero size or aspect from dividing by
// zero.
float Camera::PixelsPerUnit(glm::ivec2 screen) const {
    const float height = std::max(size, 0.01f) * 2;
    const float byHeight = screen.y / height;
    const float byWidth = screen.x / (height * std::max(designAspect, 0.01f));
    return std::min(byHeight, byWidth);
}

// glm indexes matrices by column, so m[2] holds the shift. With the camera at (2, 1) and 100
// pixels per unit on 1920x1080 the shift is (760, 640), which puts the camera's own point at (960,
// 540), mid-screen.
glm::mat3 Camera::WorldToScreen(glm::ivec2 screen) const {
    const float ppu = PixelsPerUnit(screen);
    const glm::vec3 centre = GetObject().Position();
    glm::mat3 m(1.0f);
    m[0] = {ppu, 0, 0};
    m[1] = {0, -ppu, 0};
    m[2] = {screen.x * 0.5f - centre.x * ppu, screen.y * 0.5f + centre.y * ppu, 1};
    return m;
}

glm::vec2 Camera::ScreenToWorld(glm::vec2 p, glm::ivec2 screen) const {
    return glm::vec2(glm::inverse(WorldToScreen(screen)) * glm::vec3(p, 1));
}

glm::vec2 Camera::WorldToScreenPoint(glm::vec2 world, glm::ivec2 screen) const {
    return glm::vec2(WorldToScreen(screen) * glm::vec3(world, 1));
}

// --- RenderSystem

void SortForDrawing(std::vector<Renderer*>& renderers) {
    struct Key {
        int order;
        float y, z;
        Renderer* r;
    };
    std::vector<Key> keys;
    keys.reserve(renderers.size());
    for (auto* r : renderers)
        keys.push_back({r->sortingOrder, r->SortY(), r->GetObject().Position().z, r});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (a.y != b.y)
            return a.y > b.y;
        return a.z > b.z;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        renderers[i] = keys[i].r;
}

RenderSystem::RenderSystem(Engine& engine, SpriteLibrary& sprites) : engine_(engine), sprites_(sprites) {
    gRenderSystem = this;
    // The engine's callback can outlive this system, so it checks a weak pointer before it touches
    // `this`.
    std::weak_ptr<bool> alive = alive_;
    engine.OnPhase(Phase::Draw, [this, alive] {
        if (alive.expired())
            return;
        if (drawEveryFrame_)
            DrawFrame();
        else
            SkipFrame();
    });
}

RenderSystem::~RenderSystem() {
    // A newer system may already have taken the place; its pointer is left alone.
    if (gRenderSystem == this)
        gRenderSystem = nullptr;
}

RenderSystem* RenderSystem::Current() {
    return gRenderSystem;
}

int RenderSystem::AddOverlay(std::function<void(RenderContext&)> draw,
                             std::function<void(glm::ivec2 screen)> undrawn) {
    overlays_.push_back({nextOverlay_, std::move(draw), std::move(undrawn)});
    return nextOverlay_++;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](auto& o) { return o.id == id; });
}

void RenderSystem::SkipFrame() {
    GraphicsDevice* device = engine_.device();
    const glm::ivec2 screen = device ? device->Size() : fallbackScreen_;
    for (size_t i = 0; i < overlays_.size(); ++i)
        if (auto undrawn = overlays_[i].undrawn) // an overlay may add or remove overlays
            Engine::Guard(nullptr, "overlay", [&] { undrawn(screen); });
}

void RenderSystem::DrawFrame() {
    GraphicsDevice* device = engine_.device();
    const glm::ivec2 screen = device ? device->Size() : fallbackScreen_;
    list_.Clear();
    list_.SetScreen(screen);
    list_.SetExactQuads(!device || device->DrawsTrimmedSpritesAlike());
    if (auto* fonts = FontLibrary::Current())
        fonts->BeginFrame();
    Camera* camera = Camera::Main();

    RenderContext context{list_};
    context.screen = screen;
    // The library's scale is 0 until sprites are loaded.
    context.spriteScale = std::max(1, sprites_.scale());
    context.sprites = &sprites_;
    if (camera) {
        context.worldToScreen = camera->WorldToScreen(screen);
        context.pixelsPerUnit = camera->PixelsPerUnit(screen);
        order_ = engine_.FindObjectsOfType<Renderer>();
        std::erase_if(order_, [](Renderer* r) { return !r->enabled(); });
        SortForDrawing(order_);
        for (auto* r : order_)
            Engine::Guard(r, "Render", [&] { r->Render(context); });
        order_.clear();
    }
    for (size_t i = 0; i < overlays_.size(); ++i) {
        // Reset state that a renderer may have left, so each overlay starts alike.
        list_.SetBlend(BlendMode::Alpha);
        auto draw = overlays_[i].draw; // an overlay may add or remove overlays
        Engine::Guard(nullptr, "overlay", [&] { draw(context); });
    }
    clear_ = camera ? camera->background : Color{0, 0, 0, 1};
    // Testing drawEveryFrame_ also prevents endless recursion: with it off, PresentLastFrame calls
    // DrawFrame to build the list and must not be called back from here.
    if (device && presentEveryFrame_ && drawEveryFrame_)
        PresentLastFrame();
}

void RenderSystem::PresentLastFrame() {
    GraphicsDevice* device = engine_.device();
    if (!device)
        return;
    if (!drawEveryFrame_)
        DrawFrame();
    scenesNow_.clear();
    for (auto& scene : engine_.scenes())
        if (scene->loaded())
            scenesNow_.push_back(scene.get());
    if (scenesNow_ != scenesPresented_ || letGoUndrawn_) {
        // A scene came or went, or the screen changed wholesale: what this frame doesn't draw is likely
        // the past screen's, let go before the next one's pages are read so that the two are never
        // held at once.
        sprites_.DropPagesUndrawnBy(*device, list_);
        std::swap(scenesPresented_, scenesNow_);
        letGoUndrawn_ = false;
    }
    // Must come before Submit: a page not read yet is still a transparent texel and would draw as
    // nothing.
    sprites_.LoadPagesOf(*device, list_);
    const float shade = list_.ClearShade(); // the dims folded into what they cover
    device->Clear({clear_.r * shade, clear_.g * shade, clear_.b * shade, clear_.a});
    device->Submit(list_);
    device->Present();
}

} // namespace engine
