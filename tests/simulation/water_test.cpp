/*
 * Each test builds stations on a small floor, starts the level, taps a station or calls it
 * directly, and steps the engine while the assistant walks and works. The outcome is read from the
 * tray, the hands, the bubbles, the sounds and the clock calls recorded in links. A station's id
 * and item level must be set before the level starts, because they decide whether it opens, how
 * many cups it holds and how long it works. A take-away point has no tray of its own and draws on
 * that of the station it is linked to, which therefore has to be built first.
 */
#include "foundation/anim/animation_controllers.h"
// The drink stations and the take-away point on a small floor with a real assistant: the automatic
// dispenser's whole-tray fill and take, the manual dispenser's one glass a cycle, the take-away
// point's pick-up, a failure of each, and the three templates.
#include "engine/physics/collider.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "simulation/register.h"
#include "simulation/stations/water_stations.h"
#include "staff_support.h"
#include "templates.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace brellow::test {
namespace {

using KMT = KivMessageType;

constexpr int kCoffeeMachine = 1200; // open from level 1: 4 s and 2 cups at level 1, 2.7 s and 3 at level 2
constexpr int kCoffee = 1100;

// The assistant starts at {-3, -2}, away from the stations on the right, so a job that goes ahead
// needs a walk and one refused on the spot leaves the position unchanged.
struct Water : Floor {
    AssistantCharacter* a = nullptr;
    Water() { a = &MakeAssistant({-3, -2}); }

