#pragma once
// Rows, columns and grids that place their shown children (those with a RectTransform), and a fitter
// that sizes a node to what its contents ask for (the content of a scroll view). They run inside the
// layout pass, before the children are placed. A laid-out child is anchored at its parent's top-left;
// its size comes from its own ContentSizeFitter (on the axes it fits), else from its sizeDelta.
#include "engine/core/object.h"
#include "engine/ui/rect.h"

#include <functional>
#include <vector>

namespace engine::ui {

class RectTransform;

// The size a node asks for (its preferred size), as the layout pass works it out.
using PreferredSizeFn = std::function<glm::vec2(Object& child)>;

class LayoutGroup : public Component {
    COMPONENT(LayoutGroup, Component)
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Alignment childAlignment = Alignment::TopLeft;
    FIELDS(paddingLeft, paddingRight, paddingTop, paddingBottom, childAlignment)

    // The size the group needs for its children; `width` is its current width (grids wrap to it).
    virtual glm::vec2 Preferred(Object& self, float width, const PreferredSizeFn& childSize) = 0;
    // Sizes and places the children inside `rect` (the group's node, in its own units).
    virtual void Arrange(Object& self, const UiRect& rect, const PreferredSizeFn& childSize) = 0;

    // The shown children with a RectTransform, in sibling order. Kept in the group until its next call
    // (the layout pass asks at every frame).
    const std::vector<RectTransform*>& LaidOutChildren(Object& self);

protected:
    glm::vec2 PaddingSize() const { return {paddingLeft + paddingRight, paddingTop + paddingBottom}; }
    // Places a child's rectangle with its top-left at `topLeft` (from the parent's top-left, y down).
    static void Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size);

private:
    std::vector<RectTransform*> laidOut_;
};

// A row (Horizontal) or column (Vertical): children in sibling order, `spacing` apart. The block is
// aligned by childAlignment; `stretchAcross` makes each child fill the other axis.
class LinearLayout : public LayoutGroup {
    COMPONENT(LinearLayout, LayoutGroup)
public:
    float spacing = 0;
    bool stretchAcross = false;
    FIELDS(spacing, stretchAcross)

    glm::vec2 Preferred(Object& self, float width, const PreferredSizeFn& childSize) override;
    void Arrange(Object& self, const UiRect& rect, const PreferredSizeFn& childSize) override;

protected:
    virtual int Axis() const = 0; // 0: along x, 1: along y

private:
    std::vector<glm::vec2> sizes_; // Arrange's, kept for the next frame's
};

class HorizontalLayout : public LinearLayout {
    COMPONENT(HorizontalLayout, LinearLayout)

protected:
    int Axis() const override { return 0; }
};

class VerticalLayout : public LinearLayout {
    COMPONENT(VerticalLayout, LinearLayout)

protected:
    int Axis() const override { return 1; }
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Cells of `cellSize`, filled left to right, then top to bottom. Flexible fits as many columns as
// the width holds.
class GridLayout : public LayoutGroup {
    COMPONENT(GridLayout, LayoutGroup)
public:
    glm::vec2 cellSize{100, 100};
    glm::vec2 spacing{0, 0};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;
    FIELDS(cellSize, spacing, constraint, constraintCount)

    glm::vec2 Preferred(Object& self, float width, const PreferredSizeFn& childSize) override;
    void Arrange(Object& self, const UiRect& rect, const PreferredSizeFn& childSize) override;
    // Columns and rows for `count` cells in `width`.
    glm::ivec2 Cells(int count, float width) const;
};

enum class FitMode { Unconstrained, PreferredSize };

// Sizes its node to its preferred size: its group's needs, or a Label's text.
class ContentSizeFitter : public Component {
    COMPONENT(ContentSizeFitter, Component)
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;
    FIELDS(horizontalFit, verticalFit)
};

} // namespace engine::ui

ENUM_NAMES(engine::ui::GridConstraint, Flexible, FixedColumnCount, FixedRowCount)
ENUM_NAMES(engine::ui::FitMode, Unconstrained, PreferredSize)
