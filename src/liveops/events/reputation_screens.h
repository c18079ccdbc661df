#pragma once
// The reputation event's three popups and the desktop's share sheet:
// - ReputationEventPanel: the bar of wins in a row, the three stars, the three reward boxes, the time
//   left, Play and help; it hands out a waiting star's pack through the reward panel.
// - ReputationEndEvent: the stars reached, the winning or losing words, and the share button.
// - ReputationConfirmEvent: the warning before a level is given up while the hotel's event runs.
// - ShareSheet: the drawn sheet of the desktop's share, with the picture that goes with it.
// Each popup destroys itself when it closes; the panel and the end screen hide the currency bar while
// they are up.
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "engine/ui/graphic.h"
#include "foundation/util/registered_controller.h"
#include "liveops/events/events_controller.h"
#include "monetization/ads/inhouse/orvo_ads_views.h"
#include "platform/share.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

class ReputationEventPanel : public engine::Component {
    COMPONENT(ReputationEventPanel, engine::Component)
public:
    static constexpr double START_DELAY = 0.05; // real seconds
    static constexpr double STAR_BURST = 0.35, STAR_GLOW = 0.2, REWARD_AFTER = 0.667;
    static constexpr float CLOSE_WAIT = 0.25f, PLAY_WAIT = 0.2f, PLAY_AFTER = 0.05f;

    int eventId = 300001;
    engine::Ref<ReputationEvent> reputationController;
    engine::Ref<engine::ui::Image> progressBar;
    engine::Ref<engine::ui::Label> countDown;
    std::string tutorialPrefab = "ReputationTutorial";
    engine::Ref<engine::Object> starAnim, highLightParticle;
    std::vector<engine::Ref<engine::Object>> stars;
    std::vector<engine::Ref<engine::Object>> rewardBtns;
    std::vector<engine::Ref<engine::Object>> highlights;
    std::vector<engine::Ref<engine::Object>> rewardBoxes;
    engine::Ref<engine::Object> animator;
    std::string rewardPanel = "reward_panel";
    FIELDS(eventId, progressBar, countDown, tutorialPrefab, starAnim, highLightParticle, stars, rewardBtns,
           highlights, rewardBoxes, animator, rewardPanel)

    void InitPanel(ReputationEvent* controller, int id);
    void UpdateRewardProgress();
    void ReceiveReward(int rewardIndex);
    void OnClickCloseBtn();
    void OnClickPlay();
    void OnClickTutorial();
    void OnClickRewardBox(int id);
    OPERATIONS(OnClickCloseBtn, OnClickPlay, OnClickTutorial, OnClickRewardBox)

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Async<> StartLater();
    engine::Routine CountDown();
    engine::Async<> Reward(int rewardIndex);
    engine::Async<> CloseLater(bool play);
    void Collected(int rewardIndex);
    void GiveBarBack();
    bool closing_ = false;
    bool barHidden_ = false;
};

class ReputationEndEvent : public engine::Component {
    COMPONENT(ReputationEndEvent, engine::Component)
public:
    static constexpr double FIRST_STAR = 0.35, STAR_EVERY = 0.2, GLOW_EVERY = 0.1;
    static constexpr float CLOSE_WAIT = 0.15f;
    static constexpr const char* SHARE_LINK = "market://details?id=com.lumetra.brellow.restaurant";

    engine::Ref<engine::Object> shareBtn;
    engine::Ref<engine::Object> animator;
    std::vector<engine::Ref<engine::Object>> stars;
    std::vector<engine::Ref<engine::Object>> highlights;
    engine::Ref<engine::ui::Label> description;
    int milestone = 0;
    FIELDS(shareBtn, animator, stars, highlights, description, milestone)

    void InitPanel(int reached);
    void OnClickShare();
    void OnClickClose();
    OPERATIONS(OnClickShare, OnClickClose)

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Async<> InitStars();
    void Close(bool shared);
    bool closing_ = false;
    bool barHidden_ = false;
};

class ReputationConfirmEvent : public engine::Component {
    COMPONENT(ReputationConfirmEvent, engine::Component)
public:
    static constexpr float CONFIRM_WAIT = 0.2f, CONFIRM_AFTER = 0.05f, CANCEL_WAIT = 0.25f;

    std::function<void()> onConfirm;
    std::vector<engine::Ref<engine::Object>> stars;
    std::vector<std::string> rewardSprite; // by stars earned, 0 to 3
    engine::Ref<engine::ui::Image> reward;
    engine::Ref<engine::ui::Image> progressBar;
    engine::Ref<engine::Object> animator;
    FIELDS(stars, rewardSprite, reward, progressBar, animator)

    // A copy of the warning over the level's screens, with what confirming does.
    static ReputationConfirmEvent* Spawn(const std::string& root, std::function<void()> confirm);
    void OnClickConfirm();
    void OnClickCancel();
    OPERATIONS(OnClickConfirm, OnClickCancel)

    void OnEnable() override;

private:
    engine::Async<> ConfirmLater();
    bool closing_ = false;
};

// The desktop share's sheet: the picture, the subject, the text and the link, with Share and Cancel.
class ShareSheet : public RegisteredController<ShareSheet> {
    COMPONENT(ShareSheet, RegisteredController<ShareSheet>)
public:
    engine::Ref<engine::Object> panel;
    engine::Ref<CreativeImage> picture;
    engine::Ref<engine::Object> noPicture;
    engine::Ref<engine::ui::Label> subject, text, link;
    FIELDS(panel, picture, noPicture, subject, text, link)

    // The sheet's answer goes here; app/ connects it to the share service.
    static std::function<void(platform::ShareResult)>& Answerer();

    void Show(const platform::ShareRequest& request);
    void OnClickShare();
    void OnClickCancel();
    OPERATIONS(OnClickShare, OnClickCancel)
    void OnDestroy() override { ClearInstance(); }

protected:
    void Register() override;

private:
    void Answer(platform::ShareResult result);
};

} // namespace brellow