    // A station's object as its template makes it: locked look, open look holding one tray layout per
    // level (`places` points each), stand point, clocks, tag, smoke and upgrade pop.
    template <class Station>
    Station& MakeDispenser(glm::vec2 at = {3, 1}) {
        auto* o = floor->CreateRoot(std::string(Station::StaticType().name));
        // Left inactive on return. The caller adds the parts of its own kind and must activate the
        // object itself, as MakeWaterMachine and MakeManual do.
        o->SetActive(false);
        o->transform.localPosition = {at.x, at.y, 0};
        o->AddChild("Locked");
        auto* open = o->AddChild("Open");
        auto* s = o->AddComponent<Station>();
        // Layouts are pushed in level order, so level n uses spawnsPos[n - 1]: level 2 shows
        // spawnsPos[1]. Four places in each are enough for the 2 and 3 cups used in these tests.
        for (int level = 1; level <= 4; ++level) {
            auto* layout = open->AddChild("Level" + std::to_string(level));
            for (int k = 0; k < 4; ++k)
                layout->AddChild("Place" + std::to_string(k));
            s->spawnsPos.push_back(layout);
        }
        FitStation(*o, *s, a);
        s->id = kCoffeeMachine;
        s->itemId = kCoffee;
        s->smoke = open->AddChild("Smoke");
        s->smoke->SetActive(false);
        auto* effects = o->AddChild("Effects");
        effects->SetActive(false);
        s->upgradeEffectPrefab = effects->AddChild("Pop");
        return *s;
    }
    WaterMachine& MakeWaterMachine() {
        auto& s = MakeDispenser<WaterMachine>();
        // Index 1 is the open look, since MakeDispenser adds Locked first. The tick starts hidden,
        // so seeing it active later means that a completed fill has shown it.
        auto* tickObject = s.GetObject().children()[1]->AddChild("Tick");
        tickObject->SetActive(false);
        tickObject->AddChild("Light");
        auto* tick = tickObject->AddComponent<engine::Animator>();
        tick->clips = "station_fx";
        tick->defaultState = "Tick";
        s.tick = tick;
        // Activated only now, with the tick assigned, so the station never wakes without it.
        s.GetObject().SetActive(true);
        return s;
    }
    WaterManualMachine& MakeManual() {
        auto& s = MakeDispenser<WaterManualMachine>();
        s.GetObject().SetActive(true);
        return s;
    }
    // The production station is handed over as an object, and the point finds the station's
    // ITakeAway side itself. The link is already there when this returns, before any level start,
    // so productionMachineGO has to be set before the activation.
    TakeAwayMachine& MakeTakeAway(engine::Object& production, glm::vec2 at = {3, -2}) {
        auto* o = floor->CreateRoot("TakeAway");
        o->SetActive(false);
        o->transform.localPosition = {at.x, at.y, 0};
        auto* s = o->AddComponent<TakeAwayMachine>();
        FitStation(*o, *s, a);
        s->productionMachineGO = &production;
        o->SetActive(true);
        return *s;
    }
    // What the level controller does at each level start, then the play.
    void StartLevel(std::initializer_list<MachineBase*> stations) { ReadyAndPlay(stations); }
    // Runs until the assistant has nothing left to do (or `seconds` have passed).
    void RunJobs(double seconds = 8) {
        // A queued command or any animation other than Idle counts as work still to do, which
        // covers the walk as well. Running out of time isn't reported here, so a job that hangs
        // shows up only in the caller's checks.
        for (int i = 0; i < seconds / step && (a->CanPopCommand() || a->currentAnim != "Idle"); ++i)
            Step();
    }
    // The bubble copies the assistant shows now, by their names' start.
    int Showing(const std::string& name) const {
        int n = 0;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. Hidden children don't count.
        for (auto& child : a->GetObject().children())
            n += child->activeSelf() && child->name.rfind(name, 0) == 0;
        return n;
    }
    // Counts the filled hands, from 0 to 2, whatever they hold.
    int Held() const { return (a->HandItem(0) != nullptr) + (a->HandItem(1) != nullptr); }
};

// Takes a snapshot of the tray as plain pointers in tray order. Comparing two snapshots tells
// whether the cups are the same objects, which a count alone can't show.
std::vector<engine::Object*> Items(const std::vector<engine::Ref<engine::Object>>& tray) {
    std::vector<engine::Object*> out;
    out.reserve(tray.size());
    for (auto& item : tray)
        out.push_back(item.Get());
    return out;
}

TEST(WaterMachine, TheTrayFillsWholeWithPlayAndATakeRestartsTheFill) {
    Water f;
    // Set before the level starts, because the cup count and the fill time are taken from the item
    // level at that point.
    DataController::Required().SetItemLevel(kCoffeeMachine, 2); // 3 cups in 2.7 s
    auto& s = f.MakeWaterMachine();
    f.StartLevel({&s});
    ASSERT_EQ(s.maxFood, 3);
    EXPECT_EQ(s.currentSpawnPos, s.spawnsPos[1]);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.spawnsPos[i]->activeSelf(), i == 1) << "only the level's layout shows";
    EXPECT_EQ(s.state, MachineStates::Working);
    EXPECT_TRUE(s.smoke->activeSelf());

    // The fill has about 0.1 s of its 2.7 s left here. The 5 s of pause would finish it many times
    // over if time counted, and the 0.15 s after the resume bring the played time to 2.75 s, just
    // past the end.
    f.Run(2.6);
    EXPECT_TRUE(s.activeFoods.empty());
    f.Send(KMT::OnGamePause);
    f.Run(5);
    EXPECT_TRUE(s.activeFoods.empty()) << "the fill stands still while paused";
    f.Send(KMT::OnGamePlay);
    f.Run(0.15);
    ASSERT_EQ(s.activeFoods.size(), 3u);
    // Cup k hangs under place k of the current layout, so a layout needs at least as many places
    // as the level has cups.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(s.activeFoods[k]->parent(), s.currentSpawnPos->children()[k].get());
    EXPECT_EQ(s.state, MachineStates::Completed);
    EXPECT_FALSE(s.smoke->activeSelf());
    EXPECT_TRUE(s.tick->GetObject().activeSelf());
    ASSERT_FALSE(f.links.fills.empty());
    EXPECT_EQ(f.links.fills.back().fill, 1);
    EXPECT_FALSE(f.links.fills.back().isCooking) << "a full clock on its done face";
    EXPECT_EQ(f.links.hidden.back(), s.workClock.Get());
    // The tick is checked twice after the fill, at roughly 0.35 s and 0.75 s, so its clip has to
    // end between the two.
    f.Run(0.3);
    EXPECT_TRUE(s.tick->GetObject().activeSelf()) << "the tick plays";
    f.Run(0.4);
    EXPECT_FALSE(s.tick->GetObject().activeSelf()) << "the tick goes once it has played";

