// The desktop test ad network: what each mode answers, on the clock handed to it, and never from
// inside the call that caused the answer.
#include "platform/ad_mediation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::DesktopAdMediation;
using Mode = DesktopAdMediation::Mode;

// The network with a hand-run main thread and a log of every event it sent.
struct Network {
    // Work the ad network posts waits here until Deliver runs it, so a test can look at the state
    // between a call and its events.
    std::vector<std::function<void()>> queue;
    std::vector<std::string> log;
    std::vector<std::optional<double>> revenues;
    // Declared last so that the queue and both logs exist before it is built and outlive it. Its
    // callbacks hold this, so a Network must stay where it was made, neither copied nor moved.
    DesktopAdMediation ads;

    explicit Network(Mode mode)
        : ads([this](std::function<void()> work) { queue.push_back(std::move(work)); }, mode) {
        platform::AdMediationEvents e;
        e.impressionSuccess = [this](const std::optional<platform::AdImpression>& i) {
            log.push_back("impression " + (i ? i->adUnit : std::string("none")));
            // An empty value stands both for a missing impression and for one without revenue; the
            // log line tells them apart, since the first reads "impression none".
            revenues.push_back(i ? i->revenue : std::nullopt);
        };
        e.rewardedOpened = [this] { log.push_back("opened"); };
        e.rewardedClosed = [this] { log.push_back("closed"); };
        e.rewardedAvailabilityChanged = [this](bool on) { log.push_back(on ? "available" : "unavailable"); };
        e.rewardedRewarded = [this](const std::string& p) { log.push_back("rewarded " + p); };
        e.rewardedShowFailed = [this](const std::string&) { log.push_back("show failed"); };
        e.interstitialReady = [this] { log.push_back("interstitial ready"); };
        e.interstitialLoadFailed = [this](const std::string& why) { log.push_back("load failed: " + why); };
        e.interstitialShowFailed = [this](const std::string&) { log.push_back("interstitial failed"); };
        e.interstitialOpened = [this] { log.push_back("interstitial opened"); };
        e.interstitialClosed = [this] { log.push_back("interstitial closed"); };
        ads.SetEvents(std::move(e));
    }
    // Runs the posted work; returns what it sent.
    std::vector<std::string> Deliver() {
        log.clear();
        // The batch is moved out before it runs. Work posted by a callback then lands in the
        // emptied queue and waits for the next Deliver, instead of growing the vector under the
        // loop.
        auto work = std::move(queue);
        queue.clear();
        for (auto& w : work)
            w();
        return log;
    }
    std::vector<std::string> Run(double seconds) {
        // The clock moves in steps of 0.1 and the events of all steps are delivered together at
        // the end. Adding 0.1 ten times gives slightly less than 1, so Run(1) takes eleven steps,
        // while Run(0.5) takes exactly five. Keep expected times at least a step away from a
        // boundary.
        for (double t = 0; t < seconds; t += 0.1)
            ads.Advance(0.1);
        return Deliver();
    }
};

using Events = std::vector<std::string>;

TEST(DesktopAdNetwork, ParsesItsModes) {
    const std::pair<const char*, Mode> cases[] = {
        {"fill", Mode::Fill}, {"nofill", Mode::NoFill}, {"fail", Mode::Fail}, {"stall", Mode::Stall}};
    for (auto [text, want] : cases) {
        // Starts as Stall so that the fill, nofill and fail cases pass only if ParseMode writes
        // its result.
        Mode mode = Mode::Stall;
        EXPECT_TRUE(DesktopAdMediation::ParseMode(text, mode)) << text;
        EXPECT_EQ(mode, want) << text;
    }
    Mode mode = Mode::Fill;
    // Names must match exactly: a capital letter or a trailing space is enough to be refused.
    for (const char* bad : {"", "Fill", "buy", "fill "})
        EXPECT_FALSE(DesktopAdMediation::ParseMode(bad, mode)) << bad;
}

