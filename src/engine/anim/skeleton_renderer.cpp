/*
 * Draws the SkeletonAnimation beside it through DrawSkeleton, with sprites from the current
 * RenderSystem's library, and draws nothing if either is absent.
 */
#include "engine/anim/skeleton_renderer.h"

namespace engine {

void SkeletonRenderer::Render(RenderContext& context) {
    auto* skeleton = GetComponent<SkeletonAnimation>();
    auto* system = RenderSystem::Current();
    if (!skeleton || !system)
        return;
    const SpriteLibrary& sprites = system->sprites();
    DrawSkeleton(*skeleton, color, context, [&sprites](const std::string& id) { return sprites.Find(id); });
}

} // namespace engine
