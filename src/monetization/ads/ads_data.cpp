/*
 * Does the quota and cool-down sums for one placement and keeps the list of placement records.
 * Times are in seconds, and the caller passes in the current one. CanShowAds may restart the
 * count, while OnShowAds is what raises it and moves the stamp.
 */
#include "monetization/ads/ads_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brellow {

bool AdsData::CanShowAds(const AdsSetting& setting, double now) {
    if (now - adsTimeStamp > WINDOW)
        adsCount = 0;
    // Both limits are strict: with a quota of 3, a count of 3 is refused, and so is the exact
    // second the cool-down ends.
    return adsCount < setting.adsQuota && now - adsTimeStamp > setting.adsCooldown;
}

void AdsData::OnShowAds(double now) {
    ++adsCount;
    adsTimeStamp = now;
}

namespace {
// A whole number of at least 1; a stamp read from a file may lie centuries ahead, past what an int holds.
int AtLeastOne(double value) {
    return static_cast<int>(std::clamp(std::trunc(value), 1.0, double(std::numeric_limits<int>::max())));
}
} // namespace

int AdsData::GetAdsCooldown(const AdsSetting& setting, double now) const {
    // Rounds down: 90 seconds left give 1.5, shown as 1 minute.
    return AtLeastOne((adsTimeStamp + setting.adsCooldown - now) / 60);
}

int AdsData::GetAdsCooldownSecond(const AdsSetting& setting, double now) const {
    return AtLeastOne(adsTimeStamp + setting.adsCooldown - now);
}

AdsDataCollection::AdsDataCollection(const std::vector<AdsSetting>& settings) {
    for (const auto& s : settings)
        adsCollection.push_back({s.adsName});
}

AdsData* AdsDataCollection::GetAdsDataByName(std::string_view name) {
    for (auto it = adsCollection.rbegin(); it != adsCollection.rend(); ++it)
        if (it->adsName == name)
            return &*it;
    return nullptr;
}

void AdsDataCollection::UpdateAdsCollection(const std::vector<AdsSetting>& settings) {
    AdsDataCollection fresh(settings);
    if (fresh.adsCollection.size() <= adsCollection.size())
        return;
    // Copied before the old list is replaced, since saved points into it.
    for (auto& record : fresh.adsCollection)
        if (const AdsData* saved = GetAdsDataByName(record.adsName))
            record = *saved;
    adsCollection = std::move(fresh.adsCollection);
}

} // namespace brellow
