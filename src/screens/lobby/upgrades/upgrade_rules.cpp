/*
 * Pure calculations behind buying and delivering item levels: they take table values and clock
 * stamps as arguments and keep no state. The remaining wait is worked out first, and that number
 * of seconds is what the gem price is computed from.
 */
#include "screens/lobby/upgrades/upgrade_rules.h"

#include "foundation/tables/hotel_data.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace brellow {

std::string DeliveryFlagKey(int itemId) {
    return std::to_string(itemId) + "_noti_upgrade";
}

double DeliveryWaitSeconds(const ItemData& item, int level, double stamp, double now) {
    if (level < 0 || level >= static_cast<int>(item.upgradeDuration.size()))
        return 0;
    // A 30-minute step bought 600 s ago gives 30 * 60 - 600 = 1200 s.
    return item.upgradeDuration[static_cast<size_t>(level)] * UpgradeRules::SECONDS_PER_MINUTE -
           (now - stamp);
}

int FinishGemPrice(double waitSeconds) {
    // Nothing floors the result, so -600 s gives -1; pass a wait above 0.
    return static_cast<int>(std::ceil(waitSeconds / UpgradeRules::FINISH_SECONDS_PER_GEM));
}

StatBars StatBarShares(const std::vector<float>& stats, int level, int maxLevel) {
    StatBars bars;
    const int count = static_cast<int>(stats.size());
    if (count == 0 || level < 1)
        return bars;
    // Clamping makes a table shorter than maxLevel repeat its last value.
    auto at = [&](int i) { return stats[static_cast<size_t>(std::clamp(i, 0, count - 1))]; };
    auto share = [](float value, float whole) {
        return whole > 0 ? std::clamp(value / whole, 0.0f, 1.0f) : 0.0f;
    };
    const float first = stats[0];
    const float current = at(level - 1);
    if (level >= maxLevel) {
        bars.current = share(current, std::max(current, first));
        return bars;
    }
    const float next = at(level);
    const float last = at(maxLevel - 1);
    // Values 10, 8, 5 at level 1 of 3 give current 8/10 = 0.8 and next 10/10 = 1.
    if (first > last) {
        bars.current = share(next, first);
        bars.next = share(current, first);
        bars.mirrored = true;
    } else {
        bars.current = share(current, last);
        bars.next = share(next, last);
    }
    return bars;
}

std::string FormatStat(float value) {
    if (std::abs(value - std::round(value)) < 1e-4f)
        return fmt::format("{}", static_cast<long long>(std::round(value)));
    return fmt::format("{}", std::round(value * 100) / 100);
}

} // namespace brellow
