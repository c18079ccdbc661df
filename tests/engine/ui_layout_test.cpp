// Anchors, pivots and the canvas scale across screens, and rows, columns, grids and fitters.
#include "engine/ui/layout_group.h"
#include "ui_fixture.h"

#include <cmath>

namespace uitest {
namespace {

void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
    EXPECT_NEAR(r.max.x, max.x, 0.01f) << what;
    EXPECT_NEAR(r.max.y, max.y, 0.01f) << what;
}

TEST(CanvasScale, BlendsWidthAndHeightLogarithmically) {
    struct Case {
        glm::vec2 screen;
        float match, scale;
    } cases[] = {
        {{1920, 1080}, 0.5f, 1},
        {{1280, 720}, 0.0f, 2.0f / 3},
        {{1280, 720}, 1.0f, 2.0f / 3},
        {{3840, 2160}, 0.5f, 2},                // high DPI: everything drawn twice as large
        {{1440, 1080}, 1.0f, 1},                // 4:3 following height
        {{1440, 1080}, 0.0f, 0.75f},            // 4:3 following width
        {{1440, 1080}, 0.5f, std::sqrt(0.75f)}, // halfway in log space, not in linear
        {{2520, 1080}, 0.5f, std::sqrt(2520.0f / 1920)},
        {{2520, 1080}, 2.0f, 1}, // clamped to height
    };
    for (auto& c : cases)
        EXPECT_NEAR(CanvasScaleFor(c.screen, {1920, 1080}, c.match), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

// The same layout on 4:3, 16:9 and 21:9 screens: a height-matched canvas is 1080 tall and as wide as
// the screen's shape, and each node keeps to its anchors.
TEST_F(UiTest, AnchorsAndPivotsHoldAcrossAspectRatios) {
    Object* canvas = MakeCanvas("Hud");
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        // Expected corners, as fractions of the canvas size plus canvas units.
        glm::vec2 minFraction, minOffset, maxFraction, maxOffset;
    } cases[] = {
        {"TopRightBadge",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -30},
         {100, 50},
         {1, 1},
         {-120, -80},
         {1, 1},
         {-20, -30}},
        {"BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 120}, {0, 0}, {20, 10}, {1, 0}, {-20, 130}},
        {"PanelByItsTopLeft",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 1},
         {-300, 200},
         {600, 400},
         {0.5f, 0.5f},
         {-300, -200},
         {0.5f, 0.5f},
         {300, 200}},
        {"LeftColumn", {0, 0}, {0, 1}, {0, 0.5f}, {40, 0}, {200, -100}, {0, 0}, {40, 50}, {0, 1}, {240, -50}},
        {"MiddleHalf",
         {0.25f, 0},
         {0.75f, 1},
         {0.2f, 0.7f},
         {10, 0},
         {0, 0},
         {0.25f, 0},
         {10, 0},
         {0.75f, 1},
         {10, 0}},
    };
    for (auto& c : cases)
        MakeNode(canvas, c.name, c.anchorMin, c.anchorMax, c.position, c.size, c.pivot);

    for (glm::ivec2 screen : {glm::ivec2(1440, 1080), glm::ivec2(1920, 1080), glm::ivec2(2520, 1080)}) {
        ui->SetScreenSize(screen);
        ui->Layout();
        const glm::vec2 size = canvas->GetComponent<Canvas>()->size();
        EXPECT_NEAR(size.y, 1080, 0.01f);
        EXPECT_NEAR(size.x, screen.x, 0.01f);
        for (auto& c : cases)
            ExpectRect(Rt(canvas->Child(c.name)).Rect(), c.minFraction * size + c.minOffset,
                       c.maxFraction * size + c.maxOffset,
                       std::string(c.name) + " at " + std::to_string(screen.x));
    }
}

// On a 4K screen a canvas unit is two pixels; screen rectangles have y down.
TEST_F(UiTest, ScreenRectsScaleAndFlipY) {
    Object* canvas = MakeCanvas("Hud", 0, 0.5f);
    Object* badge = MakeNode(canvas, "Badge", {1, 1}, {1, 1}, {-20, -30}, {200, 50}, {1, 1});
    ui->SetScreenSize({3840, 2160});
    ui->Layout();
    ExpectRect(Rt(badge).ScreenRect(), {3400, 60}, {3800, 160}, "badge");
    EXPECT_EQ(Rt(badge).canvas(), canvas->GetComponent<Canvas>());
}

// An object's scale and rotation act about its node's pivot, and carry to its children; an object
// without a RectTransform fills its parent.
TEST_F(UiTest, TransformScaleActsAboutThePivot) {
    Object* canvas = MakeCanvas("Hud");
    Object* panel = MakeNode(canvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    Object* group = panel->AddChild("Group"); // no RectTransform
    Object* corner = MakeNode(group, "Corner", {1, 1}, {1, 1}, {0, 0}, {100, 100}, {1, 1});
    panel->transform.localScale = {0.5f, 0.5f, 1};
    ui->Layout();
    const glm::vec2 c(960, 540);
    ExpectRect(Rt(panel).Rect(), c - 100.0f, c + 100.0f, "panel");
    ExpectRect(Rt(corner).Rect(), c + 50.0f, c + 100.0f, "corner");

    panel->transform.localScale = {1, 1, 1};
    panel->transform.localRotation = 90;
    ui->Layout();
    // Turned a quarter counter-clockwise, the top-right corner goes to the top-left.
    ExpectRect(Rt(corner).Rect(), c + glm::vec2(-200, 100), c + glm::vec2(-100, 200), "turned corner");
}

// A canvas sits in front of the camera: a node's centre has a world point behind it, for props that
// fly to an icon, and a world point has a canvas point in front of it.
TEST_F(UiTest, NodesHaveAWorldPointBehindThem) {
    Camera* camera = MakeCamera();
    camera->GetObject().transform.localPosition = {2, 1, -10};
    Object* canvas = MakeCanvas("Hud");
    Object* coins = MakeNode(canvas, "Coins", {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {1, 1});
    Object* icon = coins->AddChild("Icon"); // fills Coins
    EXPECT_EQ(UiToWorld(*icon), glm::vec2(0, 0)) << "not placed yet: its own position";
    ui->Layout();
    // The centre is at canvas (1850, 1025), screen (1850, 55): 100 pixels to a unit from the camera.
    const glm::vec2 world = UiToWorld(*icon);
    EXPECT_NEAR(world.x, 2 + 8.9f, 1e-4f);
    EXPECT_NEAR(world.y, 1 + 4.85f, 1e-4f);
    const glm::vec2 back = WorldToCanvas(world, *canvas->GetComponent<Canvas>());
    EXPECT_NEAR(back.x, 1850, 1e-3f);
    EXPECT_NEAR(back.y, 1025, 1e-3f);
}

struct LayoutTest : UiTest {
    Object* list = nullptr;
    std::vector<Object*> items;
    void MakeList(glm::vec2 size, std::vector<glm::vec2> itemSizes) {
        Object* canvas = MakeCanvas("Hud");
        list = MakeNode(canvas, "List", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size, {0, 1});
        for (size_t i = 0; i < itemSizes.size(); ++i)
            items.push_back(
                MakeNode(list, "Item" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, itemSizes[i]));
    }
    // An item's corners from the list's top-left, y down.
    UiRect FromTopLeft(Object* item) {
        const UiRect l = Rt(list).Rect(), r = Rt(item).Rect();
        return {{r.min.x - l.min.x, l.max.y - r.max.y}, {r.max.x - l.min.x, l.max.y - r.min.y}};
    }
};

TEST_F(LayoutTest, ColumnStacksWithPaddingSpacingAndAlignment) {
    MakeList({400, 400}, {{100, 50}, {100, 60}, {80, 70}});
    auto* column = list->AddComponent<VerticalLayout>();
    column->paddingLeft = 10, column->paddingRight = 20, column->paddingTop = 30, column->paddingBottom = 40;
    column->spacing = 5;
    ui->Layout();
    ExpectRect(FromTopLeft(items[0]), {10, 30}, {110, 80}, "first");
    ExpectRect(FromTopLeft(items[1]), {10, 85}, {110, 145}, "second");
    ExpectRect(FromTopLeft(items[2]), {10, 150}, {90, 220}, "third");

    // Centred in the inner box (370 by 330): the block of 190 starts 70 down.
    column->childAlignment = Alignment::Center;
    ui->Layout();
    ExpectRect(FromTopLeft(items[0]), {145, 100}, {245, 150}, "centred first");
    ExpectRect(FromTopLeft(items[2]), {155, 220}, {235, 290}, "centred third");

    column->stretchAcross = true;
    items[1]->SetActive(false); // hidden children take no room
    ui->Layout();
    ExpectRect(FromTopLeft(items[0]), {10, 132.5f}, {380, 182.5f}, "stretched first");
    ExpectRect(FromTopLeft(items[2]), {10, 187.5f}, {380, 257.5f}, "stretched third");
}

TEST_F(LayoutTest, RowAlignsAcrossAndFitterSizesToContents) {
    MakeList({100, 100}, {{100, 50}, {60, 80}});
    auto* row = list->AddComponent<HorizontalLayout>();
    row->spacing = 10;
    row->paddingLeft = row->paddingRight = row->paddingTop = row->paddingBottom = 5;
    row->childAlignment = Alignment::Bottom;
    auto* fitter = list->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = FitMode::PreferredSize;
    fitter->verticalFit = FitMode::PreferredSize;
    ui->Layout();
    EXPECT_EQ(Rt(list).Rect().Size(), glm::vec2(180, 90));
    // The list keeps its pivot (top-left) where it was.
    EXPECT_EQ(Rt(list).Rect().min, glm::vec2(960, 540 - 90));
    ExpectRect(FromTopLeft(items[0]), {5, 35}, {105, 85}, "short item sits on the bottom");
    ExpectRect(FromTopLeft(items[1]), {115, 5}, {175, 85}, "tall item");
}

// A scroll view's content: a grid that wraps to the width it has and grows downwards.
TEST_F(LayoutTest, GridWrapsToItsWidthAndFitsItsHeight) {
    MakeList({340, 10}, std::vector<glm::vec2>(7, glm::vec2(1, 1)));
    auto* grid = list->AddComponent<GridLayout>();
    grid->cellSize = {100, 100};
    grid->spacing = {10, 10};
    list->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    ui->Layout();
    EXPECT_EQ(grid->Cells(7, 340), glm::ivec2(3, 3));
    EXPECT_NEAR(Rt(list).Rect().Size().y, 320, 0.01f);
    ExpectRect(FromTopLeft(items[0]), {0, 0}, {100, 100}, "first cell");
    ExpectRect(FromTopLeft(items[4]), {110, 110}, {210, 210}, "fifth cell");
    ExpectRect(FromTopLeft(items[6]), {0, 220}, {100, 320}, "seventh cell");

    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 2;
    ui->Layout();
    EXPECT_NEAR(Rt(list).Rect().Size().y, 430, 0.01f);
    ExpectRect(FromTopLeft(items[3]), {110, 110}, {210, 210}, "fourth cell of two columns");
}

// A vertical list whose rows fit their own labels.
TEST_F(LayoutTest, NestedFittersSizeRowsToTheirText) {
    MakeList({300, 10}, {});
    auto* column = list->AddComponent<VerticalLayout>();
    column->stretchAcross = true;
    list->AddComponent<ContentSizeFitter>();
    for (const char* text : {"one", "two lines\nof text"}) {
        Object* row = MakeNode(list, text, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 0});
        auto* label = row->AddComponent<Label>();
        label->text = text;
        label->fontSize = 40;
        row->AddComponent<ContentSizeFitter>();
    }
    ui->Layout();
    ui->Layout(); // the rows' labels know their width from the first pass
    EXPECT_NEAR(Rt(list->Child("one")).Rect().Size().y, 50, 0.01f);
    EXPECT_NEAR(Rt(list->Child("two lines\nof text")).Rect().Size().y, 100, 0.01f);
    EXPECT_NEAR(Rt(list).Rect().Size().y, 150, 0.01f);
}

} // namespace
} // namespace uitest
