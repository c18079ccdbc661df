// The hotel guest: its waits and their phases, tips, time-outs and the tallies they add to, the bill
// and a happy payment, its effects and the prop that flies to the objective icon, the end of a level
// in the middle of a wait, and the companion of a pair guest.
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/physics/collider.h"
#include "engine/text/world_text.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/follower_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"
#include "staff_support.h"

#include <map>
#include <optional>

namespace brellow::test {
namespace {

using KMT = KivMessageType;
using Times = std::array<float, 3>;

// The floor's links, with what the guest asks of the spawner and its front desk, and of the HUD.
class GuestLinks : public TestLinks {
public:
    // Refs, not plain pointers, because a test may destroy a guest that is still listed here.
    std::vector<engine::Ref<CustomerController>> waiting;
    std::vector<std::string> gone;                    // guests reported departed, by object name
    std::map<std::string, int> lineIndex;             // place in a desk line, by object name
    std::optional<glm::vec2> exit = glm::vec2(9, -4); // the walk out; none: no walk
    std::optional<glm::vec3> icon;                    // the objective icon; none: no HUD
    // Goes up each time a flown prop makes the icon shake, so one landing must leave it at 1.
    int shakes = 0;

    void AddCustomerToWaiting(CustomerController& c) override { waiting.emplace_back(&c); }
    void DisposeCustomer(CustomerController& c) override { gone.push_back(c.GetObject().name); }
    // Each call builds a new command towards `exit`. With `exit` reset the result is null, which
    // stands for a floor that offers no walk out.
    std::shared_ptr<MoveCommand> GetMoveOutCommand() override {
        return exit ? std::make_shared<MoveCommand>(*exit) : nullptr;
    }
    // A guest without an entry gets -1, not 0, so a guest is first in its line only when a test
    // has put it there.
    int GetQueueIndex(const CustomerController& c) override {
        auto it = lineIndex.find(c.GetObject().name);
        return it == lineIndex.end() ? -1 : it->second;
    }
    // The float argument is ignored: the icon stays at the exact position the test gave, which
    // lets landings be compared without a tolerance.
    std::optional<glm::vec3> TargetIconPosition(float) override { return icon; }
    void ShakeTargetIcon() override { ++shakes; }
};

// Hears every kind on the bus.
struct BusTap : engine::Component, IMessageHandle {
    COMPONENT(BusTap, engine::Component)
public:
    std::function<void(const Message&)> onMessage;
    std::vector<KMT> heard;
    void OnEnable() override {
        // The range ends at OnReceiveHappy inclusive, so a kind declared after it would not be
        // heard. OnDisable must use the same bound, or subscriptions would stay behind on the bus.
        for (int k = 0; k <= static_cast<int>(KMT::OnReceiveHappy); ++k)
            MessageManager::Instance()->AddSubcriber(static_cast<KMT>(k), this);
    }
    void OnDisable() override {
        for (int k = 0; k <= static_cast<int>(KMT::OnReceiveHappy); ++k)
            MessageManager::Instance()->RemoveSubcriber(static_cast<KMT>(k), this);
    }
    void Handle(const Message& m) override {
        // Recorded before the callback runs, so a callback that looks at `heard` already finds the
        // current message in it.
        heard.push_back(m.type);
        if (onMessage)
            onMessage(m);
    }
    int Count(KMT kind) const { return static_cast<int>(std::count(heard.begin(), heard.end(), kind)); }
};

// The tip jar's level in the tests: Paris pays 9 coins in green and 3 in yellow at level 3.
constexpr int kTipJar = 2001999, kTipJarLevel = 3, kGreenTip = 9, kYellowTip = 3;

// A floor with the level controller, a level to play and guests built as their templates build them.
struct GuestFloor : Floor {
    GuestLinks guests;
    LevelData level;
    GameController* game = nullptr;
    std::vector<std::string> sounds;

    GuestFloor() {
        // The links are connected before the game object and the guests are made, so that these
        // find the recording links from their first call on.
        ConnectFloorLinks(&guests);
        // The qualified name is needed: inside this struct plain `Floor` means the base fixture,
        // not the function that gives the floor's services. The lambda writes to this fixture's
        // `sounds`, so it must not be called once the fixture is gone.
        brellow::Floor().playSfx = [this](const std::string& clip) { sounds.push_back(clip); };
        // Runs while `game` is still null, so only the level data controller learns of the level
        // here. Level 3 is the default because in levels 1 and 2 of this hotel a wait never runs
        // out.
        UseLevel(1, 3);
        game = floor->CreateRoot("Game")->AddComponent<GameController>();
        DataController::Required().SetItemLevel(kTipJar, kTipJarLevel);
    }
    // The body runs before the members are destroyed, so anything that reaches the links, the
    // level or the sound log while the floor is cleared still finds them alive.
    ~GuestFloor() { ClearFloor(); }

