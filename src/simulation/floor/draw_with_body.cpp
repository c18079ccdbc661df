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
    for (auto* r : renderers_) {
        r->sortingOrder = under->sortingOrder;
        r->useSortPoint = true;
        r->sortPointY = under->SortY() - inFront;
    }
}

} // namespace brellow
