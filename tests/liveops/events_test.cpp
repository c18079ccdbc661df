// The reputation events: the rules of the lists, stars, bar, countdowns and lobby buttons, and the
// controller's counting, start, lobby pass and end on a small world with the real tables.
#include "../foundation/support.h"
#include "engine/core/log.h"
#include "foundation/bus/message_manager.h"
#include "liveops/events/event_rules.h"
#include "liveops/events/events_controller.h"
#include "liveops/events/reputation_screens.h"
#include "platform/analytics.h"
#include "screens/common/popups/popups.h"
#include "services/backend/firebase_service_controller.h"

#include <gtest/gtest.h>

namespace brellow::test {
namespace {

using events::ButtonView;

// Builds a progress record from positional values. The defaults give hotel 2's event (id 300002)
// with an hour of life from time 0. Tests that care about expiry pass start and life in seconds,
// and isDone keeps its own default until a test sets it.
EventProgress Record(int progress, int milestone, std::vector<int> rewards, double start = 0, int life = 3600,
                     int id = 300002) {
    EventProgress e;
    e.id = id;
    e.progress = progress;
    e.milestone = milestone;
    e.rewardProgress = std::move(rewards);
    e.firstSpawn = start;
    e.lifeTime = life;
    return e;
}

// Each win adds 0.061, so 14 wins give 14 * 0.061 = 0.854. The fifteenth jumps to a full bar
// instead of the 0.915 the step would give, and later wins stay at 1.
TEST(EventRules, PanelBarStepsByWinAndFillsAtFifteen) {
    const std::pair<int, float> cases[] = {{0, 0}, {1, 0.061f}, {14, 0.854f}, {15, 1}, {20, 1}};
    for (auto [progress, fill] : cases)
        EXPECT_NEAR(events::PanelBarFill(progress), fill, 1e-4) << progress;
    // This bar is a plain share of fifteen wins, 6 / 15 = 0.4, capped at 1 for longer runs.
    EXPECT_FLOAT_EQ(events::ConfirmBarFill(6), 0.4f);
    EXPECT_FLOAT_EQ(events::ConfirmBarFill(22), 1);
}

TEST(EventRules, CountdownTexts) {
    // The unit changes only above its boundary: exactly 86400 s still reads in hours and exactly
    // 3600 s already reads in minutes alone, as "00m". Smaller units are cut off, so the 10 spare
    // seconds of the last case vanish. Zero and negative time give the caller's own text.
    const std::pair<double, const char*> panel[] = {
        {86400, "24h 00m"}, {3600, "00m"}, {3599, "59m"},
        {0, "Ended"},       {-5, "Ended"}, {2 * 86400 + 5 * 3600 + 10, "2d 05h"}};
    for (auto [left, text] : panel)
        EXPECT_EQ(events::PanelCountdownText(left, "Ended"), text) << left;
    // The lobby form has no spaces and goes down to seconds in the last hour: 125 s is 2 * 60 + 5,
    // so "2:05".
    const std::pair<double, const char*> lobby[] = {{25 * 3600, "1d01h"}, {90 * 60, "1h30m"}, {125, "2:05"}};
    for (auto [left, text] : lobby)
        EXPECT_EQ(events::LobbyCountdownText(left), text) << left;
}

TEST(EventRules, RunningEventButton) {
    auto seven = Record(7, 1, {1});
    // The second argument says that the like is still flying. The target is the next multiple of
    // five above the wins, so 7 wins aim at 10 and fill 7 / 10 of the button.
    ButtonView view = events::ReputationButton(&seven, false);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.number, "7/10");
    EXPECT_FLOAT_EQ(view.fill, 0.7f);
    EXPECT_EQ(view.rewardSprite, 1);
    EXPECT_EQ(events::ReputationButton(&seven, true).number, "6/10") << "one win less while the like flies";

