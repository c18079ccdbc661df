#include "monetization/ads/register.h"

#include "monetization/ads/ads_controller.h"
#include "monetization/ads/iron_source_ads_controller.h"
#include "monetization/ads/test_advert.h"
#include "monetization/classify/player_classify_controller.h"

namespace brellow {

void RegisterAdsComponents(engine::TypeRegistry& types) {
    types.Add<PlayerClassifyController>();
    types.Add<AdsController>();
    types.Add<IronSourceAdsController>();
    types.Add<TestAdvert>();
}

} // namespace brellow
