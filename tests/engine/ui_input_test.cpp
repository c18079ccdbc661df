// Who the pointer reaches (UI over the world, top canvas first, masks and groups), clicks against
// drags, buttons, toggle groups, scroll views and what the playtest sees as tappable.
#include "engine/physics/collider.h"
#include "engine/ui/pointer.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

std::string NameOf(Object* o) {
    return o ? o->name : "(nothing)";
}

struct HitTest : UiTest {
    Object* MakeCrate(const std::string& name, glm::vec3 position, glm::vec2 size = {1, 1}) {
        Object* o = scene->CreateRoot(name);
        o->transform.localPosition = position;
        o->AddComponent<Collider2D>()->size = size;
        PointerEvents::On(*o);
        return o;
    }
    Object* At(glm::vec2 p) {
        ui->Layout();
        return ui->events().HitTest(p);
    }
};

TEST_F(HitTest, UiBeforeWorldTopCanvasFirstThenLastDrawn) {
    MakeCamera(); // 100 pixels to a unit; the world's origin at the screen's centre
    Object* low = MakeCanvas("Low", 0);
    Object* top = MakeCanvas("Top", 5);
    MakeBox(top, "TopPanel", {-200, 0}, {400, 400});
    Object* lowPanel = MakeBox(low, "LowPanel", {0, 0}, {800, 800});
    MakeBox(low, "Cover", {300, 0}, {200, 200});
    Object* window = MakeNode(low, "Window", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {200, 100});
    window->AddComponent<RectMask>();
    MakeBox(window, "Peek", {0, 0}, {400, 400});
    MakeCrate("Rug", {0.5f, 0, 0});
    MakeCrate("Far", {8, 0, 0});
    const glm::vec2 c(960, 540);

    EXPECT_EQ(NameOf(At(c + glm::vec2(-200, 0))), "TopPanel");
    EXPECT_EQ(NameOf(At(c + glm::vec2(300, 0))), "Cover") << "the later sibling is drawn over";
    EXPECT_EQ(NameOf(At(c + glm::vec2(100, 0))), "LowPanel") << "UI covers the rug";
    EXPECT_EQ(NameOf(At(c + glm::vec2(800, 0))), "Far");
    EXPECT_EQ(NameOf(At({10, 10})), "(nothing)");
    // Peek reaches past its mask only where the mask shows it.
    EXPECT_EQ(NameOf(At(c + glm::vec2(50, -300))), "Peek");
    EXPECT_EQ(NameOf(At(c + glm::vec2(150, -300))), "LowPanel");

    top->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(NameOf(At(c + glm::vec2(-200, 0))), "LowPanel");
    lowPanel->GetComponent<UiImage>()->raycastTarget = false;
    EXPECT_EQ(NameOf(At(c + glm::vec2(40, 0))), "Rug");
    lowPanel->SetActive(false);
    EXPECT_EQ(NameOf(At(c + glm::vec2(300, 0))), "Cover") << "a hidden parent's children don't hide";
}

// Of world objects under the pointer, the one the world draws last wins: the lower ground y,
// then the smaller z.
TEST_F(HitTest, WorldSelectablesNearestFirst) {
    MakeCamera();
    MakeCrate("Back", {6, 0.2f, 0}, {2, 2});
    MakeCrate("Front", {6, -0.2f, 0}, {2, 2});
    const glm::vec2 p(960 + 600, 540);
    EXPECT_EQ(NameOf(At(p)), "Front");
    scene->Find("Front")->transform.localPosition.y = 0.2f;
    scene->Find("Front")->transform.localPosition.z = 1;
    EXPECT_EQ(NameOf(At(p)), "Back") << "same ground y: smaller z is nearer";
    Object* ring = MakeCrate("Ring", {6, 0.2f, -1});
    ring->GetComponent<Collider2D>()->shape = ColliderShape::Circle;
    ring->GetComponent<Collider2D>()->radius = 0.5f;
    EXPECT_EQ(NameOf(At(p)), "Ring");
    EXPECT_EQ(NameOf(At(p + glm::vec2(40, 40))), "Back") << "outside the circle, inside its box";
    // A collider that nothing listens on (a trigger volume) is not picked, so covers nothing.
    scene->CreateRoot("Zone")->AddComponent<Collider2D>()->size = {20, 20};
    EXPECT_EQ(NameOf(At(p)), "Ring");
}