    // Paris level `id`, with the objective given, nothing to reach, no conditions and an hour to play.
    void UseLevel(int chapter, int id, ObjectiveKind objective = ObjectiveKind::Coins) {
        auto& levels = *LevelDataController::Instance();
        // A copy, so that the changes below stay out of the loaded level data. The controllers are
        // given a pointer to this member, which is why a test can later change `level.objectiveId`
        // directly and have it take effect at once.
        level = *levels.GetLevelData(chapter, id);
        level.objectiveId = static_cast<int>(objective);
        level.objective = 0;
        // An hour is far longer than any run in these tests, so the level ends only when a test
        // calls EndLevel.
        level.limitTime = 3600;
        level.conditions = {};
        levels.currentLevel = &level;
        if (game)
            game->currentLevel = &level;
    }
    void StartLevel() { BeginPlay(*game, level); }
    // Time runs out on a level whose objective is reached: it ends, won, and its result shows.
    void EndLevel() { RunOutOfTime(*game); }

    // A guest as its template makes it, with the coin number's boost badge, its colours and its sounds.
    CustomerController& MakeGuest(glm::vec2 at = {0, 0},
                                  const std::function<void(CustomerController&)>& setup = {}) {
        // The base class builds the guest and this lambda fills in what it lacks. The name must be
        // qualified, since the method of the same name here hides the base one. `setup` runs last
        // and can therefore override any value set before it.
        return Floor::MakeGuest(at, [&](CustomerController& c) {
            // The badge is added beside the number, under the holder that moves, so it travels
            // with the text.
            c.coinBoost = c.coinTextObj.Get()->parent()->AddChild("Boost");
            c.coinTextMatNormal = "#ffd23e";
            c.coinTextMatBoost = "#b96bf5";
            c.bubbleUpClip = "bubble_up";
            c.bubbleDownClip = "bubble_down";
            c.successOrderClip = "success";
            c.customerHappy = "happy";
            c.customerAngry = "angry";
            if (setup)
                setup(c);
        });
    }
    // A guest waiting now at the check-in line (state PreCheckIn unless given), its wait started as the
    // desk's WaitCommand starts it.
    CustomerController& WaitingGuest(Times times, CustomerState state = CustomerState::PreCheckIn) {
        // The state is set before the command is queued, because what a wait counts for depends on
        // it. The single frame is what takes the command from the queue and starts the wait;
        // callers rely on the guest waiting when this returns.
        auto& c = MakeGuest();
        c.state = state;
        c.AddCommand(std::make_shared<WaitCommand>(nullptr, times));
        Step();
        EXPECT_TRUE(c.IsWaiting());
        return c;
    }

