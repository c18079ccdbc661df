#include "foundation/view/skeleton_graphic.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <vector>

namespace brellow {

void SkeletonGraphic::Draw(engine::ui::UiDrawContext& context) {
    auto* skeleton = GetComponent<engine::SkeletonAnimation>();
    if (!skeleton)
        return;
    thread_local std::vector<engine::SkeletonAnimation::DrawnSlot> drawn;
    skeleton->CollectDrawn(drawn);
    const engine::Color tinted = color * tint_;
    for (auto& d : drawn) {
        const engine::Sprite* sprite = context.ui.FindSprite(*d.sprite);
        if (!sprite)
            continue;
        // The sprite's rectangle around its pivot, y up, in art pixels; corners clockwise from top-left.
        const glm::vec2 size = sprite->size, pivot = sprite->pivot;
        const float left = -pivot.x * size.x, right = (1 - pivot.x) * size.x;
        const float top = pivot.y * size.y, bottom = -(1 - pivot.y) * size.y;
        const glm::vec2 local[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        const glm::mat3 m = context.toScreen * d.matrix;
        glm::vec2 corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = glm::vec2(m * glm::vec3(local[i], 1));
        const float alpha = std::clamp(tinted.a * d.alpha * context.alpha, 0.0f, 1.0f);
        if (alpha <= 0)
            continue;
        context.list.SetTexture(sprite->texture);
        context.list.AddQuad(corners, sprite->uv, tinted.WithAlpha(alpha).ToRGBA8());
    }
}

} // namespace brellow