struct ClickTest : UiTest {
    Object* canvas = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Hud");
    }
    Button* MakeButton(Object* parent, const std::string& name, glm::vec2 position,
                       glm::vec2 size = {200, 100}) {
        Object* o = MakeBox(parent, name, position, size);
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([this, name] { log.push_back(name); });
        return b;
    }
};

TEST_F(ClickTest, AClickIsPressAndReleaseOnTheSameTargetWithoutADrag) {
    Button* a = MakeButton(canvas, "A", {-300, 0});
    MakeButton(canvas, "B", {300, 0});
    // A press on the button's icon reaches the button.
    MakeBox(a->object(), "Icon", {0, 0}, {50, 50});
    const glm::vec2 pa = Centre(a->object()), pb = pa + glm::vec2(600, 0);

    Tap(pa + glm::vec2(0, 0));
    Drag(pa, pa + glm::vec2(8, 5), 3);                      // under the threshold: still a click
    Drag(pa + glm::vec2(-60, 0), pa + glm::vec2(60, 0), 3); // a drag within the button: no click
    Drag(pa, pb, 3);                                        // off A onto B: neither
    Press(pb);
    Release(pa);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));

    a->interactable = false;
    Tap(pa);
    a->interactable = true;
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    Tap(pa);
    EXPECT_EQ(log.size(), 2u) << "neither a switched-off button nor one in a switched-off group clicks";
}

TEST_F(ClickTest, HandlersHearDownUpClickInOrderAndBubbleUp) {
    Object* card = MakeBox(canvas, "Card", {0, 0}, {400, 400});
    Object* badge = MakeBox(card, "Badge", {100, 100}, {100, 100});
    auto& events = PointerEvents::On(*card);
    for (auto* signal : {&events.onPointerDown, &events.onPointerUp, &events.onPointerClick,
                         &events.onPointerEnter, &events.onPointerExit}) {
        const char* name = signal == &events.onPointerDown    ? "down"
                           : signal == &events.onPointerUp    ? "up"
                           : signal == &events.onPointerClick ? "click"
                           : signal == &events.onPointerEnter ? "enter"
                                                              : "exit";
        signal->AddListener(
            [this, name](const PointerData& d) { log.push_back(name + (":" + NameOf(d.hit))); });
    }
    Tap(Centre(badge));
    MoveTo({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"enter:Badge", "down:Badge", "up:Badge", "click:Badge",
                                             "exit:(nothing)"}));
}

// The tint of a press shows within its fade even while the game is paused.
TEST_F(ClickTest, PressTintFadesInRealTime) {
    Button* b = MakeButton(canvas, "Play", {0, 0});
    engine.time().timeScale = 0;
    Frame();
    Press(Centre(b->object()));
    Frames(10);
    EXPECT_EQ(b->target()->tint(), b->pressedColor);
    Release(Centre(b->object()));
    MoveTo({1, 1});
    Frames(10);
    EXPECT_EQ(b->target()->tint(), b->normalColor);
    b->transition = Transition::None;
    Press(Centre(b->object()));
    Frames(10);
    EXPECT_EQ(b->target()->tint(), Color::White());
}

