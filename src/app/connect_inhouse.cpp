/*
 * Sets up the in-house ads' services and publishes a state that shows what they did.
 * ConnectInhouse resets the services, then fills in the server address, keys, attribution and link
 * opener. The published reader combines the attribution records, the server's reports and the
 * adverts now on screen each time it is asked. The caller owns the returned connection, while the
 * services hold raw pointers into it.
 */
#include "app/connect_inhouse.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "monetization/ads/inhouse/inhouse_services.h"
#include "monetization/ads/inhouse/orvo_ads_controller.h"
#include "monetization/ads/inhouse/orvo_ads_views.h"
#include "platform/http.h"
#include "platform/links.h"

#include <cmath>

namespace app {
namespace {

// Whether any pixel of the picture differs from the first: a frame, not a blank.
bool HasPicture(const engine::Image& image) {
    // Fewer than 8 bytes is less than two RGBA pixels, which leaves nothing to compare.
    if (image.rgba.size() < 8)
        return false;
    // `i % 4` picks the same channel of the first pixel: byte 6 is compared with byte 2, both
    // blue. The first difference ends the scan, so only a blank picture is read in full.
    for (size_t i = 4; i < image.rgba.size(); ++i)
        if (image.rgba[i] != image.rgba[i % 4])
            return true;
    return false;
}

// The first active T, as FindObjectOfType finds it, from the engine's list of them: that list is kept
// while the tree stays as it is, so a look at an unchanged screen walks no tree.
template <class T>
T* FirstShown(engine::Engine& engine) {
    const auto all = engine.FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
}

// Each key is present only while its advert is shown, so an empty object means none is on screen.
engine::Json OnScreen() {
    engine::Json out = engine::Json::object();
    auto& engine = engine::Engine::Get();
    if (auto* video = FirstShown<brellow::OrvoVideoAds>(engine)) {
        engine::Json v = {{"creative", video->adsData.name}, {"elapsed", video->eslapseTime}};
        if (auto* player = video->videoPlayer.Get()) {
            v["playing"] = player->playing();
            // Rounded to one decimal, so 3.27 is reported as 3.3.
            v["played"] = std::round(player->played() * 10) / 10;
            v["picture"] = player->frame() && HasPicture(*player->frame());
        }
        out["video"] = std::move(v);
    }
    if (auto* ad = FirstShown<brellow::OrvoInterstitialAds>(engine))
        out["interstitial"] = {{"creative", ad->adsData.name}, {"elapsed", ad->eslapseTime}};
    // An icon object can be active while its button is hidden, so the button's own state decides.
    if (auto* icon = FirstShown<brellow::OrvoAdsIcon>(engine))
        if (auto* button = icon->icon.Get(); button && button->activeInHierarchy())
            out["icon"] = {{"creative", icon->adsData.name}};
    return out;
}

} // namespace

// `http`, `links` and the connection's attribution are kept by pointer or reference, so they must
// live as long as the services can use them.
std::unique_ptr<InhouseConnection> ConnectInhouse(const GameSettings& settings, platform::HttpClient* http,
                                                  const std::string& backendUrl, platform::Links& links,
                                                  const std::string& deviceId,
                                                  std::function<std::vector<std::string>()> serverReports) {
    auto connection = std::make_unique<InhouseConnection>();
    connection->attribution = std::make_unique<platform::DesktopAttribution>(settings.promoStoreUrl);
    brellow::ResetInhouseServices();
    auto& s = brellow::Inhouse();
    s.http = http;
    // A campaign address in the settings wins; the game's backend is used only when that is empty.
    s.serverUrl = settings.campaignUrl.empty() ? backendUrl : settings.campaignUrl;
    // A refused address is cleared before isReachable captures `online`, so the ads then count as
    // offline. That flag is fixed here and doesn't follow later changes to serverUrl.
    if (std::string why; !s.serverUrl.empty() && !platform::IsAllowedUrl(s.serverUrl, &why)) {
        engine::LogWarningF("the campaign server's address is refused ({}); no in-house ads", why);
        s.serverUrl.clear();
    }
    s.appKey = settings.campaignKey;
    s.attribution = connection->attribution.get();
    s.deviceId = deviceId;
    s.android = false;
    // The desktop counts as online while the game has a network client and a server to ask.
    s.isReachable = [http, online = !s.serverUrl.empty()] { return http != nullptr && online; };
    s.openUrl = [&links](const std::string& url) { return links.OpenUrl(url); };
    connection->published = StateBoard::Publish(board::inhouse, [attribution = connection->attribution.get(),
                                                                 serverReports = std::move(serverReports)] {
        engine::Json records = engine::Json::array();
        for (const auto& r : attribution->records())
            records.push_back({{"kind", r.kind},
                               {"app", r.promotedAppId},
                               {"campaign", r.campaign},
                               {"parameters", r.parameters}});
        // Parsing runs with exceptions off, so a malformed line becomes a discarded value instead
        // of a throw that would lose the whole state. Without a report source the array stays
        // empty.
        engine::Json reports = engine::Json::array();
        if (serverReports)
            for (const auto& line : serverReports())
                reports.push_back(engine::Json::parse(line, nullptr, false));
        return engine::Json{{"attribution", records}, {"reports", reports}, {"shown", OnScreen()}};
    });
    return connection;
}

// Resets the services only; the connection, with its publication, is released by whoever holds it.
void DisconnectInhouse() {
    brellow::ResetInhouseServices();
}

} // namespace app
