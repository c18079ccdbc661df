/*
 * Turns a step count, a pack or a clock reading into what the free-gem ladder shows, and checks
 * the table its packs come from. The drawing rules depend on their arguments alone; the stamp
 * functions are the ones that touch the preferences. SetStepStamp and StepStamp share one key per
 * pack, and LadderDayOver compares such a stamp with today's date.
 */
#include "screens/shop/free_gem/ladder_rules.h"

#include "foundation/tables/table_source.h"
#include "foundation/util/utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fmt/format.h>
#include <set>

namespace brellow {
namespace {

constexpr int BOOST_UNIT = 1000000;
constexpr int ICON_GEM = 0, ICON_HEARTS = 6, ICON_COIN = 7;
constexpr float FILL_START = 0.0037f, FILL_STEP = 0.05229474f;
constexpr int FILL_FULL_AFTER = 18; // from the 19th step on the bar is full and the marker gone
constexpr float MARKER_OFFSET = 0.005f, MARKER_Y = 2.2f;
constexpr float SCROLL_STEPS = 15; // steps taken by the time the view reaches the ladder's end
constexpr int DAY = 86400;

} // namespace

std::string CheckAdRewards(const Packs& packs) {
    if (packs.packs.size() < size_t(LADDER_STEPS))
        return fmt::format("{} packs for {} steps", packs.packs.size(), LADDER_STEPS);
    std::set<std::string> ids;
    for (const auto& p : packs.packs) {
        if (p.id.empty())
            return "a pack has no id";
        // Step stamps are keyed by pack id, so two packs with one id would share a stamp, and
        // taking either would mark both as taken.
        if (!ids.insert(p.id).second)
            return fmt::format("two packs share the id \"{}\"", p.id);
    }
    return CheckPacks(packs);
}

bool ReadAdRewards(Packs& out) {
    return ReadDesignTable<Packs>(AD_REWARDS, AD_REWARDS, out,
                                  [](const Packs& t, const Packs*) { return CheckAdRewards(t); });
}

std::string StepStampKey(const std::string& packId) {
    return packId + STEP_STAMP_SUFFIX;
}

double StepStamp(const platform::Preferences& prefs, const std::string& packId) {
    const std::string key = StepStampKey(packId);
    // INT_MIN marks the absence of a whole-number stamp, since -1 is itself a value that may be
    // read back. Only then is the key read as a float.
    const int seconds = prefs.GetInt(key, INT_MIN);
    if (seconds != INT_MIN)
        return seconds;
    return prefs.GetFloat(key, STEP_NOT_TAKEN);
}

void SetStepStamp(platform::Preferences& prefs, const std::string& packId, double stamp) {
    // Rounding down keeps 23:59:59.7 on its own day; rounding up would move the stamp into the
    // next.
    prefs.SetInt(StepStampKey(packId), static_cast<int>(std::floor(stamp)));
}

// A pack with several rewards shows just the first kind that matches. A heart time of 5400 seconds
// reads "90m", and boost item 3000000 with amount 2 reads "2" with icon 3.
StepLook AdRewardStepLook(const Pack& pack) {
    if (pack.gem > 0)
        return {"x" + std::to_string(pack.gem), ICON_GEM};
    if (pack.coin > 0)
        return {"x" + std::to_string(pack.coin), ICON_COIN};
    if (pack.unlimitedHeartTime > 0)
        return {std::to_string(pack.unlimitedHeartTime / 60) + "m", ICON_HEARTS};
    if (!pack.items.empty() && !pack.amounts.empty())
        return {std::to_string(pack.amounts[0]), pack.items[0] / BOOST_UNIT};
    return {"", ICON_GEM};
}

bool IsCheckpointStep(int index) {
    return index % 5 == 4;
}

bool LadderDayOver(double firstStepStamp, const engine::LocalDate& today) {
    const auto taken = Utils::ConvertFromUnixTime(firstStepStamp);
    // The whole date: a step taken on the 5th of one month is not today on the 5th of the next.
    return taken.day != today.day || taken.month != today.month || taken.year != today.year;
}

float LadderFill(int count) {
    if (count > FILL_FULL_AFTER)
        return 1;
    // One step gives 0.0037 + 0.0523 = 0.056 and 18 steps about 0.945; the 19th jumps to 1.
    return FILL_START + static_cast<float>(count) * FILL_STEP;
}

bool LadderMarkerShown(int count) {
    return count >= 1 && count <= FILL_FULL_AFTER;
}

glm::vec2 LadderMarkerPosition(float fill) {
    return {(fill - MARKER_OFFSET) * LADDER_BAR_WIDTH, MARKER_Y};
}

float LadderScrollTarget(int count) {
    return std::clamp(static_cast<float>(count) / SCROLL_STEPS, 0.0f, 1.0f);
}

std::string LadderCountdown(const engine::LocalDate& now) {
    // At 21:30:15, 86400 - 77415 leaves 8985 seconds, shown as "02:29:45".
    const int left = std::max(0, DAY - (now.hour * 3600 + now.minute * 60 + now.second));
    const auto seconds = static_cast<float>(left);
    return fmt::format("{:02}:{:02}:{:02}", Utils::GetHours(seconds), Utils::GetMinutes(seconds),
                       Utils::GetSeconds(seconds));
}

} // namespace brellow
