#pragma once
// Where a UI node sits on its canvas, and what its subtree inherits: group alpha and masks.
//
// A node's rectangle is set by anchors on its parent's rectangle (0..1 across and up), a pivot inside
// itself, the pivot's offset from the anchors and the size beyond the anchors' span:
//
//   anchor box   = parent rect at anchorMin .. anchorMax
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box at `pivot` + anchoredPosition (+ the object's transform.localPosition)
//
// The object's transform.localScale and localRotation turn and scale the node about its pivot, so
// tweens of scale and rotation work on UI as they do in the world. An object inside a canvas without a
// RectTransform fills its parent. Everything is in canvas units, y up, and is computed each frame
// before hit testing and before drawing.
#include "engine/core/object.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class Canvas;

class RectTransform : public Component {
    COMPONENT(RectTransform, Component)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0, 0};
    glm::vec2 sizeDelta{100, 100};
    FIELDS(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)

    // Shorthands for setting up by code.
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    // --- computed by the last layout pass
    // The bounds on the canvas, in canvas units (y up, origin bottom-left of the canvas).
    UiRect Rect() const;
    // The bounds on the screen, in pixels (y down; `min` is the top-left).
    UiRect ScreenRect() const;
    // The rectangle around the pivot, in this node's own units.
    UiRect LocalRect() const { return local_; }
    // This node's units to canvas units.
    const glm::mat3& CanvasMatrix() const { return toCanvas_; }
    Canvas* canvas() const;
    // Whether a layout pass has placed this node since it was last shown.
    bool placed() const { return placed_; }
    // The anchoredPosition that the last layout pass used (the node has moved by the difference since).
    glm::vec2 LaidOutPosition() const { return laidOutPosition_; }

    void OnDisable() override { placed_ = false; }

private:
    friend class UiSystem;
    glm::mat3 toCanvas_{1.0f};
    UiRect local_;
    Ref<Canvas> canvas_;
    glm::vec2 laidOutPosition_{0, 0};
    bool placed_ = false;
};

// Multiplies alpha and ANDs interactable and blocksRaycasts down its subtree.
class CanvasGroup : public Component {
    COMPONENT(CanvasGroup, Component)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    FIELDS(alpha, interactable, blocksRaycasts)
};

// Clips what its children draw to its rectangle, and hides them from the pointer outside it. Nested
// masks intersect. The mask's own graphics are not clipped.
class RectMask : public Component {
    COMPONENT(RectMask, Component)
};

// Whether every CanvasGroup from `object` up allows interaction.
bool GroupsAllowInteraction(const Object& object);

} // namespace engine::ui
