// The station pattern on the smallest station there can be: initialisation from the item's level,
// the work duration, the tap, the work cycle with its clock, failure feedback, the energy buff, the
// reset during a job and the upgrade pop.
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"
#include "simulation/stations/pattern_machine.h"
#include "staff_support.h"

namespace brellow::test {
namespace {

using KMT = KivMessageType;

constexpr int kCoffee = 1200; // open from level 1; 4 s, 2.7 s, ... of work by level
constexpr int kOven = 1300;   // open from level 3; 6 s at level 1

// The smallest station for these tests: two switches steer it, walkAllowed for the walk and
// refusal for the work, and three counters tell how far a job or a level start got.
class TestStation : public PatternMachine {
    COMPONENT(TestStation, PatternMachine)
public:
    bool walkAllowed = true;
    std::optional<Refusal> refusal;
    int begun = 0, delivered = 0, levelStarts = 0;
    // The lambda holds `this`, so walkAllowed is read when the condition is asked and not fixed
    // when it is queued; a test may flip it between jobs.
    void TapHandler() override {
        QueueTask([this](int) { return walkAllowed; });
    }
    // An empty optional lets the work go ahead; a filled one stops it and says which bubble to
    // show.
    std::optional<Refusal> CheckJob() override { return refusal; }
    // The base runs first and does the real work of the cycle; the override adds a count and must
    // keep passing the call on.
    void BeginCycle() override {
        PatternMachine::BeginCycle();
        ++begun;
    }
    void DeliverResult() override {
        PatternMachine::DeliverResult();
        ++delivered;
    }
    // Taking the remaining time to 0 leaves the ending to the cycle's own next step, so the result
    // is delivered in the usual way. The state check keeps a station that isn't working untouched.
    void CompleteWork() override {
        if (state == MachineStates::Working)
            timeRemain = 0;
    }
    void OnLevelStart() override { ++levelStarts; }
};

// The assistant is made in the constructor's body because MakeAssistant needs the floor scene,
// which the base's constructor loads. Every station made here gets this same assistant as its
// worker.
struct Stations : Floor {
    AssistantCharacter* a = nullptr;
    Stations() { a = &MakeAssistant({-3, -2}); }

