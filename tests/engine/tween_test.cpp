/*
 * Checks easing curves, tweens and splines by stepping a real engine with a fixed frame time and
 * comparing what the setters and callbacks saw. Tween tests share a fixture with one scene and one
 * root object, Box. Each starts tweens with a target, a range, a length in seconds and a setter,
 * runs a counted number of frames, then compares call counts and values. Nearly all expected
 * counts follow from 16 frames to the second and from tweens stepping in the order they were
 * created. The curve and spline tests need no engine.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 16; // exact in binary, so sums of steps land on whole seconds

// Has no behaviour of its own; it gives a tween a component as target, which can be destroyed
// apart from its object.
struct Counter : Component {
    COMPONENT(Counter, Component)
};

// Starts a tween from its Start hook, inside a frame.
struct Starter : Component {
    COMPONENT(Starter, Component)
public:
    // Borrowed, and the setter follows it without a check, so a test must set it between
    // AddComponent and the first frame, when Start runs.
    std::vector<float>* out = nullptr;
    void Start() override {
        Tween::To(object(), 5.0f, 6.0f, 1.0f, [this](float v) { out->push_back(v); });
    }
};

struct TweenTest : ::testing::Test {
    // gtest builds a fresh fixture for each test, so each has its own engine. The Tween::Count
    // checks rely on no tween carrying over from an earlier test, such as the endless loop in
    // LoopsAndYoyoPlayTheirCount.
    Engine engine{Engine::Config{}};
    Scene* scene = nullptr;
    Object* obj = nullptr;
    void SetUp() override {
        // Comes before the scene is made, so that an error logged while loading it also counts in
        // TearDown.
        ResetErrorCounts();
        engine.RegisterScene("Test", [](Scene&) {});
        scene = engine.LoadScene("Test");
        obj = scene->CreateRoot("Box");
    }
    // Must not run a frame: tweens still alive here may hold references to locals of the test
    // body, which are already gone.
    void TearDown() override { EXPECT_EQ(UnexpectedErrorCount(), 0); }
    void Frames(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum's name table, so a curve added there is covered without a change here. The
    // comparisons are exact because a finished tween has to land on its end value, not near it.
    for (auto [ease, name] : EnumNames<Ease>::names) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(ApplyEase(ease, 0), 0);
        EXPECT_EQ(ApplyEase(ease, 1), 1);
        EXPECT_EQ(ApplyEase(ease, -0.5f), 0) << "clamped below";
        EXPECT_EQ(ApplyEase(ease, 1.5f), 1) << "clamped above";
    }
}

TEST(Ease, CurvesHaveTheirShape) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Worked values: EaseIn at 0.5 is 1 - cos(45°) = 0.29289 and EaseOut is sin(45°) = 0.70711.
    // InOutQuad at 0.25 is 2 * 0.25² = 0.125, and at 0.75 its mirror, 1 - 0.125 = 0.875.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},       {Ease::EaseIn, 0.5f, 0.29289f},
        {Ease::EaseOut, 0.5f, 0.70711f},  {Ease::EaseInOut, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},    {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},   {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(ApplyEase(c.ease, c.t), c.expected, 1e-4f) << EnumName(c.ease) << " at " << c.t;
    // The back and elastic curves leave the 0..1 range on the way.
    EXPECT_LT(ApplyEase(Ease::InBack, 0.2f), 0);
    EXPECT_GT(ApplyEase(Ease::OutBack, 0.8f), 1);
    EXPECT_LT(ApplyEase(Ease::InOutBack, 0.1f), 0);
    EXPECT_GT(ApplyEase(Ease::InOutBack, 0.9f), 1);
    EXPECT_GT(ApplyEase(Ease::OutElastic, 0.1f), 1);
}

TEST_F(TweenTest, EasesToTheEndOnTimeAndCompletesOnce) {
    std::vector<float> values;
    int completed = 0;
    Tween t = Tween::To(obj, 0.0f, 10.0f, 1.0f, [&](float v) { values.push_back(v); })
                  .Ease(Ease::InQuad)
                  .OnComplete([&] { ++completed; });
    Frames(8);
    // A tween made outside a frame moves in the very next one, so values[i] belongs to (i + 1) /
    // 16 s. values[3] is at 0.25 s: 0.25² = 0.0625 of the way to 10, or 0.625.
    ASSERT_EQ(values.size(), 8u);
    EXPECT_FLOAT_EQ(values[3], 10 * 0.25f * 0.25f); // half a second in, eased
    EXPECT_EQ(completed, 0);
    Frames(8);
    EXPECT_FLOAT_EQ(values.back(), 10);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsAlive());
    Frames(4);
    EXPECT_EQ(values.size(), 16u) << "nothing after the end";
    EXPECT_EQ(completed, 1);
    t.Kill(); // a handle on an ended tween is harmless
}

TEST_F(TweenTest, TypedSettersForVectorsAndColours) {
    glm::vec2 v2{};
    glm::vec3 v3{};
    Color c{};
    // The type is spelled out because a braced list gives the compiler nothing to deduce it from;
    // the Color call below names its type in the arguments.
    Tween::To<glm::vec2>(obj, {0, 0}, {2, 4}, 0.5f, [&](const glm::vec2& v) { v2 = v; });
    Tween::To<glm::vec3>(obj, {0, 0, 0}, {1, 2, 3}, 0.5f, [&](const glm::vec3& v) { v3 = v; });
    Tween::To(obj, Color{0, 0, 0, 0}, Color{1, 0.5f, 0, 1}, 0.5f, [&](const Color& v) { c = v; });
    Frames(4);
    EXPECT_FLOAT_EQ(v2.y, 2);
    EXPECT_FLOAT_EQ(v3.z, 1.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    Frames(4);
    EXPECT_EQ(v2, glm::vec2(2, 4));
    EXPECT_EQ(c, (Color{1, 0.5f, 0, 1}));
}

TEST_F(TweenTest, CreatedInAFrameShowsItsStartThenMovesNextFrame) {
    std::vector<float> values;
    obj->AddComponent<Starter>()->out = &values;
    Frames(1);
    // The one call in the creating frame passes the start value without advancing. The 16 frames
    // after it make up the full second, hence 17 calls in all.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FLOAT_EQ(values[0], 5);
    Frames(16);
    EXPECT_FLOAT_EQ(values.back(), 6);
    EXPECT_EQ(values.size(), 17u);
}

TEST_F(TweenTest, DelayAndRealtimeAtTimeScaleZero) {
    engine.time().timeScale = 0;
    std::vector<float> game, real;
    bool realDone = false;
    Tween::To(obj, 0.0f, 1.0f, 0.5f, [&](float v) { game.push_back(v); });
    Tween::To(obj, 0.0f, 1.0f, 0.5f, [&](float v) { real.push_back(v); })
        .Delay(0.25f)
        .Realtime()
        .OnComplete([&] { realDone = true; });
    // The delay is 4 frames long. Three stay silent; the fourth lands exactly on its end and calls
    // the setter with progress 0. Eight more frames play the 0.5 s.
    Frames(3);
    EXPECT_TRUE(real.empty()) << "nothing before the delay is over";
    Frames(1);
    ASSERT_EQ(real.size(), 1u);
    EXPECT_FLOAT_EQ(real[0], 0);
    Frames(8);
    EXPECT_TRUE(realDone);
    EXPECT_FLOAT_EQ(real.back(), 1);
    // Game tweens are still stepped at time scale 0, just by no time. Without this check the loop
    // below would pass on an empty list.
    ASSERT_FALSE(game.empty());
    for (float v : game)
        EXPECT_EQ(v, 0) << "game time stands still at time scale 0";
    engine.time().timeScale = 1;
    // Eight frames are exactly the whole 0.5 s, so this also shows that the frames at scale 0
    // added nothing.
    Frames(8);
    EXPECT_FLOAT_EQ(game.back(), 1);
}

TEST_F(TweenTest, LoopsAndYoyoPlayTheirCount) {
    struct Case {
        int count;
        bool yoyo;
        float endValue;
        int framesToComplete; // at 1/16 s a frame, a quarter-second play
    };
    // Without yoyo each play ends at 1. With it every second play runs backwards, so an even count
    // ends at 0 and an odd one at 1.
    const Case cases[] = {{1, false, 1, 4}, {3, false, 1, 12}, {2, true, 0, 8}, {3, true, 1, 12}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " yoyo " << c.yoyo);
        // Starts at -1, a value the tween never gives, so the end value 0 of the two-play yoyo can
        // only have come from the setter.
        float value = -1, peak = 0;
        int completed = 0, frames = 0;
        Tween t = Tween::To(obj, 0.0f, 1.0f, 0.25f,
                            [&](float v) {
                                value = v;
                                peak = std::max(peak, v);
                            })
                      .Loop(c.count, c.yoyo)
                      .OnComplete([&] { ++completed; });
        // The cap of 100 frames turns a tween that never ends into a failed count instead of a
        // hung test.
        while (t.IsAlive() && frames < 100) {
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToComplete);
        EXPECT_EQ(completed, 1);
        EXPECT_FLOAT_EQ(value, c.endValue);
        EXPECT_FLOAT_EQ(peak, 1);
    }
    // Yoyo comes back through the same values; a frame that spans a turn lands on the right side.
    float value = 0;
    Tween::To(obj, 0.0f, 1.0f, 0.25f, [&](float v) { value = v; }).Loop(-1, true);
    // Five frames are 0.3125 s, which is 0.0625 s into the backward play: 1 - 0.0625 / 0.25 =
    // 0.75.
    Frames(5);
    EXPECT_FLOAT_EQ(value, 0.75f);
    Frames(1, 0.5); // game time is cut to the 0.1 s frame cap: 0.3125 + 0.1 into the second play
    // 0.4125 s in all is 0.1625 s into the backward play, 0.65 of it, so about 0.35. It is
    // compared with a tolerance because 0.1 is not exact in binary.
    EXPECT_NEAR(value, 1 - (0.3125f + 0.1f - 0.25f) / 0.25f, 1e-5f);
    Frames(200);
    EXPECT_EQ(Tween::Count(), 1u) << "an endless loop goes on";
}

TEST_F(TweenTest, DiesWithItsTarget) {
    Object* other = scene->CreateRoot("Other");
    auto* comp = other->AddComponent<Counter>();
    Object* child = obj->AddChild("Child");
    int objCalls = 0, compCalls = 0, childCalls = 0, callbacks = 0;
    Tween::To(obj, 0.0f, 1.0f, 1.0f, [&](float) {
        ++objCalls;
    }).OnUpdate([&](float) {
          ++callbacks;
      }).OnComplete([&] { ++callbacks; });
    Tween::To(comp, 0.0f, 1.0f, 1.0f, [&](float) { ++compCalls; });
    Tween::To(child, 0.0f, 1.0f, 1.0f, [&](float) { ++childCalls; });
    Frames(2);
    EXPECT_EQ(objCalls, 2);
    // Destruction waits for the end of the frame, which comes after the tweens; they stop at once.
    engine.Destroy(obj);  // takes the child along
    engine.Destroy(comp); // only the component; its object stays
    Frames(1);
    EXPECT_EQ(objCalls, 2);
    EXPECT_EQ(compCalls, 2);
    EXPECT_EQ(childCalls, 2) << "a child of a destroyed object is gone too";
    // Both are OnUpdate calls from the first two frames; a destroyed target does not fire
    // OnComplete.
    EXPECT_EQ(callbacks, 2);
    // Longer than the 14 frames the tweens had left, so a survivor would have shown up in the
    // counts.
    Frames(20);
    EXPECT_EQ(objCalls + compCalls + childCalls, 6);
    EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(TweenTest, SetterOrCallbackDestroyingItsOwnTarget) {
    // The setter destroys the object it moves half way through.
    int setterCalls = 0, updates = 0, completes = 0;
    // The value grows by 1/8 a frame and reaches 0.5 in the fourth, which makes four setter calls
    // but only three updates.
    Tween::To(obj, 0.0f, 1.0f, 0.5f, [&](float v) {
        ++setterCalls;
        obj->transform.localPosition.x = v;
        if (v >= 0.5f)
            Engine::Get().Destroy(obj);
    }).OnUpdate([&](float) {
          ++updates;
      }).OnComplete([&] { ++completes; });
    // OnUpdate destroys a component target; OnComplete destroys another object and starts a tween on a
    // third, which runs from the next frame.
    Object* b = scene->CreateRoot("B");
    Object* c = scene->CreateRoot("C");
    auto* comp = b->AddComponent<Counter>();
    int compCalls = 0, cCalls = 0;
    // Progress reaches 0.25 in frame 4, the frame in which the tween on B completes. The component
    // is therefore destroyed first and its object right after it, in the same frame.
    Tween::To(comp, 0.0f, 1.0f, 1.0f, [&](float) { ++compCalls; }).OnUpdate([&](float p) {
        if (p >= 0.25f)
            Engine::Get().Destroy(comp);
    });
    Tween::To(b, 0.0f, 1.0f, 0.25f, [](float) {}).OnComplete([&] {
        Engine::Get().Destroy(b);
        Tween::To(c, 0.0f, 1.0f, 0.25f, [&](float) { ++cCalls; });
    });
    Frames(12);
    EXPECT_EQ(setterCalls, 4);
    EXPECT_EQ(updates, 3) << "no callback after the setter destroyed the target";
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(compCalls, 4);
    // Frames 5 to 8. The tween is born while tweens are being stepped, and gets no extra call with
    // its start value in frame 4.
    EXPECT_EQ(cCalls, 4);
    EXPECT_EQ(scene->FindRoot("Box"), nullptr);
    EXPECT_EQ(scene->FindRoot("B"), nullptr);
    EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(TweenTest, KillInsideCallbacks) {
    int aCalls = 0, bCalls = 0, cCalls = 0, dCalls = 0, completes = 0;
    // Declared ahead of their tweens because the callbacks capture the handles by reference and
    // use them only once frames run.
    Tween b, d;
    // A kills itself at half way from its OnUpdate, and B (stepped after it) in the same frame.
    Tween a = Tween::To(obj, 0.0f, 1.0f, 0.5f, [&](float) { ++aCalls; }).OnComplete([&] { ++completes; });
    // Added through the handle afterwards, since the callback needs a itself.
    a.OnUpdate([&](float p) {
        if (p >= 0.5f) {
            a.Kill();
            b.Kill();
        }
    });
    b = Tween::To(obj, 0.0f, 1.0f, 0.5f, [&](float) { ++bCalls; });
    // C's OnComplete kills D, which would have completed in the same frame; D's setter never runs again.
    Tween::To(obj, 0.0f, 1.0f, 0.25f, [&](float) { ++cCalls; }).OnComplete([&] { d.Kill(); });
    // C completes in frame 4, before D has its turn, so D keeps the three calls of frames 1 to 3
    // and its OnComplete does not fire.
    d = Tween::To(obj, 0.0f, 1.0f, 0.5f, [&](float) { ++dCalls; }).OnComplete([&] { ++completes; });
    // E kills itself from its setter on the first call.
    Tween e;
    int eCalls = 0;
    // The setter first runs in a frame, by which time e holds the handle it kills.
    e = Tween::To(obj, 0.0f, 1.0f, 1.0f, [&](float) {
        ++eCalls;
        e.Kill();
    });
    Frames(16);
    EXPECT_EQ(aCalls, 4);
    EXPECT_EQ(bCalls, 3) << "killed by A before its own step in that frame";
    EXPECT_EQ(cCalls, 4);
    EXPECT_EQ(dCalls, 3);
    EXPECT_EQ(eCalls, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(Tween::Count(), 0u);
    EXPECT_EQ(Tween::KillAll(obj), 0);
}

TEST_F(TweenTest, FailingSetterEndsOnlyItsTween) {
    AllowError("tween of Box: followed an empty reference");
    Ref<Object> gone;
    int others = 0;
    // Following the empty reference is reported as an error under the target's name. It ends this
    // tween alone, and the one on the same object created after it is still stepped in that frame.
    Tween::To(obj, 0.0f, 1.0f, 1.0f, [&](float) { gone->name = "x"; });
    Tween::To(obj, 0.0f, 1.0f, 1.0f, [&](float) { ++others; });
    Frames(4);
    EXPECT_EQ(others, 4);
    EXPECT_EQ(Tween::Count(), 1u);
}

TEST_F(TweenTest, KillAllOfATargetAndHelpers) {
    Object* parent = scene->CreateRoot("Parent");
    parent->transform.localPosition = {10, 0, 0};
    Object* child = parent->AddChild("Child");
    // The target is a world position. With the parent at x 10, the child's local x has to end at
    // 2.
    TweenPosition(*child, {12, 2, 0}, 0.5f);
    TweenScale(*obj, 2.0f, 0.5f);
    TweenRotation(*obj, 90, 0.5f);
    Frames(8);
    EXPECT_NEAR(child->Position().x, 12, 1e-5f);
    EXPECT_NEAR(child->transform.localPosition.x, 2, 1e-5f) << "world position, through the parent";
    EXPECT_EQ(obj->transform.localScale, glm::vec3(2, 2, 1));
    EXPECT_FLOAT_EQ(obj->transform.localRotation, 90);
    TweenScale(*obj, 1.0f, 1.0f);
    TweenRotation(*obj, 0, 1.0f);
    TweenScale(*child, 3.0f, 1.0f);
    // Only the two new tweens count: the earlier ones have ended, and the child hangs under
    // Parent, not under Box. Killing leaves the values where they are instead of jumping to the
    // end.
    EXPECT_EQ(Tween::KillAll(obj), 2);
    Frames(4);
    EXPECT_EQ(obj->transform.localScale, glm::vec3(2, 2, 1));
    EXPECT_GT(child->transform.localScale.x, 1);
}

TEST(Spline, PassesThroughItsPointsAtEvenSpeed) {
    // The parameter is a share of the length, not of the points: 0.5 gives x = 2, although the
    // middle point lies at x = 1.
    Spline line({{0, 0}, {1, 0}, {4, 0}});
    EXPECT_FLOAT_EQ(line.Length(), 4);
    EXPECT_EQ(line.Evaluate(0), glm::vec2(0, 0));
    EXPECT_EQ(line.Evaluate(1), glm::vec2(4, 0));
    EXPECT_NEAR(line.Evaluate(0.25f).x, 1, 1e-3f) << "a quarter of the length, not the first segment's end";
    EXPECT_NEAR(line.Evaluate(0.5f).x, 2, 1e-2f);
    EXPECT_NEAR(line.Tangent(0.7f).x, 1, 1e-4f);

    // The bend is symmetric, so half its length falls on the middle point. Tangents are unit
    // vectors, rising before it and falling after.
    Spline bend({{0, 0}, {1, 1}, {2, 0}});
    EXPECT_NEAR(bend.Evaluate(0.5f).x, 1, 1e-3f);
    EXPECT_NEAR(bend.Evaluate(0.5f).y, 1, 1e-3f) << "through the middle point";
    const glm::vec2 top = bend.Tangent(0.5f);
    EXPECT_NEAR(top.x, 1, 1e-3f) << "level at the top of the bend";
    EXPECT_NEAR(glm::length(bend.Tangent(0.1f)), 1, 1e-4f);
    EXPECT_GT(bend.Tangent(0.1f).y, 0);
    EXPECT_LT(bend.Tangent(0.9f).y, 0);

    // Degenerate splines still answer: a single point is returned as it is, and no points give a
    // zero tangent.
    EXPECT_EQ(Spline({{3, 3}}).Evaluate(0.5f), glm::vec2(3, 3));
    EXPECT_EQ(Spline().Tangent(0.5f), glm::vec2(0, 0));
}

TEST_F(TweenTest, PathMovesAndFaces) {
    obj->transform.localPosition.z = 0.5f;
    Tween::Path(*obj, Spline({{0, 0}, {2, 1}, {4, 0}}), 1.0f, PathFacing::Flip);
    Object* arrow = scene->CreateRoot("Arrow");
    Tween::Path(*arrow, Spline({{0, 0}, {0, 3}}), 1.0f, PathFacing::Rotate);
    // Half of each path: Box is at the middle point (2, 1), and the arrow, heading straight up, is
    // turned to 90 degrees.
    Frames(8);
    EXPECT_NEAR(obj->Position().x, 2, 1e-2f);
    EXPECT_NEAR(obj->Position().y, 1, 1e-2f);
    EXPECT_FLOAT_EQ(obj->Position().z, 0.5f) << "z kept";
    EXPECT_EQ(obj->transform.localYaw, 180) << "heading right: mirrored";
    EXPECT_NEAR(arrow->transform.localRotation, 90, 1e-3f);
    Frames(8);
    EXPECT_NEAR(obj->Position().x, 4, 1e-4f);
    Tween::Path(*obj, Spline({{4, 0}, {0, 0}}), 0.5f, PathFacing::Flip);
    Frames(2);
    EXPECT_EQ(obj->transform.localYaw, 0) << "heading left: as drawn";
}

} // namespace
