// The mediation adapter between the ad controller and the mediation provider: start-up, the callbacks
// of the last show, the interstitial reload on the game clock, impressions, pauses, and a video that
// fails to show or is never answered.
#include "monetization/ads/ads_services.h"
#include "monetization/ads/iron_source_ads_controller.h"
#include "support.h"

#include <gtest/gtest.h>

namespace brellow::test {
namespace {

// A mediation provider that records what it is asked and lets the test send its events.
class FakeMediation final : public platform::AdMediation {
public:
    std::string key;
    int inits = 0, loads = 0, rewardedShows = 0, interstitialShows = 0;
    bool videoAvailable = true, interstitialReady = false;
    std::vector<bool> pauses;
    platform::AdMediationEvents events;

    void Init(const std::string& appKey) override {
        key = appKey;
        ++inits;
    }
    void SetEvents(platform::AdMediationEvents e) override { events = std::move(e); }
    bool IsRewardedVideoAvailable() override { return videoAvailable; }
    void ShowRewardedVideo() override { ++rewardedShows; }
    bool IsInterstitialReady() override { return interstitialReady; }
    void LoadInterstitial() override { ++loads; }
    void ShowInterstitial() override { ++interstitialShows; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// The ads world with the adapter as the controller's only provider, over the fake provider.
struct AdapterWorld {
    FakeMediation mediation;
    std::optional<AdsWorld> w;
    IronSourceAdsController* adapter = nullptr;

    AdapterWorld() {
        ResetAdsServices();
        AdsLinks().mediation = &mediation;
        AdsLinks().appKey = "b7e31c0a5";
        w.emplace(std::filesystem::path(), false, [this](engine::Object& ads) {
            adapter = ads.AddChild("IronSourceAdsController")->AddComponent<IronSourceAdsController>();
        });
    }
    ~AdapterWorld() {
        w.reset();
        ResetAdsServices();
    }
    void Frames(double seconds) { w->world.Frames(seconds); }
    engine::Time& time() { return w->world.engine.time(); }
};

TEST(AdsAdapter, StartsHalfASecondLaterUnderTheBuildKeyAndUnsubscribesAtTheEnd) {
    AdapterWorld a;
    a.w->Boot();
    EXPECT_EQ(a.mediation.inits, 1);
    EXPECT_EQ(a.mediation.key, "b7e31c0a5");
    EXPECT_EQ(a.adapter->appKey, "b7e31c0a5");
    ASSERT_TRUE(a.mediation.events.rewardedClosed && a.mediation.events.impressionSuccess &&
                a.mediation.events.interstitialClosed);
    EXPECT_EQ(a.w->ads().Providers(), std::vector<IAdsInterface*>{a.adapter});
    EXPECT_TRUE(a.w->ads().IsRewardVideoAdsReady());

    a.w->world.engine.ApplicationPause(true);
    a.w->world.engine.ApplicationPause(false);
    EXPECT_EQ(a.mediation.pauses, (std::vector<bool>{true, false}));

    engine::Engine::Get().Destroy(&a.adapter->GetObject());
    a.Frames(0.05);
    EXPECT_FALSE(a.mediation.events.rewardedClosed || a.mediation.events.impressionSuccess);
}

TEST(AdsAdapter, NotStartedBeforeHalfASecondOfRealTime) {
    AdapterWorld a;
    a.Frames(0.4);
    EXPECT_EQ(a.mediation.inits, 0);
    EXPECT_FALSE(a.adapter->IsVideoRewardAdsReady()) << "nothing is ready before the provider starts";
    a.Frames(0.2);
    EXPECT_EQ(a.mediation.inits, 1);
}

// Each impression is one "ad_impression" with the six standard parameters; none carries no revenue
// as 0, and no impression data logs nothing.
TEST(AdsAdapter, ImpressionsWithAndWithoutRevenue) {
    AdapterWorld a;
    a.w->Boot();
    struct Case {
        std::optional<platform::AdImpression> impression;
        std::optional<double> value; // none: no event
    } cases[] = {
        {platform::AdImpression{"net_a", "rewarded_video", "inst_1", 0.0125}, 0.0125},
        {platform::AdImpression{"net_b", "interstitial", "inst_2", std::nullopt}, 0.0},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        a.w->analytics.Clear();
        a.mediation.events.impressionSuccess(c.impression);
        if (!c.value) {
            EXPECT_TRUE(a.w->analytics.events().empty());
            continue;
        }
        ASSERT_EQ(a.w->analytics.events().size(), 1u);
        const auto& e = a.w->analytics.events()[0];
        EXPECT_EQ(e.name, "ad_impression");
        const std::vector<platform::AnalyticsParameter> want{
            {"ad_platform", std::string("ironSource")}, {"ad_source", c.impression->adNetwork},
            {"ad_unit_name", c.impression->adUnit},     {"ad_format", c.impression->instanceName},
            {"currency", std::string("USD")},           {"value", *c.value}};
        EXPECT_EQ(e.parameters, want);
    }
}

// Every 30 s of game clock the adapter asks for an interstitial unless one is loaded; the game clock
// stands still while paused, so a long pause asks nothing until 30 s of play have passed since the
// last check.
TEST(AdsAdapter, InterstitialReloadOnTheGameClock) {
    AdapterWorld a;
    a.w->Boot();
    a.Frames(29 - a.time().time);
    EXPECT_EQ(a.mediation.loads, 0);
    a.Frames(1.2);
    EXPECT_EQ(a.mediation.loads, 1);
    const float checked = a.adapter->timeStamp;
    EXPECT_NEAR(checked, 30, 0.1);

    a.mediation.interstitialReady = true;
    a.Frames(30.2);
    EXPECT_EQ(a.mediation.loads, 1) << "one is loaded: nothing to ask";
    EXPECT_GT(a.adapter->timeStamp, checked) << "the check still counts as made";

    a.mediation.interstitialReady = false;
    a.Frames(10);
    a.time().timeScale = 0;
    a.Frames(120);
    EXPECT_EQ(a.mediation.loads, 1) << "nothing while paused";
    a.time().timeScale = 1;
    a.Frames(19);
    EXPECT_EQ(a.mediation.loads, 1);
    a.Frames(1.5);
    EXPECT_EQ(a.mediation.loads, 2);
}

// A second show replaces the stored callbacks: the close and the reward reach only the newer ones.
TEST(AdsAdapter, ASecondShowReplacesTheCallbacks) {
    AdapterWorld a;
    a.w->Boot();
    std::vector<std::string> calls;
    a.adapter->ShowVideoAds([&] { calls.push_back("reward 1"); }, [&] { calls.push_back("closed 1"); }, {});
    a.adapter->ShowVideoAds([&] { calls.push_back("reward 2"); }, [&] { calls.push_back("closed 2"); }, {});
    EXPECT_EQ(a.mediation.rewardedShows, 2);
    a.mediation.events.rewardedOpened();
    a.mediation.events.rewardedRewarded("DefaultRewardedVideo");
    a.mediation.events.rewardedClosed();
    EXPECT_EQ(calls, (std::vector<std::string>{"reward 2", "closed 2"}));
}

// A video that fails to show, or that the provider never answers, counts as closed with no reward:
// the sound comes back and the screen hears of it; a late answer rewards nothing.
TEST(AdsAdapter, AVideoThatFailsOrIsNeverAnsweredClosesWithoutReward) {
    AdapterWorld a;
    a.w->Boot();
    auto& ads = a.w->ads();
    int rewards = 0, closes = 0, failures = 0;
    auto show = [&] {
        ads.ShowVideoReward([&] { ++rewards; }, [&] { ++closes; }, [&] { ++failures; });
        EXPECT_TRUE(a.w->sound().heldForVideo());
    };

    show();
    a.mediation.events.rewardedShowFailed("no fill");
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(rewards + closes, 0);
    EXPECT_FALSE(a.w->sound().heldForVideo());
    EXPECT_TRUE(a.w->audio.musicOn());

    show();
    a.Frames(IronSourceAdsController::SHOW_TIMEOUT - 1);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(a.w->sound().heldForVideo());
    a.Frames(1.5);
    EXPECT_EQ(failures, 2) << "an unanswered show gives up";
    EXPECT_FALSE(a.w->sound().heldForVideo());
    a.mediation.events.rewardedRewarded("DefaultRewardedVideo");
    a.mediation.events.rewardedClosed();
    EXPECT_EQ(rewards + closes, 0) << "a late answer rewards nothing";

    show(); // opened, then watched: no time-out however long it plays
    a.mediation.events.rewardedOpened();
    a.Frames(IronSourceAdsController::SHOW_TIMEOUT + 5);
    a.mediation.events.rewardedRewarded("DefaultRewardedVideo");
    a.mediation.events.rewardedClosed();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(a.w->sound().heldForVideo());
}

} // namespace
} // namespace brellow::test
