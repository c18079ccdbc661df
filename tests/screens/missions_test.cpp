// The daily missions: the rules of counting and drawing, the controller on a loaded record, and the
// popup's rows and the lobby widget's dot.
#include "../monetization/support.h"
#include "engine/text/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message_manager.h"
#include "liveops/missions/daily_mission_lobby.h"
#include "liveops/missions/daily_mission_state.h"
#include "liveops/missions/mission_controller.h"
#include "screen_types.h"
#include "screens/common/reward/reward_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace brellow {
namespace {

// The defaults of hotel 1 and level 1 make a mission that is open from the start, so a test names
// these values only when the unlocking matters.
MissionSO Mission(int id, int target, int hotel = 1, int level = 1) {
    MissionSO m;
    m.id = id;
    m.target = target;
    m.hotelUnlock = hotel;
    m.levelUnlock = level;
    m.nameKey = "mission_title_" + std::to_string(id);
    return m;
}
// The day stamp is the same for every mission, since the rules tested with these entries are given
// no date to compare it with.
MissionProgress Day(int id, int progress, bool done = false) {
    return MissionProgress{id, MissionType::Daily, progress, 61, done};
}

// --- counting

TEST(MissionRules, ProgressClampsAtTheTargetWhileTheChangeTakesTheWholeAmount) {
    // The payment mission's target of 500 leaves room for a large amount that overshoots. Mission
    // 4 has the same target as 2 and 3 and differs only in being locked.
    const std::vector<MissionSO> catalogue = {Mission(1, 500), Mission(2, 5), Mission(3, 5), Mission(4, 5)};
    const std::set<int> locked = {4};
    // An unknown id gives a blank mission with target 0, as the controller's own lookup does.
    auto find = [&](int id) {
        for (auto& m : catalogue)
            if (m.id == id)
                return m;
        return MissionSO{};
    };
    auto open = [&](const MissionSO& m) { return !locked.count(m.id); };
    struct Case {
        const char* what;
        std::vector<MissionProgress> day;
        int id, amount;
        // Both values are read from the first mission of the day, which isn't always the one the
        // amount was meant for.
        int progressAfter, changeAfter;
    };
    // The two results differ on purpose: 480 + 40 = 520 is cut to 500, while the change keeps the
    // full 40. Likewise 2 - 7 stops at 0 and the change is -7. A mission already at its target,
    // claimed or locked records no change.
    const Case cases[] = {
        {"a payment reaches the target", {Day(1, 480)}, 1, 40, 500, 40},
        {"a mission at its target takes nothing more", {Day(1, 500)}, 1, 40, 500, 0},
        {"a negative amount stops at 0", {Day(2, 2)}, 2, -7, 0, -7},
        {"a claimed mission stays", {Day(3, 1, true)}, 3, 1, 1, 0},
        {"a locked mission stays", {Day(4, 1)}, 4, 1, 1, 0},
        {"an id not among the day's changes nothing", {Day(2, 1)}, 9, 3, 1, 0},
    };
    for (const auto& c : cases) {
        auto day = c.day;
        std::map<int, int> changes;
        missions::Count(day, changes, c.id, c.amount, find, open);
        EXPECT_EQ(day[0].progress, c.progressAfter) << c.what;
        // Looking up a mission that has no entry creates one with 0, so an untouched mission and a
        // change of zero compare alike.
        EXPECT_EQ(changes[day[0].id], c.changeAfter) << c.what;
    }
}

// --- the draw

TEST(MissionRules, ADrawTakesFiveDistinctOpenMissions) {
    // A fixed seed makes a failure repeatable. The generator is shared by all fifty rounds, so
    // each round continues its sequence instead of repeating the first draw.
    engine::Random random(7);
    for (int round = 0; round < 50; ++round) {
        // Ids run from 1 to 16. Leaving out the multiples of 3 removes five of them, so eleven
        // remain and a full draw of five is possible.
        const auto ids = missions::DrawIds(
            16, [](int id) { return id % 3 != 0; }, random);
        ASSERT_EQ(ids.size(), 5u);
        // A set drops duplicates, so a size of five means that no mission was drawn twice.
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 5u);
        for (int id : ids) {
            EXPECT_GE(id, 1);
            EXPECT_LE(id, 16);
            EXPECT_NE(id % 3, 0) << id;
        }
    }
}

