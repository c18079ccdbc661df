// The hotel floor played end to end, by taps, on floors built from the real templates (hotel_floor.h):
// a whole level won and recorded; lost on time and on each condition; a second chance played on to a
// win; a guest through every station of the route, served and out of patience; a level ended in the
// middle of every kind of wait and the next one started clean; the same level at 20, 60 and 144 frames
// a second; and stations that work in the very level that unlocks them.
#include "hotel_floor.h"

namespace brellow::test {
namespace {

using namespace hotel;
using KMT = KivMessageType;

// What Paris's items are worth at level 1 (their ingredients' golds).
constexpr int kCoffeeValue = 6, kCroissantValue = 9, kCakeCreamValue = 12 + 5;
constexpr float kDeskPatience = 12 + 10 + 8;   // the desk lines at the receipt table's level 1
constexpr float kStationPatience = 12 + 7 + 4; // the route stations, from the receipt table's level 1

// The level's tallies at one moment.
struct Tallies {
    int coins = 0, likes = 0, happy = 0, guestOut = 0, noServe = 0;
    bool operator==(const Tallies&) const = default;
};
void PrintTo(const Tallies& t, std::ostream* os) {
    *os << "{coins " << t.coins << ", likes " << t.likes << ", happy " << t.happy << ", lost " << t.guestOut
        << ", unserved " << t.noServe << "}";
}
Tallies Now(const GameController& g) {
    return {g.coinGain, g.likeGain, g.happyGain, g.guestOut, g.noServeCount};
}
Tallies operator-(const Tallies& a, const Tallies& b) {
    return {a.coins - b.coins, a.likes - b.likes, a.happy - b.happy, a.guestOut - b.guestOut,
            a.noServe - b.noServe};
}

// --- a whole level

struct LevelOutcome {
    bool won = false;
    Tallies tallies;
    int served = 0, thrown = 0, passed = 0;
    std::vector<std::vector<int>> bills; // what each guest had been served when it checked out
    bool operator==(const LevelOutcome&) const = default;
};

// Paris's eighth level with every station open, as the player plays it: a guest in room 1 (at level
// 2) orders a coffee, then a croissant from the oven; a pair in the double room 2 (at level 4) a cake
// with cream from the cake stand and the cream station. Both are checked in and out; room 1 is
// cleaned while the pair is still there.
LevelOutcome PlayWholeLevel(Hotel& f) {
    LevelOutcome out;
    f.level.customers = {Hotel::Guest(kRoom1, 2, 1), Hotel::Guest(kRoom2, 1, 3, 1)};
    f.level.orders = {OrderData{{kCoffee}}, OrderData{{kCakeCream}}, OrderData{{kCroissant}}};
    f.level.objectiveId = static_cast<int>(ObjectiveKind::Coins);
    f.level.objective = 30;
    f.level.limitTime = 240;
    f.level.conditions = {0, 1, 2};
    DataController::Required().SetItemLevel(kRoom1, 2);
    DataController::Required().SetItemLevel(kRoom2, 4);
    f.Passed(7);
    f.Play();
    CustomerController* first = f.CheckIn(0);
    CustomerController* pair = f.CheckIn(1);
    if (!first || !pair)
        return out;
    EXPECT_NE(pair->Follower(), nullptr) << "the pair comes with its companion";
    f.tapsCheckOut = true;
    EXPECT_TRUE(f.Serve(0));
    EXPECT_TRUE(f.Serve(1));
    EXPECT_TRUE(f.Serve(0));
    EXPECT_TRUE(f.Clean(0));
    EXPECT_TRUE(f.RunUntil([&] { return !f.game->InPlay(); }, 60)) << "the level ends when both have gone";
    EXPECT_TRUE(f.RunUntil([&] { return f.main->CurrentStateName() != "TargetState"; }, 5));
    out.won = f.main->CurrentStateName() == "WinState";
    out.tallies = Now(*f.game);
    out.served = f.game->servedGain;
    out.thrown = f.game->throwCount;
    out.passed = f.Saved().levelsDoneByHotel.at(0);
    out.bills = f.bills;
    return out;
}

TEST(FloorPlay, AWholeLevelIsPlayedByTapsFromTheFirstGuestToARecordedWin) {
    Hotel f;
    const LevelOutcome o = PlayWholeLevel(f);

    EXPECT_TRUE(o.won);
    EXPECT_EQ(f.bus->Count(KMT::OnWinGame), 1);
    EXPECT_EQ(f.bus->Count(KMT::OnLoseGame), 0);
    EXPECT_EQ(o.passed, 8) << "the save records the level passed";
    EXPECT_EQ(f.Saved().lostCount, 0);
    // The pair checks out first (one order); each is billed what it was served.
    EXPECT_EQ(o.bills, (std::vector<std::vector<int>>{{kCakeCream}, {kCoffee, kCroissant}}));
    // Check-in and check-out in green for both; the coffee (14 s of green in room 1 at level 2) and the
    // cake with cream (18 s in room 2 at level 4) in green, the croissant after its green.
    const int tips = 2 * kGreenTip /*check-in*/ + 2 * kGreenTip /*coffee, cake*/ + kYellowTip /*croissant*/ +
                     2 * kGreenTip /*check-out*/;
    const int bills = kCakeCreamValue + kCoffeeValue + kCroissantValue;
    EXPECT_EQ(o.tallies, (Tallies{tips + bills, 6, 1, 0, 0})) << "only the pair was happy all through";
    EXPECT_EQ(o.served, 2) << "both took the room they asked for";
    EXPECT_EQ(o.thrown, 0);
    EXPECT_EQ(f.rooms[0]->state, RoomState::Idle) << "room 1 was cleaned";
    EXPECT_EQ(f.rooms[1]->state, RoomState::Dirt) << "the level ended as the pair left";
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "sound/effects/level_win"), 1);
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "sound/effects/star"), 1)
        << "the objective was reached once";
    f.Picture("floor_play_won");
}

