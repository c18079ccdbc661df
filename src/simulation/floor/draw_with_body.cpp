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
    const auto* under = owner ? owner->GetComponent<engine::Renderer>() : nullptr;
    if (!under)
        return;
    renderers_.clear();
    GetObject().GetComponentsInChildren<engine::Renderer>(renderers_, true);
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