    // A tap: the assistant walks over and takes the oldest cup at once; the fill starts over.
    auto* oldest = s.activeFoods[0].Get();
    // The other two cups are remembered in order, to prove that a take removes only the first
    // entry and doesn't shuffle the rest.
    auto rest = std::vector<engine::Object*>{s.activeFoods[1].Get(), s.activeFoods[2].Get()};
    s.OnMachineSelect();
    f.RunJobs();
    EXPECT_EQ(f.a->HandItem(0), oldest);
    EXPECT_EQ(Items(s.activeFoods), rest);
    EXPECT_EQ(s.state, MachineStates::Working);
    // The margin of 0.5 s allows for the steps that RunJobs still plays between the take and the
    // assistant's return to Idle.
    EXPECT_NEAR(s.timeRemain, s.workDuration, 0.5f) << "the fill restarted from its full time";
    f.Run(3.5);
    ASSERT_EQ(s.activeFoods.size(), 3u) << "the tray is renewed whole";
    const auto fresh = Items(s.activeFoods);
    // None of the old cups may appear in the new tray, so a refill that merely topped up the one
    // missing cup would fail here.
    for (auto* old : rest)
        EXPECT_EQ(std::count(fresh.begin(), fresh.end(), old), 0);
    EXPECT_FALSE(rest[0]->activeSelf()) << "the old cups went back to the pool";
}

TEST(WaterMachine, TheMagicHatAndTheEnergyBuffFillTheTrayAtOnce) {
    Water f;
    auto& s = f.MakeWaterMachine(); // level 1: 2 cups in 4 s
    f.StartLevel({&s});
    f.Run(1);
    // No step follows the call before the check, so the tray has to be filled inside CompleteWork
    // itself, with 3 of the 4 s still to go.
    s.CompleteWork();
    ASSERT_EQ(s.activeFoods.size(), 2u) << "mid-fill";
    auto before = Items(s.activeFoods);
    s.CompleteWork();
    EXPECT_EQ(s.activeFoods.size(), 2u);
    // The count stays at 2 either way; only the changed pointers show that the cups were replaced.
    EXPECT_NE(Items(s.activeFoods), before) << "a full tray is renewed";

    s.OnMachineSelect(); // a take restarts the fill
    f.RunJobs();
    ASSERT_EQ(s.activeFoods.size(), 1u);
    f.Run(1);
    // Set before the message goes out, so the station finds the new value whenever it reads it.
    // With 0 the remaining fill time shrinks to nothing.
    f.links.energyBuff = 0;
    f.Send(KMT::OnActivateEnergyBuff, {1});
    // The message alone adds no cup. The tray is filled by the station's next update, hence the
    // single step before the second check.
    EXPECT_EQ(s.activeFoods.size(), 1u);
    f.Step();
    EXPECT_EQ(s.activeFoods.size(), 2u) << "filled on the next frame of play";
}

TEST(WaterMachine, TappingAnEmptyTrayShowsWorkingForASecond) {
    Water f;
    auto& s = f.MakeWaterMachine();
    f.StartLevel({&s});
    s.OnMachineSelect();
    // isWorkDone is true while no job runs, so its turning false marks the moment when the
    // assistant has arrived and the refusal begins.
    for (int i = 0; i < 600 && s.isWorkDone; ++i)
        f.Step();
    ASSERT_FALSE(s.isWorkDone);
    EXPECT_LT(glm::distance(f.a->GetObject().Position(), s.target->Position()), ARRIVE_DISTANCE)
        << "it walked there, having a free hand";
    EXPECT_EQ(f.Sounds(), std::vector<std::string>{"sfx/error"});
    EXPECT_EQ(f.a->currentAnim, "Fail");
    EXPECT_EQ(f.Showing("Working"), 1);
    // The two runs bracket the 1 s of feedback: still standing at 0.9 s, released by 1.05 s.
    f.Run(0.9);
    EXPECT_FALSE(s.isWorkDone);
    f.Run(0.15);
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_TRUE(s.smoke->activeSelf()) << "the smoke stays until the next completed fill";
    EXPECT_EQ(f.Held(), 0);
}

