#pragma once
// What an ad provider offers the ad controller. A provider is a component on a direct child of the
// controller's object; the controller asks them in the order of those children.
#include <functional>

namespace brellow {

class IAdsInterface {
public:
    using Callback = std::function<void()>;
    virtual ~IAdsInterface() = default;

    virtual bool IsVideoRewardAdsReady() = 0;
    // The controller never asks; providers that load by themselves need not do anything.
    virtual void LoadRewardedVideo() {}
    // Plays a rewarded video. `onUserEarnedReward` when the player has earned the reward, `onAdClosed`
    // when the video closes, or `onShowFailed` instead of both when it can't be shown; any may be empty.
    virtual void ShowVideoAds(Callback onUserEarnedReward, Callback onAdClosed, Callback onShowFailed) = 0;
    virtual bool IsInterstitialAdsReady() = 0;
    virtual void LoadInterstitial() {}
    virtual void ShowInterstitial() = 0;
};

} // namespace brellow
