/*
 * Measures and places the children of rows, columns and grids. Preferred adds up the room a group
 * needs, and Arrange writes the children's anchors, sizes and positions through Place; both start
 * from LaidOutChildren. Positions are worked out from the top-left with y down, and Place turns
 * them into the y-up form. Spare room is shared out by the alignment fractions.
 */
#include "engine/ui/layout_group.h"

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

const std::vector<RectTransform*>& LayoutGroup::LaidOutChildren(Object& self) {
    std::vector<RectTransform*>& out = laidOut_;
    out.clear();
    for (auto& child : self.children()) {
        if (!child->activeInHierarchy() || child->destroyQueued())
            continue;
        // A child with its own enabled canvas is left out and takes no space; with that canvas
        // disabled it is laid out like the others.
        if (auto* canvas = child->GetComponent<Canvas>(); canvas && canvas->enabled())
            continue;
        if (auto* rt = child->GetComponent<RectTransform>())
            out.push_back(rt);
    }
    return out;
}

void LayoutGroup::Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
    // Both anchors sit at the parent's top-left, so sizeDelta is the full size. With a centred
    // pivot, a 100x40 child at (10, 20) gets the position (60, -40).
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    child.anchoredPosition = {topLeft.x + child.pivot.x * size.x,
                              -(topLeft.y + (1 - child.pivot.y) * size.y)};
}

// --- LinearLayout

glm::vec2 LinearLayout::Preferred(Object& self, float, const PreferredSizeFn& childSize) {
    const int main = Axis(), cross = 1 - main;
    const auto& children = LaidOutChildren(self);
    glm::vec2 size(0);
    for (auto* c : children) {
        const glm::vec2 s = childSize(c->GetObject());
        size[main] += s[main];
        size[cross] = std::max(size[cross], s[cross]);
    }
    // The empty check keeps size() - 1 from wrapping. Three children 50 long with spacing 10 need
    // 150 + 20, plus padding.
    if (!children.empty())
        size[main] += spacing * static_cast<float>(children.size() - 1);
    return size + PaddingSize();
}

void LinearLayout::Arrange(Object& self, const UiRect& rect, const PreferredSizeFn& childSize) {
    const int main = Axis(), cross = 1 - main;
    const auto& children = LaidOutChildren(self);
    const glm::vec2 inner = rect.Size() - PaddingSize();
    const glm::vec2 origin(paddingLeft, paddingTop); // from the top-left, y down
    // Fractions of the spare room to leave before the block: across and down.
    const glm::vec2 align = AlignmentFraction(childAlignment);
    const glm::vec2 before(align.x, 1 - align.y);

    std::vector<glm::vec2>& sizes = sizes_;
    // Sizes are gathered in a first pass, because the total must be known before the first child
    // can be placed.
    sizes.clear();
    float total = 0;
    for (auto* c : children) {
        glm::vec2 s = childSize(c->GetObject());
        if (stretchAcross)
            s[cross] = inner[cross];
        total += s[main];
        sizes.push_back(s);
    }
    if (!children.empty())
        total += spacing * static_cast<float>(children.size() - 1);

    // With 200 units inside, a total of 120 and a fraction of 0.5, the block starts 40 past the
    // padding. If the children overflow, the spare room is negative and the same fraction shifts
    // the block back.
    float along = origin[main] + (inner[main] - total) * before[main];
    for (size_t i = 0; i < children.size(); ++i) {
        glm::vec2 topLeft;
        topLeft[main] = along;
        // Across the axis each child is aligned on its own, not as part of the block.
        topLeft[cross] = origin[cross] + (inner[cross] - sizes[i][cross]) * before[cross];
        Place(*children[i], topLeft, sizes[i]);
        along += sizes[i][main] + spacing;
    }
}

// --- GridLayout

glm::ivec2 GridLayout::Cells(int count, float width) const {
    // Also keeps the row division below from dividing by zero, since columns is capped at count.
    if (count <= 0)
        return {0, 0};
    int columns = 1;
    switch (constraint) {
    case GridConstraint::Flexible: {
        const float inner = width - paddingLeft - paddingRight;
        // n cells need n - 1 gaps, so one spacing is added to the width: 320 wide with cells of
        // 100 and spacing 10 gives 330 / 110 = 3 columns. A narrower width still gets one.
        columns = std::max(1, static_cast<int>(std::floor((inner + spacing.x) / (cellSize.x + spacing.x))));
        break;
    }
    case GridConstraint::FixedColumnCount: columns = std::max(1, constraintCount); break;
    case GridConstraint::FixedRowCount: {
        const int rows = std::max(1, constraintCount);
        // Rounds up: 7 cells in 3 rows need 3 columns.
        columns = (count + rows - 1) / rows;
        break;
    }
    }
    // Two children in a five-column grid count as two columns, so the block is aligned by the
    // cells it really fills.
    columns = std::min(columns, count);
    return {columns, (count + columns - 1) / columns};
}

glm::vec2 GridLayout::Preferred(Object& self, float width, const PreferredSizeFn&) {
    const glm::ivec2 cells = Cells(static_cast<int>(LaidOutChildren(self).size()), width);
    const glm::vec2 n(cells);
    // The clamp stops an empty grid from subtracting a gap, leaving just the padding.
    return n * cellSize + glm::max(n - 1.0f, glm::vec2(0)) * spacing + PaddingSize();
}

void GridLayout::Arrange(Object& self, const UiRect& rect, const PreferredSizeFn&) {
    const auto& children = LaidOutChildren(self);
    const glm::ivec2 cells = Cells(static_cast<int>(children.size()), rect.Size().x);
    const glm::vec2 n(cells);
    const glm::vec2 block = n * cellSize + glm::max(n - 1.0f, glm::vec2(0)) * spacing;
    const glm::vec2 inner = rect.Size() - PaddingSize();
    const glm::vec2 align = AlignmentFraction(childAlignment);
    const glm::vec2 start =
        glm::vec2(paddingLeft, paddingTop) + (inner - block) * glm::vec2(align.x, 1 - align.y);
    for (size_t i = 0; i < children.size(); ++i) {
        // With 3 columns, child 4 lands in column 1, row 1. cells.x is at least 1 whenever there
        // is a child.
        const int col = static_cast<int>(i) % cells.x, row = static_cast<int>(i) / cells.x;
        Place(*children[i], start + glm::vec2(col, row) * (cellSize + spacing), cellSize);
    }
}

} // namespace engine::ui
