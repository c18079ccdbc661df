/*
 * Draws a skeletal animation as UI by turning each drawn slot into a sprite quad in the context's
 * draw list. It needs a SkeletonAnimation on the same object and skips slots whose sprite isn't
 * found.
 */
#include "foundation/view/skeleton_graphic.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/render/sprite_draw.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <vector>

namespace brellow {

void SkeletonGraphic::Draw(engine::ui::UiDrawContext& context) {
    auto* skeleton = GetComponent<engine::SkeletonAnimation>();
    if (!skeleton)
        return;
    // Kept between calls, so skeletons drawn on one thread share its storage.
    thread_local std::vector<engine::SkeletonAnimation::DrawnSlot> drawn;
    skeleton->CollectDrawn(drawn);
    const engine::Color tinted = color * tint_;
    for (auto& d : drawn) {
        const engine::Sprite* sprite = context.ui.FindSprite(*d.sprite);
        if (!sprite)
            continue;
        glm::vec2 corners[4];
        engine::SlotCorners(*sprite, context.toScreen * d.matrix, corners);
        // The three opacities multiply: 0.5, 0.5 and 1 give 0.25.
        const float alpha = std::clamp(tinted.a * d.alpha * context.alpha, 0.0f, 1.0f);
        if (alpha <= 0)
            continue;
        engine::DrawSpriteQuad(context.list, *sprite, corners, tinted.WithAlpha(alpha).ToRGBA8());
    }
}

} // namespace brellow
