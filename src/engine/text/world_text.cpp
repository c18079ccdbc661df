/*
 * Draws a string centred on its object, laying it out again only when something that shapes the
 * layout has changed. Render looks up the font, refreshes the cached layout if needed, then draws
 * it through a matrix from art pixels to the screen.
 */
#include "engine/text/world_text.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"

namespace engine {

void WorldText::Render(RenderContext& context) {
    if (text.empty() || color.a <= 0)
        return;
    FontLibrary* fonts = FontLibrary::Current();
    Font* f = fonts ? fonts->Get(font) : nullptr;
    if (!f) {
        // Remembers the reported name, so a missing font logs once and not on every frame.
        if (fonts && missingReported_ != font) {
            missingReported_ = font;
            LogErrorF("{}: no font \"{}\"", GetObject().Path(), font);
        }
        return;
    }
    TextStyle style;
    style.size = fontSize;
    style.color = color;
    style.outline = outline;
    style.outlineColor = outlineColor;
    // Colour is part of the test because each placed glyph stores its own. A new input to
    // LayoutText must be compared here too, or stale text is drawn.
    if (text != laidText_ || font != laidFont_ || fontSize != laidSize_ || outline != laidOutline_ ||
        color.ToRGBA8() != laidColor_) {
        TextBox box; // no size: one line centred on the object
        box.wrap = false;
        box.align = TextAlign::Center;
        layout_ = LayoutText(*f, text, style, box);
        laidText_ = text;
        laidFont_ = font;
        laidSize_ = fontSize;
        laidOutline_ = outline;
        laidColor_ = color.ToRGBA8();
    }
    // Text space: art pixels, y down, centred on the object.
    glm::mat3 textToObject(1.0f);
    textToObject[0][0] = 1.0f / kArtPixelsPerUnit;
    textToObject[1][1] = -1.0f / kArtPixelsPerUnit;
    const glm::mat3 world = GetObject().World().matrix;
    const glm::mat3 toScreen = context.worldToScreen * world * textToObject;
    // The length of the matrix's y column is the object's vertical scale. At 200 screen pixels and
    // 100 art pixels per unit, an unscaled object gives 2.
    const float scale = glm::length(glm::vec2(world[1])) * context.pixelsPerUnit / kArtPixelsPerUnit;
    context.list.SetBlend(BlendMode::Alpha);
    DrawLayout(context.list, *f, layout_, style, {0, 0}, toScreen, scale, 1.0f);
}

} // namespace engine
