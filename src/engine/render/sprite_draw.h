#pragma once
// Sprite quads for the world and the canvases alike. Both describe a sprite by a rectangle in a y-down
// space of art pixels and a matrix from that space to the screen.
#include "engine/render/sprite.h"

namespace engine {

// Draws the whole sprite over the quad `corners` (screen points, clockwise from the sprite's top-left):
// only its trim, where that lies in the quad.
void DrawSpriteQuad(DrawList& list, const Sprite& sprite, const glm::vec2 corners[4], uint32_t color);
// Fills the rectangle at `topLeft` of `size` with the whole sprite.
void DrawSprite(DrawList& list, const Sprite& sprite, const glm::mat3& toScreen, glm::vec2 topLeft,
                glm::vec2 size, uint32_t color);
// Fills the rectangle with the sprite's nine slices: corners keep their art size times `borderScale`,
// edges stretch one way and the middle both. Borders shrink together when the rectangle is smaller.
void DrawNineSlice(DrawList& list, const Sprite& sprite, const glm::mat3& toScreen, glm::vec2 topLeft,
                   glm::vec2 size, uint32_t color, float borderScale = 1);

} // namespace engine
