#include "foundation/save/save_file.h"
#include "platform/files.h"
#include "support.h"

using namespace brellow;
using namespace brellow::test;

namespace {

std::vector<AdsSetting> Settings(std::initializer_list<AdsSetting> s) {
    return s;
}

// A classification record whose every class has these placements and, from level 1-3 on, these
// interstitial rules.
std::string ClassRecord(const std::string& placements, const std::string& full = R"({"level":3})") {
    std::string perClass = "[", fulls = "[";
    for (int k = 0; k < 7; ++k) {
        perClass += (k ? "," : "") + std::string(R"({"adsSettings":)") + placements + "}";
        fulls += (k ? "," : "") + full;
    }
    return R"({"adsSettingsCollection":)" + perClass + R"(],"adsFullConditions":)" + fulls + "]}";
}

std::string CountersFile(const AdsDataCollection& c) {
    return WriteStringStream(engine::WriteJson(c));
}

} // namespace

// Taking a class's placements keeps a saved list at least as long as it; a longer one keeps each
// name's saved counts (the last record of a name winning) and drops names no setting carries.
TEST(AdsCounters, UpdateCollectionMergesByName) {
    AdsDataCollection saved;
    saved.adsCollection = {{"heart", 2, 100}, {"gone", 1, 50}};
    AdsDataCollection sameSize = saved;
    sameSize.UpdateAdsCollection(Settings({{"x2Lobby"}, {"freeGem"}}));
    EXPECT_EQ(engine::WriteJson(sameSize), engine::WriteJson(saved));

    saved.adsCollection.push_back({"heart", 3, 300});
    saved.UpdateAdsCollection(Settings({{"x2Lobby"}, {"heart"}, {"freeGem"}, {"secondChance"}}));
    ASSERT_EQ(saved.adsCollection.size(), 4u);
    EXPECT_EQ(saved.adsCollection[0].adsName, "x2Lobby");
    EXPECT_EQ(saved.adsCollection[0].adsCount, 0);
    EXPECT_EQ(saved.adsCollection[1].adsCount, 3);
    EXPECT_EQ(saved.adsCollection[1].adsTimeStamp, 300);
    EXPECT_EQ(saved.GetAdsDataByName("gone"), nullptr);
}

// Quota and cool-down over time: with quota 1 and 1800 s the count holds until the 18-hour window
// ends; with quota 3 and 600 s three videos 601 s apart pass and the fourth waits for the window.
// The cool-down reads at least 1, also once it has passed.
// A counters file whose stamp lies far ahead (or is not a number a clock gives) still reads as a
// cool-down of at least 1 and at most what an int holds.
TEST(AdsCounters, ACooldownFromAStampFarAheadStaysAWholeNumber) {
    AdsSetting setting;
    setting.adsName = "freeGem";
    setting.adsCooldown = 600;
    for (double stamp : {7032424688.0, 1e300, -1e300}) {
        AdsData data;
        data.adsName = "freeGem";
        data.adsTimeStamp = stamp;
        EXPECT_GE(data.GetAdsCooldown(setting, 1.7e9), 1) << stamp;
        EXPECT_GE(data.GetAdsCooldownSecond(setting, 1.7e9), 1) << stamp;
    }
}

TEST(AdsCounters, QuotaCooldownAndWindow) {
    AdsWorld w;
    w.world.remote.values["player_classify_data"] =
        ClassRecord(R"([{"adsName":"heart","adsQuota":1,"adsCooldown":1800},
                        {"adsName":"x2Lobby","adsQuota":3,"adsCooldown":600}])");
    w.Boot();
    auto& ads = w.ads();
    auto& calendar = w.world.engine.calendar();
    EXPECT_TRUE(ads.CanShowAds("heart"));
    ads.OnWatchAdsCompleted("heart");
    EXPECT_FALSE(ads.CanShowAds("heart"));
    EXPECT_EQ(ads.GetAdsCooldown("heart"), 30);
    calendar.Advance(1801);
    EXPECT_FALSE(ads.CanShowAds("heart")) << "the quota holds until the window ends";
    EXPECT_EQ(ads.GetAdsCooldown("heart"), 1);
    EXPECT_EQ(ads.GetAdsCooldownSecond("heart"), 1);
    calendar.Advance(AdsData::WINDOW - 1801 + 1);
    EXPECT_TRUE(ads.CanShowAds("heart"));

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ads.CanShowAds("x2Lobby")) << "video " << i + 1;
        ads.OnWatchAdsCompleted("x2Lobby");
        EXPECT_FALSE(ads.CanShowAds("x2Lobby"));
        calendar.Advance(601);
    }
    EXPECT_FALSE(ads.CanShowAds("x2Lobby"));
    calendar.Advance(AdsData::WINDOW - 601);
    EXPECT_FALSE(ads.CanShowAds("x2Lobby")) << "the window ends only after 64800 s";
    calendar.Advance(1);
    EXPECT_TRUE(ads.CanShowAds("x2Lobby"));

    // A placement the class doesn't list is never limited, and still counts and reports.
    ads.OnWatchAdsCompleted("unlisted");
    EXPECT_TRUE(ads.CanShowAds("unlisted"));
    EXPECT_EQ(w.Events("ads_reward", "unlisted"), 1);
    EXPECT_EQ(w.Events("ads_reward", "x2Lobby"), 3);
}