// A button looks switched off while a group above it is: groups that come, go, switch or are
// switched off, and the button moving under another group, all show at the next frame.
TEST_F(ClickTest, TheSwitchedOffLookFollowsTheGroupsAbove) {
    Button* b = MakeButton(canvas, "Play", {0, 0});
    b->fadeDuration = 0;
    Object* panel = MakeNode(canvas, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto shown = [&] {
        Frame();
        return b->target()->tint();
    };
    EXPECT_EQ(shown(), b->normalColor);
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_EQ(shown(), b->disabledColor);
    group->interactable = true;
    EXPECT_EQ(shown(), b->normalColor);
    group->interactable = false;
    group->SetEnabled(false);
    EXPECT_EQ(shown(), b->normalColor);
    group->SetEnabled(true);
    EXPECT_EQ(shown(), b->disabledColor);
    engine.Destroy(group);
    Frame(); // it counts until it goes, at the end of the frame
    EXPECT_EQ(shown(), b->normalColor);

    panel->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_EQ(shown(), b->normalColor);
    b->object()->SetParent(panel);
    EXPECT_EQ(shown(), b->disabledColor);
    b->object()->SetParent(canvas);
    EXPECT_EQ(shown(), b->normalColor);
}

TEST_F(ClickTest, SpriteSwapShowsThePressedSprite) {
    sprites["ui/button_green"].id = "ui/button_green";
    sprites["ui/button_green_pressed"].id = "ui/button_green_pressed";
    Button* b = MakeButton(canvas, "Play", {0, 0});
    auto* image = b->GetComponent<UiImage>();
    image->sprite = "ui/button_green";
    b->transition = Transition::SpriteSwap;
    b->pressedSprite = "ui/button_green_pressed";
    Press(Centre(b->object()));
    EXPECT_EQ(image->sprite, "ui/button_green_pressed");
    Release(Centre(b->object()));
    EXPECT_EQ(image->sprite, "ui/button_green");
}

TEST_F(ClickTest, ToggleGroupsKeepOneOn) {
    Object* row = MakeNode(canvas, "Tabs", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 100});
    auto* group = row->AddComponent<ToggleGroup>();
    std::vector<Toggle*> tabs;
    for (int i = 0; i < 3; ++i) {
        Object* o = MakeBox(row, "Tab" + std::to_string(i), {-300.0f + 300 * i, 0}, {200, 100});
        Object* mark = MakeBox(o, "Mark", {0, 0}, {40, 40});
        auto* t = o->AddComponent<Toggle>();
        t->graphic = mark->GetComponent<UiImage>();
        t->SetGroup(group);
        t->onValueChanged.AddListener(
            [this, i](bool on) { log.push_back(std::to_string(i) + (on ? " on" : " off")); });
        tabs.push_back(t);
    }
    Frame(); // the group's Start turns the first on
    EXPECT_TRUE(tabs[0]->isOn);
    EXPECT_TRUE(tabs[0]->graphic->enabled());
    EXPECT_FALSE(tabs[1]->graphic->enabled());

    Tap(Centre(tabs[2]->object()));
    EXPECT_FALSE(tabs[0]->isOn);
    EXPECT_TRUE(tabs[2]->isOn);
    Tap(Centre(tabs[2]->object()));
    EXPECT_TRUE(tabs[2]->isOn) << "the one that is on stays on";
    EXPECT_EQ(log, (std::vector<std::string>{"0 on", "0 off", "2 on"}));

    group->allowSwitchOff = true;
    Tap(Centre(tabs[2]->object()));
    EXPECT_FALSE(group->AnyOn());
    tabs[1]->SetIsOn(true);
    tabs[0]->SetIsOn(true);
    EXPECT_EQ(group->FirstOn(), tabs[0]);
    EXPECT_FALSE(tabs[1]->isOn);

    // Out of a group, a toggle just flips.
    tabs[1]->SetGroup(nullptr);
    Tap(Centre(tabs[1]->object()));
    EXPECT_TRUE(tabs[1]->isOn);
    EXPECT_TRUE(tabs[0]->isOn);
}

// A 400x400 view over a 400x1000 column whose top starts at the view's top.
struct ScrollTest : ClickTest {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<glm::vec2> changes;
    void SetUp() override {
        ClickTest::SetUp();
        Object* view = MakeBox(canvas, "View", {0, 0}, {400, 400});
        view->AddComponent<RectMask>();
        Object* c = MakeNode(view, "Content", {0.5f, 1}, {0.5f, 1}, {0, 0}, {400, 1000}, {0.5f, 1});
        content = &Rt(c);
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->onValueChanged.AddListener([this](glm::vec2 p) { changes.push_back(p); });
        engine.time().timeScale = 0; // a paused game still scrolls
        Frame();
    }
    float Y() const { return content->anchoredPosition.y; }
    glm::vec2 Mid() { return Centre(scroll->object()); }
};

TEST_F(ScrollTest, ElasticEdgesGiveWayThenSpringBack) {
    // Screen y down: dragging down pulls the content's top below the view's top.
    Drag(Mid() - glm::vec2(0, 100), Mid() + glm::vec2(0, 100), 10);
    const float pulled = -Y();
    EXPECT_GT(pulled, 20);
    EXPECT_LT(pulled, 200 - 12) << "past the edge the content moves less than the pointer";
    Frames(60);
    EXPECT_NEAR(Y(), 0, 0.5f);
    EXPECT_EQ(scroll->NormalizedPosition().y, 1) << "at the top";

    // Within the range it follows the pointer exactly (after the drag threshold).
    Press(Mid());
    MoveTo(Mid() - glm::vec2(0, 20));
    MoveTo(Mid() - glm::vec2(0, 320));
    EXPECT_NEAR(Y(), 300, 0.01f);
    Release(Mid() - glm::vec2(0, 320));
}