// --- losses and second chances

// A level of Paris's eighth (where waits run out) with its three conditions and a guest.
void UseLossLevel(Hotel& f, std::vector<CustomerData> guests, int objective, int limitTime) {
    f.level.customers = std::move(guests);
    f.level.orders = {OrderData{{kCoffee}}};
    f.level.objectiveId = static_cast<int>(ObjectiveKind::Coins);
    f.level.objective = objective;
    f.level.limitTime = limitTime;
    f.level.conditions = {0, 1, 2};
    f.Passed(7);
}

// Play stops: time stands still under the violation screen for 3 s of real time, then the second
// chance is offered.
void ExpectMiss(Hotel& f, int retries) {
    ASSERT_TRUE(f.RunUntil([&] { return f.popups->CurrentStateName() == "ViolateState"; }, 60));
    EXPECT_EQ(engine::GameTime().timeScale, 0);
    EXPECT_EQ(f.game->retryCount, retries);
    const float left = f.game->RemainTime();
    f.RunReal(GameController::VIOLATION_TIME - 0.2);
    EXPECT_EQ(f.popups->CurrentStateName(), "ViolateState");
    EXPECT_EQ(f.game->RemainTime(), left) << "the level clock stands still";
    ASSERT_TRUE(f.RunUntil([&] { return f.popups->CurrentStateName() == "SecondChanceState"; }, 1));
    EXPECT_TRUE(f.game->waitForSecondChance);
}