    // Live copies of an effect or prop template: roots of the floor by name.
    int Shown(const std::string& name) const {
        // Destruction is deferred, so a destroyed object may stay among the roots for a while.
        // Those already queued for it are left out, and an effect counts as gone as soon as its
        // end is decided.
        int n = 0;
        for (auto& r : floor->roots())
            n += r->name == name && !r->destroyQueued();
        return n;
    }
    engine::Object* Root(const std::string& name) const {
        for (auto& r : floor->roots())
            if (r->name == name && !r->destroyQueued())
                return r.get();
        return nullptr;
    }
    // The mission progress heard on the bus, as [kind, amount] pairs.
    std::vector<std::pair<int, int>> missions;
    BusTap* bus = nullptr;
    void HearMissions() {
        // Also sets `bus`, so a test that only wants to count messages has to call this first.
        // Without it `bus` stays null.
        auto* log = bus = floor->CreateRoot("Missions")->AddComponent<BusTap>();
        log->onMessage = [this](const Message& m) {
            if (m.type == KMT::OnProgressingMission)
                missions.emplace_back(*m.Get<int>(0), *m.Get<int>(1));
        };
    }
    // Stops game time (real time goes on): waits stand still where they are.
    void Freeze(bool on) { engine.time().timeScale = on ? 0 : 1; }
    // Runs frames until no root of the floor has any of these names.
    bool RunUntilGone(const std::vector<std::string>& names, double seconds) {
        // Looks before each frame and not after the last one, so an object that goes in the very
        // last frame still gives false. Leave some room in `seconds`.
        for (double t = 0; t < seconds; t += step) {
            bool any = false;
            for (auto& n : names)
                any |= Root(n) != nullptr;
            if (!any)
                return true;
            Step();
        }
        return false;
    }
};

// The faces a clock has shown, in order, with repeats in a row folded into one: 0, 0, 1, 1, 2
// gives 0, 1, 2, while a return to an earlier face would show up as a further entry. The log is
// shared by all clocks, hence the filter on the clock's object.
std::vector<int> FacesOf(const TestLinks& links, const RoundClockController* clock) {
    std::vector<int> faces;
    for (auto& f : links.faces)
        if (f.clock == &clock->GetObject() && (faces.empty() || faces.back() != f.face))
            faces.push_back(f.face);
    return faces;
}

// --- the figure and its display

TEST(Guest, TheClocksTheRequestAndTheHappyIconKeepTheirRules) {
    GuestFloor f;
    f.UseLevel(1, 3, ObjectiveKind::HappyGuests);
    f.StartLevel();
    auto& c = f.MakeGuest({1, -1});
    EXPECT_FALSE(c.happyStatus->activeSelf()) << "hidden from the start";

    // A guest starts on its back clock, so asking for the front one is a change that leaves the
    // back clock.
    c.ChangeClockType(true);
    EXPECT_EQ(f.guests.hidden, std::vector<engine::Object*>{&c.clockBack->GetObject()})
        << "leaving the back clock hides it";
    c.ChangeClockType(false);
    EXPECT_EQ(f.guests.hidden.size(), 1u) << "leaving the front one hides nothing";

    c.SpawnProductById(1100);
    engine::Object* request = c.GetObject().Child("Product1100");
    ASSERT_NE(request, nullptr);
    // The request hangs on the clock in use: a quarter unit below it and 0.1 less in z.
    EXPECT_EQ(request->Position(), c.clockBack->GetObject().Position() - glm::vec3(0, 0.25f, 0.1f));
    c.SpawnProductById(1110);
    EXPECT_EQ(c.GetObject().Child("Product1110"), nullptr) << "one request at a time";

    c.UpdateHappyStatus(true);
    // The icon grows in over several frames, so its full scale of 1 is checked only after half a
    // second.
    f.Run(0.5);
    EXPECT_TRUE(c.happyStatus->activeSelf());
    EXPECT_FLOAT_EQ(c.happyStatus->transform.localScale.x, 1);
    // Changes the level in play, since the controllers point at this member. The next call still
    // passes true, so it is the objective and not the argument that hides the icon.
    f.level.objectiveId = static_cast<int>(ObjectiveKind::Coins);
    c.UpdateHappyStatus(true);
    f.Run(0.3);
    EXPECT_FALSE(c.happyStatus->activeSelf()) << "not a happy-guest level: the icon goes";

    // Coin x2: the badge and the boosted colour, from the next play on.
    LevelDataController::Instance()->boosts = {BoostType::GoldEarn};
    // The boosts are set before this message goes out because the guest picks up badge and colour
    // when play starts.
    f.Send(KMT::OnGamePlay);
    EXPECT_TRUE(c.coinBoost->activeSelf());
    engine::Color boosted;
    engine::Color::Parse(c.coinTextMatBoost, boosted);
    EXPECT_EQ(c.coinTextObj->GetComponent<engine::WorldText>()->color, boosted);
}

// A line head is answered only if its tag fits the guest's state: PreCheckIn for the check-in tag,
// PreCheckOut for the check-out tag. On top of that the guest must be waiting already or have
// index 0. The third case passes at index 2 because it waits; the fourth fails at index 0 because
// the state belongs to the other line.
TEST(Guest, AtTheHeadOfALineOnlyAWaitingGuestOrTheLinesFirstSaysSo) {
    struct Case {
        const char* tag;
        CustomerState state;
        bool waiting;
        int index;
        bool signals;
    } cases[] = {
        {CustomerController::CHECKIN_TAG, CustomerState::PreCheckIn, false, 1, false},
        {CustomerController::CHECKIN_TAG, CustomerState::PreCheckIn, false, 0, true},
        {CustomerController::CHECKIN_TAG, CustomerState::PreCheckIn, true, 2, true},
        {CustomerController::CHECKIN_TAG, CustomerState::PreCheckOut, true, 0, false},
        {CustomerController::CHECKOUT_TAG, CustomerState::PreCheckOut, false, 0, true},
        {CustomerController::CHECKOUT_TAG, CustomerState::Ordering, true, 0, false},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.tag) + " " + std::to_string(static_cast<int>(k.state)) + " " +
                     std::to_string(k.index));
        // A new floor for each case, so that the message count starts at zero and no earlier guest
        // can answer.
        GuestFloor f;
        f.HearMissions();
        f.StartLevel();
        auto& c = k.waiting ? f.WaitingGuest({4, 3, 2}, k.state) : f.MakeGuest();
        // Needed for the guests that are not waiting, since MakeGuest takes no state.
        c.state = k.state;
        f.guests.lineIndex[c.GetObject().name] = k.index;
        auto* head = f.floor->CreateRoot("LineHead");
        head->tag = k.tag;
        // Called directly, so the outcome does not depend on colliders or on where the two objects
        // stand.
        c.OnTriggerEnter(*head);
        EXPECT_EQ(f.bus->Count(KMT::OnCustomerBecameFirst), k.signals ? 1 : 0);
    }
}

// --- waits

TEST(Guest, AWaitFillsItsClockGreenThenYellowThenRedAndRunsOutOnlyPastItsTotal) {
    GuestFloor f;
    f.StartLevel();
    // Green lasts until 2 s, yellow until 3 and red until 4, so the 3.5 s run below ends inside
    // red with all three faces shown.
    auto& c = f.WaitingGuest({2, 1, 1});
    ASSERT_EQ(f.guests.waiting.size(), 1u);
    EXPECT_EQ(f.guests.waiting[0].Get(), &c) << "a wait joins the desk's waiting guests";
    EXPECT_EQ(f.sounds, std::vector<std::string>{"bubble_up"});
    f.Run(3.5);
    EXPECT_EQ(FacesOf(f.guests, c.clockBack.Get()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c.currentAnim, "Bored");
    EXPECT_FALSE(c.isLike);
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "angry"), 1) << "red is reached once";

    // Exactly at its total the wait still runs; only past it does it run out.
    f.Freeze(true);
    // 2 + 1 + 1 is the exact total. With game time stopped the following frames add nothing, so
    // the comparison at the boundary itself is tested.
    c.timeEslapse = 4;
    f.Step(3);
    EXPECT_TRUE(c.IsWaiting());
    EXPECT_EQ(f.game->guestOut, 0);
    f.Freeze(false);
    // The first frame with time running again carries the wait past 4, and the time-out is tallied
    // in the frame after it. Even then the wait is not done, as the angry moment still has to
    // pass.
    f.Step(1);
    EXPECT_FALSE(c.IsWaitDone()) << "past its total the wait is done only after its time-out";
    f.Step(1);
    EXPECT_FALSE(c.IsWaiting());
    EXPECT_EQ(f.game->guestOut, 1);
    EXPECT_FALSE(c.IsWaitDone());
}

