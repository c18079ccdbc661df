/*
 * Adds the market component and its two item components to the given type registry.
 */
#include "monetization/market/register.h"

#include "monetization/market/market.h"

namespace brellow {

void RegisterMarketComponents(engine::TypeRegistry& types) {
    types.Add<Market>();
    types.Add<MarketPackItem>();
    types.Add<MarketChangeItem>();
}

} // namespace brellow
