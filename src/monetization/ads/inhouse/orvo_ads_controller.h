#pragma once
// The in-house cross-promotion: our own creatives for our other games, shown as a lobby icon,
// full-screen picture interstitials and rewarded videos with a countdown. The controller fetches the
// running campaigns from the campaign server 4 s after it starts, keeps them in
// "ads_inhouse_data.dat", caches each creative in the player's folder and serves the ad controller as
// a provider (it sits on a child of the ad controller's object). Each creative shown is reported to
// the campaign server and to attribution; a tap opens the promoted game's store page.
#include "engine/core/routine.h"
#include "foundation/util/registered_controller.h"
#include "monetization/ads/ads_interface.h"
#include "monetization/ads/inhouse/ads_campaign.h"

#include <string>
#include <vector>

namespace brellow {

class WorkaroundAdIOS;

class OrvoAdsController : public RegisteredController<OrvoAdsController>, public IAdsInterface {
    COMPONENT(OrvoAdsController, RegisteredController<OrvoAdsController>)
public:
    static constexpr const char* GET_ADS_LIST_URL = "/api/camp/get";
    static constexpr const char* UPDATE_CAMP_URL = "/api/camp/update";
    static constexpr const char* DATA_FILE = "ads_inhouse_data.dat";
    static constexpr double START_DELAY = 4;               // real seconds before the fetch
    static constexpr size_t MAX_CREATIVE_BYTES = 8u << 20; // a longer download is refused
    static constexpr double DOWNLOAD_TIMEOUT = 60;         // seconds for one creative
    static constexpr const char* PART_SUFFIX = ".part";    // a download not yet checked

    std::string qvmAppKey;
    std::string androidPackageName;
    // The templates (by their root object's name) of the video ad (kinds 7 and 6) and of the
    // interstitial (kinds 5 and 4).
    std::string landscapeVideoAdsPrefab, verticalVideoAdsPrefab;
    std::string landscapeInterstitialAdsPrefab, verticalInterstitialAdsPrefab;
    FIELDS(qvmAppKey, androidPackageName, landscapeVideoAdsPrefab, verticalVideoAdsPrefab,
           landscapeInterstitialAdsPrefab, verticalInterstitialAdsPrefab)

    AdsCampaignCollection campaigns;
    std::string dataPath;
    AdsElement adsData; // the creative shown last
    engine::Ref<WorkaroundAdIOS> workaround;

    // IAdsInterface
    bool IsVideoRewardAdsReady() override;
    void ShowVideoAds(Callback onUserEarnedReward, Callback onAdClosed, Callback onShowFailed) override;
    bool IsInterstitialAdsReady() override;
    void ShowInterstitial() override;

    // Every cached creative of that kind over all campaigns in order, with its campaign's link and ids.
    std::vector<AdsElement> GetAdsElementWithType(const std::string& type) const;
    // Reports act 1 (shown) or 2 (came back after a tap) to the campaign server.
    void UpdateAdsCampaign(const std::string& campId, int act, int type);
    // Opens the store for the creative shown last.
    void OnClickAd(const std::string& adType);
    // Attribution: an impression, and the store opening of a tap, for the promoted app `pknId`.
    void LogCrossPromoteImpression(const std::string& adType, const std::string& pknId);
    void OpenStore(const std::string& adType, const std::string& pknId);

    // The list in "ads_inhouse_data.dat"; an empty one when the file is missing or unreadable (logged).
    void LoadData();
    // Replaces the file whole; false (logged) when it could not be written.
    bool SaveData();
    // Downloads one creative to its file: only over HTTP(S), at most MAX_CREATIVE_BYTES, and kept
    // only once it decodes as a picture or a video of its kind, so no half or broken file ever counts
    // as cached. True when the file is in place.
    engine::Async<bool> CacheElement(AdsElement element);
    // The fetch of the start-up, without its wait: list, save, and the downloads of what is new or
    // not yet cached, one at a time.
    engine::Async<> FetchCampaigns();
    // Whether the device can reach the internet.
    static bool IsReachable();

protected:
    void Register() override;

private:
    engine::Async<> StartUp();
    engine::Async<> PostStatus(std::string body);
    WorkaroundAdIOS* Workaround();
};

// Checks that a downloaded creative decodes as what its kind says; the reason when it doesn't.
std::string CheckCreativeFile(const std::filesystem::path& file, const AdsElement& element);

} // namespace brellow
