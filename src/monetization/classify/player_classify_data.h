#pragma once
// The design record that sorts players into classes, and the ad rules each class plays under. It is
// the remote value "player_classify_data", with the built-in table of that name behind it.
#include "engine/core/reflect.h"

#include <string>
#include <vector>

namespace brellow {

// One rewarded-video placement's rule.
struct AdsSetting {
    std::string adsName = "default";
    int adsQuota = 1;       // videos per counting window
    int adsCooldown = 1800; // seconds after the last counted video
    RECORD(AdsSetting, adsName, adsQuota, adsCooldown)
};

// The rewarded-video placements of one class.
struct AdsSettings {
    std::vector<AdsSetting> adsSettings;
    RECORD(AdsSettings, adsSettings)
};

// When one class may see an interstitial.
struct AdsFullCondition {
    int chapter = 1; // the first hotel ...
    int level = 13;  // ... and level (the next one to play) from which they may show
    int pauseThreshold = 5;
    int failThreshold = 5;
    int winThreshold = 3;
    int giveUpThreshold = 1;
    int adsCooldown = 0; // seconds of game clock after the last full-screen ad
    RECORD(AdsFullCondition, chapter, level, pauseThreshold, failThreshold, winThreshold, giveUpThreshold,
           adsCooldown)
};

struct PlayerClassifyData {
    static constexpr int CLASS_COUNT = 7;

    std::vector<int> levelThresholds = {15, 40};     // passed levels that lift a non-payer to 1 and 2
    std::vector<int> moneyThresholds = {10, 20, 50}; // money spent that lifts a payer to 4, 5 and 6
    std::vector<AdsSettings> adsSettingsCollection;  // one per class
    std::vector<AdsFullCondition> adsFullConditions; // one per class
    RECORD(PlayerClassifyData, levelThresholds, moneyThresholds, adsSettingsCollection, adsFullConditions)
};

// What keeps the record from classifying every player ("" when it is complete): too few thresholds,
// or fewer than one ad setting and one interstitial rule per class.
std::string CheckPlayerClassifyData(const PlayerClassifyData& data);

// The class, 0 to 6, of a player who spent `spent` and passed `passed` levels in all hotels: any money
// spent makes a payer (3 to 6, by the money thresholds); otherwise 0 to 2 by the level thresholds.
// Every comparison is strict; a threshold the record lacks never lifts anyone.
int ClassifyPlayer(float spent, int passed, const PlayerClassifyData& data);

} // namespace brellow
