#pragma once
// Text drawn in the world at its object, centred on it: the number over a station, a coin count over
// a guest. Sizes are in art pixels (100 to a world unit), so the text scales with the camera's zoom and
// with its object, and is rasterised at the size it takes on screen.
#include "engine/render/renderer.h"
#include "engine/text/layout.h"

#include <string>

namespace engine {

class WorldText : public Renderer {
    COMPONENT(WorldText, Renderer)
public:
    std::string text;
    std::string font = "body_bold"; // a font of the FontLibrary
    float fontSize = 36;
    float outline = 0;
    Color outlineColor{0.29f, 0.17f, 0.31f, 1};
    FIELDS(text, font, fontSize, outline, outlineColor)

    void SetText(std::string t) { text = std::move(t); }
    OPERATIONS(SetText)

    void Render(RenderContext& context) override;

private:
    TextLayout layout_;
    std::string laidText_, laidFont_;
    float laidSize_ = -1, laidOutline_ = -1;
    uint32_t laidColor_ = 0;
    std::string missingReported_;
};

} // namespace engine
