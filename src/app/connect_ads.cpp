#include "app/connect_ads.h"

#include "monetization/ads/ads_services.h"

namespace app {

std::unique_ptr<platform::DesktopAdMediation> ConnectAds(engine::Engine& engine,
                                                         const GameSettings& settings) {
    brellow::ResetAdsServices();
    platform::DesktopAdMediation::Mode mode;
    if (!platform::DesktopAdMediation::ParseMode(settings.adsMode, mode))
        return nullptr;
    auto network = std::make_unique<platform::DesktopAdMediation>(
        [e = &engine](std::function<void()> work) { e->Post(std::move(work)); }, mode);
    auto* net = network.get();
    // The adverts count down in real time, the game's own: a headless run's fixed step moves them.
    engine.OnPhase(engine::Phase::Update, [net, e = &engine] { net->Advance(e->time().unscaledDeltaTime); });
    auto& links = brellow::AdsLinks();
    links.mediation = net;
    links.testNetwork = net;
    links.appKey = settings.adMediationKey;
    return network;
}

void DisconnectAds() {
    brellow::ResetAdsServices();
}

} // namespace app
