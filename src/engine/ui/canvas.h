#pragma once
// A canvas is a root of UI: its subtree is laid out on a rectangle the size of the screen (in canvas
// units) and drawn after the world, children in tree order. Canvases draw by sortingOrder, lowest
// first; ties go in the order they were shown. A Canvas inside another canvas's subtree is a root of
// its own and is skipped by the outer one.
#include "engine/core/object.h"
#include "engine/ui/rect.h"

#include <vector>

namespace engine::ui {

class Canvas : public Component {
    COMPONENT(Canvas, Component)
public:
    int sortingOrder = 0;
    // Screen pixels per canvas unit when there is no CanvasScaler.
    float scaleFactor = 1;
    FIELDS(sortingOrder, scaleFactor)

    void OnEnable() override;
    void OnDisable() override;

    // --- computed by the last layout pass
    float scale() const { return scale_; }   // screen pixels per canvas unit
    glm::vec2 size() const { return size_; } // in canvas units
    glm::ivec2 screen() const { return screen_; }
    // Canvas units (y up, origin bottom-left) to screen pixels (y down, origin top-left).
    const glm::mat3& CanvasToScreen() const { return canvasToScreen_; }
    glm::vec2 ToScreen(glm::vec2 canvasPoint) const;
    glm::vec2 ToCanvas(glm::vec2 screenPoint) const;

    // Shown canvases, in the order they were shown.
    static const std::vector<Ref<Canvas>>& All();

private:
    friend class UiSystem;
    float scale_ = 1;
    glm::vec2 size_{0, 0};
    glm::ivec2 screen_{0, 0};
    glm::mat3 canvasToScreen_{1.0f};
    uint64_t shownSerial_ = 0;
};

// Scales its canvas so that a 1920 by 1080 layout fits any screen from 4:3 to 21:9: the scale is a
// logarithmic blend of the width and height ratios, `matchWidthOrHeight` 0 following width and 1 height.
class CanvasScaler : public Component {
    COMPONENT(CanvasScaler, Component)
public:
    glm::vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    FIELDS(referenceResolution, matchWidthOrHeight)
};

// Screen pixels per canvas unit for a screen, a reference resolution and a match between 0 and 1.
float CanvasScaleFor(glm::vec2 screen, glm::vec2 reference, float matchWidthOrHeight);

// The world point behind a UI node's centre: the canvas sits in front of the main camera, so a prop
// can fly from the world to an icon. Without a camera or a placed node it returns the node's position.
glm::vec2 UiToWorld(const Object& node);
// The canvas point in front of a world point, on `canvas` (for placing UI over the world).
glm::vec2 WorldToCanvas(glm::vec2 world, const Canvas& canvas);

} // namespace engine::ui
