#pragma once
// What the ad providers reach outside themselves; app/ fills it in. With no mediation provider the
// adapter has nothing to ask: no video is ever ready and no interstitial loads.
#include "platform/ad_mediation.h"

#include <string>

namespace brellow {

struct AdsServices {
    platform::AdMediation* mediation = nullptr;
    // The desktop's test network, when it is the provider: its advert is drawn by TestAdvert.
    platform::DesktopAdMediation* testNetwork = nullptr;
    std::string appKey; // the mediation application key of this build
};
AdsServices& AdsLinks();
void ResetAdsServices();

} // namespace brellow
