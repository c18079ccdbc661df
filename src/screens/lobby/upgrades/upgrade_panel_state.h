#pragma once
// The upgrade screen, "UpgradePanelState" of the lobby's sub-screen machine: the open hotel's items as
// a list of rows, the selected item's values at its level and the next, and the next level for sale
// for coins and gems. A bought level is delivered after the step's minutes of real time; the player can
// finish it at once for gems, or cut it by 1800 s with a rewarded video.
//
// Whoever opens the screen may set `shouldCloseToPlayPanel` right after: closing then opens the level
// start panel instead of the empty sub-screen. Entered from the level start panel, the lobby sets it.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/lobby/upgrades/upgrade_element.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

// The stat icons' keys.
enum class StatType : int {
    ProductionTime = 0,
    Cost = 1,
    Slot = 2,
    Patience = 3,
    CheckInCost = 4,
    CheckOutCost = 5,
    CompletionTime = 6
};

} // namespace brellow

ENUM_NAMES(brellow::StatType, ProductionTime, Cost, Slot, Patience, CheckInCost, CheckOutCost, CompletionTime)

namespace brellow {

// What the screen needs from features built elsewhere; app/ fills them. Empty ones do nothing: a lack
// of coins opens nothing and no delivery notice is scheduled.
struct UpgradeServices {
    // The no-coin popup: pays the missing coins (and the gem part of the price) in gems, then calls `buy`.
    std::function<void(int missingCoins, int gemCost, const std::string& source, std::function<void()> buy)>
        openNoCoinPanel;
    // A local notification `id` on `channel` at the stamp `at`, replacing one of the same id.
    std::function<void(int id, const std::string& channel, const std::string& title, const std::string& body,
                       double at)>
        scheduleNotice;
};
UpgradeServices& Upgrades();
void ResetUpgradeServices();

class UpgradePanelState : public engine::Component, public IMessageHandle {
    COMPONENT(UpgradePanelState, engine::Component)
public:
    using StatType = brellow::StatType;
    static constexpr double FIRST_SELECTION_DELAY = 0.1; // real seconds
    static constexpr double FINISH_SETTLE = 0.034;
    static constexpr double CLOSE_DELAY = 0.25;
    static constexpr int NOTICE_ID = 2;
    static constexpr int VIP_HOTEL = 2, VIP_LEVEL = 15;

    // --- the lists: one template per hotel, by hotel - 1; the scene places hotel 1's
    std::vector<std::string> upgradePanels;
    engine::Ref<engine::Object> activeUpgradePanel;
    engine::Ref<engine::Object> listHolder; // where another hotel's list is put
    // --- texts
    engine::Ref<engine::ui::Label> hotelTittle, machineTittle, waitTime, coinText, gemText, durationText,
        gemTextFinish, deliverText;
    // --- the three stat rows, as parallel lists
    std::vector<engine::Ref<engine::Object>> statPanels;
    std::vector<engine::Ref<engine::ui::Label>> statTexts;
    std::vector<engine::Ref<engine::ui::Image>> icons;
    std::vector<engine::Ref<engine::ui::Label>> currentValueText, upgradeValueText;
    std::vector<engine::Ref<engine::Object>> upgradeValueArrow;
    std::vector<engine::Ref<engine::ui::Image>> currentBar, upgradeBar;
    std::vector<StatType> keys; // with iconSprites: the icon of each stat
    std::vector<std::string> iconSprites;
    std::vector<std::string> progressSprites; // bar fills by picture index
    // --- buttons and groups
    engine::Ref<engine::Object> upgradeBtnPanel, upgradeBtnFinishPanel, upgradeBtnDonePanel;
    engine::Ref<engine::ui::Button> upgradeBtn;
    engine::Ref<engine::Object> watchAdButton, gemUpgradePanel, coinIcon, arrowUpgrade, upgradeBackground,
        itemImgPanel, vipIcon;
    // Shown in place of the details before the hotel's first level, when no row is selected.
    engine::Ref<engine::Object> firstLevelHint;
    engine::Ref<engine::ui::Image> currentItemImage, nextItemImage;
    engine::Ref<engine::ui::Image> waitBar, waitBarSkeleton; // span the share of the wait left
    engine::Ref<engine::Object> noCoinPanelPrefab, upgradeTutorialPrefab;
    std::string openClip;
    std::string adsName = "upgradeTime";
    engine::Ref<PopupAnimation> motion;
    FIELDS(upgradePanels, activeUpgradePanel, listHolder, hotelTittle, machineTittle, waitTime, coinText,
           gemText, durationText, gemTextFinish, deliverText, statPanels, statTexts, icons, currentValueText,
           upgradeValueText, upgradeValueArrow, currentBar, upgradeBar, keys, iconSprites, progressSprites,
           upgradeBtnPanel, upgradeBtnFinishPanel, upgradeBtnDonePanel, upgradeBtn, watchAdButton,
           gemUpgradePanel, coinIcon, arrowUpgrade, upgradeBackground, itemImgPanel, vipIcon,
           currentItemImage, nextItemImage, waitBar, waitBarSkeleton, noCoinPanelPrefab,
           upgradeTutorialPrefab, openClip, adsName, motion, firstLevelHint)

    // Nonzero: closing opens the level start panel.
    int shouldCloseToPlayPanel = 0;
    int currentWorldIndex = 1;
    std::vector<engine::Ref<UpgradeElement>> elements;
    engine::Ref<UpgradeElement> currentElement;
    float maxWaitTime = 0; // seconds of the selected item's next step; 0 at the last level

    // --- selection
    void OnClickElement(int elementID);
    // The selection step of a row: selects it and redraws the details.
    engine::Routine OnClickElementCoroutine(int elementID);
    void SelectElementWithId(int id);
    UpgradeElement* GetElement(int elementID) const;
    engine::Async<> ClickElementOnEnable();

    // --- buttons
    void OnClickUpgrade();
    void OnClickFinish();
    void OnClickWatchAd();
    void OnClickClose();
    void OnClickVIP();
    OPERATIONS(OnClickElement, OnClickUpgrade, OnClickFinish, OnClickWatchAd, OnClickClose, OnClickVIP)

    // A paid upgrade of the selected row (also what the no-coin popup buys).
    void Upgrade();
    // A row's level has arrived: the floor behind the screen takes it on when the screen closes.
    void LevelArrived() { arrived_ = true; }
    void FillStatPanel(const std::string& statText, const std::string& icon, const std::vector<float>& stats,
                       int statTypeIndex);
    static std::vector<float> IntToFloat(const std::vector<int>& values);

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void GiveBarBack();
    bool barOwed_ = false; // the screen changed the currency bar and owes it back
    engine::ui::StateMachine* Machine() const;
    void SwapListForHotel(int hotel);
    void CollectElements();
    void RefreshVipIcon();
    void FillStats(UpgradeElement& row, int level);
    void ShowStatRow(size_t row, const std::string& statText, const std::string& icon,
                     const std::vector<float>& stats, int statTypeIndex, int level, int maxLevel);
    void OpenShop();
    engine::Async<> Finish();
    engine::Async<> Close();

    bool closing_ = false;
    bool finishing_ = false;
    bool arrived_ = false; // a level arrived while the screen was open
};

} // namespace brellow