// The draw has to finish even if it can't reach five, so a loop that waited for the fifth mission
// would hang here. The cases are three open missions, none open and an empty catalogue.
TEST(MissionRules, WithFewerThanFiveOpenTheDrawTakesWhatThereIsAndEnds) {
    engine::Random random(3);
    auto three = missions::DrawIds(
        16, [](int id) { return id == 2 || id == 9 || id == 16; }, random);
    // The order of a draw is random, so the result is sorted before it is compared.
    std::sort(three.begin(), three.end());
    EXPECT_EQ(three, (std::vector<int>{2, 9, 16}));
    EXPECT_TRUE(missions::DrawIds(
                    16, [](int) { return false; }, random)
                    .empty());
    EXPECT_TRUE(missions::DrawIds(
                    0, [](int) { return true; }, random)
                    .empty());
}

// Targets are matched to missions by position. Two targets change the first two missions and leave
// the third at 8, and a table of five applied to three missions uses its first three and ignores
// the rest.
TEST(MissionRules, AShortTargetTableLeavesTheRestOfTheCatalogueAsItIs) {
    std::vector<MissionSO> catalogue = {Mission(1, 300), Mission(2, 2), Mission(3, 8)};
    missions::ApplyTargets(catalogue, {{50, 4}});
    EXPECT_EQ(catalogue[0].target, 50);
    EXPECT_EQ(catalogue[1].target, 4);
    EXPECT_EQ(catalogue[2].target, 8);
    missions::ApplyTargets(catalogue, {{1, 1, 1, 1, 1}});
    EXPECT_EQ(catalogue[2].target, 1);
}

// A target below 1 would make its mission claimable before it starts: such a table is refused whole,
// as one that doesn't parse is, so the built-in targets serve.
TEST(MissionRules, ATargetTableWithATargetBelowOneIsRefused) {
    // An empty list is accepted and changes nothing. One bad value refuses the whole table, even
    // with good ones around it, and so does text where a list is expected.
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {R"({"missionTargets":[50,4,1]})", true},  {R"({"missionTargets":[]})", true},
        {R"({"missionTargets":[50,0,4]})", false}, {R"({"missionTargets":[-3]})", false},
        {R"({"missionTargets":"50"})", false},
    };
    for (const auto& c : cases) {
        MissionTargetConfig table;
        std::string error;
        EXPECT_EQ(missions::ReadTargets(c.text, table, error), c.read) << c.text;
        // The error text must agree with the result: empty when the table is read, filled when it
        // is refused.
        EXPECT_EQ(error.empty(), c.read) << c.text << ": " << error;
    }
}

// The hotel is compared before the level. Level 1 of hotel 2 opens a mission set for level 5 of
// hotel 1, while level 40 of hotel 1 doesn't open one set for hotel 2.
TEST(MissionRules, AMissionOpensFromItsHotelAndLevel) {
    const MissionSO m = Mission(1, 1, 1, 5);
    EXPECT_FALSE(m.IsUnlockAt(1, 4));
    EXPECT_TRUE(m.IsUnlockAt(1, 5));
    EXPECT_TRUE(m.IsUnlockAt(2, 1));
    EXPECT_FALSE(Mission(1, 1, 2, 1).IsUnlockAt(1, 40));
}

TEST(MissionRules, TheCountdownReadsTheTimeToTheStartOfTomorrow) {
    // Days are 86400 seconds long, so a whole multiple is a midnight. One second after it 86399
    // remain, which reads 23:59:59, and 36062 seconds before it read 10:01:02.
    const double day = 86400 * 9000.0; // a midnight
    EXPECT_EQ(missions::CountDownText(missions::SecondsToMidnight(day - 1)), "00:00:01");
    EXPECT_EQ(missions::CountDownText(missions::SecondsToMidnight(day + 1)), "23:59:59");
    EXPECT_EQ(missions::CountDownText(missions::SecondsToMidnight(day - 3600 * 10 - 62)), "10:01:02");
}

// --- rows and the widget's dot