// Both helps are added to the green time alone: 5 + 3 + 2 = 10, with yellow and red left at 10 and
// 8. With the help cleared and an unknown skin selected, green stays 5.
TEST(Guest, GreenGrowsByTheHelpForTheLossStreakAndTheSkinAndAMissingOneCountsAsNothing) {
    GuestFloor f;
    f.StartLevel();
    f.guests.help.greenTimePlus = 3;
    SkinDataController::Instance()->SetSkinSelect(2); // 2 seconds of green
    EXPECT_EQ(f.WaitingGuest({5, 10, 8}).waitTimes, (Times{10, 10, 8}));

    f.guests.help = {};
    SkinDataController::Instance()->SetSkinSelect(99); // no such skin
    EXPECT_EQ(f.WaitingGuest({5, 10, 8}).waitTimes, (Times{5, 10, 8}));
}

TEST(Guest, AServedWaitTipsByThePhaseItEndedInAtTheExactBoundariesAndARunOutOneNothing) {
    struct Case {
        float elapsed; // past the total: the wait has run out and the guest is in its angry moment
        int tip;
        bool like;
        const char* what;
    } cases[] = {
        {0.5f, kGreenTip, true, "in green"},
        {4, kYellowTip, false, "at the very end of green"},
        {5.5f, kYellowTip, false, "in yellow"},
        {7, kYellowTip, false, "at the very end of yellow"},
        {7.01f, 0, false, "in red"},
        {9.5f, 0, false, "after it ran out, before the guest has left the station's lists"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        GuestFloor f;
        f.HearMissions();
        f.StartLevel();
        auto& c = f.WaitingGuest({4, 3, 2});
        // The 9.5 of the last case only marks it and is never written to the guest. The wait is
        // brought close to its end and left to run out by itself, so that the real time-out has
        // happened before StopWaiting is called.
        if (k.elapsed > 9) {
            c.timeEslapse = 8.9f; // in red, a few frames before the end
            f.Step(12);
            ASSERT_FALSE(c.IsWaiting()) << "it has run out";
            ASSERT_EQ(f.game->guestOut, 1);
        }
        // Placed at the moment given, with game time stopped so that it stays there.
        f.Freeze(true);
        if (k.elapsed <= 9)
            c.timeEslapse = k.elapsed;
        // One frame in which no game time passes, so the guest can take in the new elapsed time
        // while that value stays exact.
        f.Step();
        // With no delay the wait is settled before the call returns, so the tallies can be read at
        // once.
        c.StopWaiting(0);
        EXPECT_EQ(f.game->coinGain, k.tip);
        EXPECT_EQ(f.game->likeGain, k.like ? 1 : 0);
        EXPECT_EQ(f.Shown("Like"), k.like ? 1 : 0);
        EXPECT_EQ(f.Shown("Thanks"), k.like ? 1 : 0);
        EXPECT_EQ(f.Shown("Coins"), k.tip > 0 ? 1 : 0);
        const bool red = k.tip == 0;
        // Progress [6, 1] must be heard exactly once for a wait that ends in red. The case that
        // has run out checks that the late StopWaiting does not add a second one.
        EXPECT_EQ(std::count(f.missions.begin(), f.missions.end(), std::make_pair(6, 1)), red ? 1 : 0);
        EXPECT_EQ(c.isHappy, k.like) << "a wait that ends outside green spoils the happy payment";
    }
}

// Each state counts towards one tally only: Start, PreCheckIn and PreCheckOut as a guest lost, the
// others as one unserved.
TEST(Guest, AWaitThatRunsOutCountsAGuestLostBeforeCheckInAndInTheCheckOutLineElseOneUnserved) {
    struct Case {
        CustomerState state;
        int guestOut, noServe;
    } cases[] = {
        {CustomerState::Start, 1, 0},         {CustomerState::PreCheckIn, 1, 0},
        {CustomerState::PreOrder, 0, 1},      {CustomerState::Ordering, 0, 1},
        {CustomerState::AfterOrder, 0, 1},    {CustomerState::PreCheckOut, 1, 0},
        {CustomerState::AfterCheckOut, 0, 1}, {CustomerState::Done, 0, 1},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.state));
        GuestFloor f;
        f.StartLevel();
        auto& c = f.WaitingGuest({1, 1, 1}, k.state);
        // The front clock and a request are set up so that there is something to undo: the
        // time-out must give the request back, and the end of the angry moment must return the
        // guest to its back clock.
        c.ChangeClockType(true);
        c.SpawnProductById(1100);
        std::vector<engine::Object*> timedOut, settled;
        c.onWaitTimeOut = [&](engine::Object& o) { timedOut.push_back(&o); };
        c.onCompletedAnimTimeOut = [&](engine::Object& o) { settled.push_back(&o); };
        // The total is 3 s, so this ends shortly after the time-out and well inside the angry
        // moment.
        f.Run(3.1);
        EXPECT_EQ(f.game->guestOut, k.guestOut);
        EXPECT_EQ(f.game->noServeCount, k.noServe);
        EXPECT_EQ(c.currentAnim, "Mad");
        EXPECT_EQ(timedOut, std::vector<engine::Object*>{&c.GetObject()});
        EXPECT_TRUE(settled.empty()) << "the route goes on only after the angry moment";
        EXPECT_FALSE(c.IsWaitDone());
        EXPECT_EQ(f.sounds.back(), "bubble_down");
        EXPECT_EQ(f.guests.productsBack.size(), 1u) << "the request goes";
        EXPECT_FALSE(c.isHappy);

        // Passes the rest of the angry moment. Only now does the second callback come, and the
        // wait times and `isLike` return to their starting values, ready for the next wait.
        f.Run(CustomerController::MAD_SECONDS);
        EXPECT_EQ(settled, std::vector<engine::Object*>{&c.GetObject()});
        EXPECT_EQ(timedOut.size(), 1u);
        EXPECT_TRUE(c.IsWaitDone());
        EXPECT_EQ(c.waitTimes, (Times{0, 0, 0}));
        EXPECT_TRUE(c.isLike);
        EXPECT_EQ(c.clock, c.clockBack) << "back to the back clock";
    }
}

