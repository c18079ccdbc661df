#pragma once
// The ad-mediation provider: rewarded videos and interstitials from its networks, with an impression
// record for each ad seen. Every event arrives on the main thread, never from inside the call that
// caused it. The desktop's provider plays a short timed test advert, drawn by the game and marked as a
// test; it can be told to have no fill, to fail every show or to never answer.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The desktop's provider: one test network whose adverts are a few seconds of a full-screen picture
// that says it is a test, drawn by the game. A rewarded advert counts down REWARDED_SECONDS, then
// rewards and offers its close; closing it before the end gives no reward. An interstitial counts
// down INTERSTITIAL_SECONDS. Loading takes LOAD_SECONDS. Its clock is the time handed to Advance (the
// game's real time), which stands still while the app is in the background.
class DesktopAdMediation final : public AdMediation {
public:
    // Fill: every advert loads and shows. NoFill: none ever loads. Fail: adverts load but every show
    // fails. Stall: adverts load but a show never answers.
    enum class Mode { Fill, NoFill, Fail, Stall };
    // "fill", "nofill", "fail", "stall"; false for any other text.
    static bool ParseMode(std::string_view text, Mode& mode);

    static constexpr double LOAD_SECONDS = 1;
    static constexpr double REWARDED_SECONDS = 5;
    static constexpr double INTERSTITIAL_SECONDS = 3;
    static constexpr const char* NETWORK = "desktop_test";
    static constexpr const char* INSTANCE = "test_advert";
    static constexpr const char* PLACEMENT = "DefaultRewardedVideo";
    static constexpr double REWARDED_REVENUE = 0.012; // the test network tells none for interstitials

    // The advert on screen.
    struct Advert {
        bool rewarded = true;
        double length = 0;
        double secondsLeft = 0;
        bool finished = false; // counted down; a rewarded one has rewarded
    };

    // `post` runs work on the main thread after the current call (the engine's Post).
    explicit DesktopAdMediation(std::function<void(std::function<void()>)> post, Mode mode = Mode::Fill);

    void Init(const std::string& appKey) override;
    void SetEvents(AdMediationEvents events) override;
    bool IsRewardedVideoAvailable() override { return rewardedAvailable_; }
    void ShowRewardedVideo() override;
    bool IsInterstitialReady() override { return interstitialReady_; }
    void LoadInterstitial() override;
    void ShowInterstitial() override;
    void OnApplicationPause(bool paused) override { paused_ = paused; }

    // Moves loads and the advert on screen along by `realSeconds`.
    void Advance(double realSeconds);
    // The advert on screen, if any.
    const std::optional<Advert>& advert() const { return advert_; }
    // The player closes the advert on screen; before its end a rewarded one gives no reward.
    void CloseAdvert();
    bool started() const { return started_; }

private:
    void Post(std::function<void()> work);
    void Open(bool rewarded);
    void Finish(Advert& advert);

    std::function<void(std::function<void()>)> post_;
    Mode mode_;
    AdMediationEvents events_;
    bool started_ = false;
    bool paused_ = false;
    double now_ = 0;
    std::optional<double> rewardedLoadsAt_, interstitialLoadsAt_;
    bool rewardedAvailable_ = false;
    bool interstitialReady_ = false;
    std::optional<Advert> advert_;
    double advertEndsAt_ = 0;
};

} // namespace platform