TEST(MissionRules, RowsShowClaimableThenInProgressThenClaimedInListOrder) {
    // Missions 5 and 8 are claimed with a progress of 1, below the target, so the flag puts them
    // last whatever their count. Within each group the order of the list is kept.
    const std::vector<MissionProgress> day = {Day(5, 1, true), Day(6, 0), Day(7, 3), Day(8, 1, true),
                                              Day(9, 4)};
    // Targets: 3 for every mission, so 7 and 9 are claimable.
    const auto order = missions::RowOrder(day, [](int) { return 3; });
    EXPECT_EQ(order, (std::vector<int>{7, 9, 6, 5, 8}));
}

// Two questions decide the dot. After a claim, is any mission other than the claimed one ready?
// After progress, does this mission's count plus the new amount reach its target? The claimed id
// is left out of the first because its flag may not be set yet.
TEST(MissionRules, TheDotFollowsTheMessageItHears) {
    const std::vector<MissionProgress> day = {Day(1, 3), Day(2, 3), Day(3, 1), Day(4, 3, true)};
    auto target = [](int) { return 3; };
    auto open = [](int id) { return id != 5; };
    // Claiming 1 while 2 is also claimable keeps the dot on; claiming 2 with only 1 left keeps it too.
    EXPECT_TRUE(missions::AnyClaimable(day, 1, target, open));
    const std::vector<MissionProgress> lastOne = {Day(1, 3), Day(3, 1), Day(4, 3, true)};
    EXPECT_FALSE(missions::AnyClaimable(lastOne, 1, target, open));
    // A progress message looks at its own mission only: 3 short of its target turns the dot off.
    EXPECT_FALSE(missions::Reaches(day, 3, 1, target, open));
    // Mission 3 stands at 1 of 3: adding 1 gives 2 and isn't enough, adding 2 reaches the target
    // exactly and counts.
    EXPECT_TRUE(missions::Reaches(day, 3, 2, target, open));
    EXPECT_FALSE(missions::Reaches(day, 4, 5, target, open)) << "a claimed mission";
    EXPECT_FALSE(missions::Reaches(day, 9, 5, target, open)) << "not one of the day's";
}

// --- the controller on a loaded record

struct MissionWorld : AnimatedScreenAssets, test::AdsWorld {
    engine::Localization words;
    engine::ui::StateMachine* machine = nullptr;

    // The order is fixed: the controller and the start hook must be there before Boot, because
    // Boot is what hands the mission list to the hook. A test passes its saved missions here,
    // since the day's check has already run when the constructor returns.
    explicit MissionWorld(int passed, const std::vector<MissionProgress>& saved = {}) {
        std::vector<std::string> problems;
        EXPECT_TRUE(words.LoadFolder((test::SourceDir() / "assets" / "text").string(), problems));
        engine::Localization::SetCurrent(&words);
        world.engine.persistentScene().CreateRoot("Missions")->AddComponent<MissionController>();
        // The values are copied into the hook, so it doesn't depend on the constructor's
        // arguments. The list is a reference to the record's own, and the controller must receive
        // that same list for its changes to be part of the save.
        Services().startMissions = [passed, saved](std::vector<MissionProgress>& list) {
            // The record as the save would hold it: the levels passed and the kept missions.
            DataController::Instance()->gameData().levelsDoneByHotel = {passed};
            list = saved;
            MissionController::Instance()->InitializeMissionController(list);
        };
        Boot();
        EXPECT_TRUE(library->Install(world.engine));
        auto* levels = LevelDataController::Instance();
        levels->currentLevel = levels->GetLatestLevel();
    }
    // The current localization points at a member of this object, so it is cleared before that
    // member is destroyed.
    ~MissionWorld() { engine::Localization::SetCurrent(nullptr); }

    MissionController& service() { return *MissionController::Instance(); }
    std::vector<MissionProgress>& record() {
        return DataController::Instance()->gameData().missionProgresses;
    }
    void Send(const Message& m) { MessageManager::Instance()->SendMessage(m); }