// The counters live across runs in the file, which every save replaces whole: a longer file left by
// an older writer loses its tail. Reading takes the one string at the start and ignores what follows.
TEST(AdsCounters, FileReplacedWholeAndTrailingBytesIgnored) {
    TempFolder folder;
    AdsDataCollection old;
    old.adsCollection = {{"heart", 1, 851212000}};
    const std::string leftover(4096, 'Z');
    ASSERT_TRUE(platform::WriteFileAtomic(folder / AdsController::ADS_FILE, CountersFile(old) + leftover));
    const std::string record = ClassRecord(R"([{"adsName":"heart","adsQuota":2,"adsCooldown":10}])");
    {
        AdsWorld w(folder.path);
        w.world.remote.values["player_classify_data"] = record;
        w.Boot();
        EXPECT_EQ(w.ads().adsDataCollection.adsCollection.at(0).adsCount, 1) << "trailing bytes are ignored";
        w.ads().OnWatchAdsCompleted("heart");
        const std::string bytes = *platform::ReadFile(w.AdsFile());
        EXPECT_EQ(bytes, CountersFile(w.ads().adsDataCollection)) << "nothing of the old file's tail is left";
        platform::FinishWrites(); // the save's way to its place
        for (const auto& name : folder.Names())
            EXPECT_TRUE(name == "ads_data.dat" || name == "data.dat") << "left behind: " << name;
    }
    AdsWorld again(folder.path);
    again.world.remote.values["player_classify_data"] = record;
    again.Boot();
    EXPECT_EQ(again.ads().adsDataCollection.adsCollection.at(0).adsCount, 2);
    EXPECT_FALSE(again.ads().CanShowAds("heart"));
}

// A damaged counters file is logged and the counters start afresh from the settings, and are saved.
TEST(AdsCounters, DamagedFileStartsAfresh) {
    TempFolder folder;
    ASSERT_TRUE(platform::WriteFileAtomic(folder / AdsController::ADS_FILE, WriteStringStream("{not json")));
    AdsWorld w(folder.path);
    LogCapture log;
    engine::AllowError("ad counters");
    w.Boot();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "ad counters"), 1);
    EXPECT_FALSE(w.ads().adsDataCollection.adsCollection.empty());
    AdsDataCollection reread;
    std::string text, error;
    ASSERT_TRUE(ReadStringStream(*platform::ReadFile(w.AdsFile()), text, error));
    EXPECT_TRUE(engine::ParseJson(text, reread, error)) << error;
}

// Muting for a video never touches the player's switches: the sound comes back when the provider
// can't show the video (and the screen hears of it), when the video closes, and when it is counted;
// a run that ends mid-video starts the next with the player's own switches.
TEST(AdsVideo, SoundComesBackHoweverTheVideoEnds) {
    TempFolder folder;
    std::string prefs; // what the preferences hold when the run ends
    {
        AdsWorld w(folder.path);
        w.Boot();
        auto& ads = w.ads();
        bool rewarded = false, closed = false, failed = false;
        ads.ShowVideoReward([&] { rewarded = true; }, [&] { closed = true; });
        EXPECT_EQ(w.provider->videosShown, 0) << "no provider is ready";
        EXPECT_FALSE(w.sound().heldForVideo());

        w.provider->videoReady = true;
        EXPECT_TRUE(ads.IsRewardVideoAdsReady());
        w.world.prefs.SetInt(AudioController::SFX_KEY, 0); // the player's own choice: effects off
        ads.ShowVideoReward([&] { rewarded = true; }, [&] { closed = true; }, [&] { failed = true; });
        EXPECT_TRUE(w.sound().heldForVideo());
        EXPECT_FALSE(w.audio.musicOn());
        EXPECT_EQ(w.world.prefs.GetInt(AudioController::MUSIC_KEY, 1), 1);
        w.provider->failed();
        EXPECT_TRUE(failed);
        EXPECT_FALSE(rewarded || closed);
        EXPECT_FALSE(w.sound().heldForVideo());
        EXPECT_TRUE(w.audio.musicOn());
        EXPECT_EQ(w.world.prefs.GetInt(AudioController::MUSIC_KEY, 1), 1);
        EXPECT_EQ(w.world.prefs.GetInt(AudioController::SFX_KEY, 1), 0) << "the player's switch stays off";

        ads.ShowVideoReward([&] { rewarded = true; }, [&] { closed = true; });
        w.provider->reward();
        ads.OnWatchAdsCompleted("x2Lobby");
        EXPECT_FALSE(w.sound().heldForVideo());
        w.provider->closed();
        EXPECT_TRUE(rewarded && closed);

        ads.ShowVideoReward({}, {});
        EXPECT_TRUE(w.sound().heldForVideo());
        prefs = w.world.prefs.ToJson().dump();
    } // the run ends mid-video
    AdsWorld next(folder.path);
    ASSERT_TRUE(next.world.prefs.FromJson(prefs));
    next.Boot();
    EXPECT_TRUE(next.sound().Music());
    EXPECT_FALSE(next.sound().SFX());
    EXPECT_TRUE(next.audio.musicOn());
}

