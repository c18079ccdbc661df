/*
 * Turns the server's campaign list into checked records and writes them, and status reports, back
 * as JSON. ReadCampaignCollection passes each creative to ReadElement, which keeps it only if its
 * kind, file name and download address all pass; a refused one is dropped with a reason while its
 * campaign stays. The accepted name later becomes the file's place in the data folder, through
 * GetAdsPath. Kinds are stored as text and read as numbers by AdsElement::Kind, which the picture
 * and video tests build on.
 */
#include "monetization/ads/inhouse/ads_campaign.h"

#include "foundation/util/services.h"
#include "platform/files.h"
#include "platform/http.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>

namespace brellow {
namespace {

using Json = nlohmann::ordered_json;

// Upper limits on what one list may bring in: name and text sizes in bytes, then campaigns per
// list and creatives per campaign.
constexpr size_t kLongestName = 96;
constexpr size_t kLongestText = 2048;
constexpr size_t kMostCampaigns = 64;
constexpr size_t kMostCreatives = 32;

constexpr std::array<std::string_view, 3> kPictureExtensions{".png", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 2> kVideoExtensions{".mp4", ".webm"};

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Ignores case, and wants at least one character before the ending: "A.PNG" matches ".png", but
// ".png" alone does not.
template <size_t N>
bool EndsWithOneOf(std::string_view name, const std::array<std::string_view, N>& endings) {
    const std::string lower = Lower(name);
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view e) {
        return lower.size() > e.size() && std::string_view(lower).substr(lower.size() - e.size()) == e;
    });
}

// At most nine digits, so the largest value, 999999999, fits an int and std::stoi in
// AdsElement::Kind can't overflow.
bool IsDecimal(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// A text field; a missing field, or one that is not text (or too long), reads as empty.
std::string Text(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return {};
    const auto& text = it->get_ref<const std::string&>();
    return text.size() <= kLongestText ? text : std::string();
}

// The kind: decimal text, or a whole number the server wrote without quotes.
std::optional<std::string> Kind(const Json& element) {
    auto it = element.find("type");
    if (it == element.end())
        return std::nullopt;
    if (it->is_string() && IsDecimal(it->get_ref<const std::string&>()))
        return it->get<std::string>();
    // The same nine-digit limit as for text. An unquoted 6 becomes "6"; -1 and 6.0 are not
    // unsigned whole numbers and are refused.
    if (it->is_number_unsigned() && it->get<uint64_t>() < 1000000000)
        return std::to_string(it->get<uint64_t>());
    return std::nullopt;
}

// Gives nothing when a check fails, adding the reason to dropped if the caller passed a list. The
// kind is read before the name is checked, because NameFitsKind needs it.
std::optional<AdsElement> ReadElement(const Json& json, std::vector<std::string>* dropped) {
    auto drop = [&](const std::string& why) -> std::optional<AdsElement> {
        if (dropped)
            dropped->push_back(why);
        return std::nullopt;
    };
    if (!json.is_object())
        return drop("a creative that is not an object");
    AdsElement e;
    e.name = Text(json, "name");
    auto kind = Kind(json);
    if (!kind)
        return drop("the creative \"" + e.name + "\" has a kind that is not a number");
    e.type = *kind;
    e.url = Text(json, "url");
    e.targetUrl = Text(json, "targetUrl");
    e.pknId = Text(json, "pknId");
    e.id = Text(json, "id");
    if (!IsCreativeName(e.name) || !NameFitsKind(e.name, e.Kind()))
        return drop("the creative name \"" + e.name.substr(0, kLongestName) +
                    "\" is not a file name we keep");
    std::string why;
    if (!platform::IsAllowedUrl(e.url, &why))
        return drop("the creative \"" + e.name + "\" can't be downloaded from its address: " + why);
    return e;
}

} // namespace

// Checks the name again, since an element need not have come through ReadElement. An empty path
// means that the name is refused or the data folder can't resolve it.
std::filesystem::path AdsElement::GetAdsPath() const {
    if (!IsCreativeName(name))
        return {};
    auto path = DataFolder().Resolve(name);
    return path ? *path : std::filesystem::path();
}

// Looks only for a regular file of that name, not at its content. The error_code form makes a
// failed lookup read as false instead of throwing.
bool AdsElement::IsAdsAvaiable() const {
    const auto path = GetAdsPath();
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Text that is not a short decimal gives 0, which is neither a picture nor a video.
int AdsElement::Kind() const {
    return IsDecimal(type) ? std::stoi(type) : 0;
}
bool AdsElement::IsPicture() const {
    const int k = Kind();
    return k == 1 || k == 4 || k == 5;
}
bool AdsElement::IsVideo() const {
    const int k = Kind();
    return k == 6 || k == 7;
}

// A campaign without creatives counts as cached, as std::all_of is true for an empty list.
bool AdsCampaign::IsCampaignCached() const {
    return std::all_of(arrImages.begin(), arrImages.end(),
                       [](const AdsElement& e) { return e.IsAdsAvaiable(); });
}

// Both id and time must match for a campaign to be known, so the same id with a changed time is
// new again. With no result list, everything is new.
bool AdsCampaignCollection::IsCampaignNew(const AdsCampaign& campaign) const {
    if (!result)
        return true;
    return std::none_of(result->begin(), result->end(),
                        [&](const AdsCampaign& c) { return c.id == campaign.id && c.time == campaign.time; });
}

// A plain file name only: letters, digits, '-', '_' and '.', with no leading dot and no "..". Path
// separators fail the character test, so the name can't point into another folder. "banner_1.png"
// passes; "a/b.png" and "a..png" do not.
bool IsCreativeName(std::string_view name) {
    if (name.empty() || name.size() > kLongestName || name.front() == '.' || name.find("..") != name.npos)
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.')
            return false;
    // The game's own files are data, text and settings; a creative is only ever a picture or a video,
    // and never the picture the share sheet leaves behind.
    if (Lower(name) == "sharedimg.png")
        return false;
    return EndsWithOneOf(name, kPictureExtensions) || EndsWithOneOf(name, kVideoExtensions);
}

bool NameFitsKind(std::string_view name, int kind) {
    if (kind == 1 || kind == 4 || kind == 5)
        return EndsWithOneOf(name, kPictureExtensions);
    if (kind == 6 || kind == 7)
        return EndsWithOneOf(name, kVideoExtensions);
    return true; // a kind this game doesn't show is kept in the list and never downloaded
}

bool IsWebOrStoreLink(std::string_view link) {
    if (link.empty() || link.size() > kLongestText)
        return false;
    for (unsigned char c : link)
        if (c <= ' ' || c == 0x7f)
            return false;
    const std::string lower = Lower(link);
    for (std::string_view scheme : {"https://", "http://", "market://", "itms-apps://"})
        if (lower.starts_with(scheme))
            return lower.size() > scheme.size() && lower[scheme.size()] != '/';
    return false;
}

// Returns nothing, with error set, only when the text is not a JSON object. Odd parts inside one
// are skipped or left at their defaults, so one bad entry doesn't cost the whole list.
std::optional<AdsCampaignCollection> ReadCampaignCollection(std::string_view text, std::string& error,
                                                            std::vector<std::string>* dropped) {
    // The false turns exceptions off; broken text comes back as a discarded value, tested next.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "the campaign list is not a JSON object";
        return std::nullopt;
    }
    AdsCampaignCollection out;
    if (auto code = json.find("code"); code != json.end() && code->is_number_integer()) {
        const int64_t value = code->get<int64_t>();
        // A code such as 4294967296 doesn't fit 32 bits and leaves the default in place.
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
            out.code = static_cast<int32_t>(value);
    }
    auto result = json.find("result");
    // A missing list leaves result unset, which differs from an empty array: that gives a result
    // with no campaigns.
    if (result == json.end() || !result->is_array())
        return out;
    out.result.emplace();
    for (const auto& c : *result) {
        // Counts the campaigns kept, so entries skipped below don't use up the limit; reading
        // stops at the first entry after the 64th.
        if (out.result->size() == kMostCampaigns) {
            if (dropped)
                dropped->push_back("campaigns past the first " + std::to_string(kMostCampaigns));
            break;
        }
        if (!c.is_object()) {
            if (dropped)
                dropped->push_back("a campaign that is not an object");
            continue;
        }
        AdsCampaign campaign;
        campaign.id = Text(c, "id");
        campaign.pknId = Text(c, "pknId");
        campaign.targetUrl = Text(c, "targetUrl");
        if (auto t = c.find("time"); t != c.end() && t->is_number_integer())
            campaign.time = t->get<int64_t>();
        if (auto images = c.find("arrImages"); images != c.end() && images->is_array())
            for (const auto& e : *images) {
                // Dropped creatives don't count towards the 32 either.
                if (campaign.arrImages.size() == kMostCreatives)
                    break;
                if (auto element = ReadElement(e, dropped))
                    campaign.arrImages.push_back(std::move(*element));
            }
        out.result->push_back(std::move(campaign));
    }
    return out;
}

// Uses the field names that ReadCampaignCollection looks for, so a written list can be read back;
// an unset result is left out and reads back as unset.
std::string WriteCampaignCollection(const AdsCampaignCollection& collection) {
    Json json = Json::object();
    json["code"] = collection.code;
    if (collection.result) {
        Json list = Json::array();
        for (const auto& c : *collection.result) {
            Json images = Json::array();
            for (const auto& e : c.arrImages)
                images.push_back({{"type", e.type},
                                  {"url", e.url},
                                  {"name", e.name},
                                  {"targetUrl", e.targetUrl},
                                  {"pknId", e.pknId},
                                  {"id", e.id}});
            list.push_back({{"id", c.id},
                            {"pknId", c.pknId},
                            {"targetUrl", c.targetUrl},
                            {"arrImages", std::move(images)},
                            {"time", c.time}});
        }
        json["result"] = std::move(list);
    }
    // Bytes that are not valid UTF-8 are replaced; the library's default handler would throw on
    // them.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string WriteCampaignStatus(const AdsCampaignStatus& status) {
    Json json = {{"appId", status.appId}, {"deviceId", status.deviceId}, {"campId", status.campId},
                 {"os", status.os},       {"act", status.act},           {"type", status.type}};
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace brellow
