#pragma once
// The free-gem ladder's rules: its table, how a step reads, when the day's ladder starts again, the
// progress bar and its marker, the scroll to the newest step and the countdown to midnight.
#include "engine/core/clock.h"
#include "foundation/tables/pack.h"
#include "platform/preferences.h"

#include <glm/glm.hpp>
#include <string>

namespace brellow {

inline constexpr int LADDER_STEPS = 20;
inline constexpr const char* AD_REWARDS = "ad_rewards";
inline constexpr const char* STEP_STAMP_SUFFIX = "_time_stamp";
inline constexpr int STEP_NOT_TAKEN = -1;

// "" when the table has a pack for every step, each with a distinct id (its stamp's key), and hands
// out only what the reward panel can grant.
std::string CheckAdRewards(const Packs& packs);
// The remote value "ad_rewards" when it is present and usable, else the built-in table.
bool ReadAdRewards(Packs& out);

// The preference that holds the moment a step's pack was taken today.
std::string StepStampKey(const std::string& packId);
// When the step of `packId` was taken (local seconds since 2000), or STEP_NOT_TAKEN. The stamp is kept
// in whole seconds: as a float it would be 64 s coarse, and a step taken in a day's last half minute
// would read as taken the next morning. A float stamp saved by an older build reads as it stands.
double StepStamp(const platform::Preferences& prefs, const std::string& packId);
void SetStepStamp(platform::Preferences& prefs, const std::string& packId, double stamp);

// How a step shows its pack: the first of gems, coins, unlimited-heart minutes, else the first boost.
// `icon` is the reward icon index (0 gems, 1 to 5 boosts, 6 unlimited hearts, 7 coins).
struct StepLook {
    std::string label;
    int icon = 0;
};
StepLook AdRewardStepLook(const Pack& pack);

// Every fifth step wears the richer background.
bool IsCheckpointStep(int index);

// Whether the ladder starts again: the first step's stamp falls on another day than today (a stamp
// of -1 reads as 1999-12-31 23:59:59).
bool LadderDayOver(double firstStepStamp, const engine::LocalDate& today);

// The progress bar after `count` steps, and where its marker stands on a bar this wide.
inline constexpr float LADDER_BAR_WIDTH = 4825.177f;
float LadderFill(int count);
bool LadderMarkerShown(int count);
glm::vec2 LadderMarkerPosition(float fill);
// The scroll view's horizontal position that brings the newest step into view.
float LadderScrollTarget(int count);
// Seconds until tomorrow 00:00 as "hh:mm:ss".
std::string LadderCountdown(const engine::LocalDate& now);

} // namespace brellow
