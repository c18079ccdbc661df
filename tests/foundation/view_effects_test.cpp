/*
 * Puts small view components on objects in a test scene, drives them with screen sizes, taps and
 * game time, and checks the transform or scaler values that result. The first test calls the match
 * function directly and needs no scene; the others run on the UI fixture. Where an object is
 * created inactive, its components and settings go in first, and activating it starts the
 * behaviour with everything in place. Expected values are worked out from the numbers set in each
 * test, with tolerances where a result depends on how frames fall.
 */
#include "foundation/view/view_effects.h"
#include "ui_support.h"

using namespace brellow;

namespace {

// The points for 4:3, 16:10 and 16:9 lie on one line, (ratio - 4/3) * 9/7: 16:10 gives 0.2667 *
// 9/7 = 0.343 and 16:9 gives 4/7. By 1.78, barely wider than 16:9, the match is already 1, so the
// two neighbouring cases pin down a jump. Squarer screens stay at 0 and wider ones at 1.
TEST(CanvasDynamicAdjust, MatchFollowsTheScreensShape) {
    const struct {
        float ratio, match;
    } cases[] = {
        {4.0f / 3, 0}, {16.0f / 10, 0.343f}, {16.0f / 9, 4.0f / 7}, {1.78f, 1}, {21.0f / 9, 1}, {1, 0},
    };
    for (auto c : cases)
        EXPECT_NEAR(CanvasMatchFor(c.ratio), c.match, 1e-3) << c.ratio;
}

struct ViewEffects : test::UiFixture {};

TEST_F(ViewEffects, CanvasScalerTakesTheMatchWhenShown) {
    // 1920 / 1200 is 1.6, the 16:10 case above, hence the 0.343 expected of the scaler.
    ui->SetScreenSize({1920, 1200});
    engine::Object* o = scene->CreateRoot("Popup");
    o->SetActive(false);
    o->AddComponent<engine::ui::Canvas>();
    auto* scaler = o->AddComponent<engine::ui::CanvasScaler>();
    o->AddComponent<CanvasDynamicAdjust>();
    o->SetActive(true);
    Run(0.02);
    EXPECT_NEAR(scaler->matchWidthOrHeight, 0.343f, 1e-3);
}

// The column's own rectangle is the wide one; a screen narrower than 3:2 takes the narrow one, and
// a resized window changes it back and forth.
TEST_F(ViewEffects, NarrowScreenRectFollowsTheWindowsShape) {
    // Starting on a narrow screen matters: the wide rectangle given to the node has to be
    // remembered before the narrow one first replaces it, or the second step has nothing to go
    // back to.
    ui->SetScreenSize({1024, 768});
    engine::Object* column = Node("Column", {-150, -134}, {200, 720});
    column->SetActive(false);
    auto* fit = column->AddComponent<NarrowScreenRect>();
    fit->narrowPosition = {-150, -34};
    fit->narrowSize = {200, 520};
    column->SetActive(true);
    auto* rect = column->GetComponent<engine::ui::RectTransform>();
    // The sizes alternate between the two shapes, so each step has to change the rectangle.
    // 1199x800 is 1.499, just under the 3:2 limit, and still counts as narrow.
    const struct {
        glm::ivec2 screen;
        bool narrow;
    } steps[] = {
        {{1024, 768}, true},  {{1680, 720}, false}, {{1280, 960}, true},
        {{1440, 900}, false}, {{1199, 800}, true},  {{1280, 720}, false},
    };
    for (auto step : steps) {
        ui->SetScreenSize(step.screen);
        Run(0.04);
        EXPECT_EQ(rect->anchoredPosition, step.narrow ? glm::vec2(-150, -34) : glm::vec2(-150, -134))
            << step.screen.x << "x" << step.screen.y;
        EXPECT_EQ(rect->sizeDelta, step.narrow ? glm::vec2(200, 520) : glm::vec2(200, 720))
            << step.screen.x << "x" << step.screen.y;
    }
}

// A tap within the first half second of game time is ignored; the next one after that removes it.
TEST_F(ViewEffects, TapToDestroyWaitsHalfASecond) {
    engine::Object* hint = scene->CreateRoot("Hint");
    hint->AddComponent<TapToDestroy>();
    Run(0.1);
    Tap({50, 50});
    Run(0.1);
    EXPECT_EQ(scene->FindRoot("Hint"), hint);
    // With real time the second tap would come after more than a second and remove the hint; with
    // game time only about 0.2 s have passed, so it must stay.
    engine.time().timeScale = 0;
    Run(1); // paused: game time stands still
    Tap({50, 50});
    EXPECT_EQ(scene->FindRoot("Hint"), hint);
    engine.time().timeScale = 1;
    // Brings game time to about 0.6 s, past the half second, so the next tap counts.
    Run(0.4);
    Tap({50, 50});
    Run(0.02);
    EXPECT_EQ(scene->FindRoot("Hint"), nullptr);
}

TEST_F(ViewEffects, IslandFollowKeepsWithinReach) {
    engine::Object* island = Node("Island", {250, 0}, {10, 10});
    engine::Object* cloud = Node("Cloud", {0, 30}, {10, 10});
    auto* follow = cloud->AddComponent<IslandFollow>();
    follow->island = island->GetComponent<engine::ui::RectTransform>();
    // The handler is called by hand, so the cloud is checked without running a frame. An island at
    // 250 takes the cloud only to 50, while one at -60 takes it to -30; the cloud's own y of 30
    // becomes 0.
    follow->OnScrollValueChanged();
    EXPECT_EQ(cloud->GetComponent<engine::ui::RectTransform>()->anchoredPosition, glm::vec2(50, 0));
    island->GetComponent<engine::ui::RectTransform>()->anchoredPosition.x = -60;
    follow->OnScrollValueChanged();
    EXPECT_EQ(cloud->GetComponent<engine::ui::RectTransform>()->anchoredPosition, glm::vec2(-30, 0));
}

// A bounce goes up to 1.15 of the recorded scale, down to 0.93 and back, in 0.4 s of game time.
TEST_F(ViewEffects, TweenScaleBouncesItsTargetsBack) {
    engine::Object* sign = scene->CreateRoot("Sign");
    // A scale other than 1 shows that the bounce multiplies the recorded scale: 2 * 1.15 = 2.3 at
    // the top and 2 * 0.93 = 1.86 at the bottom.
    sign->transform.localScale = {2, 2, 1};
    engine::Object* tapped = scene->CreateRoot("Tapped");
    tapped->SetActive(false);
    auto* bounce = tapped->AddComponent<TweenScale>();
    bounce->targets = {engine::Ref<engine::Object>(sign)};
    tapped->SetActive(true);
    Run(0.02);
    bounce->Bounce();
    float top = 0, bottom = 10;
    // Steps frame by frame because the extremes lie in the middle of the bounce. Thirty frames of
    // 0.02 s make 0.6 s, enough for the 0.4 s bounce to end and settle.
    for (int i = 0; i < 30; ++i) {
        engine.Frame(0.02);
        top = std::max(top, sign->transform.localScale.x);
        bottom = std::min(bottom, sign->transform.localScale.x);
    }
    EXPECT_NEAR(top, 2.3f, 0.01f);
    EXPECT_NEAR(bottom, 1.86f, 0.01f);
    EXPECT_NEAR(sign->transform.localScale.x, 2, 1e-4);
}

TEST_F(ViewEffects, SpinsTrackAndFly) {
    engine::Object* wheel = scene->CreateRoot("Wheel");
    wheel->SetActive(false);
    wheel->AddComponent<MoveObject>()->speed = 90;
    wheel->SetActive(true);
    engine::Object* mirrored = scene->CreateRoot("Mirrored");
    mirrored->SetActive(false);
    // Turned to face the other way, the object must spin to -90 instead of 90 at the same speed.
    // The tolerance of 2 degrees covers one 0.02 s frame, which is 1.8 degrees at this speed.
    mirrored->transform.localYaw = 180.5f;
    mirrored->AddComponent<MoveObject>()->speed = 90;
    mirrored->SetActive(true);

    engine::Object* target = scene->CreateRoot("Guest");
    target->transform.localPosition = {3, 4, 0};
    engine::Object* bubble = scene->CreateRoot("Bubble");
    bubble->transform.localPosition = {0, 0, -2};
    bubble->SetActive(false);
    auto* tracking = bubble->AddComponent<TrackingObject>();
    tracking->objectForTrackingName = "Guest";
    // The expected place is the guest's x and y plus this offset, (3, 5.5), while the bubble keeps
    // its own z of -2.
    tracking->offset = {0, 1.5f, 0};
    bubble->SetActive(true);

    // The path is in the bird's parent's space: a flock over a scrolled map moves with the map.
    engine::Object* sky = scene->CreateRoot("Sky");
    sky->transform.localPosition = {100, 0, 0};
    engine::Object* bird = sky->AddChild("Bird");
    bird->SetActive(false);
    auto* flight = bird->AddComponent<BirdController>();
    // Under a sky at x 100 this path runs from 90 to 110 in world space. At even speed the bird
    // would be at 100 half way through its time, so a position below that shows the easing.
    flight->path = {{-10, 3}, {0, 4}, {10, 3}};
    flight->flyTime = 2;
    flight->delay = 0.5f;
    bird->SetActive(true);

    Run(1);
    EXPECT_NEAR(wheel->transform.localRotation, 90, 2);
    EXPECT_NEAR(mirrored->transform.localRotation, -90, 2);
    EXPECT_EQ(bubble->Position(), glm::vec3(3, 5.5f, -2));
    EXPECT_GT(bird->Position().x, 90);
    EXPECT_LT(bird->Position().x, 100) << "eased: not yet half way after half its flight";
    EXPECT_GT(bird->transform.localRotation, 0) << "faces up the path's rise";
    // At 2.6 s in all, the 2 s flight and the 0.5 s delay are both over, so the bird is again
    // within one unit of its start at 90.
    Run(1.6);
    EXPECT_LT(bird->Position().x, 91) << "back at the start for its next flight";
}

} // namespace
