/*
 * Drives the animation wrappers and the camera zoom through a running engine and checks what
 * reaches the skeleton, the animator and the camera. Each fixture builds one object holding an
 * engine component and the controller that acts on it; a test calls the controller, advances time
 * with Run or Frame, then reads the engine component back. Clip times and camera sizes are
 * compared with values worked out from the elapsed seconds, so changing a Run length means working
 * out the expectations after it again.
 */
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "foundation/anim/animation_controllers.h"
#include "foundation/camera/camera_zoom_controller.h"
#include "view_support.h"

using namespace brellow;
using brellow::test::EngineFixture;

namespace {

struct AnimationWrappers : EngineFixture {
    engine::SkeletonAnimation* skeleton = nullptr;
    SpineGraphicAnimationController* figure = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        Make("Doors", [&](engine::Object& o) {
            skeleton = o.AddComponent<engine::SkeletonAnimation>();
            skeleton->skeleton = "doors";
            skeleton->useUnscaledTime = true;
            figure = o.AddComponent<SpineGraphicAnimationController>();
        });
    }
    std::string Clip() const { return skeleton->CurrentClip() ? skeleton->CurrentClip()->name : ""; }
    // Needs a clip on track 0, as the result of Current is dereferenced unchecked; Clip, in
    // contrast, gives an empty string when nothing plays.
    float Time() const { return skeleton->Current(0)->time; }
};

TEST_F(AnimationWrappers, PlayIgnoresTheCurrentNameAndDuplicatableRestarts) {
    figure->PlayAnimation("close", false);
    Run(1); // ended, holding its last frame
    figure->PlayAnimation("close", false);
    EXPECT_GT(Time(), 0.9f) << "the same name again does nothing, even once it has ended";
    // This form skips the comparison with currentAnim, so the clip goes back to 0.
    figure->PlayAnimationDuplicatable("close", false);
    EXPECT_EQ(Time(), 0);

    // A queued clip leaves currentAnim alone, so playing its name later still takes.
    figure->AddAnimation("open", false, 0);
    Run(0.6);
    EXPECT_EQ(Clip(), "open");
    EXPECT_EQ(figure->currentAnim, "close");
    // "open" is already running from the queue, but the comparison is with currentAnim, still
    // "close", so the call is accepted and restarts the clip.
    figure->PlayAnimation("open", true);
    EXPECT_EQ(figure->currentAnim, "open");
    EXPECT_EQ(Time(), 0);

    // Non-blend clears first; the speed form plays the new clip faster while the next one plays at 1.
    figure->PlayAnimationNonBlend("idle", true);
    EXPECT_EQ(Clip(), "idle");
    figure->PlayAnimation("close", false, 2.0f);
    Run(0.2);
    // 0.2 s at speed 2 is 0.4 s of clip time.
    EXPECT_NEAR(Time(), 0.4f, 1e-4);
}

TEST_F(AnimationWrappers, PauseSavesTheSpeedAndResumeRestoresIt) {
    figure->Resume(); // before any pause: the speed stays
    EXPECT_EQ(skeleton->timeScale, 1);
    // A speed other than 1 shows that Resume brings back the saved value and not a default.
    skeleton->timeScale = 1.5f;
    figure->PlayAnimation("idle", true);
    figure->Pause();
    Run(0.5);
    EXPECT_EQ(Time(), 0);
    figure->Resume();
    EXPECT_EQ(skeleton->timeScale, 1.5f);
    figure->SetMachineSkin("2");
    Run(0.2);
    // 0.2 s at 1.5 is 0.3 s of clip time, so the skin change neither restarted the clip nor
    // touched its speed.
    EXPECT_NEAR(Time(), 0.3f, 1e-4);
}

