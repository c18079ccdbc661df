#pragma once
// The ad-mediation provider: rewarded videos and interstitials from its networks, with an impression
// record for each ad seen. Every event arrives on the main thread, never from inside the call that
// caused it. The desktop's provider plays a short timed test advert, drawn by the game and marked as a
// test; it can be told to have no fill, to fail every show or to never answer.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// What the provider tells of one ad that was seen.
struct AdImpression {
    std::string adNetwork;         // the network that served it
    std::string adUnit;            // "rewarded_video", "interstitial"
    std::string instanceName;      // the network's placement instance
    std::optional<double> revenue; // in US dollars, when the network tells it
};

// The provider's events, one handler each. An empty handler drops its event.
struct AdMediationEvents {
    std::function<void(const std::optional<AdImpression>&)> impressionSuccess;
    // --- rewarded videos
    std::function<void()> rewardedOpened;
    std::function<void(const std::string& placement)> rewardedClicked;
    std::function<void()> rewardedClosed;
    std::function<void(bool available)> rewardedAvailabilityChanged;
    std::function<void()> rewardedStarted;
    std::function<void()> rewardedEnded;
    std::function<void(const std::string& placement)> rewardedRewarded;
    std::function<void(const std::string& error)> rewardedShowFailed;
    // --- interstitials
    std::function<void()> interstitialReady;
    std::function<void(const std::string& error)> interstitialLoadFailed;
    std::function<void()> interstitialShowSucceeded;
    std::function<void(const std::string& error)> interstitialShowFailed;
    std::function<void()> interstitialClicked;
    std::function<void()> interstitialOpened;
    std::function<void()> interstitialClosed;
};

class AdMediation {
public:
    virtual ~AdMediation() = default;

    // Starts the provider for every ad format under the application key.
    virtual void Init(const std::string& appKey) = 0;
    // Replaces every handler at once; pass an empty set to unsubscribe.
    virtual void SetEvents(AdMediationEvents events) = 0;

    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
    // The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool paused) = 0;
};

} // namespace platform
