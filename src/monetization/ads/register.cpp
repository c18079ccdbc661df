/*
 * Makes the ad components known to the type registry, so that scene files can name them. The full
 * registration calls the in-house one at its end, so a caller that wants everything needs only the
 * first function.
 */
#include "monetization/ads/register.h"

#include "monetization/ads/ads_controller.h"
#include "monetization/ads/inhouse/orvo_ads_controller.h"
#include "monetization/ads/inhouse/orvo_ads_views.h"
#include "monetization/ads/iron_source_ads_controller.h"
#include "monetization/ads/test_advert.h"
#include "monetization/classify/player_classify_controller.h"

namespace brellow {

void RegisterAdsComponents(engine::TypeRegistry& types) {
    types.Add<PlayerClassifyController>();
    types.Add<AdsController>();
    types.Add<IronSourceAdsController>();
    types.Add<TestAdvert>();
    RegisterInhouseAdComponents(types);
}

// Add a new in-house component here, not above, so that both registrations include it.
void RegisterInhouseAdComponents(engine::TypeRegistry& types) {
    types.Add<OrvoAdsController>();
    types.Add<CreativeImage>();
    types.Add<CreativeVideo>();
    types.Add<OrvoInterstitialAds>();
    types.Add<OrvoVideoAds>();
    types.Add<OrvoAdsIcon>();
    types.Add<WorkaroundAdIOS>();
}

} // namespace brellow
