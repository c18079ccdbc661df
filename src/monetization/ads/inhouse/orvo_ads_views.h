#pragma once
// What the in-house cross-promotion shows: a creative's picture or video frames on a canvas, the
// full-screen interstitial with its 3 s close, the rewarded video with its 10 s countdown, the lobby
// icon, and the receiver of the store links that attribution makes.
#include "engine/core/object.h"
#include "engine/render/device.h"
#include "engine/ui/graphic.h"
#include "monetization/ads/ads_interface.h"
#include "monetization/ads/inhouse/ads_campaign.h"
#include "platform/video.h"

#include <memory>
#include <string>

namespace brellow {

// A decoded picture (or the current frame of a video) over the node's rectangle, whole and centred
// (letterboxed) when `preserveAspect`, else stretched.
class CreativeImage : public engine::ui::Graphic {
    COMPONENT(CreativeImage, engine::ui::Graphic)
public:
    bool preserveAspect = true;
    FIELDS(preserveAspect)

    void SetImage(const engine::Image& image);
    bool HasImage() const { return static_cast<bool>(texture_); }
    void Draw(engine::ui::UiDrawContext& context) override;
    void OnDestroy() override;

protected:
    void Release();
    engine::TextureHandle texture_;
    int width_ = 0, height_ = 0;
};

// A video played into its picture as real time passes, again from the start when it ends.
class CreativeVideo : public CreativeImage {
    COMPONENT(CreativeVideo, CreativeImage)
public:
    void Play(std::unique_ptr<platform::VideoPlayer> player, std::filesystem::path source);
    void Update() override;
    bool playing() const { return player_ != nullptr; }
    double played() const { return played_; }
    // The frame on show; null when nothing plays.
    const engine::Image* frame() const { return player_ ? &player_->Frame() : nullptr; }

private:
    std::unique_ptr<platform::VideoPlayer> player_;
    std::filesystem::path source_;
    double played_ = 0; // seconds shown, loops included
};

class OrvoInterstitialAds : public engine::Component {
    COMPONENT(OrvoInterstitialAds, engine::Component)
public:
    static constexpr float WAIT_TIME = 3;

    engine::Ref<CreativeImage> adsImage;
    engine::Ref<engine::Object> closeBtn;
    engine::Ref<engine::ui::Label> countDownText;
    engine::Ref<engine::ui::Image> countDownCircle;
    FIELDS(adsImage, closeBtn, countDownText, countDownCircle)

    AdsElement adsData;
    bool shouldUpdateAdsStatus = false;
    float eslapseTime = 0;
    float waitTime = WAIT_TIME;

    // A copy of `prefab` at the scene's root showing `element`, whose picture is already decoded.
    static OrvoInterstitialAds* Spawn(const engine::Object& prefab, const AdsElement& element,
                                      const engine::Image& picture);
    void Init(const AdsElement& element, const engine::Image& picture);

    void OnClickAds();
    void OnClickClose();
    OPERATIONS(OnClickAds, OnClickClose)
    void OnApplicationPause(bool paused) override;

private:
    engine::Routine CountDown();
};

class OrvoVideoAds : public engine::Component {
    COMPONENT(OrvoVideoAds, engine::Component)
public:
    static constexpr float WAIT_TIME = 10;

    engine::Ref<CreativeVideo> videoPlayer;
    engine::Ref<engine::Object> closeBtn;
    engine::Ref<engine::Object> installBtn;
    engine::Ref<engine::ui::Label> countDownText;
    engine::Ref<engine::ui::Image> countDownCircle;
    FIELDS(videoPlayer, closeBtn, installBtn, countDownText, countDownCircle)

    AdsElement adsData;
    bool shouldUpdateAdsStatus = false;
    IAdsInterface::Callback onClose, onCloseAndReward;
    float eslapseTime = 0;
    float waitTime = WAIT_TIME;

    static OrvoVideoAds* Spawn(const engine::Object& prefab, const AdsElement& element,
                               std::unique_ptr<platform::VideoPlayer> video,
                               IAdsInterface::Callback onCloseAndReward, IAdsInterface::Callback onClose);
    void Init(const AdsElement& element, std::unique_ptr<platform::VideoPlayer> video,
              IAdsInterface::Callback onCloseAndReward, IAdsInterface::Callback onClose);

    void OnClickAds();
    void OnClickClose();
    OPERATIONS(OnClickAds, OnClickClose)
    void OnApplicationPause(bool paused) override;

private:
    engine::Routine CountDown();
    bool closed_ = false;
};

// The lobby's icon: it sits on a holder that stays active and shows or hides `icon`, the button.
class OrvoAdsIcon : public engine::Component {
    COMPONENT(OrvoAdsIcon, engine::Component)
public:
    engine::Ref<engine::Object> icon;
    engine::Ref<CreativeImage> adsImage;
    FIELDS(icon, adsImage)

    AdsElement adsData;
    bool shouldUpdateAdsStatus = false;

    void OnEnable() override;
    void OnClickAds();
    OPERATIONS(OnClickAds)
    void OnApplicationPause(bool paused) override;

    // Whether the latest level has reached the rule "<hotel>_<level>" (an unreadable rule: "1_10").
    static bool IsUnlocked(const std::string& rule, int hotel, int level);

private:
    void Hide();
};

// Receives the links attribution makes; it keeps its object across scenes.
class WorkaroundAdIOS : public engine::Component {
    COMPONENT(WorkaroundAdIOS, engine::Component)
public:
    void Awake() override;
    void onOpenStoreLinkGenerated(const std::string& link);
    void onInviteLinkGenerated(const std::string& link);
    void onInviteLinkGeneratedFailure(const std::string& error);
    // Opens a store or web link; any other is refused and logged.
    static bool OpenStoreLink(const std::string& link);
};

} // namespace brellow