TEST_F(ScrollTest, ClampedStopsAtTheEnds) {
    scroll->movementType = MovementType::Clamped;
    scroll->inertia = false;
    Drag(Mid() - glm::vec2(0, 100), Mid() + glm::vec2(0, 100), 5);
    EXPECT_EQ(Y(), 0);
    Drag(Mid() + glm::vec2(0, 190), Mid() - glm::vec2(0, 190), 5);
    Drag(Mid() + glm::vec2(0, 190), Mid() - glm::vec2(0, 190), 5);
    EXPECT_NEAR(Y(), 600, 0.01f) << "the bottom of the content at the bottom of the view";
    EXPECT_NEAR(scroll->NormalizedPosition().y, 0, 1e-4f);
}

TEST_F(ScrollTest, FlungContentCoastsAndSlowsInRealTime) {
    Press(Mid());
    for (int i = 1; i <= 4; ++i)
        MoveTo(Mid() - glm::vec2(0, 40.0f * i));
    Release(Mid() - glm::vec2(0, 160));
    const float released = Y();
    Frames(5);
    const float early = Y() - released;
    EXPECT_GT(early, 10) << "it keeps going";
    EXPECT_GT(scroll->velocity().y, 0);
    Frames(5);
    const float later = Y() - released - early;
    EXPECT_LT(later, early) << "and slows";
    Frames(600);
    EXPECT_EQ(scroll->velocity(), glm::vec2(0));
    EXPECT_LE(Y(), 600.5f);
}

TEST_F(ScrollTest, WheelAndNormalizedPosition) {
    PointerEvent wheel;
    wheel.kind = PointerEvent::Kind::Wheel;
    wheel.position = Mid();
    wheel.wheel = {0, -1}; // towards the user: further down the list
    engine.input().Push(wheel);
    Frame();
    EXPECT_NEAR(Y(), scroll->scrollSensitivity, 0.01f);
    wheel.wheel = {0, -20};
    engine.input().Push(wheel);
    Frame();
    EXPECT_NEAR(Y(), 600, 0.01f) << "the wheel stops at the end";

    scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_NEAR(Y(), 300, 0.01f);
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(Y(), 0, 0.01f);
    ASSERT_GE(changes.size(), 3u);
    EXPECT_NEAR(changes.back().y, 1, 1e-4f);
    EXPECT_NEAR(changes[changes.size() - 2].y, 0.5f, 1e-4f);
}

// A button in the list takes a tap, but a drag that starts on it scrolls and doesn't click.
TEST_F(ScrollTest, DraggingOverAButtonScrollsInsteadOfClicking) {
    Button* row = MakeButton(content->object(), "Row", {0, 0}, {400, 100});
    Rt(row->object()).anchorMin = Rt(row->object()).anchorMax = {0.5f, 1};
    Rt(row->object()).pivot = {0.5f, 1};
    Tap(Centre(row->object()));
    EXPECT_EQ(log.size(), 1u);
    const glm::vec2 p = Centre(row->object());
    Press(p);
    MoveTo(p - glm::vec2(0, 30));
    EXPECT_FALSE(row->pressed()) << "the scroll took the pointer";
    MoveTo(p - glm::vec2(0, 90));
    Release(p - glm::vec2(0, 90));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_GT(Y(), 50);
}

TEST_F(ClickTest, TappablesAreWhatATapWouldReach) {
    MakeCamera();
    MakeButton(canvas, "Play", {-600, 0});
    MakeButton(canvas, "Shop", {-300, 0})->interactable = false;
    MakeButton(canvas, "Hidden", {0, 0})->object()->SetActive(false);
    MakeButton(canvas, "Covered", {300, 0});
    Object* panel = MakeCanvas("Popup", 10);
    MakeBox(panel, "Backdrop", {300, 0}, {300, 300});
    Object* faded = MakeNode(panel, "Faded", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {300, 300});
    faded->AddComponent<CanvasGroup>()->alpha = 0;
    MakeButton(faded, "Ghost", {0, 0});
    Object* crate = scene->CreateRoot("Crate");
    crate->transform.localPosition = {0, -3, 0};
    crate->AddComponent<Collider2D>();
    PointerEvents::On(*crate).onPointerClick.AddListener(
        [this](const PointerData&) { log.push_back("crate"); });
    // A round rug out on its own is listed; a mat just behind the crate, whose centre the crate
    // covers, is not.
    Object* rug = scene->CreateRoot("Rug");
    rug->transform.localPosition = {3, -3, 0};
    rug->AddComponent<Collider2D>()->shape = ColliderShape::Circle;
    PointerEvents::On(*rug).onPointerClick.AddListener([this](const PointerData&) { log.push_back("rug"); });
    Object* mat = scene->CreateRoot("Mat");
    mat->transform.localPosition = {0, -2.9f, 0};
    mat->AddComponent<Collider2D>();
    PointerEvents::On(*mat).onPointerClick.AddListener([this](const PointerData&) { log.push_back("mat"); });

    auto taps = ui->events().Tappables();
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps[2].name, "Rug");
    EXPECT_EQ(taps[0].name, "Hud/Play");
    EXPECT_EQ(taps[0].center, glm::vec2(360, 540));
    EXPECT_EQ(taps[0].size, glm::vec2(200, 100));
    EXPECT_EQ(taps[1].name, "Crate");
    EXPECT_EQ(taps[1].center, glm::vec2(960, 840));
    EXPECT_EQ(taps[1].size, glm::vec2(100, 100));
    Tap(taps[1].center);
    EXPECT_EQ(log, std::vector<std::string>{"crate"});
}

