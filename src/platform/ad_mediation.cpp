/*
 * Simulates an ad network on a clock that moves only in Advance. Init and LoadInterstitial set
 * load deadlines, and Advance turns a passed deadline into an available advert. A show call uses
 * that advert up and Open puts it on screen; Advance then counts it down to Finish, and it stays
 * until CloseAdvert. Results go out through Post and the handlers in events_.
 */
#include "platform/ad_mediation.h"

#include "engine/core/log.h"

#include <algorithm>

namespace platform {

// On unknown text `mode` is left as it was, so the caller's default survives.
bool DesktopAdMediation::ParseMode(std::string_view text, Mode& mode) {
    if (text == "fill")
        mode = Mode::Fill;
    else if (text == "nofill")
        mode = Mode::NoFill;
    else if (text == "fail")
        mode = Mode::Fail;
    else if (text == "stall")
        mode = Mode::Stall;
    else
        return false;
    return true;
}

DesktopAdMediation::DesktopAdMediation(std::function<void(std::function<void()>)> post, Mode mode)
    : post_(std::move(post)), mode_(mode) {}

// Without a post_ function the work runs immediately, inside the caller. Queued work captures
// `this`, so the provider has to outlive it.
void DesktopAdMediation::Post(std::function<void()> work) {
    if (post_)
        post_(std::move(work));
    else
        work();
}

void DesktopAdMediation::Init(const std::string& appKey) {
    if (appKey.empty()) {
        engine::LogError("ads: the test network was started without an application key; no advert will load");
        return;
    }
    if (started_)
        return;
    started_ = true;
    // Only rewarded videos load by themselves; an interstitial needs a LoadInterstitial call each
    // time.
    rewardedLoadsAt_ = now_ + LOAD_SECONDS;
}

void DesktopAdMediation::SetEvents(AdMediationEvents events) {
    events_ = std::move(events);
}

// An error leaves the loaded video in place, so in Fail mode each further show fails again without
// a new load.
void DesktopAdMediation::ShowRewardedVideo() {
    std::string error;
    if (!rewardedAvailable_)
        error = "no rewarded video is available";
    else if (advert_)
        error = "an advert is already showing";
    else if (mode_ == Mode::Fail)
        error = "the test network failed to show the video";
    if (!error.empty()) {
        // The handler is looked up when the work runs, not now, so a SetEvents call in between
        // decides who hears it.
        Post([this, error] {
            if (events_.rewardedShowFailed)
                events_.rewardedShowFailed(error);
        });
        return;
    }
    rewardedAvailable_ = false;
    Post([this] {
        if (events_.rewardedAvailabilityChanged)
            events_.rewardedAvailabilityChanged(false);
    });
    // No advert opens, so no CloseAdvert comes to schedule the next load and the video stays
    // unavailable.
    if (mode_ == Mode::Stall)
        return; // the network takes the video and never answers
    Open(true);
}

void DesktopAdMediation::LoadInterstitial() {
    if (!started_) {
        Post([this] {
            if (events_.interstitialLoadFailed)
                events_.interstitialLoadFailed("the test network has not started");
        });
        return;
    }
    // A request while one is loaded or loading is dropped, which keeps the first deadline and
    // gives one ready event.
    if (interstitialReady_ || interstitialLoadsAt_)
        return;
    interstitialLoadsAt_ = now_ + LOAD_SECONDS;
}

void DesktopAdMediation::ShowInterstitial() {
    std::string error;
    if (!interstitialReady_)
        error = "no interstitial is loaded";
    else if (advert_)
        error = "an advert is already showing";
    else if (mode_ == Mode::Fail) {
        error = "the test network failed to show the interstitial";
        interstitialReady_ = false; // a failed show uses the loaded one up
    }
    if (!error.empty()) {
        Post([this, error] {
            if (events_.interstitialShowFailed)
                events_.interstitialShowFailed(error);
        });
        return;
    }
    interstitialReady_ = false;
    if (mode_ == Mode::Stall)
        return;
    Open(false);
}

void DesktopAdMediation::Open(bool rewarded) {
    const double length = rewarded ? REWARDED_SECONDS : INTERSTITIAL_SECONDS;
    // A rewarded advert opened at 2 s ends at 7 s. The end is kept as a clock time, so secondsLeft
    // is recomputed from it rather than summed up frame by frame.
    advert_ = Advert{rewarded, length, length, false};
    advertEndsAt_ = now_ + length;
    // One piece of work sends all of these, so the handlers hear of the opening before the
    // impression record.
    Post([this, rewarded] {
        AdImpression impression{NETWORK, rewarded ? "rewarded_video" : "interstitial", INSTANCE,
                                rewarded ? std::optional<double>(REWARDED_REVENUE) : std::nullopt};
        if (rewarded) {
            if (events_.rewardedOpened)
                events_.rewardedOpened();
            if (events_.rewardedStarted)
                events_.rewardedStarted();
        } else {
            if (events_.interstitialOpened)
                events_.interstitialOpened();
            if (events_.interstitialShowSucceeded)
                events_.interstitialShowSucceeded();
        }
        if (events_.impressionSuccess)
            events_.impressionSuccess(impression);
    });
}

// Runs once per advert, as Advance skips finished ones. It doesn't take the advert off the screen.
void DesktopAdMediation::Finish(Advert& advert) {
    advert.finished = true;
    advert.secondsLeft = 0;
    if (!advert.rewarded)
        return;
    Post([this] {
        if (events_.rewardedEnded)
            events_.rewardedEnded();
        if (events_.rewardedRewarded)
            events_.rewardedRewarded(PLACEMENT);
    });
}

void DesktopAdMediation::CloseAdvert() {
    if (!advert_)
        return;
    // Copied because the reset below destroys the advert. Once it is gone Advance can't reach
    // Finish, which is why an early close gives no reward.
    const bool rewarded = advert_->rewarded;
    advert_.reset();
    Post([this, rewarded] {
        auto& closed = rewarded ? events_.rewardedClosed : events_.interstitialClosed;
        if (closed)
            closed();
    });
    // The next video loads once this one has gone.
    if (rewarded && !rewardedLoadsAt_)
        rewardedLoadsAt_ = now_ + LOAD_SECONDS;
}

void DesktopAdMediation::Advance(double realSeconds) {
    // While paused, neither loads nor the advert on screen move along.
    if (paused_ || realSeconds <= 0)
        return;
    now_ += realSeconds;
    if (advert_ && !advert_->finished) {
        advert_->secondsLeft = std::max(0.0, advertEndsAt_ - now_);
        if (advert_->secondsLeft <= 0)
            Finish(*advert_);
    }
    if (rewardedLoadsAt_ && now_ >= *rewardedLoadsAt_) {
        // Cleared before the retry may set it again: with no fill at 1 s, the next attempt falls
        // at 31 s.
        rewardedLoadsAt_.reset();
        const bool filled = mode_ != Mode::NoFill;
        rewardedAvailable_ = filled;
        Post([this, filled] {
            if (events_.rewardedAvailabilityChanged)
                events_.rewardedAvailabilityChanged(filled);
        });
        // With no fill the network tries again a while later.
        if (!filled)
            rewardedLoadsAt_ = now_ + 30 * LOAD_SECONDS;
    }
    if (interstitialLoadsAt_ && now_ >= *interstitialLoadsAt_) {
        interstitialLoadsAt_.reset();
        if (mode_ == Mode::NoFill) {
            Post([this] {
                if (events_.interstitialLoadFailed)
                    events_.interstitialLoadFailed("no fill");
            });
        } else {
            interstitialReady_ = true;
            Post([this] {
                if (events_.interstitialReady)
                    events_.interstitialReady();
            });
        }
    }
}

} // namespace platform
