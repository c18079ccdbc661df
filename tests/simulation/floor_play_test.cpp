// The hotel floor played end to end, by taps, on floors built from the real templates (hotel_floor.h):
// a whole level won and recorded; lost on time and on each condition; a second chance played on to a
// win; a guest through every station of the route, served and out of patience; a level ended in the
// middle of every kind of wait and the next one started clean; the same level at 20, 60 and 144 frames
// a second; stations that work in the very level that unlocks them; and what the player hears of it.
#include "hotel_floor.h"

#include <algorithm>
#include <fmt/ranges.h>
#include <functional>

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
// 1) orders a coffee, then a croissant from the oven; a pair in the double room 2 (at level 4) a cake
// with cream from the cake stand and the cream station. Both are checked in and out; room 1 is
// cleaned while the pair is still there.
LevelOutcome PlayWholeLevel(Hotel& f) {
    LevelOutcome out;
    // The pair's record asks for every stop of the route; Paris has none of them, so it skips them.
    CustomerData pairRecord = Hotel::Guest(kRoom2, 1, 3, 1);
    pairRecord.preCheckIn = pairRecord.preOrder = pairRecord.preCheckOut = pairRecord.postOrder = 1;
    f.level.customers = {Hotel::Guest(kRoom1, 2, 1), pairRecord};
    f.level.orders = {OrderData{{kCoffee}}, OrderData{{kCakeCream}}, OrderData{{kCroissant}}};
    f.level.objectiveId = static_cast<int>(ObjectiveKind::Coins);
    f.level.objective = 30;
    f.level.limitTime = 240;
    f.level.conditions = {0, 1, 2};
    DataController::Required().SetItemLevel(kRoom1, 1);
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
    f.Picture("floor_play_served");
    EXPECT_TRUE(f.Serve(0));
    EXPECT_TRUE(f.Clean(0));
    EXPECT_TRUE(f.RunUntil([&] { return !f.game->InPlay(); }, 60)) << "the level ends when both have gone";
    EXPECT_TRUE(f.RunUntil([&] { return f.Result(); }, 5));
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
    // Check-in and check-out in green for both; the coffee (12 s of green in room 1 at level 1) and the
    // cake with cream (30 s in room 2 at level 4) in green, the croissant after its green.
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
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "sound/effects/like"), 0)
        << "likes are heard only where they are the goal";
    f.Picture("floor_play_won");
}

// --- the floor's sounds

