/*
 * Runs the player's data controller inside a small game world and checks both its state in memory
 * and what reaches the save file. A test fills preferences, a save file or service hooks first,
 * because the load reads them, then calls Boot() and works on the controller it returns. Writes go
 * through the controller's setters, or straight into gameData() where a test needs a state without
 * the setter's side effects. Saved() then decodes the file, while Listener catches the messages
 * sent on the way. The later tests move the clock, the day or the disk's condition under the
 * controller to check uploads, daily flags and failed saves.
 */
#include "foundation/save/save_file.h"
#include "foundation/util/user_data.h"
#include "platform/files.h"
#include "support.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brellow;
using namespace brellow::test;
using engine::LogLevel;

namespace {

// Keeps a copy of each message in order of arrival, so a test can count them and read their
// arguments after the call that sent them has returned.
struct Listener : engine::Component, IMessageHandle {
    COMPONENT(Listener, engine::Component)
public:
    std::vector<Message> received;
    void Handle(const Message& m) override { received.push_back(m); }
};

// Call it after the world has booted: the new object is placed in the "Boot" scene, which must
// already be loaded. Messages sent before this call are not in the list.
Listener* Listen(World& w, KivMessageType type) {
    auto* l = w.engine.FindScene("Boot")->CreateRoot("Listener")->AddComponent<Listener>();
    MessageManager::Instance()->AddSubcriber(type, l);
    return l;
}

// Decodes the file as it is on disk now, not the controller's record. A decoding error fails the
// test but doesn't end it, so the caller goes on with whatever was decoded.
GameData Saved(World& w) {
    GameData d;
    std::string error;
    EXPECT_TRUE(DecodeSaveFile(w.ReadSave(), "PlumRover", d, error)) << error;
    return d;
}

TEST(DataController, HeartsRestartTheirClockOnAGainOrOnLeavingAFullBar) {
    // The clock restarts on a gain (2 to 3) and on the first loss from the full 5, but a loss
    // below that leaves a running clock alone (3 to 2). Writes are held in 0..5 first: 7 becomes 5
    // and still counts as a gain from 3, while -2 becomes 0 and is a plain loss.
    struct Case {
        int before, write, after;
        bool restamped;
    } cases[] = {{5, 4, 4, true}, {3, 2, 2, false}, {2, 3, 3, true}, {3, 7, 5, true}, {1, -2, 0, false}};
    for (auto& c : cases) {
        World w;
        auto& data = w.Boot();
        auto* listener = Listen(w, KivMessageType::OnDataChange);
        // Set directly in the record, because SetHeart would itself save, send a message and
        // perhaps restamp. The old stamp of 100 can then be told from a new one.
        data.gameData().heart = c.before;
        data.gameData().heartTimeStamp = 100;
        w.engine.calendar().Advance(60);
        data.SetHeart(c.write);
        EXPECT_EQ(data.Heart(), c.after);
        EXPECT_EQ(data.gameData().heartTimeStamp, c.restamped ? Utils::Now() : 100)
            << c.before << "->" << c.write;
        // One write gives exactly one message, also when the value was cut to the range or the
        // clock stayed as it was.
        EXPECT_EQ(listener->received.size(), 1u);
        EXPECT_EQ(Saved(w).heart, c.after) << "each write saves";
    }
}

TEST(DataController, BalancesStayInRangeAndSumsSaturate) {
    World w;
    auto& data = w.Boot();
    data.SetCoin(-50);
    EXPECT_EQ(data.Coin(), 0);
    data.SetGem(INT_MAX);
    EXPECT_EQ(data.Gem(), INT_MAX);
    data.AddGem(1000);
    EXPECT_EQ(data.Gem(), INT_MAX) << "never wraps";
    // This sum doesn't fit in 64 bits either, so adding in a wider type isn't enough: the amount
    // has to be limited before or during the addition.
    data.SetCoin(INT_MAX - 5);
    data.AddCoin(LLONG_MAX);
    EXPECT_EQ(data.Coin(), INT_MAX);
    // From INT_MAX this comes out far below zero, and the balance stops at 0.
    data.AddCoin(LLONG_MIN);
    EXPECT_EQ(data.Coin(), 0);
    // Boosts follow the same limits: the amount owned plus INT_MAX stays at INT_MAX, and INT_MAX
    // plus INT_MIN is -1, which is stored as 0.
    data.AddBoost(1000000, INT_MAX);
    EXPECT_EQ(data.GetBoostQuantity(BoostType::MoveSpeed), INT_MAX);
    data.AddBoost(1000000, INT_MIN);
    EXPECT_EQ(data.GetBoostQuantity(BoostType::MoveSpeed), 0);
    // The length and its start stamp are separate: a negative length is stored as 0, yet the stamp
    // still moves to now.
    data.SetUnlimitedHeartDuration(-30);
    EXPECT_EQ(data.UnlimitedHeartDuration(), 0);
    EXPECT_EQ(data.gameData().unlimitedHeartTimeStamp, Utils::Now()) << "still restamped";
    data.AddUnlimitedHeartDuration(INT_MAX);
    data.AddUnlimitedHeartDuration(3600);
    EXPECT_EQ(data.UnlimitedHeartDuration(), INT_MAX);
    EXPECT_EQ(Saved(w).unlimitedHeartDuration, INT_MAX);
}

TEST(DataController, TheFirstUseOfABoostIsFreeAndLaterOnesCount) {
    World w;
    std::vector<std::pair<std::string, std::string>> logged;
    bool tester = false;
    // The hooks are set before Boot() and capture local variables by reference, so changing
    // `tester` later in the test takes effect at the next use.
    Services().logLevelEvent = [&](const std::string& e, const std::string& l) { logged.emplace_back(e, l); };
    Services().isTester = [&] { return tester; };
    auto& data = w.Boot();
    auto* missions = Listen(w, KivMessageType::OnProgressingMission);
    ASSERT_EQ(LevelDataController::Instance()->currentLevel->id, 1);

    // The free use clears firstTime and nothing else: the quantity stays at the starting 3, and
    // neither the event nor the mission message goes out.
    data.UseBoost(BoostType::MoveSpeed);
    EXPECT_EQ(data.GetBoostQuantity(BoostType::MoveSpeed), 3);
    EXPECT_FALSE(data.gameData().GetBoost(1000000)->firstTime);
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(missions->received.empty());

    // From here a use costs one, 3 to 2, is logged with the current level's label, sends one
    // mission message and is saved.
    data.UseBoost(BoostType::MoveSpeed);
    EXPECT_EQ(data.GetBoostQuantity(BoostType::MoveSpeed), 2);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], (std::pair<std::string, std::string>{"used_booster_speed", "1_1"}));
    ASSERT_EQ(missions->received.size(), 1u);
    EXPECT_EQ(*missions->received[0].Get<int>(0), 7);
    EXPECT_EQ(*missions->received[0].Get<int>(1), 1);
    EXPECT_EQ(Saved(w).GetBoost(1000000)->quantity, 2);

    // With firstTime already spent and none left, a use keeps the quantity at 0 instead of going
    // to -1. The mission message is still sent for a tester; just the logged event is held back.
    tester = true;
    data.gameData().GetBoost(5000000)->firstTime = false;
    data.gameData().GetBoost(5000000)->quantity = 0;
    data.UseBoost(BoostType::Candy);
    EXPECT_EQ(data.GetBoostQuantity(BoostType::Candy), 0);
    EXPECT_EQ(logged.size(), 1u) << "a tester's use isn't reported";
    EXPECT_EQ(*missions->received.back().Get<int>(0), 11);
}