// A canvas group counts for the buttons of a canvas nested under it, as it does for its own: the
// buttons of a panel whose host is switched off are not listed, nor are they once the group is
// switched off after a layout.
TEST_F(ClickTest, GroupsAboveANestedCanvasSwitchItsButtonsOff) {
    Object* host = MakeNode(canvas, "Host", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* group = host->AddComponent<CanvasGroup>();
    Object* panel = host->AddChild("Panel");
    panel->AddComponent<Canvas>()->sortingOrder = 5;
    MakeButton(panel, "Inner", {-300, 0});
    MakeButton(canvas, "Outer", {300, 0});
    auto names = [this] {
        std::vector<std::string> out;
        for (auto& t : ui->events().Tappables())
            out.push_back(t.name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Hud/Outer", "Hud/Host/Panel/Inner"}));
    group->interactable = false;
    EXPECT_EQ(names(), std::vector<std::string>{"Hud/Outer"});
    group->interactable = true;
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_TRUE(names().empty());
}

// A screen-wide catcher behind the bubble it closes: its centre is covered, yet a tap beside the
// bubble reaches it, so it is listed at such a point. The button it covers all over is not.
TEST_F(ClickTest, AButtonCoveredAtItsCentreIsTappedWhereItShows) {
    MakeButton(canvas, "Under", {-600, 0});
    Object* popup = MakeCanvas("Popup", 10);
    MakeButton(popup, "Catcher", {0, 0}, {1920, 1080});
    MakeBox(popup, "Bubble", {0, 0}, {600, 300});

    auto taps = ui->events().Tappables();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].name, "Popup/Catcher");
    EXPECT_EQ(taps[0].size, glm::vec2(1920, 1080));
    const glm::vec2 off = glm::abs(taps[0].center - glm::vec2(960, 540));
    EXPECT_TRUE(off.x > 300 || off.y > 150) << "beside the bubble, not on it";
    Tap(taps[0].center);
    EXPECT_EQ(log, std::vector<std::string>{"Catcher"});
}

// A layout notes which nodes have graphics, labels and pointer handlers, and what reads it looks only
// at those: parts added to a node after a layout count from the next, and parts taken away stop.
TEST_F(ClickTest, PartsAddedOrRemovedSinceTheLastLayoutCountAtTheNext) {
    Object* late = MakeNode(canvas, "Late", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    Object* note = MakeNode(canvas, "Note", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {400, 100});
    EXPECT_TRUE(ui->events().Tappables().empty());
    EXPECT_EQ(ui->events().HitTest({960, 540}), nullptr);
    EXPECT_TRUE(ui->VisibleTexts().empty());

    auto* image = late->AddComponent<UiImage>();
    auto* button = late->AddComponent<Button>();
    button->onClick.AddListener([this] { log.push_back("Late"); });
    auto* label = note->AddComponent<Label>();
    label->text = "Hello";
    auto taps = ui->events().Tappables();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].name, "Hud/Late");
    EXPECT_EQ(ui->events().HitTest({960, 540}), late);
    EXPECT_EQ(ui->VisibleTexts(), std::vector<std::string>{"Hello"});
    Tap(taps[0].center);
    EXPECT_EQ(log, std::vector<std::string>{"Late"});

    engine.Destroy(button);
    engine.Destroy(&PointerEvents::On(*late));
    engine.Destroy(image);
    engine.Destroy(label);
    Frame();
    EXPECT_TRUE(ui->events().Tappables().empty());
    EXPECT_EQ(ui->events().HitTest({960, 540}), nullptr);
    EXPECT_TRUE(ui->VisibleTexts().empty());
}

} // namespace
} // namespace uitest