TEST(WaterManual, EachCycleAddsOneGlassUpToTheTray) {
    Water f;
    auto& s = f.MakeManual(); // level 1: 2 glasses, 4 s a cycle
    f.StartLevel({&s});
    ASSERT_EQ(s.maxFood, 2);
    EXPECT_TRUE(s.activeFoods.empty());
    EXPECT_FALSE(s.HasFood());
    s.OnSelectMachine();
    // Waits out the walk: the flag turns false when the cycle starts, so the 3.9 s and 0.2 s below
    // are measured from there and enclose the 4 s cycle.
    for (int i = 0; i < 600 && s.isWorkDone; ++i)
        f.Step();
    EXPECT_EQ(f.a->currentAnim, "Work");
    EXPECT_TRUE(s.smoke->activeSelf());
    f.Run(3.9);
    EXPECT_TRUE(s.activeFoods.empty());
    f.Run(0.2);
    ASSERT_EQ(s.activeFoods.size(), 1u);
    EXPECT_EQ(s.activeFoods[0]->parent(), s.currentSpawnPos->children()[0].get());
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_FALSE(s.smoke->activeSelf());
    EXPECT_TRUE(s.HasFood());
    EXPECT_EQ(s.GetItemId(), kCoffee);
    // The cycle's progress shows on the clock's face 1.
    EXPECT_TRUE(f.links.fills.empty());
    // The clock is updated as the cycle runs: 4 s at 60 steps a second give about 240 calls, so
    // more than 200 rules out a clock that is set only now and then. The fills must also never go
    // back and must end at exactly 1.
    ASSERT_GT(f.links.faces.size(), 200u);
    std::vector<float> shown;
    for (auto& face : f.links.faces) {
        EXPECT_EQ(face.clock, s.workClock.Get());
        EXPECT_EQ(face.face, 1);
        shown.push_back(face.fill);
    }
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_FLOAT_EQ(shown.back(), 1);
    EXPECT_EQ(f.links.hidden.back(), s.workClock.Get());

    // The magic hat mid-cycle adds one at once and the cycle's end another when there is room.
    f.Step(2);
    s.OnSelectMachine();
    for (int i = 0; i < 600 && s.isWorkDone; ++i)
        f.Step();
    // The tray goes from 1 glass to its limit of 2 at once. The cycle itself ends within the next
    // two steps and finds no room, so the count stays at 2.
    s.CompleteWork();
    EXPECT_EQ(s.activeFoods.size(), 2u);
    f.Step(2);
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_EQ(s.activeFoods.size(), 2u) << "the tray was full";
    EXPECT_EQ(s.activeFoods[1]->parent(), s.currentSpawnPos->children()[1].get());

    // During the energy buff a cycle ends inside its Work call.
    s.InitMachine();
    f.links.energyBuff = 0;
    f.Send(KMT::OnActivateEnergyBuff, {1});
    // Called directly, without a tap or a walk. The initialisation before it emptied the tray, so
    // the single glass counted next comes from this call alone.
    s.Work();
    EXPECT_EQ(s.activeFoods.size(), 1u);
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_FALSE(s.smoke->activeSelf());

    // The level's end stops a running cycle where it is.
    f.links.energyBuff = 1;
    // Putting the factor back to 1 and switching the buff off gives the next cycle its full 4 s,
    // so that the level can end in the middle of it.
    f.Send(KMT::OnActivateEnergyBuff, {0});
    s.Work();
    f.Run(1);
    f.Send(KMT::OnGameEnd);
    // About 3 s of the cycle were left, so 5 s would have finished it had it gone on. The one
    // glass from the buffed cycle stays, and only InitMachine clears both the tray and the
    // unfinished job.
    f.Run(5);
    EXPECT_EQ(s.activeFoods.size(), 1u);
    EXPECT_FALSE(s.isWorkDone) << "until the next initialisation";
    s.InitMachine();
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_TRUE(s.activeFoods.empty());
}

