#include "simulation/floor/draw_with_body.h"

#include "engine/render/renderer.h"

namespace brellow {

void DrawWithBody::OnEnable() {
    Follow();
}

void DrawWithBody::Update() {
    Follow();
}

void DrawWithBody::Follow() {
    engine::Object* owner = body ? body.Get() : GetObject().parent();
    // The body's renderer and the carried ones stand as found until the owner changes or a renderer
    // comes, goes or moves anywhere.
    if (owner != owner_ || !foundAt_ || *foundAt_ < engine::Renderer::StaticType().treeVersion) {
        owner_ = owner;
        foundAt_ = engine::TreeVersion();
        under_ = owner ? owner->GetComponent<engine::Renderer>() : nullptr;
        renderers_.clear();
        if (under_)
            GetObject().GetComponentsInChildren<engine::Renderer>(renderers_, true);
    }
    const engine::Renderer* under = under_;
    if (!under)
        return;
    // The body is read once: it is not one of the renderers it carries, so setting those leaves it be.
    const int order = under->sortingOrder;
    const float sortY = under->SortY() - inFront;
    for (auto* r : renderers_) {
        r->sortingOrder = order;
        r->useSortPoint = true;
        r->sortPointY = sortY;
    }
}

} // namespace brellow
