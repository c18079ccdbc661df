/*
 * Chooses between the free and the paid wheel button by the day's spin count, and opens the shop's
 * wheel from either. Nothing here watches that count, so SetItem has to be called again whenever
 * it changes.
 */
#include "screens/shop/item_spin.h"

#include "engine/core/log.h"
#include "foundation/tables/spin_data.h"
#include "screens/shop/shop_panel_state.h"

namespace brellow {

void ItemSpin::SetItem() {
    auto* spins = SpinDataController::Instance();
    // Without a spin controller the count is 0, so the free button shows.
    const int count = spins ? spins->countSpinInDay() : 0;
    if (auto* b = buttonBuySpin.Get())
        b->SetActive(count > 0);
    if (auto* b = buttonFreeSpin.Get())
        b->SetActive(count == 0);
    if (auto* text = textPriceSpin.Get())
        text->SetText(std::to_string(wheel::SpinPrice(count, coinDefault)));
}

void ItemSpin::btnFreeSpin_Onclick() {
    OpenWheel();
}

void ItemSpin::btnBuySpin_Onclick() {
    OpenWheel();
}

void ItemSpin::OpenWheel() {
    auto* shop = shopPanel.Get();
    auto* popup = shop ? shop->luckyWheel.Get() : nullptr;
    if (!popup) {
        engine::LogErrorF("shop wheel entry {}: the shop has no wheel to open", GetObject().Path());
        return;
    }
    popup->SetActive(true);
}

} // namespace brellow
