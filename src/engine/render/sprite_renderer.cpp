/*
 * Draws a component's sprite by building a matrix from art pixels to the screen and passing the
 * rectangle to DrawNineSlice or DrawSprite. Render resolves the sprite's name first, and Resolve
 * keeps the pointer until the name or the library's generation changes.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/log.h"
#include "engine/render/sprite_draw.h"

namespace engine {

namespace {
constexpr float kArtPixelsPerUnit = 100;
}

const Sprite* SpriteRenderer::Resolve(const SpriteLibrary& library) {
    // A failed lookup is cached too, as nullptr. The last name warned about is remembered, so a
    // new generation that still lacks it logs nothing more.
    if (cachedId_ != sprite || cachedGeneration_ != library.generation()) {
        cachedId_ = sprite;
        cachedGeneration_ = library.generation();
        cached_ = sprite.empty() ? nullptr : library.Find(sprite);
        if (!cached_ && !sprite.empty() && library.scale() != 0 && warned_ != sprite) {
            warned_ = sprite;
            LogWarningF("{}: no sprite {}", GetObject().Path(), sprite);
        }
    }
    return cached_;
}

glm::vec2 SpriteRenderer::WorldSize(const Sprite& s) const {
    return size.x > 0 && size.y > 0 ? size : s.size / kArtPixelsPerUnit;
}

void SpriteRenderer::Render(RenderContext& context) {
    if (!context.sprites)
        return;
    const Sprite* s = Resolve(*context.sprites);
    if (!s || color.a <= 0)
        return;
    // Art pixels, y down, origin at the pivot, mirrored when flipped.
    glm::mat3 artToObject(1.0f);
    artToObject[0][0] = (flipX ? -1.0f : 1.0f) / kArtPixelsPerUnit;
    artToObject[1][1] = -1.0f / kArtPixelsPerUnit;
    const glm::mat3 toScreen = context.worldToScreen * GetObject().World().matrix * artToObject;
    const glm::vec2 drawn = WorldSize(*s) * kArtPixelsPerUnit;
    // The pivot is a fraction of the drawn size: (0.5, 0.5) on 100 by 50 art pixels puts the top
    // left at (-50, -25).
    const glm::vec2 topLeft = -s->pivot * drawn;
    const uint32_t rgba = color.ToRGBA8();
    context.list.SetBlend(additive ? BlendMode::Additive : BlendMode::Alpha);
    if (size.x > 0 && size.y > 0 && s->HasSlice())
        DrawNineSlice(context.list, *s, toScreen, topLeft, drawn, rgba);
    else
        DrawSprite(context.list, *s, toScreen, topLeft, drawn, rgba);
}

} // namespace engine