TEST(FloorPlay, ALevelIsLostOnTimeAndOnEachOfItsConditions) {
    struct Case {
        const char* name;
        int limitTime;
        std::function<void(Hotel&)> play; // what the player does, or leaves undone, until play stops
        bool onTime;
        int violated;
        Tallies atEnd;
    } cases[] = {
        {"time runs out with the guest still in line", 10, [](Hotel&) {}, true, 0, {}},
        {"a guest runs out of patience in the check-in line", 300, [](Hotel&) {}, false, 0, {0, 0, 0, 1, 0}},
        {"an item is thrown away",
         300,
         [](Hotel& f) {
             ASSERT_TRUE(f.Fetch(kCoffee));
             f.a->ThrowItem(0); // the HUD's hand slot
         },
         false,
         1,
         {}},
        {"a room order runs out",
         300,
         [](Hotel& f) { ASSERT_NE(f.CheckIn(0), nullptr); },
         false,
         2,
         {kGreenTip, 1, 0, 0, 1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hotel f;
        UseLossLevel(f, {Hotel::Guest(kRoom1, 1)}, 999, c.limitTime);
        f.Play();
        c.play(f);
        ExpectMiss(f, 1);
        EXPECT_EQ(f.game->LimitReach(), c.onTime);
        EXPECT_EQ(f.game->IsConditionViolate(), !c.onTime);
        if (!c.onTime)
            EXPECT_EQ(f.game->violatedId, c.violated);
        EXPECT_EQ(f.game->throwCount, c.violated == 1 && !c.onTime ? 1 : 0);

        f.SecondChanceScreen(Hotel::Chance::Close);
        ASSERT_TRUE(f.RunUntil([&] { return !f.game->InPlay(); }, 1));
        EXPECT_EQ(engine::GameTime().timeScale, 1);
        EXPECT_EQ(f.bus->Count(KMT::OnLoseGame), 1);
        EXPECT_TRUE(f.RunUntil([&] { return f.main->CurrentStateName() == "LoseState"; }, 3));
        EXPECT_EQ(f.Saved().lostCount, 1);
        EXPECT_EQ(f.Saved().levelsDoneByHotel.at(0), 7) << "nothing is recorded as passed";
        // What the level's guests do after its end counts nowhere: the guest still waiting runs out
        // quietly.
        const Tallies atEnd = Now(*f.game);
        EXPECT_EQ(atEnd.guestOut, c.atEnd.guestOut);
        EXPECT_EQ(atEnd.noServe, c.atEnd.noServe);
        f.Run(kDeskPatience + 5);
        EXPECT_EQ(Now(*f.game), atEnd);
    }
}

TEST(FloorPlay, ASecondChanceTakenIsPlayedOnToAWin) {
    {
        SCOPED_TRACE("a guest lost, then the broken condition forgiven");
        Hotel f;
        // The first guest runs out of patience; the second arrives after it has gone.
        UseLossLevel(f, {Hotel::Guest(kRoom1, 1), Hotel::Guest(kRoom3, 1, kDeskPatience + 6)}, 10, 300);
        f.Play();
        ExpectMiss(f, 1);
        EXPECT_EQ(f.game->violatedId, 0);
        f.SecondChanceScreen(Hotel::Chance::Gems);
        EXPECT_EQ(f.game->guestOut, 0);
        EXPECT_EQ(engine::GameTime().timeScale, 1);
        EXPECT_EQ(f.popups->CurrentIndex(), 0);
        EXPECT_TRUE(f.game->InPlay());
        f.tapsCheckOut = true;
        EXPECT_NE(f.CheckIn(2), nullptr);
        EXPECT_TRUE(f.Serve(2));
        EXPECT_TRUE(f.RunUntil([&] { return f.main->CurrentStateName() == "WinState"; }, 60));
        EXPECT_EQ(f.game->retryCount, 1);
        EXPECT_EQ(f.Saved().levelsDoneByHotel.at(0), 8);
    }
    {
        SCOPED_TRACE("every guest gone short of the objective, then three more guests and a minute");
        Hotel f;
        UseLossLevel(f, {Hotel::Guest(kRoom1, 1), Hotel::Guest(kRoom3, 1, 2)}, 50, 300);
        f.Play();
        f.tapsCheckOut = true;
        EXPECT_NE(f.CheckIn(0), nullptr);
        EXPECT_NE(f.CheckIn(2), nullptr);
        EXPECT_TRUE(f.Serve(0));
        EXPECT_TRUE(f.Serve(2));
        ExpectMiss(f, 1);
        EXPECT_TRUE(f.game->LimitReach());
        EXPECT_LT(f.game->coinGain, 50);
        f.SecondChanceScreen(Hotel::Chance::Gems);
        EXPECT_EQ(f.game->TotalCustomers(), 5);
        EXPECT_EQ(f.game->bonusTime, 60);
        // The bonus run is longer than the level's list of two: it starts again from its first guest.
        std::vector<int> asked;
        for (size_t n = 3; n <= 5; ++n) {
            CustomerController* g = f.Arrival(n);
            asked.push_back(g ? g->customerData.roomId : 0);
        }
        EXPECT_EQ(asked, (std::vector<int>{kRoom1, kRoom3, kRoom1}));
        EXPECT_NE(f.CheckIn(1), nullptr);
        EXPECT_NE(f.CheckIn(3), nullptr);
        EXPECT_TRUE(f.Serve(1));
        EXPECT_TRUE(f.Serve(3));
        EXPECT_TRUE(f.Clean(0));
        EXPECT_NE(f.CheckIn(0), nullptr);
        EXPECT_TRUE(f.Serve(0));
        EXPECT_TRUE(f.RunUntil([&] { return f.main->CurrentStateName() == "WinState"; }, 60));
        EXPECT_GE(f.game->coinGain, 50);
        EXPECT_EQ(f.desk->totalCompletedCustomer, 5);
    }
}

// --- the route

// One stop of a guest's route and what the level's tallies gained there.
struct Stop {
    std::string what;
    Tallies gained;
    bool operator==(const Stop&) const = default;
};
[[maybe_unused]] void PrintTo(const Stop& s, std::ostream* os) {
    *os << s.what << " ";
    PrintTo(s.gained, os);
}
struct RouteOutcome {
    std::vector<Stop> stops;
    std::vector<std::vector<int>> bills;
    bool won = false;
    int departed = 0;
    bool operator==(const RouteOutcome&) const = default;
};

// Three guests on the route floor, one after another. The first asks for every stop and is served at
// each in green; the second asks for the stop before check-in and runs out of patience there; the
// third asks for the stops after check-in and runs out of patience at each of them, but has its
// room's order served and checks out.
RouteOutcome PlayRoute(Hotel& f) {
    RouteOutcome out;
    CustomerData served = Hotel::Guest(kRoom1, 1, 1);
    served.preCheckIn = served.preOrder = served.preCheckOut = served.postOrder = 1;
    CustomerData lost = Hotel::Guest(kRoom2, 1, 55);
    lost.preCheckIn = 1;
    CustomerData unserved = Hotel::Guest(kRoom3, 1, kStationPatience + 12);
    unserved.preOrder = unserved.preCheckOut = unserved.postOrder = 1;
    f.level.customers = {served, lost, unserved};
    f.level.orders = {OrderData{{kCoffee}}};
    f.level.objectiveId = static_cast<int>(ObjectiveKind::Coins);
    f.level.objective = 0;
    f.level.limitTime = 600;
    f.level.conditions = {};
    f.Passed(7);
    f.Play();
    Tallies last;
    auto stop = [&](const std::string& what) {
        const Tallies now = Now(*f.game);
        out.stops.push_back({what, now - last});
        last = now;
    };
    auto untilAnother = [&](int GameController::*tally) {
        const int before = f.game->*tally;
        return f.RunUntil([&] { return f.game->*tally > before; }, 60);
    };
    RouteMachine* before = f.BeforeCheckIn();
    RouteMachine* after = f.AfterCheckOut();

    engine::Ref<CustomerController> s = f.Arrival(1);
    EXPECT_TRUE(f.RunUntil([&] { return Hotel::WaitsAt(before, s.Get()); }));
    EXPECT_TRUE(f.Tap(f.Named(before)));
    EXPECT_TRUE(f.RunUntil([&] { return s->state == CustomerState::PreCheckIn; }));
    stop("served before check-in");
    EXPECT_EQ(f.CheckIn(0), s.Get());
    stop("checked in");
    EXPECT_TRUE(f.RunUntil([&] { return Hotel::WaitsAt(f.garden, s.Get()); }));
    EXPECT_TRUE(f.Tap("Stations/FlowerGarden"));
    EXPECT_TRUE(f.RunUntil([&] { return s->state == CustomerState::Ordering; }));
    stop("served at the garden");
    EXPECT_TRUE(f.Serve(0));
    stop("served in the room");
    EXPECT_TRUE(f.RunUntil([&] { return Hotel::WaitsAt(f.stall, s.Get()); }));
    EXPECT_EQ(f.stall->itemLeft, 0) << "the stall opens the level empty";
    EXPECT_TRUE(f.Fetch(kSouvenirBox));
    EXPECT_TRUE(f.Tap("Stations/SouvenirStall"));
    EXPECT_TRUE(f.RunUntil([&] { return f.stall->itemLeft > 0 && f.Idle(); }));
    EXPECT_EQ(Now(*f.game), last) << "the tap that refills the stall serves nobody";
    EXPECT_TRUE(f.Tap("Stations/SouvenirStall"));
    EXPECT_TRUE(f.RunUntil([&] { return s->state == CustomerState::PreCheckOut; }));
    stop("served at the stall");
    out.bills.push_back(s->completedOrderIds);
    EXPECT_TRUE(f.CheckOut(s.Get()));
    stop("checked out");
    EXPECT_TRUE(f.RunUntil([&] { return Hotel::WaitsAt(after, s.Get()); }));
    EXPECT_TRUE(f.Tap(f.Named(after)));
    EXPECT_TRUE(f.RunUntil([&] { return !s || s->state == CustomerState::Done; }));
    stop("served after check-out");
    EXPECT_TRUE(f.RunUntil([&] { return !s; })) << "it leaves the floor";

    engine::Ref<CustomerController> l = f.Arrival(2);
    EXPECT_TRUE(untilAnother(&GameController::guestOut));
    stop("out of patience before check-in");
    EXPECT_TRUE(f.RunUntil([&] { return !l; })) << "it walks out";
    EXPECT_FALSE(f.Named(before).empty());

    engine::Ref<CustomerController> u = f.Arrival(3);
    EXPECT_EQ(f.CheckIn(2), u.Get());
    stop("checked in");
    EXPECT_TRUE(untilAnother(&GameController::noServeCount));
    stop("out of patience at the garden");
    EXPECT_TRUE(f.Serve(2));
    stop("served in the room");
    EXPECT_TRUE(untilAnother(&GameController::noServeCount));
    stop("out of patience at the stall");
    out.bills.push_back(u ? u->completedOrderIds : std::vector<int>{});
    EXPECT_TRUE(f.CheckOut(u.Get()));
    stop("checked out");
    EXPECT_TRUE(untilAnother(&GameController::noServeCount));
    stop("out of patience after check-out");

    EXPECT_TRUE(f.RunUntil([&] { return !f.game->InPlay(); }, 60)) << "every guest has gone";
    out.departed = f.desk->totalCompletedCustomer;
    EXPECT_TRUE(f.RunUntil([&] { return f.main->CurrentStateName() == "WinState"; }, 5));
    out.won = f.main->CurrentStateName() == "WinState";
    return out;
}

// The stations of both floors: the pre-check-in desk or the welcome gate before check-in, the flower
// garden before the orders, the souvenir stall after them, the float storage or the taxi stand after
// check-out.
RoutePlan RouteFloor(bool second) {
    RoutePlan plan;
    plan.beforeCheckIn = second ? RoutePlan::Before::Gate : RoutePlan::Before::Desk;
    plan.garden = plan.stall = true;
    plan.afterCheckOut = second ? RoutePlan::After::Taxi : RoutePlan::After::Floats;
    return plan;
}

TEST(FloorPlay, AGuestIsTakenThroughEveryRouteStationServedAndOutOfPatience) {
    struct Floor {
        bool second;
        int price;  // the service before check-in, at its station's level
        int reward; // the float or the taxi, paid after check-out
    } floors[] = {{false, kDeskPrice, kFloatValue}, {true, kGatePrice, kTaxiValue}};
    for (auto& fl : floors) {
        SCOPED_TRACE(fl.second ? "the welcome gate and the taxi stand"
                               : "the pre-check-in desk and the float storage");
        Hotel f(RouteFloor(fl.second));
        const RouteOutcome o = PlayRoute(f);
        // Every served wait gives its like and the green tip; the station's own price or reward on
        // top; the flower and the souvenir are billed at check-out with the room's coffee.
        const Tallies greenTip{kGreenTip, 1, 0, 0, 0};
        auto plus = [](Tallies t, int coins) {
            t.coins += coins;
            return t;
        };
        const std::vector<Stop> expected = {
            {"served before check-in", plus(greenTip, fl.price)},
            {"checked in", greenTip},
            {"served at the garden", greenTip},
            {"served in the room", greenTip},
            {"served at the stall", greenTip},
            {"checked out", {kGreenTip + kFlowerValue + kCoffeeValue + kSouvenirValue, 1, 1, 0, 0}},
            {"served after check-out", plus(greenTip, fl.reward)},
            {"out of patience before check-in", {0, 0, 0, 1, 0}},
            {"checked in", greenTip},
            {"out of patience at the garden", {0, 0, 0, 0, 1}},
            {"served in the room", greenTip},
            {"out of patience at the stall", {0, 0, 0, 0, 1}},
            {"checked out", {kGreenTip + kCoffeeValue, 1, 0, 0, 0}},
            {"out of patience after check-out", {0, 0, 0, 0, 1}},
        };
        EXPECT_EQ(o.stops, expected);
        EXPECT_EQ(o.bills, (std::vector<std::vector<int>>{{kFlower, kCoffee, kSouvenir}, {kCoffee}}));
        EXPECT_TRUE(o.won);
        EXPECT_EQ(o.departed, 3);
    }
}

} // namespace
} // namespace brellow::test
