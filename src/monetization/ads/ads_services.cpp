/*
 * Holds one shared set of links, changed through AdsLinks's reference.
 */
#include "monetization/ads/ads_services.h"

namespace brellow {
namespace {
AdsServices links;
}

AdsServices& AdsLinks() {
    return links;
}

void ResetAdsServices() {
    links = {};
}

} // namespace brellow
