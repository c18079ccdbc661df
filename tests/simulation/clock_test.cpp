/*
 * Checks the clock over a guest or a machine: which of its three faces shows, when a face pops in,
 * and how hiding works. Each test copies a clock from the floor's templates and drives it through
 * SetFillAmount, with either a phase number or a cooking flag, and through HideClock. The checks
 * then read the active faces, their animators and the fill images. Hiding ends only after some
 * frames, so those tests have to run time between the calls.
 */
#include "simulation/clocks/round_clock_controller.h"
#include "support.h"

#include "engine/anim/animator.h"

using namespace brellow;
using namespace brellow::test;

namespace {

// A patience clock from the floor's template, over a guest.
struct Clock : FloorWorld {
    RoundClockController* clock = nullptr;
    // The scene has to be open and the templates installed before Copy can find the clock.
    Clock() {
        Open();
        InstallTemplates();
        clock = Copy("round_clock")->GetComponent<RoundClockController>();
    }
    engine::Object& Face(int i) { return *clock->clocks.at(i); }
    engine::Animator& Anim(int i) { return *Face(i).GetComponent<engine::Animator>(); }
    float Fill(int i) { return clock->clockFillLayers.at(i)->fillAmount; }
    // The faces shown, as their indexes.
    std::vector<int> Shown() {
        // Goes by what is active in the whole hierarchy, so a face under an inactive parent
        // doesn't count as shown.
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (Face(i).activeInHierarchy())
                out.push_back(i);
        return out;
    }
};

TEST(RoundClock, APhaseShowsItsFaceOnceAndThenOnlyFills) {
    Clock w;
    ASSERT_EQ(w.clock->clocks.size(), 3u);
    EXPECT_TRUE(w.Shown().empty());
    EXPECT_EQ(w.clock->currentActiveClock, -1);

    w.clock->SetFillAmount(0.2f, 0);
    EXPECT_EQ(w.Shown(), std::vector<int>{0});
    EXPECT_EQ(w.Anim(0).currentState(), "Appear");
    EXPECT_FLOAT_EQ(w.Fill(0), 0.2f);
    w.Frames(0.1);
    w.clock->SetFillAmount(0.6f, 0);
    EXPECT_FLOAT_EQ(w.Fill(0), 0.6f);
    // About 0.1 s of the animation has run; playing it again would have set this time back to
    // zero.
    EXPECT_GT(w.Anim(0).CurrentStateTime(), 0.05f) << "the pop isn't played again";

    w.clock->SetFillAmount(0.1f, 1); // into yellow
    EXPECT_EQ(w.Shown(), std::vector<int>{1});
    EXPECT_EQ(w.Anim(1).currentState(), "Appear");
    w.clock->SetFillAmount(0.5f, 2);
    EXPECT_EQ(w.Shown(), std::vector<int>{2});
    EXPECT_EQ(w.clock->currentActiveClock, 2);
}

TEST(RoundClock, AWorkClockShowsTheWorkThenTheDoneFaceWithoutAPop) {
    Clock w;
    // While cooking, face 0 stays even at a full 1.0. Without cooking, 0.75 still gives face 1 and
    // 0.76 gives face 2, which goes straight to Shown.
    struct Step {
        float fill;
        bool cooking;
        int face;
        const char* state;
    } steps[] = {
        {0.3f, true, 0, "Appear"},  {1.0f, true, 0, "Appear"}, {0.75f, false, 1, "Appear"},
        {0.76f, false, 2, "Shown"}, {0.5f, true, 0, "Appear"},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.fill);
        w.clock->SetFillAmount(s.fill, s.cooking);
        EXPECT_EQ(w.Shown(), std::vector<int>{s.face});
        EXPECT_EQ(w.Anim(s.face).currentState(), s.state);
        EXPECT_FLOAT_EQ(w.Fill(s.face), s.fill);
    }
}

TEST(RoundClock, HidingTakesAQuarterSecondOfRealTimeAndTakesWhateverWasShownMeanwhile) {
    Clock w;
    w.clock->SetFillAmount(0.4f, 1);
    engine::GameTime().timeScale = 0; // a level paused behind a popup
    w.clock->HideClock();
    EXPECT_EQ(w.Anim(1).currentState(), "Disappear");
    EXPECT_EQ(w.clock->currentActiveClock, 1) << "still answers calls while it goes";
    w.Frames(0.15);
    // A new phase during the hide doesn't cancel it: 0.15 s and 0.12 s make 0.27 s, past the 0.25
    // s counted from HideClock.
    w.clock->SetFillAmount(0.1f, 2);
    EXPECT_EQ(w.Shown(), std::vector<int>{2});
    w.Frames(0.12);
    EXPECT_TRUE(w.Shown().empty()) << "gone after 250 ms of real time, the face shown meanwhile too";
    EXPECT_EQ(w.clock->currentActiveClock, -1);

    w.clock->SetFillAmount(0.3f, 2);
    EXPECT_EQ(w.Anim(2).currentState(), "Appear") << "shown afresh after a hide";
    // The second call comes while the first hide is still running and must do no harm.
    w.clock->HideClock();
    w.clock->HideClock();
    w.Frames(0.3);
    EXPECT_TRUE(w.Shown().empty());
    w.clock->HideClock(); // nothing shown: nothing plays, and still every face is hidden after
    w.Frames(0.3);
    EXPECT_TRUE(w.Shown().empty());
}

TEST(RoundClock, TheFloorsClocksAreTemplatesWithThreeFaces) {
    Clock w;
    for (const char* name : {"round_clock", "work_clock", "work_clock_boost"}) {
        auto* c = w.Copy(name)->GetComponent<RoundClockController>();
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->clocks.size(), 3u) << name;
        EXPECT_EQ(c->clockFillLayers.size(), 3u) << name;
    }
    auto* boost = w.Copy("work_clock_boost")->GetComponent<RoundClockController>();
    EXPECT_NE(boost->clockFillLayers[0]->color, w.clock->clockFillLayers[0]->color)
        << "the Time Machine's clock looks different";
}

} // namespace
