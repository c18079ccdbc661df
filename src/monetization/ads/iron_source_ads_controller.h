#pragma once
// The mediation provider's rewarded videos and interstitials for the ad controller. It sits on a child
// object of the controller's object. Half a second after it is created it starts the provider under
// the build's application key and takes its events; every 30 s of game clock it asks for an
// interstitial when none is loaded, and it reports each impression to analytics.
//
// A rewarded video that fails to show, or that the provider leaves unanswered for SHOW_TIMEOUT real
// seconds, counts as closed without a reward: the ad controller's failure callback runs, so the sound
// comes back and a waiting screen goes on.
#include "engine/core/object.h"
#include "monetization/ads/ads_interface.h"
#include "platform/ad_mediation.h"

#include <optional>
#include <string>

namespace brellow {

class IronSourceAdsController : public engine::Component, public IAdsInterface {
    COMPONENT(IronSourceAdsController, engine::Component)
public:
    static constexpr double START_DELAY = 0.5; // real seconds from creation to the provider's start
    static constexpr float RELOAD_EVERY = 30;  // game-clock seconds between interstitial checks
    static constexpr double SHOW_TIMEOUT = 10; // real seconds a rewarded show may go unanswered
    static constexpr const char* AD_PLATFORM = "ironSource";

    std::string appKey;
    Callback onUserEarnedReward, onAdClosed; // of the last ShowVideoAds, until the next one
    float timeStamp = 0;                     // game clock at the last interstitial check

    bool IsVideoRewardAdsReady() override;
    void ShowVideoAds(Callback onUserEarnedReward, Callback onAdClosed, Callback onShowFailed) override;
    bool IsInterstitialAdsReady() override;
    void LoadInterstitial() override;
    void ShowInterstitial() override;

    // The provider's events.
    void ImpressionSuccessEvent(const std::optional<platform::AdImpression>& impressionData);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClickedEvent(const std::string& placement);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const std::string& placement);
    void RewardedVideoAdShowFailedEvent(const std::string& error);
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const std::string& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const std::string& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();

    // Whether the provider has been started and its events are taken.
    bool subscribed() const { return subscribed_; }

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    engine::Async<> StartUp();
    platform::AdMediation* Mediation() const;
    // The show asked for has failed or gone unanswered: closed, no reward.
    void ShowFailed(const std::string& why);

    Callback onShowFailed_;
    std::optional<double> showAskedAt_; // real time of a show not yet opened or failed
    bool subscribed_ = false;
    platform::AdMediation* subscribedTo_ = nullptr;
};

} // namespace brellow