    // Fifteen wins with milestone 3 hide the button, but a flying like counts the run as 14, which
    // keeps it on screen until the animation is over.
    auto full = Record(15, 3, {1, 2});
    EXPECT_FALSE(events::ReputationButton(&full, false).shown) << "15 wins with three stars";
    EXPECT_TRUE(events::ReputationButton(&full, true).shown) << "until the like lands";
    // With no wins the button stays hidden even while a like flies, so the one-win deduction can't
    // show a negative number.
    auto fresh = Record(0, 0, {});
    EXPECT_FALSE(events::ReputationButton(&fresh, true).shown);
    EXPECT_FALSE(events::ReputationButton(nullptr, false).shown);
    // Milestone 1 gives sprite 1, but milestone 4 gives 2: the sprite index stops at 2 however
    // high the milestone climbs.
    auto beyond = Record(12, 4, {1, 2});
    EXPECT_EQ(events::ReputationButton(&beyond, false).rewardSprite, 2) << "a fourth star shows the third's";
}

TEST(EventRules, ComingEventButton) {
    // The first argument is the number of levels left until the unlock and the last is the hotel.
    // The button shows 10 minus the levels left, so 10 left reads "0/10" and 3 left reads "7/10".
    // Outside 1 to 10 it is hidden.
    EXPECT_EQ(events::ReputationNotiButton(10, false, 2).number, "0/10");
    ButtonView view = events::ReputationNotiButton(3, false, 2);
    EXPECT_EQ(view.number, "7/10");
    EXPECT_FLOAT_EQ(view.fill, 0.7f);
    EXPECT_EQ(events::ReputationNotiButton(3, true, 2).number, "6/10");
    EXPECT_FALSE(events::ReputationNotiButton(3, false, 1).shown) << "never in the first hotel";
    EXPECT_FALSE(events::ReputationNotiButton(0, false, 2).shown) << "the event is open";
    EXPECT_FALSE(events::ReputationNotiButton(11, false, 2).shown);
    EXPECT_FALSE(events::ReputationNotiButton(events::NO_UNLOCK, true, 2).shown);
}

TEST(EventRules, MilestoneBeyondTheStarsCountsAsTheLast) {
    // Twenty wins in a row with the third star's reward still waiting.
    auto e = Record(20, 4, {1, 2});
    EXPECT_EQ(events::StarsCounted(4), 3);
    EXPECT_EQ(events::RewardToHandOut(e), 3);
    EXPECT_TRUE(events::IsWinningEnd(4));
    EXPECT_TRUE(events::IsWinningEnd(3));
    EXPECT_FALSE(events::IsWinningEnd(2));
    // Once star 3 is in the collected list, milestone 4 has nothing more to give, because it is
    // capped to 3 before the lookup.
    e.rewardProgress.push_back(3);
    EXPECT_EQ(events::RewardToHandOut(e), 0);
    EXPECT_TRUE(events::AllRewardsCollected(e));
}

TEST(EventRules, RewardWaitsOnlyAtMultiplesOfFive) {
    // The panel hands out the current milestone's star, after a loss too.
    EXPECT_EQ(events::RewardToHandOut(Record(0, 1, {})), 1);
    // The reward needs a run at a multiple of five, a milestone above 0 and that star's number
    // missing from the collected list. Here 10 wins, milestone 2 and only star 1 collected hand
    // out star 2.
    EXPECT_EQ(events::RewardToHandOut(Record(10, 2, {1})), 2);
    // Star 1 was never collected here, yet it isn't handed out: earlier stars that were skipped
    // are not searched for.
    EXPECT_EQ(events::RewardToHandOut(Record(10, 2, {2})), 0) << "only the current milestone's";
    EXPECT_EQ(events::RewardToHandOut(Record(7, 1, {})), 0);
    EXPECT_EQ(events::RewardToHandOut(Record(0, 0, {})), 0);
}

// The panel rule is stricter than RewardToHandOut at zero wins. A record with progress 0,
// milestone 1 and no rewards still has star 1 to hand out, but it doesn't open the panel by itself
// on a day that already had its pass.
TEST(EventRules, LobbyPassOpensOncePerDayOrForAWaitingStar) {
    struct Case {
        EventProgress e;
        int lastDay;
        bool opens;
    };
    const Case cases[] = {
        {Record(3, 0, {}), 60, true},   // first pass of the day
        {Record(3, 0, {}), 61, false},  // later that day
        {Record(5, 1, {}), 61, true},   // a star waits
        {Record(5, 1, {1}), 61, false}, // its reward was collected
        {Record(10, 2, {1}), 61, true},
        {Record(0, 1, {}), 61, false}, // a loss after the star: no multiple above 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(events::ShouldOpenPanel(c.e, c.lastDay, 61), c.opens) << c.e.progress << " " << c.lastDay;
}

TEST(EventRules, ListsSplitByEndAndKeepStartOrder) {
    std::vector<EventProgress> records = {
        Record(0, 0, {}, 300, 100, 300005), Record(0, 0, {}, 100, 50, 300004),
        Record(0, 0, {}, 200, 50, 300003), Record(0, 0, {}, 250, 500, 300002),
        Record(0, 0, {}, 250, 500, 300006)};
    // At time 280 the done record 300004 is in neither list, though its time ended at 150. Record
    // 300003 ended at 250 and is outdated.
    records[1].isDone = true;
    auto lists = events::SplitEvents(records, 280);
    // Sorted by start: 250, 250, 300. The two equal starts keep their order in the records, and
    // 300005 counts as active although it starts only at 300, because the split looks at the end
    // time.
    EXPECT_EQ(lists.active, (std::vector<int>{300002, 300006, 300005}));
    EXPECT_EQ(lists.outdated, (std::vector<int>{300003}));
}

TEST(EventRules, MapBadge) {
    events::MapBadgeInput in;
    in.hotels = 3;
    in.openHotel = 2;
    in.currentHotel = 2;
    in.currentLevel = 5;
    // The three lookups take a hotel number and are replaced one at a time below, so each
    // expectation changes because of a single condition.
    in.eventInProgress = [](int) { return false; };
    in.bonusDue = [](int) { return false; };
    in.hotelReady = [](int) { return true; };
    EXPECT_FALSE(events::MapBadgeShown(in));
    in.eventInProgress = [](int h) { return h == 2; };
    EXPECT_FALSE(events::MapBadgeShown(in)) << "the open hotel's own event";
    in.eventInProgress = [](int h) { return h == 3; };
    EXPECT_TRUE(events::MapBadgeShown(in));
    in.eventInProgress = [](int) { return false; };
    in.bonusDue = [](int h) { return h == 1; };
    EXPECT_TRUE(events::MapBadgeShown(in));
    in.hotelReady = [](int) { return false; };
    EXPECT_FALSE(events::MapBadgeShown(in)) << "a bonus of a hotel that isn't ready";
    in.hotelReady = [](int) { return true; };
    // The due bonus and the ready hotels are the same as when the badge showed above; only the
    // player's position differs, so that alone hides it.
    in.currentHotel = 1;
    in.currentLevel = 12;
    EXPECT_FALSE(events::MapBadgeShown(in)) << "before the map opens";
}

// --- the controller on the real tables

struct EventsWorld {
    World world;
    platform::RecordingAnalytics analytics;
    int openHotel = 2;
    EventsController* events = nullptr;
    ReputationEvent* reputation = nullptr;

    // Everything is wired before a test calls Boot, so a test can still patch tables or check the
    // waiting state first. The hooks capture this, so the fixture must stay where it was built.
    EventsWorld() {
        FirebaseServiceController::Connect({nullptr, &analytics, "test-device"});
        // The list is passed on by reference, so the controller works on the loaded record itself
        // and its changes need no copying back.
        Services().startEvents = [](std::vector<EventProgress>& list) {
            EventsController::Instance()->InitializeEventController(list);
        };
        EventLinks().openHotel = [this] { return openHotel; };
        // The popups, as bare templates: what opened is what the tests count.
        auto& templates = world.engine.templates();
        templates.CreateRoot("ReputationEventPanel")->AddComponent<ReputationEventPanel>();
        templates.CreateRoot("ReputationEndEvent")->AddComponent<ReputationEndEvent>();
        for (const char* notice :
             {"SimplePopup", "ReputationStarted", "ReputationTutorial", "ReputationNotiFirst"})
            templates.CreateRoot(notice)->AddComponent<SimplePanel>();
        auto* root = world.engine.persistentScene().CreateRoot("Events");
        // As in the title scene: the event waits inactive until the record has loaded.
        auto* child = root->AddChild("ReputationEvent");
        // The object is switched off before it gets its component, so ReputationEvent never sits
        // on an active object before the record is loaded.
        child->SetActive(false);
        reputation = child->AddComponent<ReputationEvent>();
        events = root->AddComponent<EventsController>();
    }
    // The services are disconnected here because the destructor body runs before the members are
    // destroyed; otherwise they would keep pointers to the analytics and the fixture.
    ~EventsWorld() {
        ResetEventServices();
        FirebaseServiceController::Connect({});
    }
    // This is the live list. A push_back may move its elements, so the tests index it afresh
    // rather than hold a reference to a record.
    std::vector<EventProgress>& records() { return events->EventProgresses(); }
    // The payload is a const LevelData* inside std::any, and a receiver must cast to exactly that
    // type to get it out.
    void Send(KivMessageType type, int hotel, int level) {
        const LevelData* data = LevelDataController::Instance()->GetLevelData(hotel, level);
        MessageManager::Instance()->SendMessage(Message(type, {std::any(data)}));
    }
    // Counts opened copies and leaves out the templates they are made from. The two event panels
    // are told apart by type, while the notices share SimplePanel and can be told apart only by
    // object name.
    int Opened(const char* root) {
        int n = 0;
        for (auto* panel : world.engine.FindObjectsOfType<ReputationEventPanel>(true))
            n += std::string_view(root) == "ReputationEventPanel" && !panel->GetObject().IsTemplate();
        for (auto* end : world.engine.FindObjectsOfType<ReputationEndEvent>(true))
            n += std::string_view(root) == "ReputationEndEvent" && !end->GetObject().IsTemplate();
        for (auto* notice : world.engine.FindObjectsOfType<SimplePanel>(true))
            n += notice->GetObject().name == root && !notice->GetObject().IsTemplate();
        return n;
    }
    // Only events whose source is hotel 2's are counted, so one logged under another source does
    // not satisfy a test.
    int Logged(const std::string& name) const {
        int n = 0;
        for (auto& e : analytics.events())
            n += e.name == name && e.Text("source") == "restaurant2";
        return n;
    }
    void Frames(double s) { world.Frames(s); }
};

TEST(ReputationEvents, WinsInARowEarnStarsAndALossResetsTheRun) {
    EventsWorld w;
    EXPECT_FALSE(w.reputation->GetObject().activeInHierarchy()) << "waits for the record";
    auto& data = w.world.Boot();
    EXPECT_TRUE(w.reputation->GetObject().activeInHierarchy());
    w.records().push_back(Record(0, 0, {}, Utils::Now(), 3600));
    w.records().push_back(Record(4, 0, {}, Utils::Now(), 3600, 300003));
    EXPECT_EQ(&w.records(), &data.gameData().eventProgresses) << "the record's own list";
    for (int i = 0; i < 10; ++i)
        w.Send(KivMessageType::OnWinGame, 2, 10 + i);
    EXPECT_EQ(w.records()[0].progress, 10);
    EXPECT_EQ(w.records()[0].milestone, 2);
    EXPECT_EQ(w.records()[1].progress, 4) << "another hotel's event";
    // A loss clears the run but keeps the milestone. The next five wins reach only 5 / 5 = 1,
    // below the 2 already earned, so the milestone rises again only when a run passes it: 20 wins
    // give 4.
    w.Send(KivMessageType::OnLoseGame, 2, 20);
    EXPECT_EQ(w.records()[0].progress, 0);
    EXPECT_EQ(w.records()[0].milestone, 2);
    for (int i = 0; i < 5; ++i)
        w.Send(KivMessageType::OnWinGame, 2, 20);
    EXPECT_EQ(w.records()[0].progress, 5);
    EXPECT_EQ(w.records()[0].milestone, 2);
    // No cap at three stars; a finished event counts no more.
    for (int i = 0; i < 15; ++i)
        w.Send(KivMessageType::OnWinGame, 2, 20);
    EXPECT_EQ(w.records()[0].milestone, 4);
    w.records()[0].isDone = true;
    w.Send(KivMessageType::OnWinGame, 2, 20);
    EXPECT_EQ(w.records()[0].progress, 20);
}

TEST(ReputationEvents, StartsOnceWhenTheUnlockLevelIsNextAfterAWin) {
    EventsWorld w;
    w.world.Boot();
    auto* levels = LevelDataController::Instance();
    levels->currentLevel = levels->GetLevelData(2, 15);
    // A coin gain of 0 stands for no win just before, which holds the start back even though the
    // level is right.
    levels->totalCoinGain = 0;
    w.events->InitEvents();
    EXPECT_TRUE(w.records().empty()) << "no level was just won";
    levels->totalCoinGain = 120;
    w.events->InitEvents();
    ASSERT_EQ(w.records().size(), 1u);
    EXPECT_EQ(w.records()[0].id, 300002);
    EXPECT_EQ(w.records()[0].lifeTime, 72 * 3600);
    EXPECT_EQ(w.Logged("ere_start"), 1);
    w.Frames(0.2);
    EXPECT_EQ(w.Opened("ReputationTutorial"), 1) << "the first-time explanation";
    // The finished record stays in the list, and its presence is what keeps the same event from
    // starting again.
    w.records()[0].isDone = true;
    w.events->InitEvents();
    EXPECT_EQ(w.records().size(), 1u) << "a hotel's event happens once";
    w.events->ConfirmActiveEventsNow();
    EXPECT_EQ(w.events->activeEvents, std::vector<int>{}) << "a done record is in neither list";
}

TEST(ReputationEvents, LobbyPassOpensThePanelOnceADayAndForAWaitingStar) {
    EventsWorld w;
    w.world.Boot();
    w.records().push_back(Record(3, 0, {}, Utils::Now() - 60, 3600));
    w.events->ConfirmActiveEventsNow();
    w.events->SilentSpawn();
    w.Frames(0.1);
    EXPECT_EQ(w.Opened("ReputationEventPanel"), 1);
    EXPECT_EQ(Preferences().GetInt(ReputationEvent::LATEST_LOGIN), Utils::DayOfYear());
    w.events->SilentSpawn();
    w.Frames(0.1);
    EXPECT_EQ(w.Opened("ReputationEventPanel"), 1) << "once a day";
    // The day's pass is already used, so only the waiting star (5 wins, milestone 1, nothing
    // collected) can open the panel now.
    w.records()[0].progress = 5;
    w.records()[0].milestone = 1;
    w.events->SilentSpawn();
    w.Frames(0.1);
    EXPECT_EQ(w.Opened("ReputationEventPanel"), 2) << "a star waits for its reward";
    w.openHotel = 1;
    w.events->SilentSpawn();
    w.Frames(0.1);
    EXPECT_EQ(w.Opened("ReputationEventPanel"), 2) << "only in its own hotel";
}

TEST(ReputationEvents, AnEventThatRanOutEndsOnTheNextPassInItsHotel) {
    EventsWorld w;
    w.world.Boot();
    // Started 7200 s ago with 3600 s of life, so it ran out an hour ago.
    w.records().push_back(Record(7, 1, {1}, Utils::Now() - 7200, 3600));
    w.events->ConfirmActiveEventsNow();
    EXPECT_EQ(w.events->outdateEvents, std::vector<int>{300002});
    w.openHotel = 1;
    w.events->SilentSpawn();
    w.Frames(0.2);
    EXPECT_FALSE(w.records()[0].isDone) << "another hotel is open";
    w.openHotel = 2;
    w.events->SilentSpawn();
    w.Frames(0.2);
    EXPECT_TRUE(w.records()[0].isDone);
    EXPECT_EQ(w.Opened("ReputationEndEvent"), 1);
    EXPECT_EQ(w.Opened("ReputationEventPanel"), 0);
    EXPECT_EQ(w.events->outdateEvents, std::vector<int>{});
    // This checks the very last event logged, so anything logged after the end would make it fail.
    EXPECT_EQ(w.analytics.events().back().name, "ere_win1");
    w.reputation->EndEvent(300002);
    w.Frames(0.2);
    EXPECT_EQ(w.Opened("ReputationEndEvent"), 1) << "an event ends once";
}

TEST(ReputationEvents, StarsPackAndUnlockTable) {
    EventsWorld w;
    w.world.Boot();
    ASSERT_EQ(w.reputation->rewards.size(), 3u);
    // Stars are numbered from 1 and packs from 0. The comparison is by address: the result points
    // into the rewards vector and is valid only while that vector is unchanged.
    EXPECT_EQ(w.reputation->RewardOfStar(4), &w.reputation->rewards[2]) << "a fourth star reads the third's";
    EXPECT_EQ(w.reputation->RewardOfStar(0), nullptr);
    auto* levels = LevelDataController::Instance();
    levels->currentLevel = levels->GetLevelData(2, 5);
    // With level 4 the latest one done, this is 15 - 4 - 1 = 10, the point where the coming-event
    // button starts at "0/10".
    EXPECT_EQ(w.reputation->LevelUntilUnlockEvent(), 15 - levels->GetLatestLevelDoneByHotel(2) - 1);
    w.openHotel = 1;
    EXPECT_EQ(w.reputation->LevelUntilUnlockEvent(), events::NO_UNLOCK) << "the first hotel has no event";
}

TEST(ReputationEvents, UnreadableTablesAreLoggedAndLeaveNoEvent) {
    EventsWorld w;
    // The patches must be in place before Boot. This table is cut off in the middle of its array
    // and can't be parsed.
    w.world.assets.patches["reputation_unlock_levels"] = "{\"unlockLevels\": [";
    w.world.assets.patches["reputation_rewards"] = "{\"packs\": [{\"items\": [7], \"amounts\": [1]}]}";
    engine::AllowError("the unlock table");
    engine::AllowError("the reward packs");
    w.world.Boot();
    EXPECT_TRUE(w.reputation->unlockLevels.empty());
    EXPECT_EQ(w.reputation->LevelUntilUnlockEvent(), events::NO_UNLOCK);
    // The same level and a coin gain that start the event with good tables; here the missing
    // unlock level alone prevents it.
    auto* levels = LevelDataController::Instance();
    levels->currentLevel = levels->GetLevelData(2, 15);
    levels->totalCoinGain = 50;
    w.events->InitEvents();
    EXPECT_TRUE(w.records().empty());
    EXPECT_EQ(w.reputation->RewardOfStar(2), nullptr) << "one pack only";
}

TEST(ReputationEvents, NoticeTenLevelsBeforeTheUnlock) {
    EventsWorld w;
    w.world.Boot();
    auto* levels = LevelDataController::Instance();
    levels->totalCoinGain = 80;
    // Level 5 is ten below the unlock level 15. The first pass shows the explanation and the
    // second, on the same level, the ordinary notice.
    levels->currentLevel = levels->GetLevelData(2, 5);
    w.events->SilentSpawn();
    w.Frames(0.2);
    EXPECT_EQ(w.Opened("ReputationNotiFirst"), 1) << "the very first notice explains";
    w.events->SilentSpawn();
    w.Frames(0.2);
    EXPECT_EQ(w.Opened("SimplePopup"), 1);
    // Nine levels before the unlock no further notice opens, so the count stays at 1.
    levels->currentLevel = levels->GetLevelData(2, 6);
    w.events->SilentSpawn();
    w.Frames(0.2);
    EXPECT_EQ(w.Opened("SimplePopup"), 1);
}

} // namespace
} // namespace brellow::test