TEST(DataController, ItemsLevelsAndTheirUpgradePop) {
    World w;
    auto& data = w.Boot();
    EXPECT_TRUE(data.HasItem(1200));
    EXPECT_FALSE(data.HasItem(1201));
    // Writing past the setter plants a level the table doesn't have. Reading it through
    // GetItemLevel also corrects the record, so a getter here can change data.
    data.gameData().GetItem(1200)->level = 7;
    EXPECT_EQ(data.GetItemLevel(1200), 4) << "lowered to the station's last level";
    EXPECT_EQ(data.gameData().GetItem(1200)->level, 4);
    // The setter limits as well, and the limit is the item's own: 9 becomes 5 here, while item
    // 1200 above stops at 4.
    data.SetItemLevel(1100, 9);
    EXPECT_EQ(data.gameData().GetItem(1100)->level, 5);
    // A running upgrade has a non-zero stamp and leaves the preference alone. Setting the stamp to
    // 0 ends the upgrade and writes 1 under the item's id as key.
    data.SetItemStamp(1100, 851300000.5);
    EXPECT_FALSE(w.prefs.HasKey("1100"));
    data.SetItemStamp(1100, 0);
    EXPECT_EQ(w.prefs.GetInt("1100"), 1) << "a delivered upgrade arms the station's pop";
    EXPECT_EQ(data.GetItemLevel(4242), 1) << "an unknown item reads as level 1";
}

