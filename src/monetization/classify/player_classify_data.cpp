/*
 * Checks that a classification record has enough entries, and derives the player's class from its
 * thresholds.
 */
#include "monetization/classify/player_classify_data.h"

#include <fmt/format.h>

namespace brellow {

// Returns an empty string for a usable record, else the first shortage found. Extra entries are
// accepted, and the order of the thresholds is not checked.
std::string CheckPlayerClassifyData(const PlayerClassifyData& data) {
    if (data.levelThresholds.size() < 2)
        return fmt::format("{} level thresholds, 2 needed", data.levelThresholds.size());
    if (data.moneyThresholds.size() < 3)
        return fmt::format("{} money thresholds, 3 needed", data.moneyThresholds.size());
    if (data.adsSettingsCollection.size() < PlayerClassifyData::CLASS_COUNT)
        return fmt::format("ad settings for {} classes, {} needed", data.adsSettingsCollection.size(),
                           PlayerClassifyData::CLASS_COUNT);
    if (data.adsFullConditions.size() < PlayerClassifyData::CLASS_COUNT)
        return fmt::format("interstitial rules for {} classes, {} needed", data.adsFullConditions.size(),
                           PlayerClassifyData::CLASS_COUNT);
    return {};
}

// Tests run from the highest class down and the first match wins, so thresholds are expected in
// ascending order. With money thresholds 5, 20, 50, spending 20 gives class 4, because a threshold
// must be exceeded, and spending 0.99 gives 3. Levels count only for a player who has spent
// nothing.
int ClassifyPlayer(float spent, int passed, const PlayerClassifyData& data) {
    auto above = [](const std::vector<int>& thresholds, size_t i, float value) {
        // A missing threshold counts as not exceeded, so a short or empty record cannot be read
        // out of range.
        return i < thresholds.size() && value > static_cast<float>(thresholds[i]);
    };
    const auto& money = data.moneyThresholds;
    if (above(money, 2, spent))
        return 6;
    if (above(money, 1, spent))
        return 5;
    if (above(money, 0, spent))
        return 4;
    if (spent > 0)
        return 3;
    const auto& levels = data.levelThresholds;
    if (above(levels, 1, static_cast<float>(passed)))
        return 2;
    if (above(levels, 0, static_cast<float>(passed)))
        return 1;
    return 0;
}

} // namespace brellow