// The interstitial gate: nobody above class 2, no pack buyer, nobody on a day without ads and nobody
// before the rule's level sees one or advances a counter.
TEST(AdsInterstitial, ExcludedPlayersCountNothing) {
    struct Case {
        const char* who;
        std::function<void(AdsWorld&, DataController&)> make;
    };
    const std::vector<Case> cases = {
        {"a payer", [](AdsWorld& w, DataController&) { w.world.prefs.SetFloat("total_spended", 1); }},
        {"a pack buyer", [](AdsWorld&, DataController& d) { d.gameData().packsHaveBuy.push_back("com.x"); }},
        {"a day without ads", [](AdsWorld&, DataController& d) { d.SetRemoveAdsInDay(true); }},
        {"before the rule's level",
         [](AdsWorld&, DataController& d) { d.gameData().levelsDoneByHotel[0] = 1; }},
    };
    for (const auto& c : cases) {
        AdsWorld w;
        w.world.remote.values["player_classify_data"] =
            ClassRecord("[]", R"({"level":3,"giveUpThreshold":0})");
        auto& data = w.Boot();
        data.gameData().levelsDoneByHotel[0] = 5;
        w.provider->interstitialReady = true;
        c.make(w, data);
        for (int type = 0; type < 4; ++type)
            w.ads().ShowInterstitial(type);
        EXPECT_EQ(w.provider->interstitialsShown, 0) << c.who;
        EXPECT_EQ(w.ads().adsFullConditionPauseCount + w.ads().adsFullConditionWinCount +
                      w.ads().adsFullConditionFailCount,
                  0)
            << c.who;
    }
}

// Wins 1 to 3 count; the fourth shows one and zeroes all four counters; without a ready provider
// nothing changes; a rewarded video restarts the cool-down, and a paused game clock lets a pause and
// the quit that follows it show only one between them.
TEST(AdsInterstitial, ThresholdsCooldownAndProviders) {
    AdsWorld w;
    w.world.remote.values["player_classify_data"] = ClassRecord("[]", R"({"level":3,"adsCooldown":30})");
    auto& data = w.Boot();
    data.gameData().levelsDoneByHotel[0] = 5;
    auto& ads = w.ads();
    w.world.Frames(31);
    w.provider->interstitialReady = true;
    ads.ShowInterstitial(InterstitialTrigger::Pause);
    for (int i = 0; i < 3; ++i)
        ads.ShowInterstitial(InterstitialTrigger::Win);
    EXPECT_EQ(ads.adsFullConditionWinCount, 3);
    EXPECT_EQ(w.provider->interstitialsShown, 0);
    w.provider->interstitialReady = false;
    ads.ShowInterstitial(InterstitialTrigger::Win);
    EXPECT_EQ(ads.adsFullConditionWinCount, 3) << "no provider ready: the next win tries again";
    w.provider->interstitialReady = true;
    ads.ShowInterstitial(InterstitialTrigger::Win);
    EXPECT_EQ(w.provider->interstitialsShown, 1);
    EXPECT_EQ(ads.adsFullConditionWinCount + ads.adsFullConditionPauseCount, 0);

    // Within the cool-down the count stays at its threshold, and the next trigger after it shows.
    for (int i = 0; i < 4; ++i)
        ads.ShowInterstitial(InterstitialTrigger::Win);
    EXPECT_EQ(w.provider->interstitialsShown, 1);
    w.world.Frames(31);
    w.provider->videoReady = true;
    ads.ShowVideoReward({}, {});
    ads.ShowInterstitial(InterstitialTrigger::Win);
    EXPECT_EQ(w.provider->interstitialsShown, 1) << "a rewarded video restarts the cool-down";
    w.provider->closed();

    w.world.Frames(31);
    w.world.engine.time().timeScale = 0;
    ads.ShowInterstitial(InterstitialTrigger::Quit);
    ads.ShowInterstitial(InterstitialTrigger::Quit);
    EXPECT_EQ(w.provider->interstitialsShown, 2);
    for (int i = 0; i < 6; ++i)
        ads.ShowInterstitial(InterstitialTrigger::Pause);
    w.world.Frames(1);
    ads.ShowInterstitial(InterstitialTrigger::Quit);
    ads.ShowInterstitial(InterstitialTrigger::Quit);
    EXPECT_EQ(w.provider->interstitialsShown, 2) << "the game clock stands still at time scale 0";
}