// A replayed level adds nothing, so the count never passes a hotel's last level.
TEST(DataController, ALevelCountsOnce) {
    World w;
    auto& data = w.Boot();
    auto* levels = LevelDataController::Instance();
    LevelData* first = levels->GetLevelData(1, 1);
    // The return value tells whether the level was counted: true raises hotel 1 from 0 to 1, and
    // the same level again returns false and leaves the 1.
    EXPECT_TRUE(data.CompleteLevel(*first));
    EXPECT_FALSE(data.CompleteLevel(*first));
    EXPECT_EQ(data.gameData().levelsDoneByHotel[0], 1);
    // Every hotel that has levels done: the very last level comes again, and counts for nothing.
    auto& done = data.gameData().levelsDoneByHotel;
    // The list counts from 0 and hotels from 1, hence the h + 1. With every listed hotel at its
    // total there is no next level, so GetLatestLevel has to fall back to the last one instead of
    // returning null.
    for (size_t h = 0; h < done.size(); ++h)
        done[h] = levels->GetTotalHotelLevels(static_cast<int>(h) + 1);
    LevelData* last = levels->GetLatestLevel();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last, levels->GetMaxLevelData()) << "the last level again";
    const int all = levels->GetTotalHotelLevels(last->chapter);
    EXPECT_FALSE(data.CompleteLevel(*last));
    EXPECT_EQ(done[static_cast<size_t>(last->chapter) - 1], all);
    EXPECT_EQ(levels->GetLatestLevel(), last);
    // A copy is changed, so the shared level table stays as it is. Chapter 99 would be index 98 in
    // the levels-done list, and the call has to refuse it before indexing.
    LevelData elsewhere = *first;
    elsewhere.chapter = 99; // no such hotel
    EXPECT_FALSE(data.CompleteLevel(elsewhere));
}

// A loaded record whose counts and levels lie outside the tables plays on.
TEST(DataController, ARecordOutsideTheTablesLoadsAndPlays) {
    World w;
    GameData odd;
    odd.heart = 99;
    odd.coin = -5;
    // Limits differ by item: level 0 is raised to 1, while the two 12s come down to 5 and 3.
    odd.items = {{1200, 0, 0}, {1300, 12, 0}, {1600, 12, 0}};
    odd.boosts = {{1000000, -3, false}};
    odd.levelsDoneByHotel = {99, 40, 40, 40, 40, 40};
    // The file has to be there before Boot(), and the log capture too, since the warnings come
    // while the record loads.
    w.WriteSave(EncodeSaveFile(odd, "PlumRover"));
    LogCapture log;
    auto& data = w.Boot();
    EXPECT_GT(log.Count(LogLevel::Warning, "the saved record's"), 0);
    EXPECT_EQ(data.Heart(), 5);
    EXPECT_EQ(data.Coin(), 0);
    EXPECT_EQ(data.GetItemLevel(1200), 1);
    EXPECT_EQ(data.GetItemLevel(1300), 5);
    EXPECT_EQ(data.GetItemLevel(1600), 3);
    EXPECT_EQ(data.GetBoostQuantity(BoostType::MoveSpeed), 0);
    auto* levels = LevelDataController::Instance();
    ASSERT_NE(levels->currentLevel, nullptr);
    // Every hotel counts as done, so the current level is the last hotel's last.
    const int last = static_cast<int>(levels->maxLevels.size());
    EXPECT_EQ(levels->currentLevel->chapter, last);
    EXPECT_EQ(levels->currentLevel->id, levels->maxLevels.back());
    // The record's 99 for hotel 1 adds only that hotel's 40 levels. For the others the smaller of
    // the saved 40 and the hotel's own number of levels counts, so the total never exceeds what
    // exists.
    int passed = 0;
    for (int n : levels->maxLevels)
        passed += std::min(40, n);
    EXPECT_EQ(levels->GetCurrentTotalPassedLevel(), passed);
    EXPECT_EQ(levels->GetLatestLevelByHotel(1)->id, 40);
    EXPECT_FALSE(data.CompleteLevel(*levels->currentLevel));
    EXPECT_EQ(data.gameData().levelsDoneByHotel[0], 99) << "kept for a version with more levels";
    EXPECT_TRUE(BoostDataController::Instance()->IsBoostUnlocked(1000000));
}

