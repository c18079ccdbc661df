/*
 * Keeps the shared list of shown canvases and converts points between canvas units, screen pixels
 * and the world. Enabling a canvas appends it and disabling removes it, so the list stays in order
 * of showing. The conversions use the matrix, screen size and placement left by the last layout
 * pass, so their results are only as fresh as that pass.
 */
#include "engine/ui/canvas.h"

#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}
} // namespace

void Canvas::OnEnable() {
    Registry().push_back(this);
}

void Canvas::OnDisable() {
    // Refs whose canvas no longer exists are swept out in the same pass.
    std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return c.Get() == this || !c; });
}

const std::vector<Ref<Canvas>>& Canvas::All() {
    return Registry();
}

glm::vec2 Canvas::ToScreen(glm::vec2 p) const {
    return glm::vec2(canvasToScreen_ * glm::vec3(p, 1));
}

glm::vec2 Canvas::ToCanvas(glm::vec2 p) const {
    return glm::vec2(glm::inverse(canvasToScreen_) * glm::vec3(p, 1));
}

float CanvasScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0)
        return 1;
    const float t = std::clamp(match, 0.0f, 1.0f);
    // Blending logarithms lets opposite ratios cancel: double width and half height at match 0.5
    // give 2^0 = 1, where a plain average would give 1.25.
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

glm::vec2 UiToWorld(const Object& node) {
    const RectTransform* rt = nullptr;
    // The nearest RectTransform at or above the node decides, so a node without one yields its
    // ancestor's centre.
    for (const Object* o = &node; o && !rt; o = o->parent())
        rt = o->GetComponent<RectTransform>();
    Canvas* canvas = rt && rt->placed() ? rt->canvas() : nullptr;
    Camera* camera = Camera::Main();
    if (!canvas || !camera) {
        const glm::vec3 p = node.Position();
        return {p.x, p.y};
    }
    const glm::vec2 centre(rt->CanvasMatrix() * glm::vec3(rt->LocalRect().Center(), 1));
    return camera->ScreenToWorld(canvas->ToScreen(centre), canvas->screen());
}

glm::vec2 WorldToCanvas(glm::vec2 world, const Canvas& canvas) {
    Camera* camera = Camera::Main();
    if (!camera)
        return world;
    return canvas.ToCanvas(camera->WorldToScreenPoint(world, canvas.screen()));
}

} // namespace engine::ui
