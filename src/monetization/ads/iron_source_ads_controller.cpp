/*
 * Passes show and load requests to the mediation object that AdsLinks supplies, and turns its
 * events back into the callbacks stored by ShowVideoAds. StartUp has to finish first: subscribed_
 * is set at its end, and until then neither kind of advert counts as ready. A rewarded show is
 * tracked by showAskedAt_, which ShowVideoAds sets, an opened, closed or failed event clears, and
 * Update times out if it stays set. Interstitials carry no callbacks; the periodic check in Update
 * loads them again.
 */
#include "monetization/ads/iron_source_ads_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "monetization/ads/ads_services.h"
#include "services/backend/firebase_service_controller.h"

namespace brellow {

// Looked up at every use instead of being kept, and null when the build has no provider, so every
// caller tests the result.
platform::AdMediation* IronSourceAdsController::Mediation() const {
    return AdsLinks().mediation;
}

void IronSourceAdsController::Awake() {
    StartAsync(StartUp());
}

// Runs once from Awake. Without a provider it stops before subscribed_ is set, so the two
// readiness queries stay false and a rewarded show fails through ShowVideoAds' own path.
engine::Async<> IronSourceAdsController::StartUp() {
    appKey = AdsLinks().appKey;
    co_await engine::RealSeconds(START_DELAY);
    auto* mediation = Mediation();
    if (!mediation) {
        engine::LogWarning("ads: no mediation provider in this build; no video or interstitial will show");
        co_return;
    }
    mediation->Init(appKey);
    platform::AdMediationEvents events;
    engine::Ref<IronSourceAdsController> self(this);
    // Each handler finds this adapter again, so an event after it has gone does nothing.
    auto to = [self](auto member) {
        // The inner lambda forwards whatever arguments its event carries, so one helper serves
        // handlers that take nothing, a bool, a string or an impression.
        return [self, member](auto&&... args) {
            if (auto* s = self.Get())
                (s->*member)(std::forward<decltype(args)>(args)...);
        };
    };
    events.impressionSuccess = to(&IronSourceAdsController::ImpressionSuccessEvent);
    events.rewardedOpened = to(&IronSourceAdsController::RewardedVideoAdOpenedEvent);
    events.rewardedClicked = to(&IronSourceAdsController::RewardedVideoAdClickedEvent);
    events.rewardedClosed = to(&IronSourceAdsController::RewardedVideoAdClosedEvent);
    events.rewardedAvailabilityChanged = to(&IronSourceAdsController::RewardedVideoAvailabilityChangedEvent);
    events.rewardedStarted = to(&IronSourceAdsController::RewardedVideoAdStartedEvent);
    events.rewardedEnded = to(&IronSourceAdsController::RewardedVideoAdEndedEvent);
    events.rewardedRewarded = to(&IronSourceAdsController::RewardedVideoAdRewardedEvent);
    events.rewardedShowFailed = to(&IronSourceAdsController::RewardedVideoAdShowFailedEvent);
    events.interstitialReady = to(&IronSourceAdsController::InterstitialAdReadyEvent);
    events.interstitialLoadFailed = to(&IronSourceAdsController::InterstitialAdLoadFailedEvent);
    events.interstitialShowSucceeded = to(&IronSourceAdsController::InterstitialAdShowSucceededEvent);
    events.interstitialShowFailed = to(&IronSourceAdsController::InterstitialAdShowFailedEvent);
    events.interstitialClicked = to(&IronSourceAdsController::InterstitialAdClickedEvent);
    events.interstitialOpened = to(&IronSourceAdsController::InterstitialAdOpenedEvent);
    events.interstitialClosed = to(&IronSourceAdsController::InterstitialAdClosedEvent);
    mediation->SetEvents(std::move(events));
    // Set only after the handlers are handed over. The provider is remembered as well, so that
    // OnDestroy can tell whether it is still the current one.
    subscribed_ = true;
    subscribedTo_ = mediation;
}

void IronSourceAdsController::OnDestroy() {
    // The remembered pointer is compared with the current provider before it is used: if the
    // provider has been replaced or removed meanwhile, the old pointer is not dereferenced.
    if (subscribed_ && subscribedTo_ && subscribedTo_ == Mediation())
        subscribedTo_->SetEvents({});
    subscribed_ = false;
    subscribedTo_ = nullptr;
}

bool IronSourceAdsController::IsVideoRewardAdsReady() {
    auto* mediation = Mediation();
    return subscribed_ && mediation && mediation->IsRewardedVideoAvailable();
}

// Replaces the callbacks of any earlier show. All three, and the time of asking, are stored before
// the provider is called, so that an answer arriving inside ShowRewardedVideo already finds them.
void IronSourceAdsController::ShowVideoAds(Callback onReward, Callback onClosed, Callback onShowFailed) {
    onUserEarnedReward = std::move(onReward);
    onAdClosed = std::move(onClosed);
    onShowFailed_ = std::move(onShowFailed);
    // Unscaled time keeps the timeout running even when the game's time scale is zero.
    showAskedAt_ = engine::GameTime().unscaledTime;
    auto* mediation = Mediation();
    if (!mediation || !subscribed_) {
        // Nothing would ever answer: fail it on the next turn, as the provider would.
        engine::Ref<IronSourceAdsController> self(this);
        engine::Engine::Get().Post([self] {
            // If the show has already been failed by the time this runs, showAskedAt_ is empty and
            // the failure is not reported twice.
            if (auto* s = self.Get(); s && s->showAskedAt_)
                s->ShowFailed("the mediation provider has not started");
        });
        return;
    }
    mediation->ShowRewardedVideo();
}

bool IronSourceAdsController::IsInterstitialAdsReady() {
    auto* mediation = Mediation();
    return subscribed_ && mediation && mediation->IsInterstitialReady();
}

void IronSourceAdsController::LoadInterstitial() {
    if (auto* mediation = Mediation())
        mediation->LoadInterstitial();
}

void IronSourceAdsController::ShowInterstitial() {
    if (auto* mediation = Mediation())
        mediation->ShowInterstitial();
}

// Two clocks are used here: the interstitial check follows game time, the rewarded timeout
// unscaled time.
void IronSourceAdsController::Update() {
    const auto& time = engine::GameTime();
    const float now = static_cast<float>(time.time);
    // timeStamp starts at 0, so the first check comes on the first frame past 30 s. If that frame
    // is at 30.02, the next check falls just after 60.02. The stamp moves on even when nothing
    // needs loading or no provider exists.
    if (now - timeStamp > RELOAD_EVERY) {
        timeStamp = now;
        if (auto* mediation = Mediation(); mediation && !mediation->IsInterstitialReady())
            mediation->LoadInterstitial();
    }
    // A show asked for at 100.0 fails on the first frame later than 110.0, unless an event has
    // cleared showAskedAt_ by then.
    if (showAskedAt_ && time.unscaledTime - *showAskedAt_ > SHOW_TIMEOUT)
        ShowFailed("the mediation provider did not answer");
}

// The common end of an unanswered, refused or unstarted show. All state of the old show is cleared
// before the failure callback runs, because that callback may ask for another show, whose fresh
// callbacks and time must not be wiped afterwards.
void IronSourceAdsController::ShowFailed(const std::string& why) {
    showAskedAt_.reset();
    engine::LogWarningF("ads: a rewarded video could not be shown: {}", why);
    // A late answer to this show rewards nothing.
    onUserEarnedReward = {};
    onAdClosed = {};
    // Moving from a callback does not guarantee that the source is left empty, so the member is
    // cleared explicitly, and the local copy is the one called.
    if (auto failed = std::move(onShowFailed_)) {
        onShowFailed_ = {};
        failed();
    }
}

void IronSourceAdsController::OnApplicationPause(bool paused) {
    if (auto* mediation = Mediation())
        mediation->OnApplicationPause(paused);
}

// Drops the impression when the provider sends no data or analytics is not connected; nothing is
// queued for later.
void IronSourceAdsController::ImpressionSuccessEvent(
    const std::optional<platform::AdImpression>& impressionData) {
    if (!impressionData)
        return;
    auto* analytics = FirebaseServiceController::Connections().analytics;
    if (!analytics)
        return;
    namespace a = platform::analytics;
    // The currency is always sent as USD, and an impression without a revenue figure is still
    // logged, with the value 0.0.
    analytics->LogEvent({"ad_impression",
                         {{std::string(a::kAdPlatform), std::string(AD_PLATFORM)},
                          {std::string(a::kAdSource), impressionData->adNetwork},
                          {std::string(a::kAdUnitName), impressionData->adUnit},
                          {std::string(a::kAdFormat), impressionData->instanceName},
                          {std::string(a::kCurrency), std::string("USD")},
                          {std::string(a::kValue), impressionData->revenue.value_or(0.0)}}});
}

// Opening the advert ends the wait for an answer; otherwise a video longer than SHOW_TIMEOUT would
// be failed while it plays.
void IronSourceAdsController::RewardedVideoAdOpenedEvent() {
    showAskedAt_.reset();
}

void IronSourceAdsController::RewardedVideoAdClickedEvent(const std::string&) {}

// Clears the wait too, in case no opened event came before. The callbacks stay stored, so a reward
// event that arrives after the close is still honoured.
void IronSourceAdsController::RewardedVideoAdClosedEvent() {
    showAskedAt_.reset();
    if (onAdClosed)
        onAdClosed();
}

void IronSourceAdsController::RewardedVideoAvailabilityChangedEvent(bool) {}
void IronSourceAdsController::RewardedVideoAdStartedEvent() {}
void IronSourceAdsController::RewardedVideoAdEndedEvent() {}

// Separate from closing: it leaves onAdClosed alone, and the two events may come in either order.
// After ShowFailed the callback is empty and this does nothing.
void IronSourceAdsController::RewardedVideoAdRewardedEvent(const std::string&) {
    if (onUserEarnedReward)
        onUserEarnedReward();
}

void IronSourceAdsController::RewardedVideoAdShowFailedEvent(const std::string& error) {
    ShowFailed(error);
}

// Interstitial loads and shows that fail are asked for again by the next reload check.
void IronSourceAdsController::InterstitialAdReadyEvent() {}
void IronSourceAdsController::InterstitialAdLoadFailedEvent(const std::string& error) {
    engine::LogInfoF("ads: no interstitial loaded: {}", error);
}
void IronSourceAdsController::InterstitialAdShowSucceededEvent() {}
void IronSourceAdsController::InterstitialAdShowFailedEvent(const std::string& error) {
    engine::LogInfoF("ads: an interstitial could not be shown: {}", error);
}
void IronSourceAdsController::InterstitialAdClickedEvent() {}
void IronSourceAdsController::InterstitialAdOpenedEvent() {}
void IronSourceAdsController::InterstitialAdClosedEvent() {}

} // namespace brellow