// Saves at 10 s and 12 s of game time give one upload, in the first frame past 17 s; none while time
// stands still, and none for a player who isn't signed in.
TEST(DataController, TheCloudCopyFollowsTheLastSaveByFiveSeconds) {
    World w;
    std::vector<double> uploads;
    bool signedIn = true;
    Services().isSignedIn = [&] { return signedIn; };
    // Stores the game time of each upload and checks its content: coin 2 is the second save's
    // value, so the upload carries the record as it is at that time, not as the first save left
    // it.
    Services().uploadRecord = [&](const std::string& json) {
        uploads.push_back(w.engine.time().time);
        EXPECT_NE(json.find("\"coin\":2"), std::string::npos);
    };
    auto& data = w.Boot();
    const double step = 0.1;
    while (w.engine.time().time < 10)
        w.engine.Frame(step);
    data.SetCoin(1);
    while (w.engine.time().time < 12)
        w.engine.Frame(step);
    data.SetCoin(2);
    // Ten seconds of stopped game time are twice the five-second wait, so a timer on real time
    // would upload here and fail the test.
    w.engine.time().timeScale = 0;
    w.Frames(10, step);
    EXPECT_TRUE(uploads.empty()) << "no upload while the level is paused";
    w.engine.time().timeScale = 1;
    while (w.engine.time().time < 20)
        w.engine.Frame(step);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_GT(uploads[0], data.timeStamp - 1e-9);
    // The loop above ends in the first frame at or past 12, so the save falls at 12 to 12.1 and
    // the upload, five seconds later, in one of the frames around 17.1. Running on to 20 shows
    // that no second upload follows.
    EXPECT_NEAR(uploads[0], 17.1, 0.15);

    // Sign-in is asked when the upload falls due, so signing out after Boot() is enough to stop
    // it.
    signedIn = false;
    data.SetCoin(3);
    while (w.engine.time().time < 30)
        w.engine.Frame(step);
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(data.isDataDirty) << "the trigger is spent; the next save arms it again";
}

// What depends on the record starts after the load, in a fixed order, and keeps the record's own lists.
TEST(DataController, DependentsStartAfterTheLoadInOrder) {
    World w;
    std::vector<std::string> order;
    auto& s = Services();
    s.loadPlayerClasses = [&] { order.push_back("classes"); };
    s.loadAdCounters = [&] { order.push_back("ads"); };
    s.scheduleLocalNotifications = [&] { order.push_back("notifications"); };
    // Purchases are released while there is no current level yet. Events, further down, start once
    // it is chosen, so the level data is set up between these two steps.
    s.releaseEarlyPurchases = [&] {
        order.push_back("purchases");
        EXPECT_EQ(LevelDataController::Instance()->currentLevel, nullptr);
    };
    // Keeps the address of the list that was passed, to prove below that events work on the
    // record's own list. With a copy, their progress would never be saved.
    std::vector<EventProgress>* events = nullptr;
    s.startEvents = [&](std::vector<EventProgress>& list) {
        order.push_back("events");
        EXPECT_NE(LevelDataController::Instance()->currentLevel, nullptr);
        events = &list;
    };
    s.startMissions = [&](std::vector<MissionProgress>& list) {
        order.push_back("missions");
        // Added through the reference; the size of 1 checked at the end shows that it landed in
        // the record.
        list.push_back({});
    };
    w.engine.LoadScene("Boot");
    // Stops 0.1 s short of the delay, and the next 0.2 s pass it by 0.1 s. The controller itself
    // can already be found at this point; just its record is absent.
    w.Frames(DataController::LOAD_DELAY - 0.1);
    EXPECT_FALSE(DataController::Required().HasGameData()) << "absent for the first half second";
    EXPECT_TRUE(order.empty());
    w.Frames(0.2);
    auto& data = DataController::Required();
    EXPECT_EQ(order, (std::vector<std::string>{"classes", "ads", "notifications", "purchases", "events",
                                               "missions"}));
    EXPECT_EQ(events, &data.gameData().eventProgresses);
    EXPECT_EQ(data.gameData().missionProgresses.size(), 1u);
}

