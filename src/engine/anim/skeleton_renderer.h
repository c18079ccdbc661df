#pragma once
// Draws the SkeletonAnimation on the same object: each slot's sprite in slot order at its bone, tinted
// by the renderer's colour. Sorted by the object's ground y: the skeleton's feet.
#include "engine/anim/skeleton_animation.h"
#include "engine/render/renderer.h"

#include <functional>

namespace engine {

class SkeletonRenderer : public Renderer {
    COMPONENT(SkeletonRenderer, Renderer)
public:
    void Render(RenderContext& context) override;
};

using SpriteFinder = std::function<const Sprite*(const std::string&)>;
// Appends a skeleton's quads to the context's list. Sprites `find` doesn't know are left out.
// The four screen corners (clockwise from top-left) of a slot's sprite placed by `artToScreen`, its
// pivot at the slot's bone.
void SlotCorners(const Sprite& sprite, const glm::mat3& artToScreen, glm::vec2 corners[4]);
void DrawSkeleton(const SkeletonAnimation& skeleton, Color tint, RenderContext& context,
                  const SpriteFinder& find);

} // namespace engine
