/*
 * Turns a posed skeleton into screen quads. DrawSkeleton collects the slots to draw, SlotCorners
 * maps each sprite's rectangle from art pixels to the screen, and the tinted quads join the
 * context's list in collected order.
 */
#include "engine/anim/skeleton_renderer.h"
#include "engine/render/sprite_draw.h"

namespace engine {

void SlotCorners(const Sprite& sprite, const glm::mat3& artToScreen, glm::vec2 corners[4]) {
    // The sprite's rectangle around its pivot, y up, in art pixels.
    const glm::vec2 size = sprite.size, pivot = sprite.pivot;
    // A 20 x 30 sprite with pivot (0.5, 0) gets left -10, right 10, top 0 and bottom -30: the
    // pivot lands on the origin, and pivot.y counts down from the top edge.
    const float left = -pivot.x * size.x, right = (1 - pivot.x) * size.x;
    const float top = pivot.y * size.y, bottom = -(1 - pivot.y) * size.y;
    const glm::vec2 local[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i)
        corners[i] = glm::vec2(artToScreen * glm::vec3(local[i], 1));
}

void DrawSkeleton(const SkeletonAnimation& skeleton, Color tint, RenderContext& context,
                  const SpriteFinder& find) {
    thread_local std::vector<SkeletonAnimation::DrawnSlot> drawn;
    skeleton.CollectDrawn(drawn);
    if (drawn.empty())
        return;
    const glm::mat3 artToWorld = skeleton.GetObject().World().matrix *
                                 glm::mat3(glm::vec3(1 / kArtPixelsPerUnit, 0, 0),
                                           glm::vec3(0, 1 / kArtPixelsPerUnit, 0), glm::vec3(0, 0, 1));
    // Read right to left: art pixels shrink to world units, the object's matrix places them, then
    // the camera's applies.
    const glm::mat3 toScreen = context.worldToScreen * artToWorld;
    // A glow drawn just before must not leave its additive blending on the figure.
    context.list.SetBlend(BlendMode::Alpha);
    for (auto& d : drawn) {
        const Sprite* sprite = find(*d.sprite);
        if (!sprite)
            continue;
        glm::vec2 corners[4];
        SlotCorners(*sprite, toScreen * d.matrix, corners);
        Color c = tint;
        c.a *= d.alpha;
        DrawSpriteQuad(context.list, *sprite, corners, c.ToRGBA8());
    }
}

} // namespace engine