// Level 3 is the contrast: the same wait runs out there. In levels 1 and 2 the clock is held at 2
// of its 3 seconds, so the guest stays in its last phase and no tally changes.
TEST(Guest, InTheFirstTwoLevelsOfTheFirstHotelAWaitNeverRunsOut) {
    for (int id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        GuestFloor f;
        f.UseLevel(1, id);
        f.StartLevel();
        auto& c = f.WaitingGuest({1, 1, 1});
        f.Run(30);
        EXPECT_EQ(c.IsWaiting(), id <= 2);
        EXPECT_EQ(f.game->guestOut, id <= 2 ? 0 : 1);
        if (id <= 2) {
            // The hold may be passed by a single frame of 1/60 s; the last term is room for
            // rounding.
            EXPECT_LE(c.timeEslapse, 2 + 1.0f / 60 + 1e-4f) << "held a second short of the end";
            EXPECT_EQ(c.currentAnim, "Bored");
        }
    }
}

TEST(Guest, StopWaitingWithNoDelayFinishesBeforeItReturnsAndADelayCountsRealTime) {
    GuestFloor f;
    f.StartLevel();
    {
        auto& c = f.WaitingGuest({4, 3, 2});
        // Queued before the wait is stopped, so it is dropped together with the rest of the ring
        // and never starts.
        auto after = std::make_shared<NullCommand>();
        c.AddCommand(after);
        int settled = 0;
        c.onCompletedAnimTimeOut = [&](engine::Object&) { ++settled; };
        c.StopWaiting(0);
        EXPECT_EQ(settled, 1);
        EXPECT_EQ(c.activeCommand, nullptr);
        EXPECT_FALSE(c.CanPopCommand()) << "a served wait empties the ring";
        EXPECT_EQ(c.waitTimes, (Times{0, 0, 0}));
        EXPECT_TRUE(c.IsWaitDone());
        EXPECT_EQ(c.clock, c.clockBack);
        EXPECT_FALSE(c.IsWaiting());
    }
    {
        auto& c = f.WaitingGuest({4, 3, 2});
        int settled = 0;
        c.onCompletedAnimTimeOut = [&](engine::Object&) { ++settled; };
        // Keeps the command so that it can be compared later, when the guest must still be holding
        // this very wait.
        auto wait = c.activeCommand;
        f.Freeze(true); // a paused level: the delay still runs out
        c.StopWaiting(1300);
        // Unlike the command in the first block this one is added after StopWaiting, so it must
        // survive and start when the delay ends. The runs of 1.2 and 0.2 s lie on either side of
        // the 1.3 s delay.
        auto next = std::make_shared<NullCommand>();
        c.AddCommand(next);
        f.Run(1.2);
        EXPECT_EQ(settled, 0);
        EXPECT_EQ(c.activeCommand, wait) << "the guest stays put until the delay is over";
        f.Run(0.2);
        EXPECT_EQ(settled, 1);
        EXPECT_EQ(c.activeCommand, next) << "what was queued behind it starts once the wait lets go";
    }
}

// The delay is still pending when the guest is destroyed, so its end must notice that the guest is
// gone and not call back into it. The departure itself is still reported once.
TEST(Guest, AServedWaitsContinuationDoesNothingOnceItsGuestHasGone) {
    GuestFloor f;
    f.StartLevel();
    auto& c = f.WaitingGuest({4, 3, 2});
    int settled = 0;
    c.onCompletedAnimTimeOut = [&](engine::Object&) { ++settled; };
    c.StopWaiting(1300);
    f.engine.Destroy(&c.GetObject());
    f.Run(2);
    EXPECT_EQ(settled, 0);
    EXPECT_EQ(f.guests.gone, std::vector<std::string>{"Guest1"});
}