TEST_F(AnimationWrappers, StationStatesSkinsShowAtOnceAndPauseFreezes) {
    engine::Animator* animator = nullptr;
    engine::SkeletonAnimation* body = nullptr;
    MecanimAnimationController* station = nullptr;
    Make("Station", [&](engine::Object& o) {
        body = o.AddComponent<engine::SkeletonAnimation>();
        body->skeleton = "doors";
        animator = o.AddComponent<engine::Animator>();
        station = o.AddComponent<MecanimAnimationController>();
    });
    station->PlayAnimation("idle");
    EXPECT_EQ(animator->currentState(), "idle");
    EXPECT_EQ(station->currentAnim, "idle");

    // Reads the sprite of the first drawn slot, so the skeleton must be drawing at least one. No
    // frame runs between the skin calls and these reads.
    auto leftSprite = [&] {
        std::vector<engine::SkeletonAnimation::DrawnSlot> drawn;
        body->CollectDrawn(drawn);
        return *drawn.front().sprite;
    };
    station->SetMachineSkin("2");
    EXPECT_EQ(leftSprite(), "d/left_gold") << "the new skin shows before the next frame";
    // Going back to the first look means the gold seen next comes from asking for level 4 and is
    // not left over from level 2.
    station->SetMachineSkin("1");
    station->SetMachineSkin("4");
    EXPECT_EQ(leftSprite(), "d/left_gold") << "a level past the last look keeps the last one";
    EXPECT_EQ(engine::UnexpectedErrorCount(), 0);

    Run(0.2);
    const float before = body->Current(0)->time;
    station->Pause();
    Run(0.5);
    EXPECT_EQ(body->Current(0)->time, before);
    station->Resume();
    Run(0.2);
    EXPECT_GT(body->Current(0)->time, before);
}

// The camera starts at 5.4, between the zoom-in size of 4 and the zoom-out size of 6, so both
// directions have some way to go.
struct CameraZoom : EngineFixture {
    engine::Camera* camera = nullptr;
    CameraZoomController* zoom = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        Make("Main Camera", [&](engine::Object& o) {
            o.transform.localPosition = {0, 0, -10};
            camera = o.AddComponent<engine::Camera>();
            camera->size = 5.4f;
            zoom = o.AddComponent<CameraZoomController>();
            zoom->zoomInSize = 4;
            zoom->zoomInPos = {1, -1, -10};
            zoom->zoomOutSize = 6;
            zoom->zoomOutPos = {0, 0.5f, -10};
        });
    }
};

// Zooms run in real time, so a paused game still zooms; a new zoom starts from the size of the moment
// it was asked for.
TEST_F(CameraZoom, ZoomsInRealTimeFromTheSizeAtTheCall) {
    ASSERT_EQ(CameraZoomController::Instance(), zoom);
    engine.time().timeScale = 0;
    zoom->ZoomOut(0);
    Run(0.4);
    const float midway = camera->size;
    // Halfway from 5.4 to 6.
    EXPECT_NEAR(midway, 5.7f, 0.05f);
    // The argument is a delay: the zoom-in starts 0.5 s from now but keeps the present size, about
    // 5.7, as its starting point.
    zoom->ZoomIn(0.5f);
    Run(0.4);
    EXPECT_NEAR(camera->size, 6, 1e-4) << "the zoom-out ends while the zoom-in waits";
    Run(0.1 + 0.4);
    // The first 0.1 s uses up the delay and 0.4 s is half the zoom, giving about 4.85. Starting
    // from 6 instead would give 5, outside the tolerance.
    EXPECT_NEAR(camera->size, midway + (4 - midway) * 0.5f, 0.05f);
    Run(0.5);
    EXPECT_NEAR(camera->size, 4, 1e-4);
    const glm::vec3 p = camera->GetObject().Position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, -1, 1e-4);
}

TEST_F(CameraZoom, ShakesAroundItsPlaceAndReturns) {
    engine.time().timeScale = 0;
    engine::Object& o = camera->GetObject();
    // A place that is neither zoom position, so ending here shows that the shake returns to where
    // it began.
    o.transform.localPosition = {2, 3, -10};
    zoom->StartRoutine(zoom->Shake(0.5f, 2));
    float furthest = 0;
    bool moved = false;
    // 30 frames of 0.025 s make 0.75 s, enough to outlast the 0.5 s shake. Positions are sampled
    // before each frame, and the resting place is checked after the loop.
    for (int i = 0; i < 30; ++i) {
        const glm::vec3 p = o.Position();
        furthest = std::max({furthest, std::abs(p.x - 2), std::abs(p.y - 3)});
        moved |= p.x != 2 || p.y != 3;
        EXPECT_EQ(p.z, -10);
        engine.Frame(0.025);
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(furthest, 0.2f + 1e-5f);
    EXPECT_EQ(o.Position(), glm::vec3(2, 3, -10));
}

} // namespace
