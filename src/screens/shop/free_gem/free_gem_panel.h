#pragma once
// The free-gem ladder, "FreeGemState" of the lobby's sub-screens: twenty steps a day, each a rewarded
// video and one pack of the table "ad_rewards", taken in order; the ladder starts again on the next
// day. Beside it, a one-time gift of 60 gems that goes for good once claimed.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "foundation/tables/pack.h"

#include <string>
#include <vector>

namespace brellow {

// One step of the ladder.
class AdRewardElement : public engine::Component {
    COMPONENT(AdRewardElement, engine::Component)
public:
    static constexpr double STATUS_DELAY = 0.1; // real seconds after showing, before it reads its stamp

    engine::Ref<engine::Object> tickIcon, mask, effect;
    engine::Ref<engine::ui::Image> icon, checkPointImage, background;
    engine::Ref<engine::ui::Label> content, checkPointText;
    std::vector<std::string> itemIcons;         // by reward icon index, 0 to 7
    std::vector<std::string> checkPointSprites; // 0 open, 1 taken
    std::vector<std::string> backgroundSprites; // 0 an ordinary step, 1 every fifth step
    FIELDS(tickIcon, mask, effect, icon, checkPointImage, background, content, checkPointText, itemIcons,
           checkPointSprites, backgroundSprites)

    Pack AdPack;
    Packs packs;
    int index = 0;

    // Redraws the step from the preferences.
    void UpdateStatus();
    bool Taken() const;

    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine StatusLater();
};

class FreeGemAdPanel : public engine::Component {
    COMPONENT(FreeGemAdPanel, engine::Component)
public:
    static constexpr double DRAW_DELAY = 0.034; // real seconds: the steps have their packs by then
    static constexpr double REWARD_DELAY = 0.1; // game seconds from the video's reward to the panel
    static constexpr double CLOSE_DELAY = 0.25; // real seconds
    static constexpr float SCROLL_CLOSE_ENOUGH = 0.02f;
    static constexpr int FREE_GEM_MISSION = 15;

    std::string adsName = "freeGem";
    engine::Ref<engine::Object> rewardPrefab; // none: the game's reward panel
    std::vector<engine::Ref<AdRewardElement>> elements;
    engine::Ref<engine::Object> watchAdsBtn;
    engine::Ref<engine::Object> spine; // the marker travelling on the bar
    engine::Ref<engine::ui::Label> countText, countDownText;
    engine::Ref<engine::ui::Image> progressBar;
    engine::Ref<engine::ui::ScrollRect> items;
    FIELDS(adsName, rewardPrefab, elements, watchAdsBtn, spine, countText, countDownText, progressBar, items)

    int count = 0;

    void InitPanel();
    void OnClickFreeGem();
    void OnEarnReward();
    void OnUserCloseAds() {}
    void OnClickClose();
    OPERATIONS(InitPanel, OnClickFreeGem, OnClickClose)

    void EnableButton(engine::Object* button);
    void DisableButton(engine::Object* button);

    void OnEnable() override;

private:
    static engine::Async<> DrawLater(engine::Ref<FreeGemAdPanel> self);
    static engine::Async<> RewardLater(engine::Ref<FreeGemAdPanel> self);
    static engine::Async<> CloseLater(engine::Ref<FreeGemAdPanel> self);
    void Draw();
    engine::Routine ScrollToNewest();
    engine::Routine CountDown();
    engine::RoutineId scroll_{}, countdown_{};
    bool closing_ = false;
};

// The one-time gift of 60 gems, shown until claimed.
class FreeGemPack : public engine::Component {
    COMPONENT(FreeGemPack, engine::Component)
public:
    static constexpr const char* FREE_GEM = "free_gem";
    static constexpr const char* PACK_ID = "free_gem_starter";
    static constexpr int GEMS = 60;

    engine::Ref<engine::Object> rewardPanelPrefab; // none: the game's reward panel
    FIELDS(rewardPanelPrefab)

    void OnClickClaim();
    OPERATIONS(OnClickClaim)

    void Awake() override;
};

} // namespace brellow
