/*
 * Turns the transforms stored by the layout pass into axis-aligned bounds on the canvas or the
 * screen, and walks up the object tree to ask canvas groups about interaction.
 */
#include "engine/ui/rect_transform.h"

#include "engine/ui/canvas.h"

#include <algorithm>

namespace engine::ui {

glm::vec2 AlignmentFraction(Alignment a) {
    const int i = static_cast<int>(a);
    const int column = i % 3, row = i / 3;
    // Row 0 is the top, so the height counts down from 1: BottomLeft is 6, column 0 and row 2,
    // giving {0, 0}.
    return {column * 0.5f, 1.0f - row * 0.5f};
}

namespace {
UiRect Bounds(const glm::mat3& m, const UiRect& r) {
    const glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    // Starting from a real corner, not from zero, keeps the origin from being counted into the
    // box.
    UiRect out{glm::vec2(m * glm::vec3(corners[0], 1)), glm::vec2(m * glm::vec3(corners[0], 1))};
    for (auto& c : corners) {
        const glm::vec2 p(m * glm::vec3(c, 1));
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}
} // namespace

Canvas* RectTransform::canvas() const {
    return canvas_.Get();
}

UiRect RectTransform::Rect() const {
    return Bounds(toCanvas_, local_);
}

UiRect RectTransform::ScreenRect() const {
    Canvas* c = canvas_.Get();
    return Bounds(c ? c->CanvasToScreen() * toCanvas_ : toCanvas_, local_);
}

bool GroupsAllowInteraction(const Object& object) {
    for (const Object* o = &object; o; o = o->parent())
        for (auto& c : o->components())
            if (c->Type().IsA(CanvasGroup::StaticType()) && c->enabled() &&
                !static_cast<const CanvasGroup&>(*c).interactable)
                return false;
    return true;
}

} // namespace engine::ui
