#pragma once
// The offer to go on with a missed level, one screen used by two states of the in-level popup machine:
// "SecondChanceState" (gems) and "AdsSecondChanceState" (gems or a rewarded video). After time or
// guests ran out a continue brings more guests and time; after a broken condition it clears the
// broken tallies. The player's very first second chance is free.
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "screens/level/level_screen.h"

namespace brellow {

class SecondChanceState : public LevelScreen {
    COMPONENT(SecondChanceState, LevelScreen)
public:
    static constexpr int GEM_LIMIT = 20;    // gems of a continue after time or guests ran out
    static constexpr int GEM_VIOLATE = 10;  // gems of a continue after a broken condition
    static constexpr int FREE_TUTORIAL = 7; // the first second chance ever has been given
    static constexpr int LIMIT_GUESTS = 3, LIMIT_SECONDS = 60;             // a gem continue
    static constexpr int VIDEO_LIMIT_GUESTS = 1, VIDEO_LIMIT_SECONDS = 20; // a video continue
    static constexpr double VIDEO_SETTLE = 0.1; // real seconds after the video's reward
    static constexpr double RELAYOUT_STEP = 0.1;
    static inline const std::string adsName = "secondChance";

    engine::Ref<engine::ui::StateMachine> sub2StateMachine; // where the gem shop opens ("ShopPanel")
    engine::Ref<engine::ui::Label> description;
    engine::Ref<engine::ui::Label> adsDescription; // the video variant only
    engine::Ref<engine::ui::Label> gemCostText;
    engine::Ref<engine::Object> pricedLook; // the gem price on the button
    engine::Ref<engine::Object> freeLook;   // "Free" on the button
    engine::Ref<engine::ui::Button> buyBtn;
    engine::Ref<engine::ui::Button> videoRewardBtn;
    engine::Ref<engine::Object> secondChanceTutorialPrefab;
    std::vector<engine::Ref<engine::Object>> items; // 0: guests and time, 1: a cleared condition
    FIELDS(sub2StateMachine, description, adsDescription, gemCostText, pricedLook, freeLook, buyBtn,
           videoRewardBtn, secondChanceTutorialPrefab, items)

    bool shouldFreeSecondChance = false;

    // Whether the video variant is shown: a video can be offered here and the free one is spent.
    static bool ShouldShowSecondChanceWithVideo();
    int GetRetryCost() const;

    void OnClickBuy();
    void OnClickWatchAds();
    void OnClickClose();
    void ClosePanel();
    OPERATIONS(OnClickBuy, OnClickWatchAds, OnClickClose, ClosePanel)
    void ActiveSecondChance(bool isAdsReward);

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Relayout();
    engine::Routine ShowFreeTip();
    engine::Routine Closing(bool continued);
    engine::Async<> AfterVideo();
    engine::Ref<engine::Object> tutorial_;
};

} // namespace brellow