// A rewarded video watched to the end rewards once, then closes when the player closes it; the next
// one loads after it. Closed early, it gives no reward.
TEST(DesktopAdNetwork, RewardedVideoToTheEndAndClosedEarly) {
    Network n(Mode::Fill);
    EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());
    n.ads.Init("b7e31c0a5");
    EXPECT_EQ(n.Run(0.5), Events{});
    // Init alone starts loading the video. With the 0.5 seconds before, 1.1 have now passed, so
    // the load ends between those two times.
    EXPECT_EQ(n.Run(0.6), Events{"available"});
    ASSERT_TRUE(n.ads.IsRewardedVideoAvailable());

    // The last Run left "available" in the log; without clearing it the check for silence below
    // would fail.
    n.log.clear();
    n.ads.ShowRewardedVideo();
    EXPECT_TRUE(n.log.empty()) << "nothing is sent from inside the call";
    EXPECT_EQ(n.Deliver(), (Events{"unavailable", "opened", "impression rewarded_video"}));
    ASSERT_TRUE(n.ads.advert());
    EXPECT_TRUE(n.ads.advert()->rewarded);
    EXPECT_EQ(n.revenues.back(), DesktopAdMediation::REWARDED_REVENUE);
    EXPECT_EQ(n.Run(DesktopAdMediation::REWARDED_SECONDS - 0.5), Events{});
    EXPECT_FALSE(n.ads.advert()->finished);
    EXPECT_EQ(n.Run(1), Events{"rewarded DefaultRewardedVideo"});
    EXPECT_TRUE(n.ads.advert()->finished);
    // No "available" comes either: the next video does not load while this advert is still up.
    EXPECT_EQ(n.Run(10), Events{}) << "the reward comes once however long the advert stays";
    n.ads.CloseAdvert();
    EXPECT_EQ(n.Deliver(), Events{"closed"});
    EXPECT_FALSE(n.ads.advert());
    EXPECT_EQ(n.Run(1.1), Events{"available"});

    n.ads.ShowRewardedVideo();
    // The result is dropped on purpose: it takes the opening events out of the queue, so the next
    // Deliver shows what closing alone sends.
    n.Run(DesktopAdMediation::REWARDED_SECONDS - 1);
    n.ads.CloseAdvert();
    EXPECT_EQ(n.Deliver(), Events{"closed"}) << "closed early: no reward";
    n.ads.CloseAdvert();
    EXPECT_EQ(n.Deliver(), Events{}) << "a second close does nothing";
}

// Interstitials load when asked and show for a shorter while; the test network tells no revenue for
// them. Each mode answers its own way.
TEST(DesktopAdNetwork, ModesAnswerAsTold) {
    {
        Network n(Mode::Fill);
        n.ads.LoadInterstitial();
        EXPECT_EQ(n.Deliver(), Events{"load failed: the test network has not started"});
        n.ads.Init("b7e31c0a5");
        n.ads.LoadInterstitial();
        // The video comes from Init and the interstitial from the request, both within the same
        // 1.1 seconds.
        EXPECT_EQ(n.Run(1.1), (Events{"available", "interstitial ready"}));
        n.ads.ShowInterstitial();
        EXPECT_FALSE(n.ads.IsInterstitialReady());
        EXPECT_EQ(n.Deliver(), (Events{"interstitial opened", "impression interstitial"}));
        EXPECT_EQ(n.revenues.back(), std::nullopt);
        // An interstitial that runs out sends no event; the change shows in its finished flag, and
        // it stays up until closed.
        EXPECT_EQ(n.Run(DesktopAdMediation::INTERSTITIAL_SECONDS + 0.1), Events{});
        EXPECT_TRUE(n.ads.advert()->finished);
        n.ads.CloseAdvert();
        EXPECT_EQ(n.Deliver(), Events{"interstitial closed"});
    }
    {
        Network n(Mode::NoFill);
        n.ads.Init("b7e31c0a5");
        n.ads.LoadInterstitial();
        EXPECT_EQ(n.Run(1.1), (Events{"unavailable", "load failed: no fill"}));
        EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());
        n.ads.ShowRewardedVideo();
        EXPECT_EQ(n.Deliver(), Events{"show failed"});
    }
    {
        Network n(Mode::Fail);
        n.ads.Init("b7e31c0a5");
        n.ads.LoadInterstitial();
        n.Run(1.1);
        n.ads.ShowRewardedVideo();
        n.ads.ShowInterstitial();
        EXPECT_EQ(n.Deliver(), (Events{"show failed", "interstitial failed"}));
        EXPECT_FALSE(n.ads.advert());
        EXPECT_TRUE(n.ads.IsRewardedVideoAvailable()) << "a failed show leaves the video to try again";
    }
    {
        Network n(Mode::Stall);
        n.ads.Init("b7e31c0a5");
        n.Run(1.1);
        n.ads.ShowRewardedVideo();
        // The show uses up the loaded video, yet neither an opening nor a failure follows.
        EXPECT_EQ(n.Deliver(), Events{"unavailable"});
        EXPECT_EQ(n.Run(60), Events{}) << "a stalled show never answers";
        EXPECT_FALSE(n.ads.advert());
    }
}

// Without a key nothing loads (logged); in the background the countdown holds.
TEST(DesktopAdNetwork, NoKeyNoAdvertsAndPauseHoldsTheCountdown) {
    {
        Network n(Mode::Fill);
        n.ads.Init("");
        EXPECT_EQ(n.Run(5), Events{});
        EXPECT_FALSE(n.ads.started());
    }
    Network n(Mode::Fill);
    n.ads.Init("b7e31c0a5");
    n.Run(1.1);
    n.ads.ShowRewardedVideo();
    // The advert counts down from the show call itself: Run advances the clock before it delivers
    // the opening events, and these two seconds still count.
    n.Run(2);
    n.ads.OnApplicationPause(true);
    EXPECT_EQ(n.Run(30), Events{});
    n.ads.OnApplicationPause(false);
    // The tolerance of 0.15 leaves room for one 0.1 step more or less.
    EXPECT_NEAR(n.ads.advert()->secondsLeft, DesktopAdMediation::REWARDED_SECONDS - 2, 0.15);
    EXPECT_EQ(n.Run(3.2), Events{"rewarded DefaultRewardedVideo"});
}

} // namespace
