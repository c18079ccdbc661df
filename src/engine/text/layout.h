#pragma once
// Laying out a label: wrapping, alignment, shrink-to-fit and <color=#rrggbb>...</color> tags.
#include "engine/text/font.h"

#include <string>
#include <vector>

namespace engine {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextBox {
    float width = 0, height = 0; // canvas pixels
    bool wrap = true;
    TextAlign align = TextAlign::Center;
    bool shrinkToFit = false;
    float minSize = 20;       // smallest size shrinking may reach
    float lineSpacing = 1.0f; // times the font's line height
};

struct PlacedGlyph {
    char32_t codepoint;
    glm::vec2 pen; // canvas pixels from the box's top-left, y down, on the baseline
    Color color;   // from the style or a colour tag
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    float size = 0;          // the size used (smaller than asked when shrunk)
    glm::vec2 extent{0, 0};  // width and height of the laid-out text
    bool overflowed = false; // still doesn't fit the box
};

// Lays out UTF-8 text (bad bytes become U+FFFD) in `box`.
TextLayout LayoutText(Font& font, const std::string& utf8, const TextStyle& style, const TextBox& box);
// Draws a layout whose box's top-left is at canvas point `origin`.
void DrawLayout(DrawList& list, Font& font, const TextLayout& layout, const TextStyle& style,
                glm::vec2 origin, const glm::mat3& canvasToScreen, float screenScale, float alpha);

} // namespace engine
