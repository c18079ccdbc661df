#pragma once
// The counters of the rewarded-video placements: how many videos each has had in its window and
// when the last one was counted. They persist in "ads_data.dat".
#include "monetization/classify/player_classify_data.h"

#include <string>
#include <string_view>
#include <vector>

namespace brellow {

struct AdsData {
    static constexpr double WINDOW = 64800; // 18 hours after the last counted video, the count restarts

    std::string adsName;
    int adsCount = 0;
    double adsTimeStamp = 0; // the game's time stamp of the last counted video
    RECORD(AdsData, adsName, adsCount, adsTimeStamp)

    // Under the quota and past the cool-down, at time stamp `now`. A window that has run out starts
    // again here (in memory; it reaches the file with the next counted video).
    bool CanShowAds(const AdsSetting& setting, double now);
    void OnShowAds(double now);
    // Until the cool-down ends: whole minutes or seconds, never less than 1.
    int GetAdsCooldown(const AdsSetting& setting, double now) const;
    int GetAdsCooldownSecond(const AdsSetting& setting, double now) const;
};

struct AdsDataCollection {
    std::vector<AdsData> adsCollection;
    RECORD(AdsDataCollection, adsCollection)

    AdsDataCollection() = default;
    // One new record per setting, in order.
    explicit AdsDataCollection(const std::vector<AdsSetting>& settings);

    // The last record of that name; none when no record has it.
    AdsData* GetAdsDataByName(std::string_view name);
    // Takes a class's settings: a list no longer than the saved one leaves it as it is; a longer one
    // becomes the list, each name keeping its saved counts (the last record of a name wins) and the
    // saved names no setting carries dropped.
    void UpdateAdsCollection(const std::vector<AdsSetting>& settings);
};

} // namespace brellow