// --- payment, effects and the objective prop

TEST(Guest, AGuestWhoseWaitsAllEndedGreenPaysHappyAndItsBill) {
    GuestFloor f;
    f.UseLevel(1, 3, ObjectiveKind::HappyGuests);
    f.HearMissions();
    auto* foods = f.floor->CreateRoot("Foods");
    // Kept inactive until the factory has its list of foods, so that it does not come to life with
    // an empty one. The templates below it stay inactive for good, since they are only there to be
    // copied.
    foods->SetActive(false);
    auto* templates = foods->AddChild("Templates");
    templates->SetActive(false);
    std::vector<engine::Ref<Food>> prefabs;
    for (int id : {1100, 1110}) {
        auto* food = templates->AddChild("Food" + std::to_string(id))->AddComponent<Food>();
        food->foodBase = {id, {id}, FoodType::Food};
        prefabs.emplace_back(food);
    }
    foods->AddComponent<FoodFactory>()->foodPrefabs = prefabs;
    foods->SetActive(true);
    f.StartLevel();
    const int bill = ItemValue({1100}) + ItemValue({1110});
    // A bill of zero would let the coin check pass without the bill ever being paid.
    ASSERT_GT(bill, 0);

    struct Case {
        // The first wait is always served in green. A second one ended at 1 s is green too and
        // keeps the guest happy; at 5 s it is in yellow, which is enough to lose the happy
        // payment.
        float secondWaitEnds;
        int happy;
    } cases[] = {{1, 1}, {5, 0}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.secondWaitEnds);
        // The cases share one floor, so the tallies keep growing and only the differences are
        // compared.
        const int coins = f.game->coinGain, happy = f.game->happyGain;
        f.missions.clear();
        auto& c = f.WaitingGuest({4, 3, 2});
        EXPECT_TRUE(c.happyStatus->activeSelf()) << "the happy icon shows over a happy guest";
        c.StopWaiting(0);
        c.completedOrderIds = {1100, 1110};
        c.AddCommand(std::make_shared<WaitCommand>(nullptr, Times{4, 3, 2}));
        f.Step();
        c.timeEslapse = k.secondWaitEnds;
        f.Step();
        c.StopWaiting(1300); // the desk's check-out
        // Paid while the 1.3 s delay of the wait is still running. The tip must already be counted
        // by then: 9 + 9 = 18 coins for two green waits, 9 + 3 = 12 for green then yellow, each
        // plus the bill.
        c.PayOnCheckout();
        EXPECT_EQ(f.game->happyGain - happy, k.happy);
        const int tips = kGreenTip + (k.happy ? kGreenTip : kYellowTip);
        EXPECT_EQ(f.game->coinGain - coins, tips + bill);
        EXPECT_EQ(std::count(f.missions.begin(), f.missions.end(), std::make_pair(3, 1)), k.happy);
        f.Run(0.4);
        EXPECT_FALSE(c.happyStatus->activeSelf()) << "paid: the icon goes";
    }
}

TEST(Guest, ACoinEffectOfNothingShowsNothingAndAnAmountFloatsOverTheGuest) {
    GuestFloor f;
    f.HearMissions();
    f.StartLevel();
    auto& c = f.MakeGuest({1, 0});
    // It is the holder that moves and is hidden, not the text object itself.
    engine::Object* number = c.coinTextObj->parent();
    // A zero amount must also send no mission progress, while the 7 below is reported as [1, 7].
    c.SpawnCoinEffect(0);
    EXPECT_EQ(f.Shown("Coins"), 0);
    EXPECT_FALSE(number->activeSelf());
    EXPECT_TRUE(f.missions.empty());

    c.SpawnCoinEffect(7);
    EXPECT_EQ(f.Shown("Coins"), 1);
    EXPECT_TRUE(number->activeSelf());
    EXPECT_EQ(c.coinTextObj->GetComponent<engine::WorldText>()->text, "+7");
    EXPECT_EQ(f.missions, (std::vector<std::pair<int, int>>{{1, 7}}));
    f.Run(0.3);
    EXPECT_GT(number->Position().y, 1.1f) << "it rises";
    f.Run(0.3);
    EXPECT_FALSE(number->activeSelf()) << "and goes after half a second";
    f.Run(1.5);
    EXPECT_EQ(f.Shown("Coins"), 0) << "the effect goes after 2 s";
}

