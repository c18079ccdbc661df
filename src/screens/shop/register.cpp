#include "screens/shop/register.h"

#include "screens/shop/shop_panel_state.h"

namespace brellow {

void RegisterShopComponents(engine::TypeRegistry& types) {
    types.Add<ShopPanelState>();
    types.Add<ShopElement>();
}

} // namespace brellow
