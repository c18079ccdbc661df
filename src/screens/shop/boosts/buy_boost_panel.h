#pragma once
// The boost purchase popup: one kind of boost, a smaller and a larger amount for gems and one boost
// for a rewarded video. The boost toggles of the start panel and the pause screen and the HUD's boost
// buttons open it when none of that boost is left. What is bought comes through the reward panel.
// A copy of the template "buy_boost", made by Spawn and destroyed when it closes.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "foundation/tables/boost_type.h"
#include "foundation/tables/pack.h"
#include "screens/common/currency/currency_state.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

// The boost's name as the spend log gives it ("MoveSpeed", ..., "Candy").
std::string BoostSpendSource(BoostType type);
// What a boost offer hands out: `amount` of one boost and nothing else.
Pack BoostOfferPack(BoostType type, int amount);

class BuyBoostPanel : public engine::Component {
    COMPONENT(BuyBoostPanel, engine::Component)
public:
    static constexpr const char* TEMPLATE_ROOT = "BuyBoostPanel";
    static constexpr const char* LEVEL_CANVAS = "BuyBoostCanvas"; // holds it over a level's screens
    static constexpr int LEVEL_SORTING = 25;      // over the pause screen, under the bar and rewards
    static constexpr double AD_REWARD_WAIT = 0.1; // real seconds from the video's reward to the grant
    static constexpr double CLOSE_DELAY = 0.25;   // real seconds from "Disappear" to the end
    static constexpr const char* GEM_BAR = "GemState";

    std::string adsName = "freeBoost";
    std::vector<int> prices{20, 55};
    std::vector<std::string> boostsSprite; // by boost type / 1000000 - 1
    engine::Ref<engine::ui::Image> boostIcon;
    engine::Ref<engine::ui::Label> tittle, description;
    std::string openClip = "sound/effects/panel_open";
    engine::Ref<engine::Object> adsBtn, gemBtn;
    engine::Ref<engine::Object> rewardPanelPrefab; // none: the game's reward panel
    FIELDS(adsName, prices, boostsSprite, boostIcon, tittle, description, openClip, adsBtn, gemBtn,
           rewardPanelPrefab)

    BoostType boostType = BoostType::MoveSpeed;
    std::function<void()> onClose;

    // A copy of the popup over the screen that asks: inside the lobby's canvas under its gem shop, or
    // on a canvas of its own over a level. nullptr (logged) without the template.
    static BuyBoostPanel* Spawn(BoostType type, std::function<void()> onCloseCallback);

    void Init(BoostType type, std::function<void()> onCloseCallback);
    void OnClickBuyBoostLess(int amount);
    void OnClickBuyBoostMore(int amount);
    void ClickAd();
    void OnClickClose();
    OPERATIONS(OnClickBuyBoostLess, OnClickBuyBoostMore, ClickAd, OnClickClose)

    void OnEnable() override;
    bool closing() const { return closing_; }

private:
    void BuyForGems(int price, int amount);
    void GrantThroughRewardPanel(const Pack& pack);
    static engine::Async<> AdRewardLater(engine::Ref<BuyBoostPanel> self);
    static engine::Async<> CloseLater(engine::Ref<BuyBoostPanel> self);

    bool closing_ = false;
    TopBarTurn barTurn_;
};

} // namespace brellow