    // The popup from its template under a machine of its own, opened.
    DailyMissionState& OpenPopup() {
        auto* canvas = world.engine.persistentScene().CreateRoot("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        auto* menu = canvas->AddChild("SubCanvasMenu");
        machine = menu->AddComponent<engine::ui::StateMachine>();
        // The first child is the state the machine starts in, so the popup isn't open until it is
        // entered by name.
        menu->AddChild("EmptyState");
        // The popup is put in inactive, so entering its state is what opens it and fills its rows.
        world.engine.Instantiate(*library->FindTemplate("daily_missions"), menu)->SetActive(false);
        machine->EnterState("DailyMissionState");
        world.Frames(0.5);
        return *machine->CurrentState()->GetComponent<DailyMissionState>();
    }
    // Rows count from 0 at the top. They are sorted again after a claim, so the same row can then
    // show another mission.
    DailyMissionElement& Row(DailyMissionState& popup, int row) { return *popup.missionPanels[row].Get(); }
};

// With no level passed, the draw still finds five missions that are open. The log must hold one
// entry for the draw and one for each mission drawn.
TEST(MissionController, AFreshRecordDrawsFiveOpenMissionsAndLogsTheDraw) {
    MissionWorld w(0);
    auto& day = w.record();
    ASSERT_EQ(day.size(), 5u);
    std::set<int> ids;
    for (auto& m : day) {
        ids.insert(m.id);
        EXPECT_TRUE(w.service().GetMission(m.id).IsUnlock()) << m.id;
        EXPECT_EQ(m.time, Utils::DayOfYear());
        EXPECT_EQ(m.progress, 0);
    }
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(w.Events("daily_mission", "new_daily_mission"), 1);
    for (int id : ids)
        EXPECT_EQ(w.Events("daily_mission", "mission_init_" + std::to_string(id)), 1);
    // The controller's list is the record's own.
    EXPECT_EQ(&w.service().MissionProgresses(), &day);
}

TEST(MissionController, TheSameDayKeepsTheMissionsAndAnotherDayDrawsAgain) {
    // The saved missions must carry today's stamp before the world exists, so a throwaway engine
    // supplies the date. Its start time has to match the world's, or the kept missions would count
    // as another day's.
    const int doy = [] {
        engine::Engine probe(engine::Engine::Config{1, 851212345.25});
        return probe.calendar().Date().dayOfYear;
    }();
    const std::vector<MissionProgress> kept = {{3, MissionType::Daily, 2, doy, false},
                                               {5, MissionType::Daily, 7, doy, true}};
    {
        // The block ends this world before the next one is built, because both reach their
        // controllers through the same static instances.
        MissionWorld w(30, kept);
        ASSERT_EQ(w.record().size(), 2u) << "a short day of the same date is kept as it is";
        EXPECT_EQ(w.record()[0].progress, 2);
        EXPECT_EQ(w.Events("daily_mission", "new_daily_mission"), 0);
    }
    auto yesterday = kept;
    // The stamp only has to differ from today's. On the first day of a year, subtracting 1 would
    // give 0, which is no day of the year, so 366 is used instead.
    for (auto& m : yesterday)
        m.time = doy == 1 ? 366 : doy - 1;
    MissionWorld w(30, yesterday);
    ASSERT_EQ(w.record().size(), 5u);
    for (auto& m : w.record()) {
        EXPECT_EQ(m.time, doy);
        EXPECT_EQ(m.progress, 0);
        EXPECT_FALSE(m.isDone);
    }
}

// At 21 passed levels the message leaves the count at 0, and at 22 it adds 1. The id is read from
// the record because the draw decides which missions are there.
TEST(MissionController, CountingStartsAtTwentyTwoPassedLevels) {
    for (auto [passed, counted] : {std::pair{21, false}, {22, true}}) {
        MissionWorld w(passed);
        const int id = w.record()[0].id;
        // The mission's id and the amount travel in that order, both as plain integers. The types
        // must match what the receiver unpacks.
        w.Send(Message(KivMessageType::OnProgressingMission, {std::any(id), std::any(1)}));
        EXPECT_EQ(w.record()[0].progress, counted ? 1 : 0) << passed;
        EXPECT_EQ(w.service().progressChanges[id], counted ? 1 : 0) << passed;
        // A level start zeroes the changes only once the missions count.
        w.Send(Message(KivMessageType::OnGameStart));
        EXPECT_EQ(w.service().progressChanges[id], 0) << passed;
    }
}

TEST(MissionController, AMissionMissingFromTheCatalogueIsBlankAndNeverCounts) {
    // A stamp of 0 matches no day of the year, so this mission is replaced on any date the test
    // runs with.
    MissionWorld w(30, {{99, MissionType::Daily, 0, 0, false}});
    const MissionSO blank = w.service().GetMission(99);
    EXPECT_EQ(blank.target, 0);
    EXPECT_TRUE(blank.nameKey.empty());
    // Another day: the unknown mission gave way to a fresh draw.
    for (auto& m : w.record())
        EXPECT_NE(m.id, 99);
}

// --- the popup

TEST(DailyMissionPopup, FinishNowCostsTenGemsAndOpensTheShopBelowThat) {
    // The price is a lower limit that includes itself: 10 gems pay and leave 0, while 9 stay 9 and
    // the mission keeps its progress.
    for (auto [gems, finished] : {std::pair{9, false}, {10, true}}) {
        MissionWorld w(30);
        DataController::Instance()->SetGem(gems);
        auto& popup = w.OpenPopup();
        auto& row = w.Row(popup, 0);
        // The id is copied before the click, because a finished mission can change the order of
        // the rows. It then sorts first, so the top row still shows it and the button checks below
        // remain valid.
        const int id = row.id;
        row.OnClickFinish();
        const auto* progress = w.service().GetMissionProgress(id);
        EXPECT_EQ(DataController::Instance()->Gem(), finished ? 0 : 9) << gems;
        EXPECT_EQ(progress->progress, finished ? w.service().GetMission(id).target : 0) << gems;
        EXPECT_EQ(row.claimBtn->activeSelf(), finished) << gems;
        EXPECT_EQ(row.goBtn->activeSelf(), !finished) << gems;
    }
}

TEST(DailyMissionPopup, FiveClaimsPayThreeGemsEachAndTheBonusOnce) {
    MissionWorld w(30);
    DataController::Instance()->SetGem(50);
    // The progress is set before the popup opens, so its rows are built as claimable from the
    // start.
    for (auto& m : w.record())
        m.progress = w.service().GetMission(m.id).target;
    auto& popup = w.OpenPopup();
    for (int claim = 0; claim < 5; ++claim) {
        // The claimable rows come first, so the next one is always the top row.
        auto& top = w.Row(popup, 0);
        ASSERT_TRUE(top.claimBtn->activeSelf()) << claim;
        top.OnClickClaim();
        // The popup gets a few frames to settle between claims, so the next claimable mission can
        // move up to the top row.
        w.world.Frames(0.1);
    }
    w.Row(popup, 0).OnClickClaim(); // a claimed row pays nothing more
    // Five claims at 3 gems make 15, so 50 becomes 65. The extra click on a claimed row adds
    // nothing, and the bonus isn't paid yet.
    EXPECT_EQ(DataController::Instance()->Gem(), 50 + 5 * 3);
    for (auto& m : w.record())
        EXPECT_TRUE(m.isDone);
    EXPECT_EQ(popup.progressTextMain->text, "5/5");
    EXPECT_TRUE(popup.tickCompleted->activeSelf());
    EXPECT_FALSE(popup.gemCompletedText->activeSelf());
    EXPECT_EQ(w.Events("daily_mission", "finish_all_mission"), 1);
    // A second later the bonus comes through the reward panel, and pays when collected.
    w.world.Frames(1.5);
    auto* bonus = w.world.engine.FindObjectOfType<RewardPanel>();
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->pack.id, "daily_mission");
    EXPECT_EQ(bonus->pack.gem, 10);
    bonus->OnClickReceiveReward();
    w.world.Frames(0.5);
    // Collecting adds the bonus of 10 to the 65, which makes 75. The event for finishing all
    // missions is then counted again, so neither the extra click nor the collection may log it a
    // second time.
    EXPECT_EQ(DataController::Instance()->Gem(), 50 + 5 * 3 + 10);
    EXPECT_EQ(w.Events("daily_mission", "finish_all_mission"), 1);
}

} // namespace
} // namespace brellow
