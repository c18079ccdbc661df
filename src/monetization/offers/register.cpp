/*
 * Adds the offers' components to the given type registry, so that scene files can name them; a new
 * offer component needs its own line here.
 */
#include "monetization/offers/register.h"

#include "monetization/offers/pack_controller.h"
#include "monetization/offers/pack_offers.h"

namespace brellow {

void RegisterOfferComponents(engine::TypeRegistry& types) {
    types.Add<PackController>();
    types.Add<PackContents>();
    types.Add<StarterPackController>();
    types.Add<ProgressPackController>();
    types.Add<DailyPackController>();
    types.Add<WeekendPackController>();
    types.Add<FlashPackController>();
}

} // namespace brellow