    TestStation& MakeStation(int id, glm::vec2 at = {3, 1}) {
        auto* o = floor->CreateRoot("Station" + std::to_string(id));
        // Kept inactive until its fields are filled in, so that the station wakes with its id,
        // worker, clocks and effects in place.
        o->SetActive(false);
        o->transform.localPosition = {at.x, at.y, 0};
        // The order counts: the initialisation test reads the locked look as child 0 and the
        // unlocked one as child 1, so nothing may be added before these two.
        o->AddChild("Locked");
        o->AddChild("Unlocked");
        auto* s = o->AddComponent<TestStation>();
        s->id = id;
        FitStation(*o, *s, a);
        auto* effects = o->AddChild("Effects");
        effects->SetActive(false);
        s->smoke = o->AddChild("Smoke");
        s->smoke->SetActive(false);
        s->upgradeEffectPrefab = effects->AddChild("Pop");
        o->SetActive(true);
        return *s;
    }
    // What the level controller does at each level start, then the play.
    void StartLevel(TestStation& s) { ReadyAndPlay({&s}); }
    // Picks one clock's cooking fills out of the shared record, in the order they were set, so a
    // caller can check that they rise.
    std::vector<float> FillsOf(engine::Object* clock) {
        std::vector<float> out;
        for (auto& fill : links.fills)
            if (fill.clock == clock && fill.isCooking)
                out.push_back(fill.fill);
        return out;
    }
};

TEST(StationInit, TheItemLevelAndTheLevelNumberOpenTheStationAndSetItsWork) {
    Stations f;
    auto& coffee = f.MakeStation(kCoffee);
    auto& oven = f.MakeStation(kOven, {3, -2});
    auto& data = DataController::Required();
    struct Case {
        int level, coffeeLevel;
        bool ovenOpen;
        float coffeeBase, ovenBase;
        int ovenKey;
    };
    // The cases run in turn on the same two stations and build on each other. At level 2 the
    // locked oven shows the 2 s it had from the start, at level 3 it opens and takes its own 6 s.
    // The last column is the oven's saved key afterwards: -1 stays -1 while locked, -1 becomes 1
    // in the opening level, and 0 stays 0 at level 4.
    for (auto c : {Case{2, 1, false, 4, 2, -1}, Case{3, 2, true, 2.7f, 6, 1}, Case{4, 2, true, 2.7f, 6, 0}}) {
        f.SetLevel(c.level);
        data.SetItemLevel(kCoffee, c.coffeeLevel);
        f.prefs.SetInt("1300", c.level == 4 ? 0 : -1);
        // The level, the item level and the saved key must be set before this call, which works
        // from them.
        coffee.InitMachine();
        oven.InitMachine();
        SCOPED_TRACE("level " + std::to_string(c.level));
        EXPECT_TRUE(coffee.isMachineUnlocked);
        EXPECT_EQ(oven.isMachineUnlocked, c.ovenOpen);
        EXPECT_EQ(oven.GetObject().children()[0]->activeSelf(), !c.ovenOpen) << "the locked look";
        EXPECT_EQ(oven.GetObject().children()[1]->activeSelf(), c.ovenOpen);
        EXPECT_FLOAT_EQ(coffee.workDurationBase, c.coffeeBase);
        EXPECT_FLOAT_EQ(oven.workDurationBase, c.ovenBase) << "a locked station keeps its previous work time";
        EXPECT_EQ(f.prefs.GetInt("1300", -1), c.ovenKey)
            << "the upgrade pop is armed in the level that opens it";
        EXPECT_EQ(oven.state, MachineStates::Standby);
    }

    // A locked station ignores every message and every tap.
    f.SetLevel(2);
    // The last case left the oven open at level 4; this call at level 2 locks it again, without
    // which the messages below would reach an open station.
    oven.InitMachine();
    f.Send(KMT::OnGameStart);
    f.Send(KMT::OnGamePlay);
    EXPECT_FALSE(oven.isPlaying);
    EXPECT_EQ(oven.levelStarts, 0);
    oven.OnSelect();
    // Nothing to pop means that the tap queued neither a walk nor any work.
    EXPECT_TRUE(f.a->CanPopCommand() == false);
}

TEST(StationDuration, BoostBuffHelpAndSkinShapeTheWorkTime) {
    struct Case {
        float base, time, buff;
        int help, skin;
        float expected;
    };
    // The results follow base * time * buff * (1 - (help + skin) / 100). The first case is 4 * 0.5
    // * 1 * 0.85 = 1.7. With 110 percent of help and skin it is 4 * -0.1 = -0.4: the result isn't
    // held at zero, so users of it must cope with a negative time.
    for (auto c : {Case{4, 0.5f, 1, 10, 5, 1.7f}, Case{4, 1, 1, 0, 0, 4}, Case{4, 1, 0, 0, 0, 0},
                   Case{4, 0.5f, 0, 0, 0, 0}, Case{4, 1, 1, 60, 40, 0}, Case{4, 1, 1, 70, 40, -0.4f}})
        EXPECT_NEAR(MachineWorkDuration(c.base, c.time, c.buff, c.help, c.skin), c.expected, 1e-5)
            << c.base << " " << c.time << " " << c.buff << " " << c.help << " " << c.skin;

    Stations f;
    auto& s = f.MakeStation(kCoffee);
    f.StartLevel(s);
    EXPECT_FLOAT_EQ(s.workDuration, 4);
    EXPECT_EQ(s.workClock, s.workClockNormal);

    // The time machine, 10 percent of help and the skin's 5: 4 s become 1.7 s, on the boost clock.
    LevelDataController::Instance()->boosts = {BoostType::WorkSpeed};
    f.links.help.workTimeMult = 10;
    f.prefs.SetInt("SkinSelect", 3);
    EXPECT_FLOAT_EQ(MachineBase::TimeMultiplier(), 0.5f);
    // The station works its duration out anew when it hears this message, so the boost, the help
    // and the skin have to be set first.
    f.Send(KMT::OnGamePlay);
    EXPECT_NEAR(s.workDuration, 1.7f, 1e-5);
    EXPECT_EQ(s.workClock, s.workClockBoost);
    EXPECT_EQ(MachineBase::CoinMultiplier(), 1);
    LevelDataController::Instance()->boosts = {BoostType::GoldEarn};
    EXPECT_EQ(MachineBase::CoinMultiplier(), 2);
    LevelDataController::Instance()->boosts.clear();
}

TEST(StationTap, ATapQueuesTheWalkAndTheWorkOnlyWhenAllIsReady) {
    Stations f;
    auto& s = f.MakeStation(kCoffee);
    auto& ring = *f.a;
    // Counts the filled slots of the assistant's ring; a walk and its work take one each.
    auto queued = [&] {
        int n = 0;
        for (auto& c : ring.commands)
            n += c != nullptr;
        return n;
    };
    s.InitMachine();
    f.Send(KMT::OnGameStart);

    s.OnSelect();
    EXPECT_EQ(queued(), 0) << "before play";
    f.Send(KMT::OnGamePlay);
    f.Send(KMT::OnGamePause);
    s.OnSelect();
    EXPECT_EQ(queued(), 0) << "paused";
    f.Send(KMT::OnGamePlay);
    // Three of the ring's four slots are taken. A tap needs two, and with one left it must queue
    // nothing at all, not a walk without its work.
    for (int i = 0; i < 3; ++i)
        ring.AddCommand(std::make_shared<NullCommand>());
    s.OnSelect();
    EXPECT_EQ(queued(), 3) << "one free slot";
    EXPECT_TRUE(f.Sounds().empty());
    EXPECT_FALSE(ring.bubble->activeSelf()) << "a refused tap gives no feedback";

    // Frames for the assistant to work off the three null commands and empty the ring.
    f.Step(4);
    ASSERT_EQ(queued(), 0);
    s.OnSelect();
    ASSERT_EQ(queued(), 2);
    // No frame runs between the tap and these checks, so both commands are still waiting in the
    // ring.
    auto* walk = dynamic_cast<ConditionMoveCommand*>(ring.commands[ring.firstIndex].get());
    // The ring wraps around: with firstIndex at 3 the work lies in slot 0.
    auto* work = dynamic_cast<WorkCommand*>(ring.commands[(ring.firstIndex + 1) % 4].get());
    ASSERT_TRUE(walk && work);
    EXPECT_EQ(walk->target, glm::vec2(s.target->Position()));
    EXPECT_EQ(walk->payLoad, 0);
    EXPECT_EQ(walk->tag, s.indexTag);
    EXPECT_EQ(work->machine.Get(), &s);
    EXPECT_EQ(s.indexTag->indexTag->text, "1");
}

TEST(StationCycle, ATappedStationWalksTheAssistantOverAndWorksForItsDuration) {
    // A fresh floor for each frame rate; the work must last the same 4 s at all three.
    for (int fps : {20, 60, 144}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        Stations f;
        f.step = 1.0 / fps;
        auto* camera = f.floor->CreateRoot("Camera")->AddComponent<engine::Camera>();
        // Half the view's height in world units: 1080 pixels show 10.8 units, so 100 pixels are
        // one unit. The tap 300 pixels right of and 100 above the centre thus lands on (3, 1),
        // where the station stands.
        camera->size = 5.4f;
        engine::ui::UiSystem::Resources none;
        none.sprite = [](const std::string&) -> const engine::Sprite* { return nullptr; };
        none.font = [](const std::string&) -> engine::Font* { return nullptr; };
        engine::ui::UiSystem ui(f.engine, none);
        ui.SetScreenSize({1920, 1080});
        auto& s = f.MakeStation(kCoffee, {3, 1});
        // Something in hand, so that the hiding and showing of held items can be seen.
        f.a->TakeItem(*f.Food(3300));
        f.StartLevel(s);

        // A real tap on the station, as the player's finger gives it.
        const glm::vec2 screen(960 + 300, 540 - 100);
        // The press and the release come at the same point, with a frame between them so that each
        // is handled in its own.
        f.engine.input().Push(engine::PointerEvent{engine::PointerEvent::Kind::Down, 0, screen, {}});
        f.Step();
        f.engine.input().Push(engine::PointerEvent{engine::PointerEvent::Kind::Up, 0, screen, {}});
        f.Step();
        ASSERT_EQ(s.indexTag->indexTag->text, "1") << "the tap reached the station";
        EXPECT_EQ(f.a->currentAnim, "Run");

        // Walks to the stand point, then works there for the work time.
        double workStart = -1;
        // The limit of 12 s keeps a failing job from looping forever. The walk from (-3, -2) to
        // the stand point at (3, -0.2) is about 6.3 units, some 1.6 s at speed 4, and the work
        // adds 4 s.
        for (int i = 0; i < 12 * fps && s.delivered == 0; ++i) {
            f.Step();
            // The negative workStart lets this block run once, in the first frame that shows the
            // station working.
            if (workStart < 0 && s.state == MachineStates::Working) {
                workStart = f.engine.time().time;
                EXPECT_EQ(f.a->currentAnim, "Work");
                EXPECT_TRUE(s.smoke->activeSelf());
                EXPECT_FALSE(f.a->HandItem(0)->activeSelf()) << "held items hide while the assistant works";
                EXPECT_LT(glm::distance(f.a->GetObject().Position(), s.target->Position()), ARRIVE_DISTANCE);
                EXPECT_FALSE(s.isWorkDone);
            }
        }
        ASSERT_EQ(s.delivered, 1);
        // Two frames of slack, as both the start and the end are noticed on whole frames.
        EXPECT_NEAR(f.engine.time().time - workStart, 4, 2 * f.step);
        EXPECT_TRUE(s.isWorkDone);
        EXPECT_EQ(s.state, MachineStates::Completed);
        EXPECT_FALSE(s.smoke->activeSelf());
        EXPECT_TRUE(f.a->HandItem(0)->activeSelf());
        auto fills = f.FillsOf(s.workClockNormal.Get());
        // Nearly every frame of work must move the clock: at 60 frames a second, more than 234
        // fills in 4 s.
        ASSERT_GT(fills.size(), static_cast<size_t>(3.9 * fps));
        EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
        EXPECT_FLOAT_EQ(fills.back(), 1);
        EXPECT_EQ(f.links.hidden.back(), s.workClockNormal.Get()) << "the clock goes when the work is done";
        f.Step();
        EXPECT_EQ(s.indexTag->GetObject().activeSelf(), false) << "its label went as the work started";
    }
}

TEST(StationCycle, AJobThatCantBeDoneGivesFeedbackWhereTheAssistantStands) {
    Stations f;
    auto& s = f.MakeStation(kCoffee);
    f.StartLevel(s);
    s.walkAllowed = false;
    // Both halves of the job fail: the condition stops the walk, so the assistant stays where it
    // is, and the refusal then stops the work.
    s.refusal = PatternMachine::Refusal{BubbleType::MISSING, 3300};
    const glm::vec3 start = f.a->GetObject().Position();
    s.OnSelect();
    f.Step(2); // the refused walk, then the work
    EXPECT_FALSE(s.isWorkDone);
    EXPECT_EQ(f.Sounds(), std::vector<std::string>{"sfx/error"});
    EXPECT_EQ(f.a->currentAnim, "Fail");
    EXPECT_TRUE(f.a->bubble->activeSelf());
    EXPECT_LT(glm::distance(f.a->GetObject().Position(), start), 1e-3f);
    f.Run(0.9);
    EXPECT_FALSE(s.isWorkDone) << "the assistant stands for 1 s";
    f.Run(0.15);
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_EQ(s.state, MachineStates::Standby) << "nothing else changes";
    // Neither count ever goes down, so a sum of 0 means that no cycle began and none delivered.
    EXPECT_EQ(s.begun + s.delivered, 0);

    // A station whose Part says so holds for half a second.
    s.refusal->hold = 0.5f;
    s.OnSelect();
    f.Step(2);
    f.Run(0.55);
    EXPECT_TRUE(s.isWorkDone);
}

TEST(StationCycle, TheEnergyBuffAndFullHelpEndCyclesAtTheirNextStep) {
    Stations f;
    auto& s = f.MakeStation(kCoffee, {-3, -1}); // the assistant's own stand point: no walk
    s.target = &f.a->GetObject();
    f.StartLevel(s);
    // Two frames take the job past the walk and into the work. A failed ASSERT in here leaves the
    // lambda but not the test.
    auto startJob = [&] {
        s.OnSelect();
        f.Step(2);
        ASSERT_EQ(s.state, MachineStates::Working);
    };

    startJob();
    f.Run(1);
    // The link's answer changes before the message goes out, since the station asks for the buff
    // when it hears it.
    f.links.energyBuff = 0;
    f.Send(KMT::OnActivateEnergyBuff, {1});
    EXPECT_FLOAT_EQ(s.workDuration, 0);
    f.Step();
    EXPECT_EQ(s.delivered, 1) << "the buff beginning ends the running cycle at its next step";

    // A cycle started during the buff lasts nothing and shows a full clock.
    f.Step(2);
    // Forgets the first cycle's fills, so that the check below sees the second cycle's alone.
    f.links.fills.clear();
    startJob();
    f.Step();
    EXPECT_EQ(s.delivered, 2);
    // Exactly one fill, and a full one: a cycle of no length has no steps in between.
    EXPECT_EQ(f.FillsOf(s.workClock.Get()), std::vector<float>{1});

    // Help and skin together past 100 percent: the same.
    f.links.energyBuff = 1;
    // 97 percent of help and the skin's 5 make 102, so the duration is 4 * -0.02 = -0.08 s. The
    // buff is back at 1, which leaves help and skin as the cause.
    f.links.help.workTimeMult = 97;
    f.prefs.SetInt("SkinSelect", 3);
    f.Send(KMT::OnGamePlay);
    EXPECT_LT(s.workDuration, 0);
    f.Step(2);
    startJob();
    f.Step();
    EXPECT_EQ(s.delivered, 3);
}

TEST(StationCycle, AResetDuringAJobStopsItWithoutAResult) {
    Stations f;
    auto& s = f.MakeStation(kCoffee, {-3, -1});
    s.target = &f.a->GetObject();
    f.StartLevel(s);
    s.OnSelect();
    f.Step(2);
    ASSERT_EQ(s.state, MachineStates::Working);
    f.Run(1);
    // Cleared so that the one hidden clock expected below can come from the reset alone.
    f.links.hidden.clear();
    s.InitMachine();
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_EQ(s.state, MachineStates::Standby);
    EXPECT_EQ(f.links.hidden, std::vector<engine::Object*>{s.workClock.Get()});
    // Longer than the 3 s the job had left, so a cycle that outlived the reset would have
    // delivered by now.
    f.Run(5);
    EXPECT_EQ(s.delivered, 0);
}

TEST(StationUpgrade, TheStationPopsAtTheStartOfEachLevelThatFindsItArmed) {
    Stations f;
    auto& s = f.MakeStation(kOven);
    // A size other than 1 shows that the pop scales from the station's own size and returns to it.
    s.GetObject().transform.localScale = {0.8f, 0.8f, 1};
    // Gives 1 for a live effect on this floor and 0 otherwise. The template has the same name, but
    // its holder is inactive, and the checks for 0 rely on the search passing over it.
    auto pops = [&] {
        auto* pop = f.engine.FindObject("Pop");
        return pop && !pop->destroyQueued() && pop->scene() == f.floor ? 1 : 0;
    };
    for (int attempt = 0; attempt < 2; ++attempt) { // a retry of the level pops again
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        f.SetLevel(3);
        // Arms the pop again: level 3 is the one that opens the oven, so the key goes back to 1
        // even after the first attempt set it to 0.
        s.InitMachine();
        ASSERT_EQ(f.prefs.GetInt("1300"), 1);
        f.Send(KMT::OnGameStart);
        EXPECT_EQ(f.prefs.GetInt("1300"), 0);
        // The effect comes a little after the start: not yet at 0.2 s, but there by 0.3 s.
        f.Run(0.2);
        EXPECT_EQ(pops(), 0);
        // Both begin beyond any size the station takes, so the first frame replaces them.
        float highest = 0, lowest = 10;
        f.Run(0.1);
        EXPECT_EQ(pops(), 1);
        for (int i = 0; i < 40; ++i) {
            f.Step();
            highest = std::max(highest, s.GetObject().transform.localScale.x);
            lowest = std::min(lowest, s.GetObject().transform.localScale.x);
        }
        // The station swells to 0.8 * 1.15 = 0.92, then dips to between 0.734 and 0.776 before it
        // settles.
        EXPECT_NEAR(highest, 0.8f * 1.15f, 0.01f);
        EXPECT_LT(lowest, 0.8f * 0.97f);
        EXPECT_GT(lowest, 0.8f * 0.93f - 0.01f);
        EXPECT_EQ(s.GetObject().transform.localScale, glm::vec3(0.8f, 0.8f, 1)) << "back to its own size";
        f.Run(0.6);
        EXPECT_EQ(pops(), 0) << "the effect goes a second after it came";
    }
    // No InitMachine comes before this start, so the key is still 0; half a second is past the
    // moment at which an armed effect showed.
    f.Send(KMT::OnGameStart);
    f.Run(0.5);
    EXPECT_EQ(pops(), 0) << "not armed: no pop";
}

TEST(StationAnimation, AStationsOwnAnimationStopsWithThePauseAndGoesOnWithPlay) {
    Stations f;
    auto& s = f.MakeStation(kCoffee);
    auto* look = s.GetObject().AddChild("Look");
    // Inactive while it is put together, so the animator and its controller wake with all parts
    // present.
    look->SetActive(false);
    look->AddComponent<engine::SkeletonAnimation>()->animation = "Idle";
    auto* animator = look->AddComponent<engine::Animator>();
    s.animationController = look->AddComponent<MecanimAnimationController>();
    look->SetActive(true);
    f.StartLevel(s);
    f.Send(KMT::OnGamePause);
    // Checked without a frame in between: the pause takes hold while the message is being sent.
    EXPECT_FALSE(animator->enabled());
    f.Send(KMT::OnGamePlay);
    EXPECT_TRUE(animator->enabled());
}

} // namespace
} // namespace brellow::test