TEST(DataController, DailyFlagsAndTheInstantUpgradeLatch) {
    {
        // Each block has a world of its own, which is gone before the next one starts, so
        // preferences and the loaded record don't carry over.
        World w;
        // This is the bare day of the year, without the year that DayStamp includes. The load
        // accepts both forms for today.
        w.prefs.SetInt("DayPlayGame", Utils::DayOfYear());
        w.prefs.SetInt("RemoveAdsInDay", 1);
        auto& data = w.Boot();
        EXPECT_TRUE(data.RemoveAdsInDay()) << "the same day, kept by an older build, keeps it";
        EXPECT_FALSE(data.HaveUnlockInstantUpgrade());
        data.SetHaveUnlockInstantUpgrade(true);
        EXPECT_TRUE(Saved(w).haveUnlockInstantUpgrade) << "a write saves";
        data.SetHaveUnlockInstantUpgrade(false);
        EXPECT_FALSE(Saved(w).haveUnlockInstantUpgrade);
        // Owning this pack turns the latch on, and it is the getter on the next line that writes
        // and saves it. Reading the flag can therefore cause a save.
        data.gameData().packsHaveBuy.push_back(std::string(Constant::idPackVipmemberSale));
        EXPECT_TRUE(data.HaveUnlockInstantUpgrade());
        EXPECT_TRUE(Saved(w).haveUnlockInstantUpgrade) << "latched and saved";
    }
    // The same date keeps it; a day a year earlier is another day, as is another day of the year.
    {
        World w;
        const int today = Utils::DayStamp(Utils::ConvertFromUnixTime(Utils::Now()));
        w.prefs.SetInt("DayPlayGame", today);
        w.prefs.SetInt("RemoveAdsInDay", 1);
        EXPECT_TRUE(w.Boot().RemoveAdsInDay()) << "the same date keeps it";
    }
    {
        World w;
        const int today = Utils::DayStamp(Utils::ConvertFromUnixTime(Utils::Now()));
        w.prefs.SetInt("DayPlayGame", today - 1000);
        w.prefs.SetInt("RemoveAdsInDay", 1);
        EXPECT_FALSE(w.Boot().RemoveAdsInDay()) << "the same day a year earlier is another day";
        EXPECT_EQ(DataController::Required().dayPlayGame(), today);
    }
    World w;
    w.prefs.SetInt("DayPlayGame", 12);
    w.prefs.SetInt("RemoveAdsInDay", 1);
    auto& data = w.Boot();
    EXPECT_FALSE(data.RemoveAdsInDay()) << "a new day clears it";
    EXPECT_EQ(data.dayPlayGame(), Utils::DayStamp(Utils::ConvertFromUnixTime(Utils::Now())));

    // The older preferences flag of the same latch: only a stored 1 is true.
    for (auto [stored, expected] : {std::pair{0, false}, {1, true}, {2, false}}) {
        w.prefs.SetInt("HaveUnlockInstandUpgrade", stored);
        EXPECT_EQ(UserData::HaveUnlockInstandUpgrade(), expected) << stored;
    }
    UserData::SetHaveUnlockInstandUpgrade(true);
    // The default of -1 tells a missing key from a stored value, which matters most for the 0
    // expected below.
    EXPECT_EQ(w.prefs.GetInt("HaveUnlockInstandUpgrade", -1), 1);
    UserData::SetHaveUnlockInstandUpgrade(false);
    EXPECT_EQ(w.prefs.GetInt("HaveUnlockInstandUpgrade", -1), 0);
}

