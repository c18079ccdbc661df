#include "app/connect_ads.h"

#include "app/state_board.h"
#include "foundation/audio/audio_controller.h"
#include "monetization/ads/ads_controller.h"
#include "monetization/ads/ads_services.h"

#include <optional>

namespace app {
namespace {

std::optional<StateBoard::Publication> published;

// What the ads show and count, for the tools that drive the game: whether a video or an interstitial
// is ready, the advert on screen, whether the sound is held for a video, the interstitial triggers
// counted and the placements' counters.
engine::Json AdsState(const platform::DesktopAdMediation& network) {
    engine::Json state = engine::Json::object();
    if (const auto& advert = network.advert())
        state["advert"] = {{"rewarded", advert->rewarded},
                           {"finished", advert->finished},
                           {"secondsLeft", advert->secondsLeft}};
    else
        state["advert"] = nullptr;
    auto* audio = brellow::AudioController::Instance();
    state["soundHeld"] = audio && audio->heldForVideo();
    auto* ads = brellow::AdsController::Instance();
    if (!ads)
        return state;
    state["videoReady"] = ads->IsRewardVideoAdsReady();
    bool interstitial = false;
    for (auto* provider : ads->Providers())
        interstitial = interstitial || provider->IsInterstitialAdsReady();
    state["interstitialReady"] = interstitial;
    state["counters"] = {{"pause", ads->adsFullConditionPauseCount},
                         {"win", ads->adsFullConditionWinCount},
                         {"lose", ads->adsFullConditionFailCount},
                         {"quit", ads->adsFullConditionGiveUpCount}};
    engine::Json placements = engine::Json::object();
    for (const auto& record : ads->adsDataCollection.adsCollection)
        placements[record.adsName] = record.adsCount;
    state["placements"] = std::move(placements);
    return state;
}

} // namespace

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
    published = StateBoard::Publish(board::ads, [net] { return AdsState(*net); });
    return network;
}

void DisconnectAds() {
    published.reset();
    brellow::ResetAdsServices();
}

} // namespace app
