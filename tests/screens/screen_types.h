#pragma once
// Every component that the shared screens' templates name, for tests that load the screens' folder.
#include "engine/scene/type_registry.h"
#include "engine/ui/register_ui.h"
#include "monetization/ads/register.h"
#include "monetization/market/register.h"
#include "monetization/offers/register.h"
#include "monetization/store/register.h"
#include "monetization/vip/register.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/register.h"
#include "screens/settings/register.h"
#include "screens/shop/register.h"

namespace brellow {

inline void RegisterScreenTypes(engine::TypeRegistry& types) {
    engine::RegisterEngineComponents(types);
    RegisterCommonScreenComponents(types);
    RegisterAdsComponents(types);
    RegisterStoreComponents(types);
    RegisterInhouseAdComponents(types);
    RegisterOfferComponents(types);
    RegisterShopComponents(types);
    RegisterVipComponents(types);
    RegisterMarketComponents(types);
    RegisterLobbyComponents(types);
    RegisterLevelScreenComponents(types);
    RegisterSettingsComponents(types);
}

} // namespace brellow
