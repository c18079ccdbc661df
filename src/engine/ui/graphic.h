#pragma once
// What a canvas draws: images and labels. Each draws its node's rectangle in tree order, multiplied
// by its colour, a Selectable's tint and the alpha of the CanvasGroups above it.
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/render/device.h"
#include "engine/render/sprite.h"
#include "engine/text/layout.h"
#include "engine/ui/rect.h"

#include <string>

namespace engine::ui {

class UiSystem;

// Handed to a graphic when its node is drawn.
struct UiDrawContext {
    DrawList& list;
    UiSystem& ui;
    glm::mat3 toScreen{1.0f}; // the node's units to screen pixels
    UiRect rect;              // the node's rectangle in its own units
    float screenScale = 1;    // screen pixels per node unit
    float canvasScale = 1;    // screen pixels per canvas unit, without the scales of the nodes above
    float alpha = 1;          // from the CanvasGroups above
};

class Graphic : public Component {
    COMPONENT(Graphic, Component)
public:
    Color color = Color::White();
    // Whether it takes the pointer (and so covers what is under it).
    bool raycastTarget = true;
    FIELDS(color, raycastTarget)

    virtual void Draw(UiDrawContext& context) = 0;
    // Multiplied into `color` by a Selectable's transition; not part of the scene.
    void SetTint(Color tint) { tint_ = tint; }
    Color tint() const { return tint_; }
    void SetColor(Color c) { color = c; }
    void SetAlpha(float a) { color.a = a; }
    OPERATIONS(SetAlpha)

protected:
    Color tint_ = Color::White();
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts: Left or Right for Horizontal, Bottom or Top for Vertical, any for Radial360.
enum class FillOrigin { Bottom, Right, Top, Left };

// A sprite (or a plain colour when `sprite` is empty) over the node's rectangle.
//
// Sliced keeps the sprite's nine-slice borders at their art size (1 art pixel to a canvas unit) and
// stretches the middle; borders shrink together when the rectangle is smaller than they are. Filled
// shows `fillAmount` of the sprite: a bar from an edge, or a pie swept from an edge's middle.
//
// `greyed` draws it as unavailable, with nothing baked. The screen multiplies a sprite's colours
// channel by channel and can't mix them, so no tint or extra pass turns coloured art grey. Instead the
// image's own colour is desaturated (a tinted white sprite goes fully grey), then multiplied by
// `kGreyedTint`: a cool grey that dims it, at part alpha so that it fades into the panel behind and
// loses most of its colour there. A button that is switched off should rather swap to the kit's grey
// art (Selectable's SpriteSwap with a disabledSprite).
class Image : public Graphic {
    COMPONENT(Image, Graphic)
public:
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool greyed = false;
    FIELDS(sprite, type, fillMethod, fillOrigin, fillAmount, fillClockwise, preserveAspect, greyed)

    void SetSprite(std::string id) { sprite = std::move(id); }
    void SetFillAmount(float amount);
    void SetGreyed(bool on) { greyed = on; }
    OPERATIONS(SetSprite, SetFillAmount, SetGreyed)

    static constexpr Color kGreyedTint{0.72f, 0.72f, 0.76f, 0.55f};
    // The colour the vertices get, before group alpha.
    Color VertexColor() const;
    void Draw(UiDrawContext& context) override;

private:
    std::string missingReported_;
};

// Text in the node's rectangle. `<color=#rrggbb>...</color>` recolours a run. With shrinkToFit the size
// steps down to `minSize` until the text fits; text that still doesn't fit is reported (overflowed()).
class Label : public Graphic {
    COMPONENT(Label, Graphic)
public:
    Label() { raycastTarget = false; }
    std::string text;
    std::string font = "body";
    float fontSize = 36;
    float outline = 0;
    Color outlineColor{0.29f, 0.17f, 0.31f, 1};
    Alignment alignment = Alignment::Center;
    bool wrap = true;
    bool shrinkToFit = false;
    float minSize = 20;
    float lineSpacing = 1;
    FIELDS(text, font, fontSize, outline, outlineColor, alignment, wrap, shrinkToFit, minSize, lineSpacing)

    void SetText(std::string t) { text = std::move(t); }
    OPERATIONS(SetText)

    // The layout in the node's current box (laid out again only when something changed); nullptr when
    // the font is missing.
    const TextLayout* Layout();
    // Still too big for its box at the smallest allowed size.
    bool overflowed();
    // The size the text asks for, wrapped at `maxWidth` when wrapping (0: the current width).
    glm::vec2 PreferredSize(float maxWidth = 0);
    // The text without colour tags.
    std::string PlainText() const;
    Font* ResolveFont();

    // A caret and a selection drawn with the text, in codepoints of `text` (set by an InputField).
    struct EditMarks {
        bool visible = false;
        bool caretOn = false;
        int caret = 0;
        int selectionStart = 0, selectionEnd = 0;
        Color caretColor{0.29f, 0.17f, 0.31f, 1};
        Color selectionColor{0.55f, 0.75f, 1.0f, 0.6f};
    };
    EditMarks edit;
    // The caret's x in the box (from its left edge) before codepoint `index`, for single-line text.
    float CaretX(int index);
    // The codepoint boundary nearest to `x` (from the box's left edge).
    int IndexAtX(float x);

    void Draw(UiDrawContext& context) override;

private:
    friend class UiSystem;
    TextStyle Style() const;
    TextBox Box(glm::vec2 size) const;
    void DrawMarks(UiDrawContext& context, const TextLayout& layout, Font& font);
    // Screen pixels per node unit that pick the glyphs' raster size for text `size` tall. Text that
    // holds its size on screen is rasterised at that size exactly. Text whose size changes from one
    // frame to the next (a scale or size tween) keeps one raster size for as long as its quads only
    // stretch that raster a little or shrink it, so that it is not rasterised again every frame.
    float RasterScale(const UiDrawContext& context, float size);
    // What the cached layout was made from.
    struct LayoutKey {
        std::string text, font;
        float fontSize = 0, outline = 0, minSize = 0, lineSpacing = 0;
        uint32_t color = 0;
        Alignment alignment = Alignment::Center;
        bool wrap = false, shrinkToFit = false;
        glm::vec2 box{0, 0};
        bool operator==(const LayoutKey&) const = default;
    };
    bool KeyMatches() const;
    glm::vec2 boxSize_{0, 0};
    LayoutKey cachedKey_;
    TextLayout layout_;
    bool hasLayout_ = false;
    std::string missingReported_;
    // The text's height on screen when last drawn, and in which frame; the raster height held while
    // that height changes (0 while it holds still).
    float drawnPixels_ = 0;
    uint64_t drawnFrame_ = 0;
    float heldPixels_ = 0;
};

// Desaturated towards its luminance by `amount` (0..1).
Color Desaturate(Color c, float amount);

} // namespace engine::ui

ENUM_NAMES(engine::ui::ImageType, Simple, Sliced, Filled)
ENUM_NAMES(engine::ui::FillMethod, Horizontal, Vertical, Radial360)
ENUM_NAMES(engine::ui::FillOrigin, Bottom, Right, Top, Left)
