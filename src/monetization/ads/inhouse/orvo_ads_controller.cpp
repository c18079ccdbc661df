#include "monetization/ads/inhouse/orvo_ads_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/save/save_file.h"
#include "foundation/util/services.h"
#include "monetization/ads/inhouse/inhouse_services.h"
#include "monetization/ads/inhouse/orvo_ads_views.h"
#include "platform/attribution.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/video.h"

#include <fmt/format.h>

namespace brellow {
namespace {

int OsCode() {
    return Inhouse().android ? 1 : 2;
}

// One of the candidates at random, each with the same chance; it leaves the list.
AdsElement TakeAtRandom(std::vector<AdsElement>& candidates) {
    const int i = engine::Engine::Get().random().Range(0, static_cast<int>(candidates.size()));
    AdsElement picked = std::move(candidates[i]);
    candidates.erase(candidates.begin() + i);
    return picked;
}

engine::Object* FindTemplate(const std::string& name) {
    engine::Object* found = engine::Engine::Get().templates().FindRoot(name);
    if (!found)
        engine::LogErrorF("no ad template named \"{}\"", name);
    return found;
}

std::vector<AdsElement> Joined(std::vector<AdsElement> first, std::vector<AdsElement> second) {
    first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
    return first;
}

} // namespace

std::string CheckCreativeFile(const std::filesystem::path& file, const AdsElement& element) {
    if (element.IsPicture()) {
        auto image = platform::DecodeImageFile(file);
        return image ? std::string() : image.error();
    }
    if (element.IsVideo()) {
        auto video = platform::OpenVideo(file);
        return video ? std::string() : video.error();
    }
    return {};
}

void OrvoAdsController::Register() {
    if (!Inhouse().appKey.empty())
        qvmAppKey = Inhouse().appKey;
    workaround = engine::Engine::Get().FindObjectOfType<WorkaroundAdIOS>(true);
    if (qvmAppKey.empty())
        engine::LogError("App key is null. Assign to Inspector!!!");
    if (androidPackageName.empty())
        engine::LogError("Android package name is null. Assign to Inspector!!!");
    auto path = DataFolder().Resolve(DATA_FILE);
    dataPath = path ? path->string() : std::string();
    // Until the fetch has answered, the list of the last one serves.
    LoadData();
    StartAsync(StartUp());
}

WorkaroundAdIOS* OrvoAdsController::Workaround() {
    if (!workaround.Get())
        workaround = engine::Engine::Get().FindObjectOfType<WorkaroundAdIOS>(true);
    return workaround.Get();
}

bool OrvoAdsController::IsReachable() {
    auto& s = Inhouse();
    return s.isReachable ? s.isReachable() : s.http != nullptr;
}

engine::Async<> OrvoAdsController::StartUp() {
    co_await engine::RealSeconds(START_DELAY);
    co_await FetchCampaigns();
}

engine::Async<> OrvoAdsController::FetchCampaigns() {
    auto& s = Inhouse();
    if (!s.http || s.serverUrl.empty()) {
        engine::LogInfo("the campaign server is not connected; keeping the cached campaigns");
        co_return;
    }
    platform::HttpRequest request;
    request.url = fmt::format("{}{}?appId={}&os={}", s.serverUrl, GET_ADS_LIST_URL,
                              platform::EscapeQuery(qvmAppKey), OsCode());
    request.maxReplyBytes = 1u << 20;
    const platform::HttpResponse reply = co_await s.http->Send(std::move(request));
    if (!reply.ok()) {
        engine::LogWarning(reply.error);
        co_return;
    }
    std::string error;
    std::vector<std::string> dropped;
    auto fetched = ReadCampaignCollection(reply.body, error, &dropped);
    for (const auto& why : dropped)
        engine::LogWarningF("the campaign list: skipped {}", why);
    if (!fetched) {
        engine::LogWarningF("the campaign list can't be read: {}", error);
        co_return;
    }
    if (!fetched->result)
        co_return;
    std::vector<AdsCampaign> toCache;
    for (const auto& campaign : *fetched->result)
        if (campaigns.IsCampaignNew(campaign) || !campaign.IsCampaignCached())
            toCache.push_back(campaign);
    campaigns = std::move(*fetched);
    SaveData();
    for (const auto& campaign : toCache)
        for (const auto& element : campaign.arrImages)
            co_await CacheElement(element);
}

engine::Async<bool> OrvoAdsController::CacheElement(AdsElement element) {
    auto& s = Inhouse();
    const std::filesystem::path target = element.GetAdsPath();
    if (target.empty()) {
        engine::LogWarningF("Fail to cache ads: \"{}\" is not a file name we keep", element.name);
        co_return false;
    }
    if (!s.http) {
        engine::LogWarning("Fail to cache ads: no network");
        co_return false;
    }
    std::string why;
    if (!platform::IsAllowedUrl(element.url, &why)) {
        engine::LogWarningF("Fail to cache ads: {}", why);
        co_return false;
    }
    platform::HttpRequest request;
    request.url = element.url;
    request.maxReplyBytes = MAX_CREATIVE_BYTES;
    request.timeoutSeconds = DOWNLOAD_TIMEOUT;
    const platform::HttpResponse reply = co_await s.http->Send(std::move(request));
    if (!reply.ok()) {
        engine::LogWarning(reply.error);
        co_return false;
    }
    // The bytes go to a file of another name first; only a file that decodes takes the creative's name.
    std::filesystem::path part = target;
    part += PART_SUFFIX;
    std::error_code ec;
    if (auto written = platform::WriteFileAtomic(part, reply.body); !written) {
        engine::LogWarning("Fail to cache ads " + written.error());
        std::filesystem::remove(part, ec);
        co_return false;
    }
    if (std::string bad = CheckCreativeFile(part, element); !bad.empty()) {
        engine::LogWarningF("Fail to cache ads: \"{}\" does not decode: {}", element.name, bad);
        std::filesystem::remove(part, ec);
        co_return false;
    }
    std::filesystem::rename(part, target, ec);
    if (ec) {
        engine::LogWarning("Fail to cache ads " + ec.message());
        std::filesystem::remove(part, ec);
        co_return false;
    }
    co_return true;
}

void OrvoAdsController::LoadData() {
    campaigns = AdsCampaignCollection{};
    if (dataPath.empty())
        return;
    auto read = platform::ReadFile(dataPath);
    if (!read) {
        if (!read.notFound())
            engine::LogErrorF("the cached campaigns can't be read: {}", read.error());
        return;
    }
    std::string text, error;
    if (!ReadStringStream(*read, text, error)) {
        engine::LogErrorF("the cached campaigns can't be read: {}", error);
        return;
    }
    std::vector<std::string> dropped;
    auto loaded = ReadCampaignCollection(text, error, &dropped);
    if (!loaded) {
        engine::LogErrorF("the cached campaigns can't be read: {}", error);
        return;
    }
    for (const auto& why : dropped)
        engine::LogWarningF("the cached campaigns: skipped {}", why);
    campaigns = std::move(*loaded);
}

bool OrvoAdsController::SaveData() {
    if (dataPath.empty()) {
        engine::LogError("the campaigns were saved before the in-house ads registered");
        return false;
    }
    return platform::ReportWrite(
        "the campaigns", dataPath,
        platform::WriteFileAtomic(dataPath, WriteStringStream(WriteCampaignCollection(campaigns))));
}

std::vector<AdsElement> OrvoAdsController::GetAdsElementWithType(const std::string& type) const {
    std::vector<AdsElement> out;
    if (!campaigns.result)
        return out;
    for (const auto& campaign : *campaigns.result)
        for (const auto& element : campaign.arrImages)
            if (element.type == type && element.IsAdsAvaiable()) {
                AdsElement e = element;
                e.targetUrl = campaign.targetUrl;
                e.id = campaign.id;
                e.pknId = campaign.pknId;
                out.push_back(std::move(e));
            }
    return out;
}

bool OrvoAdsController::IsVideoRewardAdsReady() {
    return IsReachable() && (!GetAdsElementWithType(creative::VIDEO_LANDSCAPE).empty() ||
                             !GetAdsElementWithType(creative::VIDEO_PORTRAIT).empty());
}

bool OrvoAdsController::IsInterstitialAdsReady() {
    return IsReachable() && (!GetAdsElementWithType(creative::INTERSTITIAL_LANDSCAPE).empty() ||
                             !GetAdsElementWithType(creative::INTERSTITIAL_PORTRAIT).empty());
}

void OrvoAdsController::ShowInterstitial() {
    auto candidates = Joined(GetAdsElementWithType(creative::INTERSTITIAL_LANDSCAPE),
                             GetAdsElementWithType(creative::INTERSTITIAL_PORTRAIT));
    while (!candidates.empty()) {
        AdsElement picked = TakeAtRandom(candidates);
        auto image = platform::DecodeImageFile(picked.GetAdsPath());
        if (!image) {
            engine::LogWarningF("skipping the interstitial \"{}\": {}", picked.name, image.error());
            continue;
        }
        const bool landscape = picked.type == creative::INTERSTITIAL_LANDSCAPE;
        engine::Object* prefab =
            FindTemplate(landscape ? landscapeInterstitialAdsPrefab : verticalInterstitialAdsPrefab);
        if (!prefab)
            return;
        adsData = picked;
        OrvoInterstitialAds::Spawn(*prefab, picked, *image);
        UpdateAdsCampaign(picked.id, 1, picked.Kind());
        LogCrossPromoteImpression("interstitial", picked.pknId);
        return;
    }
}

void OrvoAdsController::ShowVideoAds(Callback onUserEarnedReward, Callback onAdClosed,
                                     Callback onShowFailed) {
    auto candidates = Joined(GetAdsElementWithType(creative::VIDEO_LANDSCAPE),
                             GetAdsElementWithType(creative::VIDEO_PORTRAIT));
    const bool any = !candidates.empty();
    while (!candidates.empty()) {
        AdsElement picked = TakeAtRandom(candidates);
        auto video = platform::OpenVideo(picked.GetAdsPath());
        if (!video) {
            engine::LogWarningF("skipping the video \"{}\": {}", picked.name, video.error());
            continue;
        }
        const bool landscape = picked.type == creative::VIDEO_LANDSCAPE;
        engine::Object* prefab = FindTemplate(landscape ? landscapeVideoAdsPrefab : verticalVideoAdsPrefab);
        if (!prefab)
            break;
        adsData = picked;
        OrvoVideoAds::Spawn(*prefab, picked, std::move(*video), std::move(onUserEarnedReward),
                            std::move(onAdClosed));
        UpdateAdsCampaign(picked.id, 1, picked.Kind());
        LogCrossPromoteImpression("reward", picked.pknId);
        return;
    }
    // Every cached video failed to open: the screen that waits for it goes on without a reward.
    if (any && onShowFailed)
        onShowFailed();
}

void OrvoAdsController::UpdateAdsCampaign(const std::string& campId, int act, int type) {
    AdsCampaignStatus status;
    status.appId = qvmAppKey;
    status.deviceId = Inhouse().deviceId;
    status.campId = campId;
    status.os = OsCode();
    status.act = act;
    status.type = type;
    StartAsync(PostStatus(WriteCampaignStatus(status)));
}

engine::Async<> OrvoAdsController::PostStatus(std::string body) {
    auto& s = Inhouse();
    if (!s.http || s.serverUrl.empty()) {
        engine::LogInfo("Status Code: 0");
        co_return;
    }
    platform::HttpRequest request;
    request.method = "POST";
    request.url = s.serverUrl + UPDATE_CAMP_URL;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    const platform::HttpResponse reply = co_await s.http->Send(std::move(request));
    engine::LogInfoF("Status Code: {}", reply.status);
}

void OrvoAdsController::OnClickAd(const std::string& adType) {
    OpenStore(adType, adsData.pknId);
}

namespace {
platform::Attribution::Parameters AttributionParameters(const std::string& adType,
                                                        const std::string& siteId) {
    return {{"af_ad_type", adType}, {"af_siteid", siteId}};
}
} // namespace

void OrvoAdsController::LogCrossPromoteImpression(const std::string& adType, const std::string& pknId) {
    if (auto* attribution = Inhouse().attribution)
        attribution->LogCrossPromoteImpression(pknId, "adinhouse_" + adType,
                                               AttributionParameters(adType, androidPackageName));
}

void OrvoAdsController::OpenStore(const std::string& adType, const std::string& pknId) {
    auto* attribution = Inhouse().attribution;
    if (!attribution) {
        engine::LogWarning("no attribution service: the store page is not opened");
        return;
    }
    platform::Attribution::LinkReceiver receiver;
    engine::Ref<WorkaroundAdIOS> target(Workaround());
    receiver.onOpenStoreLinkGenerated = [target](const std::string& link) {
        if (auto* w = target.Get())
            w->onOpenStoreLinkGenerated(link);
        else
            WorkaroundAdIOS::OpenStoreLink(link);
    };
    receiver.onInviteLinkGenerated = [target](const std::string& link) {
        if (auto* w = target.Get())
            w->onInviteLinkGenerated(link);
    };
    receiver.onInviteLinkGeneratedFailure = [target](const std::string& error) {
        if (auto* w = target.Get())
            w->onInviteLinkGeneratedFailure(error);
    };
    attribution->OpenStore(pknId, "adinhouse_" + adType, AttributionParameters(adType, androidPackageName),
                           std::move(receiver));
}

} // namespace brellow