TEST(WaterManual, AFullTrayKeepsTheAssistantWhereItIsForHalfASecond) {
    Water f;
    auto& s = f.MakeManual();
    f.StartLevel({&s});
    // Each call adds one glass without the assistant, so two calls reach the level 1 limit of 2.
    s.CompleteWork();
    s.CompleteWork();
    ASSERT_EQ(s.activeFoods.size(), 2u);
    const glm::vec3 start = f.a->GetObject().Position();
    s.OnSelectMachine();
    f.Step(2);
    EXPECT_FALSE(s.isWorkDone);
    EXPECT_EQ(f.Showing("Working"), 1);
    // A full manual tray is refused on the spot, whereas the automatic dispenser lets the
    // assistant walk over before it shows that its tray is empty.
    EXPECT_LT(glm::distance(f.a->GetObject().Position(), start), 1e-3f);
    // With the two steps above this passes the half second, after which the station must accept
    // jobs again with its tray unchanged.
    f.Run(0.55);
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_EQ(s.activeFoods.size(), 2u);
}

TEST(TakeAway, AReadyGlassGoesIntoAFreeHandAtOnce) {
    Water f;
    auto& tap = f.MakeManual();
    auto& point = f.MakeTakeAway(tap.GetObject());
    // The cast turns the station into its ITakeAway base, so that both sides of the comparison
    // have the same type and address.
    ASSERT_EQ(point.productionMachine, static_cast<ITakeAway*>(&tap));
    f.StartLevel({&tap, &point});
    tap.CompleteWork();
    tap.CompleteWork();
    // The point takes from the end of the tray, entry 1 of 2, while the automatic dispenser hands
    // out entry 0, the oldest.
    auto* newest = tap.activeFoods[1].Get();
    point.OnMachineSelect();
    f.RunJobs();
    EXPECT_EQ(f.a->HandItem(0), newest) << "the newest glass";
    EXPECT_EQ(tap.activeFoods.size(), 1u);
    EXPECT_TRUE(f.Sounds().empty());
}

TEST(TakeAway, AnEmptyTrayShowsTheMissingDrinkForASecond) {
    Water f;
    auto& tap = f.MakeManual();
    auto& point = f.MakeTakeAway(tap.GetObject());
    f.StartLevel({&tap, &point});
    point.OnMachineSelect();
    // The point's own flag turns false once its refusal starts, so the second of feedback is timed
    // from there.
    for (int i = 0; i < 600 && point.isWorkDone; ++i)
        f.Step();
    ASSERT_FALSE(point.isWorkDone);
    EXPECT_EQ(f.Sounds(), std::vector<std::string>{"sfx/error"});
    // The name looked for is "Product1100", after the item id set on the production station.
    EXPECT_EQ(f.Showing("Product" + std::to_string(kCoffee)), 1) << "the drink's icon";
    f.Run(0.9);
    EXPECT_FALSE(point.isWorkDone);
    f.Run(0.15);
    EXPECT_TRUE(point.isWorkDone);
}

TEST(TakeAway, ALockedProductionStationLeavesItsPointDead) {
    Water f;
    auto& tap = f.MakeManual();
    // Changed before the level starts, since that is when the station finds out whether it is
    // unlocked. The floor's level is too low for this id.
    tap.id = 1300; // the oven's table: open from level 3
    auto& point = f.MakeTakeAway(tap.GetObject());
    f.StartLevel({&tap, &point});
    ASSERT_FALSE(tap.isMachineUnlocked);
    EXPECT_TRUE(point.isPlaying) << "the point hears play whatever the lock";
    point.OnMachineSelect();
    // The tap leaves no command in the assistant's queue, so the locked station is noticed at the
    // tap and not after a walk.
    EXPECT_FALSE(f.a->CanPopCommand());
}

