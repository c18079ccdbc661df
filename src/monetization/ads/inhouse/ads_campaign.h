#pragma once
// The in-house cross-promotion's records: the campaign server's list of running campaigns (kept in
// "ads_inhouse_data.dat"), their creatives, and the report sent for each one shown or tapped. Every
// field comes from the server, so reading a reply drops what can't be used instead of trusting it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brellow {

// The kinds of creative.
namespace creative {
inline constexpr const char* ICON = "1";
inline constexpr const char* INTERSTITIAL_PORTRAIT = "4";
inline constexpr const char* INTERSTITIAL_LANDSCAPE = "5";
inline constexpr const char* VIDEO_PORTRAIT = "6";
inline constexpr const char* VIDEO_LANDSCAPE = "7";
} // namespace creative

// One creative.
struct AdsElement {
    std::string type; // its kind, a decimal number
    std::string url;  // where it is downloaded from
    std::string name; // its file in the player's folder
    // Copied from the owning campaign when the creative is selected.
    std::string targetUrl, pknId, id;

    // The cached file, in the player's folder; empty when `name` is not a creative's file name.
    std::filesystem::path GetAdsPath() const;
    bool IsAdsAvaiable() const;
    int Kind() const; // `type` as a number (0 for none)
    bool IsPicture() const;
    bool IsVideo() const;
};

struct AdsCampaign {
    std::string id;
    std::string pknId; // the promoted app
    std::string targetUrl;
    std::vector<AdsElement> arrImages;
    int64_t time = 0; // version stamp

    // Every creative is on disk (true without creatives).
    bool IsCampaignCached() const;
};

struct AdsCampaignCollection {
    int32_t code = 0;
    std::optional<std::vector<AdsCampaign>> result; // none in a failed reply

    // No result, or no campaign with the same id and time.
    bool IsCampaignNew(const AdsCampaign& campaign) const;
};

// The report of a creative shown (act 1) or of the player coming back after tapping it (act 2).
struct AdsCampaignStatus {
    std::string appId, deviceId, campId;
    int32_t os = 2;
    int32_t act = 1;
    int32_t type = 0;
};

// Whether a creative named `name` may be cached: a plain file name of a picture or a video (letters,
// digits, '-', '_' and dots, no path, not hidden), which no file of the game's own can have.
bool IsCreativeName(std::string_view name);
// Whether a creative of `kind` may be stored under `name`: pictures as .png/.jpg, videos as .mp4/.webm.
bool NameFitsKind(std::string_view name, int kind);
// Whether a link may be opened for the player: a web page (http, https) or a store page.
bool IsWebOrStoreLink(std::string_view link);

// Reads a campaign list (the server's reply or the cached file). Campaigns and creatives that can't be
// used are left out, each with a line in `dropped`: a creative whose kind is not a number, whose name
// is not a creative's file name, or whose address is not one we download from. Fails (with `error`)
// only when the text is not a JSON object.
std::optional<AdsCampaignCollection> ReadCampaignCollection(std::string_view text, std::string& error,
                                                            std::vector<std::string>* dropped = nullptr);
std::string WriteCampaignCollection(const AdsCampaignCollection& collection);
std::string WriteCampaignStatus(const AdsCampaignStatus& status);

} // namespace brellow
