#pragma once
// The gem shop: the "ShopPanel" state of the lobby's overlay machine, opened by every screen that
// finds the player short of gems. Two pages of packs, each sold by a purchase button that carries a
// ShopElement, and the lucky-wheel entries, shown once level 18 of the first hotel is passed.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"

#include <string>
#include <vector>

namespace brellow {

class ShopPanelState : public engine::Component {
    COMPONENT(ShopPanelState, engine::Component)
public:
    static constexpr double CLOSE_DELAY = 0.25; // real seconds
    static constexpr int WHEEL_FROM_LEVEL = 18; // the entries show after this level of hotel 1

    engine::Ref<engine::Object> firstPanel, secondPanel, moreBtn;
    std::string openClip = "sound/effects/panel_open";
    std::vector<engine::Ref<engine::Object>> itemsSpin;
    engine::Ref<engine::Object> itemMaster, luckyWheel;
    FIELDS(firstPanel, secondPanel, moreBtn, openClip, itemsSpin, itemMaster, luckyWheel)

    void OnClickBack();
    void OnClickMore();
    void SetStateBtnSpin();
    OPERATIONS(OnClickBack, OnClickMore, SetStateBtnSpin)

    // Whether the wheel's entries show for the next level to play.
    static bool WheelEntriesShown(int hotel, int level) { return level > WHEEL_FROM_LEVEL || hotel > 1; }

    void OnEnable() override;
    void OnDisable() override;

private:
    static engine::Async<> BackLater(engine::Ref<ShopPanelState> self);
    static engine::Async<> MoreLater(engine::Ref<ShopPanelState> self);
    void ShowPlusIcon(bool shown);
    bool closing_ = false;
};

// Grants the pack of its purchase button's product when the store reports it bought, and shows it
// in a reward panel that only displays it.
class ShopElement : public engine::Component {
    COMPONENT(ShopElement, engine::Component)
public:
    engine::Ref<engine::Object> rewardPanelPrefab;
    engine::Ref<engine::ui::Label> amountLabel; // shows the pack's gems, from the catalogue
    FIELDS(rewardPanelPrefab, amountLabel)

    void OnCompletePurchase(const std::string& productId);
    void OnFailPurchase(const std::string&, int) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    int completeListener_ = 0, failListener_ = 0;
};

} // namespace brellow