// What the player hears of the floor, each event after the one before it in one level whose goal is
// likes: a guest in room 1 checked in, served a coffee in time and checked out happy, and a croissant
// from the oven.
TEST(FloorPlay, TheFloorsEventsPlayTheirSounds) {
    Hotel f;
    f.level.customers = {Hotel::Guest(kRoom1, 1, 1)};
    f.level.orders = {OrderData{{kCoffee}}};
    f.level.objectiveId = static_cast<int>(ObjectiveKind::Likes);
    f.level.objective = 1000;
    f.level.limitTime = 240;
    f.Passed(7);
    f.Play();
    CustomerController* guest = nullptr;
    struct Event {
        const char* what;
        std::function<bool()> act;
        std::vector<std::string> clips; // each heard at least once
    };
    const std::vector<Event> events{
        {"the cake stand fills its tray",
         [&] { return f.RunUntil([&] { return !f.cakeStand->activeFoods.empty(); }); },
         {"sound/effects/cooking_done"}},
        {"a guest checked in in time likes it",
         [&] { return (guest = f.CheckIn(0)) != nullptr; },
         {"sound/effects/like"}},
        {"a coffee taken (the machine pours the next) and served in time (the guest likes it)",
         [&] { return f.Serve(0); },
         {"sound/effects/drink_pour", "sound/effects/like"}},
        {"the oven's croissant is done", [&] { return f.Fetch(kCroissant); }, {"sound/effects/cooking_done"}},
        {"the guest, happy all through, pays",
         [&] { return f.CheckOut(guest); },
         {"sound/effects/happy", "sound/effects/like"}},
    };
    for (const Event& e : events) {
        f.sounds.clear();
        ASSERT_TRUE(e.act()) << e.what;
        for (const std::string& clip : e.clips)
            EXPECT_NE(std::find(f.sounds.begin(), f.sounds.end(), clip), f.sounds.end())
                << e.what << ": no " << clip << " among " << fmt::format("{}", fmt::join(f.sounds, ", "));
    }

    // A sound that many stations or guests make on one frame (the magic hat finishes every station at
    // once) is heard once on that frame.
    f.Step();
    f.sounds.clear();
    PlayFloorSound("sound/effects/cooking_done");
    PlayFloorSound("sound/effects/cooking_done");
    PlayFloorSound("sound/effects/like");
    f.Step();
    PlayFloorSound("sound/effects/cooking_done");
    EXPECT_EQ(f.sounds, (std::vector<std::string>{"sound/effects/cooking_done", "sound/effects/like",
                                                  "sound/effects/cooking_done"}));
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
        EXPECT_EQ(Now(*f.game), c.atEnd);
        f.Run(kDeskPatience + 5);
        EXPECT_EQ(Now(*f.game), c.atEnd);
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
        CustomerController* second = f.CheckIn(2);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(f.Serve(2));
        // Checked out by the assistant at the receipt table, who stays there while the guest pays.
        ASSERT_TRUE(f.RunUntil([&] { return f.CheckOutHead() == second; }));
        ASSERT_TRUE(f.Tap("FrontDesk/ReceiptTable"));
        ASSERT_TRUE(f.RunUntil([&] { return bool(f.desk->CheckoutCoroutine); }, 10));
        EXPECT_LT(glm::distance(glm::vec2(f.a->GetObject().Position()),
                                glm::vec2(f.receiptTable->target->Position())),
                  0.3f);
        EXPECT_FALSE(f.receiptTable->isWorkDone);
        EXPECT_TRUE(f.RunUntil([&] { return f.main->CurrentStateName() == "WinState"; }, 60));
        EXPECT_EQ(f.game->retryCount, 1);
        EXPECT_EQ(f.Saved().levelsDoneByHotel.at(0), 8);
    }
    {
        SCOPED_TRACE("every guest gone short of the objective, then three more guests and a minute");
        Hotel f;
        UseLossLevel(f, {Hotel::Guest(kRoom1, 1), Hotel::Guest(kRoom3, 1, 2)}, 50, 300);
        f.level.orders = {OrderData{{kCoffee}}, OrderData{{kCake}}};
        f.Play();
        CustomerController* first = f.CheckIn(0);
        CustomerController* second = f.CheckIn(2);
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(f.Serve(0));
        EXPECT_TRUE(f.Serve(2));
        // Both wait to check out; the second is checked out the moment the first has paid, and the
        // register shows what the second was served.
        ASSERT_TRUE(f.RunUntil([&] { return f.CheckOutHead() == first && second->IsWaiting(); }));
        ASSERT_TRUE(f.Tap("FrontDesk/CheckOutLine"));
        EXPECT_EQ(f.PaymentItems(), std::vector<int>{kCoffee});
        ASSERT_TRUE(f.RunUntil([&] { return first->state == CustomerState::AfterCheckOut; }, 5));
        ASSERT_FALSE(f.desk->CheckoutCoroutine);
        ASSERT_EQ(f.desk->queueOutCustomers.front().Get(), first) << "it leaves the line 1.3 s after paying";
        ASSERT_TRUE(f.Tap("FrontDesk/CheckOutLine"));
        EXPECT_TRUE(f.RunUntil([&] { return !f.PaymentItems().empty(); }, 1));
        EXPECT_EQ(f.PaymentItems(), std::vector<int>{kCake}) << "the items of the guest checked out";
        f.tapsCheckOut = true;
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
    f.Run(1);
    f.Picture(f.taxi ? "floor_play_taxi" : "floor_play_float");
    EXPECT_TRUE(f.RunUntil([&] { return !s; })) << "it leaves the floor";

    engine::Ref<CustomerController> l = f.Arrival(2);
    EXPECT_TRUE(untilAnother(&GameController::guestOut));
    stop("out of patience before check-in");
    EXPECT_TRUE(l && l->state == CustomerState::Start) << "it never goes on to the desk";
    EXPECT_TRUE(f.RunUntil([&] { return !l; })) << "it walks out";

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

// --- a level ended in the middle of things

// Every station of the floor that keeps a line of guests.
std::vector<RouteMachine*> RouteStations(Hotel& f) {
    std::vector<RouteMachine*> out;
    for (RouteMachine* s :
         std::initializer_list<RouteMachine*>{f.preDesk, f.gate, f.garden, f.stall, f.floats, f.taxi})
        if (s)
            out.push_back(s);
    return out;
}

// After a level's end and the way back to the lobby, nothing of it is left: no guest in a list, no
// line at a station, no stock in the stall, no stay in a room, no cooking, nothing in the assistant's
// hands or ring; and the next level, started in the same scene, counts only what its own guests do.
void ExpectNextLevelClean(Hotel& f) {
    ASSERT_FALSE(f.game->InPlay());
    const Tallies atEnd = Now(*f.game);
    f.Run(3); // what the guests still had running, in real time, ends meanwhile
    EXPECT_EQ(Now(*f.game), atEnd) << "nothing counts once the level has ended";
    ASSERT_TRUE(f.RunUntil([&] { return f.Result(); }, 3));
    f.BackToLobby();

    // Back in the lobby: the desk knows no guest and the assistant is empty-handed, with nothing to do.
    auto* d = f.desk;
    EXPECT_TRUE(d->activeCustomers.empty());
    EXPECT_TRUE(d->queueCustomers.empty() && d->waitingCustomers.empty());
    EXPECT_TRUE(d->queueOutCustomers.empty() && d->waitingOutCustomers.empty());
    EXPECT_TRUE(d->uncheckedCustomer.empty());
    EXPECT_EQ(f.Held(0), 0);
    EXPECT_EQ(f.Held(1), 0);
    EXPECT_FALSE(f.a->CanPopCommand());

    // The next level: a guest of its own comes once the old ones have gone.
    f.level.customers = {Hotel::Guest(kRoom2, 1, 20)};
    f.level.orders = {OrderData{{kCoffee}}};
    f.level.objective = 0;
    f.level.limitTime = 600;
    f.level.conditions = {0, 1, 2};
    for (auto& c : f.level.customers)
        c.preCheckIn = c.preOrder = c.preCheckOut = c.postOrder = 0;
    const size_t before = f.arrivals.size();
    f.Play();
    // The next level starts with no check-out running, no line at a station, an empty stall, a shut
    // gate, free rooms and an idle oven.
    EXPECT_EQ(Now(*f.game), Tallies{});
    EXPECT_EQ(d->totalSpawnedCustomer, 0);
    EXPECT_FALSE(d->CheckoutCoroutine);
    EXPECT_EQ(EnergyBuffController::EnergyBuff, 1) << "no energy buff runs on from the level before";
    EXPECT_FALSE(EnergyBuffController::IsEnergyBuffActive);
    for (RouteMachine* s : RouteStations(f)) {
        SCOPED_TRACE(s->GetObject().name);
        EXPECT_TRUE(s->line.queueCustomers.empty());
        EXPECT_TRUE(s->line.waitingCustomers.empty());
    }
    if (f.stall)
        EXPECT_EQ(f.stall->itemLeft, 0) << "the stall starts every level empty";
    if (f.gate)
        EXPECT_LE(f.gate->timeLeft, 0) << "the gate is shut";
    for (RestRoom* r : f.rooms) {
        SCOPED_TRACE(r->GetObject().name);
        EXPECT_EQ(r->state, RoomState::Idle);
        EXPECT_EQ(r->CurrentGuest(), nullptr);
        EXPECT_EQ(r->currentActiveOrder, -1);
    }
    if (f.kitchen) {
        EXPECT_TRUE(f.kitchen->toppingRequests.empty());
        EXPECT_EQ(f.kitchen->WaitingForRoom(), 0);
        for (auto& plate : f.kitchen->kitchenSlots)
            EXPECT_FALSE(plate->currentFood) << "a plate left with something on it";
    }
    CustomerController* next = f.Arrival(before + 1, 30);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(f.Guests(), std::vector<CustomerController*>{next}) << "every guest of the old level has gone";
    EXPECT_EQ(Now(*f.game), Tallies{});
    EXPECT_EQ(f.desk->totalCompletedCustomer, 0) << "the old guests' going counts for no level but theirs";
    EXPECT_TRUE(f.game->InPlay());
    EXPECT_EQ(f.CheckIn(1), next);
    EXPECT_TRUE(f.Serve(1));
    EXPECT_EQ(Now(*f.game), (Tallies{2 * kGreenTip, 2, 0, 0, 0})) << "the new level counts its own guest";
}

TEST(FloorPlay, ALevelEndedInTheMiddleOfEveryWaitLeavesNothingForTheNext) {
    using Before = RoutePlan::Before;
    using After = RoutePlan::After;
    auto withRoute = [](CustomerData d, int pre, int preOrder, int afterOrder, int post) {
        d.preCheckIn = pre;
        d.preOrder = preOrder;
        d.preCheckOut = afterOrder;
        d.postOrder = post;
        return d;
    };
    struct Case {
        const char* name;
        RoutePlan plan;
        std::vector<CustomerData> guests;
        std::vector<OrderData> orders;
        bool lost;                         // ended by a loss (the miss screens first), else won on time
        std::function<void(Hotel&)> drive; // brings the floor to the moment the level ends
        bool energyBar = false;            // the player has passed more than 13 levels
    } cases[] = {
        {"both desk lines and a check-out under way",
         {},
         {Hotel::Guest(kRoom1, 1), Hotel::Guest(kRoom3, 1), Hotel::Guest(kRoom4, 1, 15)},
         {OrderData{{kCoffee}}},
         false,
         [](Hotel& f) {
             auto* one = f.CheckIn(0);
             auto* two = f.CheckIn(2);
             ASSERT_TRUE(one && two);
             ASSERT_TRUE(f.Serve(0));
             ASSERT_TRUE(f.Serve(2));
             ASSERT_TRUE(f.RunUntil([&] { return f.CheckOutHead() == one && two->IsWaiting(); }));
             ASSERT_TRUE(f.Tap("FrontDesk/CheckOutLine"));
             f.Run(0.5);
             ASSERT_TRUE(f.desk->CheckoutCoroutine);
             ASSERT_NE(f.CheckInHead(1), nullptr) << "the third waits to check in";
         }},
        {"seated mid-order, the oven cooking and a coffee in hand",
         {},
         {Hotel::Guest(kRoom1, 1)},
         {OrderData{{kCroissant}}},
         true,
         [](Hotel& f) {
             ASSERT_NE(f.CheckIn(0), nullptr);
             ASSERT_TRUE(f.RunUntil([&] { return Hotel::OrderOf(*f.rooms[0]) == kCroissant; }));
             ASSERT_TRUE(f.Fetch(kCoffee));
             ASSERT_TRUE(f.Fetch(kDough));
             ASSERT_TRUE(f.Tap("Stations/Kitchen/Unlocked/Plate1"));
             ASSERT_TRUE(f.RunUntil([&] { return f.kitchen->state == MachineStates::Working; }));
             f.Run(1);
         }},
        {"in the second after a check-out",
         {},
         {Hotel::Guest(kRoom1, 1)},
         {OrderData{{kCoffee}}},
         false,
         [](Hotel& f) {
             auto* one = f.CheckIn(0);
             ASSERT_TRUE(one && f.Serve(0));
             ASSERT_TRUE(f.RunUntil([&] { return f.CheckOutHead() == one; }));
             ASSERT_TRUE(f.Tap("FrontDesk/CheckOutLine"));
             ASSERT_TRUE(f.RunUntil([&] { return one->state == CustomerState::AfterCheckOut; }));
             f.Run(0.3);
         }},
        {"at the pre-check-in desk: one served a moment ago, one in line, one at the desk",
         RoutePlan{Before::Desk, false, false, After::None},
         {withRoute(Hotel::Guest(kRoom1, 1), 1, 0, 0, 0), withRoute(Hotel::Guest(kRoom1, 1), 1, 0, 0, 0),
          Hotel::Guest(kRoom3, 1)},
         {OrderData{{kCoffee}}},
         false,
         [](Hotel& f) {
             auto* first = f.Arrival(1);
             ASSERT_TRUE(f.RunUntil([&] { return Hotel::WaitsAt(f.preDesk, first); }));
             ASSERT_TRUE(f.Tap("Stations/PreCheckInDesk"));
             ASSERT_TRUE(f.RunUntil([&] { return first->preCheckInCompleted == 1; }));
             f.Run(0.3);
             ASSERT_TRUE(Hotel::WaitsAt(f.preDesk, f.Arrival(2)));
             ASSERT_NE(f.CheckInHead(1), nullptr);
         }},
        {"at the flower garden: one served a moment ago, one in line",
         RoutePlan{Before::None, true, false, After::None},
         {withRoute(Hotel::Guest(kRoom1, 1), 0, 1, 0, 0), withRoute(Hotel::Guest(kRoom3, 1), 0, 1, 0, 0)},
         {OrderData{{kCoffee}}},
         true,
         [](Hotel& f) {
             auto* first = f.CheckIn(0);
             auto* second = f.CheckIn(2);
             ASSERT_TRUE(first && second);
             ASSERT_TRUE(f.RunUntil(
                 [&] { return Hotel::WaitsAt(f.garden, first) && Hotel::WaitsAt(f.garden, second); }));
             ASSERT_TRUE(f.Tap("Stations/FlowerGarden"));
             ASSERT_TRUE(f.RunUntil([&] { return !first->completedOrderIds.empty(); }));
         }},
        {"at the souvenir stall: its stock in, one served a moment ago, one in line",
         RoutePlan{Before::None, false, true, After::None},
         {withRoute(Hotel::Guest(kRoom1, 1), 0, 0, 1, 0), withRoute(Hotel::Guest(kRoom3, 1), 0, 0, 1, 0)},
         {OrderData{{kCoffee}}},
         false,
         [](Hotel& f) {
             auto* first = f.CheckIn(0);
             auto* second = f.CheckIn(2);
             ASSERT_TRUE(first && second && f.Serve(0) && f.Serve(2));
             ASSERT_TRUE(f.Fetch(kSouvenirBox));
             ASSERT_TRUE(f.RunUntil(
                 [&] { return Hotel::WaitsAt(f.stall, first) && Hotel::WaitsAt(f.stall, second); }));
             ASSERT_TRUE(f.Tap("Stations/SouvenirStall"));
             ASSERT_TRUE(f.RunUntil([&] { return f.stall->itemLeft > 0 && f.Idle(); }));
             ASSERT_TRUE(f.Tap("Stations/SouvenirStall"));
             ASSERT_TRUE(f.RunUntil([&] {
                 return !first->completedOrderIds.empty() && first->completedOrderIds.back() == kSouvenir;
             }));
             f.Run(0.5);
         }},
        {"at the float storage: one carrying its float away, one in line",
         RoutePlan{Before::None, false, false, After::Floats},
         {withRoute(Hotel::Guest(kRoom1, 1), 0, 0, 0, 1), withRoute(Hotel::Guest(kRoom3, 1), 0, 0, 0, 1)},
         {OrderData{{kCoffee}}},
         true,
         [](Hotel& f) {
             f.tapsCheckOut = true;
             auto* first = f.CheckIn(0);
             auto* second = f.CheckIn(2);
             ASSERT_TRUE(first && second && f.Serve(0) && f.Serve(2));
             ASSERT_TRUE(f.RunUntil(
                 [&] { return Hotel::WaitsAt(f.floats, first) && Hotel::WaitsAt(f.floats, second); }));
             f.tapsCheckOut = false;
             ASSERT_TRUE(f.Tap("Stations/FloatStorage"));
             ASSERT_TRUE(f.RunUntil([&] { return first->state == CustomerState::Done; }));
             f.Run(0.5);
         }},
        {"at the welcome gate: one passing through it open, one in line",
         RoutePlan{Before::Gate, false, false, After::None},
         {withRoute(Hotel::Guest(kRoom1, 1), 1, 0, 0, 0), withRoute(Hotel::Guest(kRoom1, 1, 2), 1, 0, 0, 0)},
         {OrderData{{kCoffee}}},
         false,
         [](Hotel& f) {
             auto* first = f.Arrival(1);
             auto* second = f.Arrival(2);
             ASSERT_TRUE(
                 f.RunUntil([&] { return Hotel::WaitsAt(f.gate, first) && Hotel::WaitsAt(f.gate, second); }));
             ASSERT_TRUE(f.Tap("Stations/WelcomeGate"));
             ASSERT_TRUE(f.RunUntil([&] { return first->preCheckInCompleted == 1; }));
             f.Run(0.3);
             ASSERT_GT(f.gate->timeLeft, 0);
             ASSERT_TRUE(Hotel::WaitsAt(f.gate, second));
         }},
        {"at the taxi stand: one riding off, one in line",
         RoutePlan{Before::None, false, false, After::Taxi},
         {withRoute(Hotel::Guest(kRoom1, 1), 0, 0, 0, 1), withRoute(Hotel::Guest(kRoom3, 1), 0, 0, 0, 1)},
         {OrderData{{kCoffee}}},
         true,
         [](Hotel& f) {
             f.tapsCheckOut = true;
             auto* first = f.CheckIn(0);
             auto* second = f.CheckIn(2);
             ASSERT_TRUE(first && second && f.Serve(0) && f.Serve(2));
             ASSERT_TRUE(
                 f.RunUntil([&] { return Hotel::WaitsAt(f.taxi, first) && Hotel::WaitsAt(f.taxi, second); }));
             f.tapsCheckOut = false;
             ASSERT_TRUE(f.Tap("Stations/TaxiStand"));
             ASSERT_TRUE(f.RunUntil([&] { return first->state == CustomerState::Done; }));
             ASSERT_NE(f.engine.FindObjectOfType<Taxi>(), nullptr) << "a car is on its way";
         }},
        {"with the energy buff running",
         {},
         {Hotel::Guest(kRoom1, 1)},
         {OrderData{{kCoffee}}},
         false,
         [](Hotel& f) {
             // A level of one guest with one order fills the bar with a single served wait.
             ASSERT_NE(f.CheckIn(0), nullptr);
             ASSERT_TRUE(f.RunUntil([&] { return EnergyBuffController::IsEnergyBuffActive; }, 2));
             ASSERT_EQ(EnergyBuffController::EnergyBuff, 0);
         },
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hotel f(c.plan);
        if (c.energyBar)
            f.MakeEnergyBar();
        f.level.customers = c.guests;
        f.level.orders = c.orders;
        f.level.objectiveId = static_cast<int>(ObjectiveKind::Coins);
        f.level.objective = c.lost ? 999 : 0;
        f.level.limitTime = 600;
        f.level.conditions = {};
        f.Passed(c.energyBar ? 14 : 7);
        f.Play();
        c.drive(f);
        if (HasFatalFailure())
            continue;
        f.Picture(std::string("floor_play_ended_") + std::to_string(&c - cases));
        f.TimeRunsOut();
        if (c.lost) {
            ExpectMiss(f, 1);
            f.SecondChanceScreen(Hotel::Chance::Close);
        }
        ASSERT_TRUE(f.RunUntil([&] { return !f.game->InPlay(); }, 1));
        ExpectNextLevelClean(f);
    }
}

// --- frame rates

[[maybe_unused]] void PrintTo(const LevelOutcome& o, std::ostream* os) {
    *os << (o.won ? "won " : "lost ");
    PrintTo(o.tallies, os);
    *os << " served " << o.served << " thrown " << o.thrown << " passed " << o.passed;
}
[[maybe_unused]] void PrintTo(const RouteOutcome& o, std::ostream* os) {
    *os << (o.won ? "won" : "lost") << " after " << o.departed << " guests;";
    for (auto& s : o.stops) {
        *os << " ";
        PrintTo(s, os);
    }
}

TEST(FloorPlay, TheSameLevelsComeOutTheSameAt20_60And144FramesASecond) {
    std::optional<LevelOutcome> paris;
    std::optional<RouteOutcome> route;
    for (int fps : {60, 20, 144}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        {
            Hotel f({}, 1.0 / fps);
            const LevelOutcome o = PlayWholeLevel(f);
            EXPECT_TRUE(o.won);
            if (!paris)
                paris = o;
            EXPECT_EQ(o, *paris);
        }
        {
            // The taxi stand's car drives farther in a slow frame; it still stops at its point.
            Hotel f(RouteFloor(true), 1.0 / fps);
            const RouteOutcome o = PlayRoute(f);
            EXPECT_TRUE(o.won);
            if (!route)
                route = o;
            EXPECT_EQ(o, *route);
        }
    }
}

// --- the assistant's ring

TEST(FloorPlay, TheAssistantQueuesFiveTasksAndRefusesASixth) {
    Hotel f;
    f.level.customers = {Hotel::Guest(kRoom1, 1, 1e6f)};
    f.Play();
    auto queued = [&] {
        int n = f.a->activeCommand ? 1 : 0;
        f.a->ForEachQueued([&](const Command&) { ++n; });
        return n;
    };
    for (int task = 1; task <= 6; ++task)
        ASSERT_TRUE(f.Tap("Stations/CoffeeMachine"));
    EXPECT_EQ(queued(), 10) << "five walks and works, the sixth tap dropped";
    EXPECT_EQ(f.coffee->indexTag->indexTag->text, "1+2+3+4+5");
}

// --- unlocking

TEST(FloorPlay, AStationWorksInTheVeryLevelThatUnlocksIt) {
    struct Case {
        const char* name;
        int level; // the level that unlocks it
        RoutePlan plan;
        std::function<MachineBase*(Hotel&)> station;
        std::function<void(Hotel&)> works; // the player uses it, by taps
    } cases[] = {
        {"the pantry and the oven",
         3,
         {},
         [](Hotel& f) -> MachineBase* { return f.pantry; },
         [](Hotel& f) {
             // A ring of two tasks, so that the coffee machine tapped right behind the plate fills it:
             // the oven's walk and work find the ring full, wait for room and join it after the coffee.
             f.a->commandLength = 4;
             f.a->commandRatio = 1;
             f.a->ResetState();
             ASSERT_TRUE(f.Fetch(kDough));
             ASSERT_TRUE(f.Tap("Stations/Kitchen/Unlocked/Plate1"));
             ASSERT_TRUE(f.Tap("Stations/CoffeeMachine"));
             EXPECT_TRUE(f.RunUntil([&] { return f.kitchen->WaitingForRoom() > 0; }, 5));
             EXPECT_TRUE(f.RunUntil([&] { return f.Holds(kCoffee); }, 20));
             EXPECT_TRUE(f.Fetch(kCroissant)) << "the croissant cooks once there is room";
         }},
        {"the third room",
         3,
         {},
         [](Hotel& f) -> MachineBase* { return f.rooms[2]; },
         [](Hotel& f) {
             EXPECT_NE(f.CheckIn(2), nullptr);
             EXPECT_TRUE(f.Serve(2));
         }},
        {"the fourth room",
         6,
         {},
         [](Hotel& f) -> MachineBase* { return f.rooms[3]; },
         [](Hotel& f) { EXPECT_NE(f.CheckIn(3), nullptr); }},
        {"the cake stand",
         7,
         {},
         [](Hotel& f) -> MachineBase* { return f.cakeStand; },
         [](Hotel& f) { EXPECT_TRUE(f.Fetch(kCake)); }},
        {"the cream station",
         8,
         {},
         [](Hotel& f) -> MachineBase* { return f.cream; },
         [](Hotel& f) { EXPECT_TRUE(f.Fetch(kCakeCream)); }},
        {"the flower garden",
         4,
         {RoutePlan::Before::None, true, false, RoutePlan::After::None},
         [](Hotel& f) -> MachineBase* { return f.garden; },
         [](Hotel& f) {
             auto* g = f.CheckIn(0);
             ASSERT_NE(g, nullptr);
             EXPECT_TRUE(f.RunUntil([&] { return Hotel::WaitsAt(f.garden, g) && g->activeProp; }))
                 << "the garden's line announces its head";
             EXPECT_TRUE(f.Tap("Stations/FlowerGarden"));
             EXPECT_TRUE(f.RunUntil([&] { return g->state == CustomerState::Ordering; }));
             EXPECT_EQ(g->completedOrderIds, std::vector<int>{kFlower});
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hotel f(c.plan);
        for (auto& m : f.machineRecords)
            if (m.id == kGarden)
                m.unlock = 4;
        MachineBase* station = c.station(f);
        ASSERT_NE(station, nullptr);
        auto looksLocked = [&] {
            auto& o = station->GetObject();
            return !station->isMachineUnlocked && o.Child("Locked")->activeSelf();
        };
        // The level before: the station is shut and a tap on it does nothing.
        f.UseLevel(c.level - 1);
        f.level.customers = {Hotel::Guest(kRoom1, 1, 1e6f)};
        f.level.objective = 0;
        f.level.conditions = {};
        f.Passed(c.level - 2);
        f.Play();
        EXPECT_TRUE(looksLocked());
        EXPECT_TRUE(f.Tap(f.Named(station)));
        f.Run(0.5);
        EXPECT_TRUE(f.Idle()) << "the assistant takes no task at a shut station";
        f.TimeRunsOut();
        ASSERT_TRUE(f.RunUntil([&] { return f.main->CurrentStateName() == "WinState"; }, 5));
        f.BackToLobby();
        EXPECT_TRUE(looksLocked()) << "the way home readies it for the level played";

        // The level that unlocks it, started from the lobby: it opens as the level starts, and works.
        f.UseLevel(c.level);
        CustomerData guest = Hotel::Guest(station == f.rooms[3] ? kRoom4 : kRoom3, 1);
        guest.preOrder = c.plan.garden ? 1 : 0;
        f.level.customers = {guest};
        f.level.orders = {OrderData{{kCoffee}}};
        f.level.objective = 0;
        f.level.limitTime = 600;
        f.level.conditions = {};
        f.Play();
        EXPECT_TRUE(station->isMachineUnlocked);
        EXPECT_FALSE(station->GetObject().Child("Locked")->activeSelf());
        c.works(f);
    }
}

} // namespace
} // namespace brellow::test