// A prop needs both a known icon position and a kind that matches the level's objective. The first
// call has the right kind but no icon; the loop after it has an icon but the wrong kinds.
TEST(Guest, TheObjectivePropFliesOnlyForTheLevelsObjectiveAndLandsOnTheIcon) {
    GuestFloor f;
    f.UseLevel(1, 3, ObjectiveKind::Likes);
    f.StartLevel();
    auto& c = f.MakeGuest({-2, -1});
    c.SpawnTargetProp(static_cast<int>(TargetPropKind::Likes));
    EXPECT_EQ(f.Shown("LikesProp"), 0) << "no HUD connected: nothing flies";

    const glm::vec3 icon{6, 4, -1};
    f.guests.icon = icon;
    for (auto kind : {TargetPropKind::Coins, TargetPropKind::HappyGuests, TargetPropKind::RoomMatched})
        c.SpawnTargetProp(static_cast<int>(kind));
    EXPECT_EQ(f.Shown("CoinsProp") + f.Shown("HappyProp") + f.Shown("RoomProp"), 0);

    c.SpawnTargetProp(static_cast<int>(TargetPropKind::Likes));
    engine::Object* prop = f.Root("LikesProp");
    ASSERT_NE(prop, nullptr);
    // With the guest at (-2, -1) the flight starts at (-1.5, 1.25). Halfway to (6, 4) x is -1.5 +
    // 7.5 / 4 = 0.375 and y is 1.25 + 2.75 / 2 = 2.625. The tolerance covers the frame or so by
    // which the check can miss the exact middle.
    const glm::vec3 origin = c.GetObject().Position() + glm::vec3(0.5f, 2.25f, 0);
    f.Run(0.25);
    // Halfway: y has gone half the way, x a quarter (it speeds up from rest).
    EXPECT_NEAR(prop->Position().x, origin.x + (icon.x - origin.x) / 4, 0.15f);
    EXPECT_NEAR(prop->Position().y, origin.y + (icon.y - origin.y) / 2, 0.15f);
    EXPECT_FLOAT_EQ(prop->Position().z, icon.z);
    // 0.55 s in total, just past the half second of flight: the prop is gone, and the ring and the
    // one shake have taken its place.
    f.Run(0.3);
    EXPECT_EQ(f.Shown("LikesProp"), 0);
    engine::Object* click = f.Root("Click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Position(), icon);
    EXPECT_EQ(f.guests.shakes, 1);
    f.Run(1.1);
    EXPECT_EQ(f.Shown("Click"), 0);
}

// --- the level's end

TEST(Guest, ALevelEndedMidWaitCountsNothingInThatLevelOrTheNext) {
    GuestFloor f;
    f.StartLevel();
    auto& lost = f.WaitingGuest({2, 2, 2});
    // AfterOrder would count as unserved and the others as lost, so between them these guests
    // would show up in either tally if the level's end were taken for a time-out.
    auto& unserved = f.WaitingGuest({2, 2, 2}, CustomerState::AfterOrder);
    auto& slow = f.WaitingGuest({2, 2, 2});
    slow.navAgent->speed = 0.2f; // still on its way out when the next level starts
    f.EndLevel();
    f.Run(0.5);
    for (auto* c : {&lost, &unserved, &slow}) {
        EXPECT_FALSE(c->IsWaiting());
        EXPECT_NE(c->currentAnim, "Mad") << "the level's end is no reason to be angry";
    }
    EXPECT_EQ(f.game->guestOut, 0);
    EXPECT_EQ(f.game->noServeCount, 0);
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "bubble_down"), 0);

    // Lets the result of the first level come up before the next one starts.
    f.Run(GameController::RESULT_DELAY);
    f.StartLevel();
    auto& fresh = f.WaitingGuest({4, 3, 2});
    // The earlier level's guest, served and paying in this one, adds nothing to it.
    slow.DoWait({4, 3, 2});
    // Served at once, hence in green. From a guest of the running level this would bring a like
    // and a tip, so the zeros below show that the guest is tied to the level it came in.
    slow.StopWaiting(0);
    slow.completedOrderIds = {1100};
    slow.PayOnCheckout();
    EXPECT_EQ(f.game->likeGain, 0);
    EXPECT_EQ(f.game->coinGain, 0);
    EXPECT_EQ(f.game->happyGain, 0);
    fresh.StopWaiting(0);
    EXPECT_EQ(f.game->likeGain, 1) << "while this level's own guests count";
    EXPECT_EQ(f.game->coinGain, kGreenTip);
}

TEST(Guest, AtTheLevelsEndEveryGuestWalksOutAndIsGoneSeatedOrNot) {
    GuestFloor f;
    f.StartLevel();
    auto& standing = f.MakeGuest({-3, -2});
    auto& seated = f.MakeGuest({3, 2});
    // These two calls put the guest in the state a room's seat leaves it in, with its walking
    // agent off. The level's end has to switch the agent on again, or the guest could not walk
    // out.
    seated.SetCustomerActive(false);
    seated.StandUp(false);
    f.EndLevel();
    EXPECT_TRUE(seated.navAgent->enabled()) << "the room's seat lets it go";
    EXPECT_EQ(standing.currentAnim, "Run");
    ASSERT_TRUE(f.RunUntilGone({"Guest1", "Guest2"}, 10));
    // Who leaves first depends on the way each has to walk, so the names are sorted before they
    // are compared.
    std::sort(f.guests.gone.begin(), f.guests.gone.end());
    EXPECT_EQ(f.guests.gone, (std::vector<std::string>{"Guest1", "Guest2"}));
}

// --- the companion

struct Pair {
    CustomerController* guest = nullptr;
    FollowerController* companion = nullptr;
};