// The floor's templates and the ones they include, read from the sources.
struct Templates {
    // Must stay above the library, whose initialiser uses it. The library is thus created while
    // the registry is still empty, and the constructor registers the classes before it reads any
    // template.
    engine::TypeRegistry types;
    engine::SceneLibrary library{types};
    Templates() {
        engine::RegisterEngineComponents(types);
        RegisterSimulationComponents(types);
        types.Add<MecanimAnimationController>();
        AddTemplateFolders(library, {"floor", "items", "staff", "fx"});
    }
};

TEST(WaterTemplates, EachStationIsBuiltWithItsPartsAndTheDispenserFitsEveryTray) {
    // Declared before the floor, so the templates outlive the engine they are installed in.
    Templates t;
    Water f;
    ASSERT_TRUE(t.library.Install(f.engine));
    // Each copy gets a root object of its own as its parent, so the three stations don't share
    // one.
    auto copy = [&](const char* name) {
        const engine::Object* made = t.library.FindTemplate(name);
        EXPECT_NE(made, nullptr) << name;
        return made ? f.engine.Instantiate(*made, f.floor->CreateRoot(std::string(name) + "Holder"))
                    : nullptr;
    };
    auto* machine = copy("water_machine")->GetComponent<WaterMachine>();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->id, kCoffeeMachine);
    EXPECT_EQ(machine->itemId, kCoffee);
    const MachineData* data = HotelDataController::Instance()->GetMachineDataById(kCoffeeMachine);
    ASSERT_NE(data, nullptr);
    // There must be one layout for each entry of the station's count list, because the item level
    // picks the layout by index.
    ASSERT_EQ(machine->spawnsPos.size(), data->count.size());
    // Cup k is placed under child k, so a layout with fewer children than its level's count would
    // leave a cup without a place. Spare places do no harm.
    for (size_t i = 0; i < data->count.size(); ++i)
        EXPECT_GE(machine->spawnsPos[i]->children().size(), static_cast<size_t>(data->count[i]));
    ASSERT_TRUE(machine->tick);
    for (auto* ref : {machine->workClockNormal.Get(), machine->workClockBoost.Get(), machine->smoke.Get(),
                      machine->upgradeEffectPrefab.Get(), machine->target.Get()})
        EXPECT_NE(ref, nullptr);
    EXPECT_TRUE(machine->indexTag);
    EXPECT_NE(machine->GetComponent<engine::Collider2D>(), nullptr);

    // Opened at level 1, it shows its first body and layout only.
    machine->character = f.a;
    // Called directly, without starting a level, so only the opening is tested: the unlocked look
    // goes on and the item level picks layout 0.
    machine->InitMachine();
    EXPECT_TRUE(machine->GetObject().children()[1]->activeSelf());
    EXPECT_EQ(machine->currentSpawnPos, machine->spawnsPos[0]);
    machine->tick->GetObject().SetActive(true);
    EXPECT_GT(machine->tick->StateLength("Tick"), 0) << "the tick plays its clip";

    auto* manual = copy("water_manual_machine")->GetComponent<WaterManualMachine>();
    ASSERT_NE(manual, nullptr);
    // The same number of layouts as MakeDispenser builds, one for each of the four levels.
    EXPECT_EQ(manual->spawnsPos.size(), 4u);
    EXPECT_TRUE(manual->smoke && manual->workClockNormal && manual->workClockBoost && manual->indexTag &&
                manual->target);

    auto* point = copy("take_away")->GetComponent<TakeAwayMachine>();
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->indexTag && point->target);
}

} // namespace
} // namespace brellow::test
