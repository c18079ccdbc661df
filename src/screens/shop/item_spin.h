#pragma once
// A lucky-wheel entry of the gem shop: the free button while today's free spin is still there, else
// the paid button with the next spin's price. Either opens the wheel, the shop's `luckyWheel`.
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "liveops/wheel/lucky_wheel.h"
#include "screens/shop/shop_panel_state.h"

namespace brellow {

class ItemSpin : public engine::Component {
    COMPONENT(ItemSpin, engine::Component)
public:
    engine::Ref<engine::Object> buttonFreeSpin, buttonBuySpin;
    engine::Ref<engine::ui::Label> textPriceSpin;
    engine::Ref<ShopPanelState> shopPanel;
    int coinDefault = wheel::COIN_DEFAULT;
    FIELDS(buttonFreeSpin, buttonBuySpin, textPriceSpin, shopPanel, coinDefault)

    void SetItem();
    void btnFreeSpin_Onclick();
    void btnBuySpin_Onclick();
    OPERATIONS(SetItem, btnFreeSpin_Onclick, btnBuySpin_Onclick)

private:
    void OpenWheel();
};

} // namespace brellow