// Right after LoadScene the controller exists without a record. Reading then throws, while
// SaveData reports one error and returns false, so an empty record can't replace a good file.
TEST(DataController, ReadingTheRecordBeforeItLoadsIsAnError) {
    World w;
    w.engine.LoadScene("Boot");
    auto& data = DataController::Required();
    EXPECT_THROW(data.Coin(), engine::ScriptError);
    LogCapture log;
    engine::AllowError("before the player's record loaded");
    EXPECT_FALSE(data.SaveData());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// Whether files can't be made in `folder` once it is read-only: not so for root, whom the mode
// doesn't stop.
bool ModeStopsWrites(const std::filesystem::path& folder) {
    // Really creates a file instead of looking at the mode bits, because those don't bind root.
    // The probe is deleted again, as the folder listing later expects nothing but data.dat.
    const auto probe = folder / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

// A full disk or a read-only folder: the game plays on with its record in memory and says why once,
// however many saves fail, and the save file keeps the last save that worked, byte for byte, with no
// temporary file beside it. Once writes work again the pause (or the next change) saves it all.
TEST(DataController, ASaveThatCantBeWrittenKeepsTheLastGoodFileAndPlaysOn) {
    // `end` also runs when `start` returned false, so it has to undo a start that only half
    // worked.
    struct Cause {
        const char* name;
        std::function<bool(World&)> start; // false: not possible here
        std::function<void(World&)> end;
    };
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const Cause causes[] = {
        {"a file size limit, as a full disk",
         [&](World&) {
             // Writing past the limit raises SIGXFSZ, which ends the process by default. Once
             // ignored, the write fails with an error that the save code can handle.
             signal(SIGXFSZ, SIG_IGN);
             rlimit small = saved;
             // Only the soft limit goes down to 64 bytes. The hard limit stays, so the process may
             // raise the soft one again afterwards.
             small.rlim_cur = 64;
             return setrlimit(RLIMIT_FSIZE, &small) == 0;
         },
         [&](World&) {
             // The limit is lifted before the signal gets its default back; the other way round, a
             // write in between could end the test run.
             setrlimit(RLIMIT_FSIZE, &saved);
             signal(SIGXFSZ, SIG_DFL);
         }},
        {"the simulated full disk",
         [](World&) {
             platform::SetDiskFault(platform::DiskFault::Full);
             return true;
         },
         [](World&) { platform::SetDiskFault(platform::DiskFault::None); }},
        {"the simulated read-only folder",
         [](World&) {
             platform::SetDiskFault(platform::DiskFault::ReadOnly);
             return true;
         },
         [](World&) { platform::SetDiskFault(platform::DiskFault::None); }},
        {"a read-only folder",
         [](World& w) {
             chmod(w.folder.c_str(), 0555);
             return ModeStopsWrites(w.folder);
         },
         [](World& w) { chmod(w.folder.c_str(), 0755); }},
    };
    for (const Cause& cause : causes) {
        SCOPED_TRACE(cause.name);
        World w;
        auto& data = w.Boot();
        data.SetCoin(100);
        const std::string good = w.ReadSave();
        LogCapture log;
        engine::AllowError("the save file can't be written");
        if (!cause.start(w)) {
            cause.end(w);
            continue;
        }
        // Twenty changes of 10 take the coins from 100 to 300, each with a save that fails. With
        // the explicit save after them that makes 21 failures for one logged error.
        for (int i = 0; i < 20; ++i)
            data.AddCoin(10);
        EXPECT_FALSE(data.SaveData());
        w.Frames(1);
        cause.end(w);

        EXPECT_EQ(data.Coin(), 300) << "play goes on";
        EXPECT_EQ(w.ReadSave(), good);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, "the save file can't be written"), 1);
        platform::FinishWrites(); // the good save's way to its place
        for (const auto& entry : std::filesystem::directory_iterator(w.folder))
            EXPECT_EQ(entry.path().filename(), "data.dat");

        // Nothing has changed since the failed saves, so the 300 read from disk comes from the
        // pause itself.
        w.engine.ApplicationPause(true);
        EXPECT_EQ(Saved(w).coin, 300);
        EXPECT_EQ(log.Count(LogLevel::Info, "the save file is written again"), 1);
        // A further save works without a second "written again" or a new error, so the failed
        // state was fully left.
        data.AddCoin(1);
        EXPECT_EQ(Saved(w).coin, 301);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

} // namespace
