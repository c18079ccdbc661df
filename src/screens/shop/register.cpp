/*
 * Adds the shop's component types to the registry it is given: the shop itself, the wheel entry,
 * the energy refill, the boost purchase and the free-gem ladder with its gift.
 */
#include "screens/shop/register.h"

#include "screens/shop/boosts/buy_boost_panel.h"
#include "screens/shop/free_gem/free_gem_panel.h"
#include "screens/shop/item_spin.h"
#include "screens/shop/refill/refill_energy_state.h"
#include "screens/shop/shop_panel_state.h"

namespace brellow {

void RegisterShopComponents(engine::TypeRegistry& types) {
    types.Add<ShopPanelState>();
    types.Add<ShopElement>();
    types.Add<ItemSpin>();
    types.Add<RefillEnergyState>();
    types.Add<BuyBoostPanel>();
    types.Add<FreeGemAdPanel>();
    types.Add<AdRewardElement>();
    types.Add<FreeGemPack>();
}

} // namespace brellow
