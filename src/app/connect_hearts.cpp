/*
 * Points the level screens' buyBoost hook at the purchase panel, handing over the boost type and
 * close callback.
 */
#include "app/connect_hearts.h"

#include "screens/level/play_state.h"
#include "screens/shop/boosts/buy_boost_panel.h"

namespace app {

void ConnectHearts() {
    brellow::LevelScreens().buyBoost = [](brellow::BoostType type, std::function<void()> onClose) {
        brellow::BuyBoostPanel::Spawn(type, std::move(onClose));
    };
}

} // namespace app
