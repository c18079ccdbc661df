#pragma once
// The login calendar's rules, kept apart from its popup: when it is due, how a claim moves the
// weekly cycle and the 30-day counter, what a doubled day holds, and what a day card lists.
#include "foundation/tables/pack.h"

#include <optional>
#include <string>
#include <vector>

namespace brellow::daily_reward {

constexpr const char* TABLE = "daily_rewards";
constexpr int CYCLE_DAYS = 7;   // the strip's days, taken one per calendar day
constexpr int BONUS_DAYS = 30;  // counted claims that earn the bonus
constexpr int BONUS_PACK = 7;   // the table's pack of the 30-day bonus
constexpr int LOOT_BOX_DAY = 6; // the strip's last day opens a loot box
constexpr int BONUS_DONE = -1;  // the counter once the bonus was given: it never counts again
constexpr int PREMIUM_SKIN = 1; // the staff outfit the bonus unlocks

// Due when the tutorial hotel's tenth level is done and the last claim was on another day of the
// year (day numbers only: 31 December, day 365, and 1 January, day 1, differ).
bool IsDue(bool level10Completed, int lastRewardDay, int today);

// The counter after a claim: one more, two when doubled; a finished counter stays finished.
int CountAfterClaim(int count, bool doubled);
// The strip's next day after `day`.
int NextCycleDay(int day);

// The day's pack as a watched video makes it: gems, coins, unlimited-heart seconds and every item
// amount twice over; the items and the skin flags as they were.
Pack DoublePack(Pack pack);

// The "daily_rewards" table, read afresh; none (logged) when it is missing, doesn't parse, holds
// fewer packs than the seven days and the bonus, or holds packs that can't be handed out.
std::optional<Packs> ReadTable();

// One line of a day card: the reward icon's index (0 gems, 1 to 5 boosts, 6 unlimited hearts,
// 7 coins, 8 premium skin) and its text.
struct DaySlot {
    int icon = 0;
    std::string text;
    bool operator==(const DaySlot&) const = default;
};
// What a day card lists, in this order, as far as `slots` go: gems, coins, unlimited-heart time in
// whole minutes, each boost, and the premium outfit when either skin flag is set.
std::vector<DaySlot> DaySlots(const Pack& pack, int slots, const std::string& premiumSkinText);

} // namespace brellow::daily_reward
