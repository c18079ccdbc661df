/*
 * Works out the login calendar's results without touching the popup or any saved value: callers
 * pass in the counter, day or pack and store what comes back. Only ReadTable reaches outside,
 * loading the table and rejecting it whole if any check fails. DaySlots then turns one of its
 * packs into the lines of a card.
 */
#include "liveops/daily_reward/daily_reward_rules.h"

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/util/services.h"

namespace brellow::daily_reward {
namespace {

constexpr int ICON_GEM = 0, ICON_HEART = 6, ICON_COIN = 7, ICON_SKIN = 8;
constexpr int ITEM_ICON_DIVISOR = 1000000; // a boost id's millions are its icon

} // namespace

bool IsDue(bool level10Completed, int lastRewardDay, int today) {
    return level10Completed && lastRewardDay != today;
}

// From 29 a doubled claim gives 31, so callers must test for BONUS_DAYS or more.
int CountAfterClaim(int count, bool doubled) {
    if (count < 0)
        return count;
    return count + (doubled ? 2 : 1);
}

int NextCycleDay(int day) {
    // Day 6 goes back to 0. The argument must not be negative, or the remainder could be too.
    return (day + 1) % CYCLE_DAYS;
}

// Takes the pack by value, so the caller's table keeps its single amounts.
Pack DoublePack(Pack pack) {
    pack.gem *= 2;
    pack.coin *= 2;
    pack.unlimitedHeartTime *= 2;
    for (int& amount : pack.amounts)
        amount *= 2;
    return pack;
}

std::optional<Packs> ReadTable() {
    const auto text = Assets().Load(TABLE);
    if (!text) {
        engine::LogErrorF("the daily rewards table \"{}\" is missing", TABLE);
        return std::nullopt;
    }
    Packs table;
    if (std::string error; !engine::ParseJson(*text, table, error)) {
        engine::LogErrorF("the daily rewards table \"{}\" doesn't parse: {}", TABLE, error);
        return std::nullopt;
    }
    // Callers index packs 0 to 7 without a test of their own and rely on this check.
    if (table.packs.size() < BONUS_PACK + 1) {
        engine::LogErrorF(
            "the daily rewards table \"{}\" holds {} packs; it needs the seven days and the bonus", TABLE,
            table.packs.size());
        return std::nullopt;
    }
    if (auto error = CheckPacks(table); !error.empty()) {
        engine::LogErrorF("the daily rewards table \"{}\" can't be handed out: {}", TABLE, error);
        return std::nullopt;
    }
    return table;
}

std::vector<DaySlot> DaySlots(const Pack& pack, int slots, const std::string& premiumSkinText) {
    std::vector<DaySlot> out;
    auto add = [&](int icon, std::string text) {
        // Once the slots are full further lines are dropped, so the order of the calls below
        // decides what a small card shows.
        if (static_cast<int>(out.size()) < slots)
            out.push_back({icon, std::move(text)});
    };
    if (pack.gem > 0)
        add(ICON_GEM, "x" + std::to_string(pack.gem));
    if (pack.coin > 0)
        add(ICON_COIN, "x" + std::to_string(pack.coin));
    // Whole minutes, rounded down: 5400 seconds read "90m" and 90 seconds "1m".
    if (pack.unlimitedHeartTime > 0)
        add(ICON_HEART, std::to_string(pack.unlimitedHeartTime / 60) + "m");
    for (size_t k = 0; k < pack.items.size(); ++k) {
        // An item with no matching amount reads "x0" instead of reading past the end.
        const int amount = k < pack.amounts.size() ? pack.amounts[k] : 0;
        // An item id of 3000002 gives icon 3.
        add(pack.items[k] / ITEM_ICON_DIVISOR, "x" + std::to_string(amount));
    }
    if (pack.skin1 || pack.skin2)
        add(ICON_SKIN, premiumSkinText);
    return out;
}

} // namespace brellow::daily_reward
