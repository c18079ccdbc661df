#pragma once
// What the reward panel shows and grants for a pack, as plain rules: the element of each reward, its
// amount text, the order and rows of the elements, and the grant itself.
#include "foundation/tables/pack.h"

#include <string>
#include <vector>

namespace brellow {

// The index shared by the panel's elements, props and icons; a boost's is its id / 1000000.
namespace RewardIndex {
constexpr int Gem = 0;
constexpr int UnlimitedHeart = 6;
constexpr int Coin = 7;
constexpr int Skin = 8;
constexpr int Count = 9;
} // namespace RewardIndex

// A pack the panel can show and grant: boosts paired with their amounts and nothing else. What was
// left out, and why, is in `problems`.
struct CheckedPack {
    Pack pack;
    std::vector<std::string> problems;
};
CheckedPack CheckRewardPack(const Pack& pack);

// One element to show: its reward index and its amount with the multiplier (seconds for hearts).
struct ShownReward {
    int index;
    long long amount;
    bool operator==(const ShownReward&) const = default;
};
// In the panel's order: gems, coins, unlimited-heart time, the boosts in the pack's order (those above
// 0), then the premium skin.
std::vector<ShownReward> RewardsToShow(const Pack& pack, int multiplier);
// "x120"; hearts as whole minutes, "30m"; the skin by name.
std::string RewardAmountText(const ShownReward& reward);
// How many of `count` elements go in the first row: all of them below 5, else half (rounded down).
int FirstRowCount(int count);

// Adds the pack times `multiplier` to the player's record (gems and coins with their earn logs, the
// unlimited-heart time, every boost of the pack, even at 0) and saves. False (logged) without a record.
bool GrantPack(const Pack& pack, int multiplier);

} // namespace brellow
