#include "tutorial/tutorial_pointer.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace brellow {
namespace {

engine::ui::Canvas* CanvasOf(const engine::Object& object) {
    for (const engine::Object* o = &object; o; o = o->parent())
        if (auto* canvas = o->GetComponent<engine::ui::Canvas>())
            return canvas;
    return nullptr;
}

bool IsUi(const engine::Object& object) {
    return object.GetComponent<engine::ui::RectTransform>() != nullptr;
}

// Shown: active in the tree, and drawing its picture when it has one.
bool Shows(const engine::Object* object) {
    if (!object || !object->activeInHierarchy())
        return false;
    if (auto* graphic = object->GetComponent<engine::ui::Graphic>())
        return graphic->enabled();
    return true;
}

// The middle of what a tap on a floor object hits (its collider), else its position.
glm::vec2 WorldCentre(const engine::Object& object) {
    if (auto* collider = object.GetComponentInChildren<engine::Collider2D>())
        return collider->Center();
    return glm::vec2(object.Position());
}

} // namespace

engine::Object* TutorialPointer::Target() const {
    if (auto* second = thenTarget.Get(); second && Shows(thenWhen.Get()))
        return second;
    if (auto* t = target.Get())
        return t;
    if (targetName.empty())
        return nullptr;
    return engine::Engine::Get().FindObject(targetName);
}

void TutorialPointer::OnEnable() {
    Follow();
}

void TutorialPointer::Update() {
    Follow();
}

void TutorialPointer::Follow() {
    engine::Object* aim = Target();
    auto* rect = GetObject().GetComponent<engine::ui::RectTransform>();
    engine::ui::Canvas* canvas = CanvasOf(GetObject());
    onTarget_ = Shows(aim) && rect && canvas;
    // Nothing to point at (not there yet, gone, or a control whose picture is off, such as the frame
    // of a hand slot once its item is thrown away): the hand and its light wait unseen.
    if (hideWithoutTarget)
        for (auto& child : GetObject().children())
            if (auto* graphic = child->GetComponent<engine::ui::Graphic>())
                graphic->SetEnabled(onTarget_);
    if (!onTarget_)
        return;
    const glm::vec2 world = IsUi(*aim) ? engine::ui::UiToWorld(*aim) : WorldCentre(*aim);
    // Canvas points count from the canvas's bottom left corner.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = engine::ui::WorldToCanvas(world, *canvas) + offset;
}

} // namespace brellow