// A pair guest as the spawner makes it: the guest, then a second figure at its place whose own guest
// logic goes as it becomes the companion.
Pair MakePair(GuestFloor& f, glm::vec2 at) {
    Pair p;
    p.guest = &f.MakeGuest(at);
    // The follower part is added during setup, while the figure still has its own guest logic.
    // AssignFollower then removes that logic, so `second` must not be used after that call; the
    // companion is fetched before it.
    auto& second =
        f.MakeGuest(at, [](CustomerController& c) { c.GetObject().AddComponent<FollowerController>(); });
    p.companion = second.GetObject().GetComponent<FollowerController>();
    // Slow enough that half a unit takes about half a second, which lets the tests catch the
    // companion while it is still walking.
    p.companion->navAgent->speed = 1;
    p.guest->AssignFollower(*p.companion);
    return p;
}

// Yaw 0 looks towards negative x and 180 towards positive x. A guest at yaw 0 thus has its
// companion at x = 0.5, reached by walking with yaw 180; once there it turns to 0 to look at the
// guest. Turning the guest round sends it one unit across to x = -0.5.
TEST(Companion, ItStandsHalfAUnitBehindItsGuestAndFacesItOrWhereItWalks) {
    GuestFloor f;
    f.StartLevel();
    auto [guest, companion] = MakePair(f, {0, 0});
    EXPECT_EQ(companion->MainCharacter(), guest);
    engine::Object& self = companion->GetObject();
    struct Case {
        float guestYaw;
        glm::vec2 spot;
        float facing;     // the companion's yaw once it stands there
        float walkingYaw; // and on its way
    } cases[] = {{0, {0.5f, 0}, 0, 180}, {180, {-0.5f, 0}, 180, 0}, {0, {0.5f, 0}, 0, 180}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.guestYaw);
        guest->SpineTransform()->transform.localYaw = k.guestYaw;
        // Short enough to find it still under way, while the longer run below gives it time to
        // arrive and turn.
        f.Run(0.15);
        EXPECT_EQ(companion->characterAnimator->currentState(), "Run");
        EXPECT_EQ(companion->SpineTransform()->transform.localYaw, k.walkingYaw) << "it faces where it walks";
        f.Run(1.5);
        EXPECT_NEAR(glm::distance(glm::vec2(self.Position()), k.spot), 0, 0.05f);
        EXPECT_NEAR(self.Position().z, guest->GetObject().Position().z + FollowerController::DEPTH, 1e-5f)
            << "drawn just behind its guest";
        EXPECT_EQ(companion->characterAnimator->currentState(), "Idle");
        EXPECT_EQ(companion->SpineTransform()->transform.localYaw, k.facing)
            << "standing, it faces its guest";
    }
    // The very first case put it where the guest's own copy was: it counts as no guest of its own.
    EXPECT_EQ(self.GetComponent<CustomerController>(), nullptr);
}

TEST(Companion, AFreeMoveCallsItsActionOnceOnArrivalAndTheGuestsNextWalkTakesItBack) {
    GuestFloor f;
    f.StartLevel();
    auto [guest, companion] = MakePair(f, {0, 0});
    f.Step(2);
    const glm::vec2 seat{3, 2};
    std::vector<float> arrivals; // its distance to the seat at each call
    companion->FreeMove({seat.x, seat.y, 0}, [&] {
        arrivals.push_back(glm::distance(glm::vec2(companion->GetObject().Position()), seat));
    });
    // Where it was at the end of each frame; the action sees where the last frame left it.
    std::vector<float> distances;
    // The seat is about 3.6 units from the origin, so at speed 1 the 240 frames leave a little to
    // spare. The limit keeps a companion that never arrives from hanging the test.
    for (int i = 0; i < 240 && arrivals.empty(); ++i) {
        distances.push_back(glm::distance(glm::vec2(companion->GetObject().Position()), seat));
        f.Step();
    }
    ASSERT_EQ(arrivals.size(), 1u);
    ASSERT_GE(distances.size(), 2u);
    EXPECT_LT(arrivals[0], FollowerController::ARRIVED);
    // The last entry is the distance the action itself saw. The one before it must still be out of
    // reach, or the action came a frame late.
    EXPECT_GE(distances[distances.size() - 2], FollowerController::ARRIVED)
        << "at the first frame within reach";
    f.Run(1);
    EXPECT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(companion->state, FollowerState::FreeMove) << "it stays until the room seats it";

    // Seated, as the room would do it. Only the guest's next move command brings the companion
    // back to following.
    companion->ChangeState(FollowerState::Sit);
    guest->AddCommand(std::make_shared<MoveCommand>(glm::vec2(-3, 0)));
    f.Step(2);
    EXPECT_EQ(companion->state, FollowerState::Follow);
}

TEST(Companion, ItGoesWithItsGuestWhichCountsAsOneDepartedGuest) {
    GuestFloor f;
    f.StartLevel();
    auto [guest, companion] = MakePair(f, {1, 1});
    f.Step(2);
    // A Ref turns empty when its object is destroyed, so it can be tested afterwards where a plain
    // pointer would dangle.
    engine::Ref<engine::Object> second = &companion->GetObject();
    f.engine.Destroy(&guest->GetObject());
    f.Step(2);
    EXPECT_FALSE(second) << "the companion is destroyed with its guest";
    // The companion has no guest logic left to report a departure, so a pair leaves a single name.
    EXPECT_EQ(f.guests.gone, std::vector<std::string>{"Guest1"});
}

} // namespace
} // namespace brellow::test
