/*
 * Holds the arithmetic of a reward: which parts of a pack count, how they are listed and worded,
 * how they split into rows, and how they are added to the player's record. A pack is meant to go
 * through CheckRewardPack first; RewardsToShow and GrantPack then read the checked copy, both with
 * the multiplier that a video may have raised. Of these functions GrantPack alone changes stored
 * data.
 */
#include "screens/common/reward/reward_rules.h"

#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/boost_type.h"
#include "services/backend/firebase_service_controller.h"

#include <fmt/format.h>

namespace brellow {
namespace {
constexpr int kBoostUnit = 1000000;
constexpr int kSecondsPerMinute = 60;
constexpr int kRowSplitFrom = 5;
} // namespace

// Copies the pack whole, then rebuilds its two lists from the pairs that pass, so the other fields
// carry over. With 3 items and 2 amounts the third item is dropped and the mismatch reported. An
// amount of 0 is kept here; RewardsToShow leaves it out.
CheckedPack CheckRewardPack(const Pack& pack) {
    CheckedPack out{pack, {}};
    Pack& p = out.pack;
    p.items.clear();
    p.amounts.clear();
    if (pack.items.size() != pack.amounts.size())
        out.problems.push_back(fmt::format("{} items but {} amounts; the unpaired ones are left out",
                                           pack.items.size(), pack.amounts.size()));
    const size_t pairs = std::min(pack.items.size(), pack.amounts.size());
    for (size_t j = 0; j < pairs; ++j) {
        if (!IsBoostId(pack.items[j])) {
            out.problems.push_back(fmt::format("item {} is no boost; it is left out", pack.items[j]));
            continue;
        }
        if (pack.amounts[j] < 0) {
            out.problems.push_back(
                fmt::format("item {} has the amount {}; it is left out", pack.items[j], pack.amounts[j]));
            continue;
        }
        p.items.push_back(pack.items[j]);
        p.amounts.push_back(pack.amounts[j]);
    }
    auto keepPositive = [&out](int& value, const char* what) {
        if (value < 0) {
            out.problems.push_back(fmt::format("{} {} is left out", value, what));
            value = 0;
        }
    };
    keepPositive(p.gem, "gems");
    keepPositive(p.coin, "coins");
    keepPositive(p.unlimitedHeartTime, "seconds of unlimited hearts");
    return out;
}

std::vector<ShownReward> RewardsToShow(const Pack& pack, int multiplier) {
    std::vector<ShownReward> out;
    // Widened first, so the products are computed as long long and not as int.
    const long long m = multiplier;
    if (pack.gem > 0)
        out.push_back({RewardIndex::Gem, pack.gem * m});
    if (pack.coin > 0)
        out.push_back({RewardIndex::Coin, pack.coin * m});
    if (pack.unlimitedHeartTime > 0)
        out.push_back({RewardIndex::UnlimitedHeart, pack.unlimitedHeartTime * m});
    for (size_t j = 0; j < pack.items.size() && j < pack.amounts.size(); ++j)
        if (pack.amounts[j] > 0 && IsBoostId(pack.items[j]))
            out.push_back({pack.items[j] / kBoostUnit, pack.amounts[j] * m});
    // One entry even when both skins are set, and the multiplier does not touch it.
    if (pack.skin1 || pack.skin2)
        out.push_back({RewardIndex::Skin, 1});
    return out;
}

std::string RewardAmountText(const ShownReward& reward) {
    if (reward.index == RewardIndex::Skin) {
        auto* text = engine::Localization::Current();
        return text ? text->Get("fremium_skin", "Fremium Skin") : "Fremium Skin";
    }
    // Whole minutes, rounded down: 5400 s reads 90m and 90 s reads 1m.
    if (reward.index == RewardIndex::UnlimitedHeart)
        return fmt::format("{}m", reward.amount / kSecondsPerMinute);
    return fmt::format("x{}", reward.amount);
}

// Up to 4 elements stay in one row; from 5 on the second row gets the odd one: 5 gives 2 and 3, 7
// gives 3 and 4.
int FirstRowCount(int count) {
    return count < kRowSplitFrom ? count : count / 2;
}

bool GrantPack(const Pack& pack, int multiplier) {
    auto* data = DataController::Instance();
    // Tested before the first addition, so a false return means nothing was added.
    if (!data || !data->HasGameData()) {
        engine::LogWarningF("the pack \"{}\" can't be granted: the player's record isn't loaded", pack.id);
        return false;
    }
    const long long m = multiplier;
    if (pack.gem > 0) {
        data->AddGem(m * pack.gem);
        FirebaseServiceController::LogGemEarn(pack.id, static_cast<int>(m * pack.gem));
    }
    if (pack.coin > 0) {
        data->AddCoin(m * pack.coin);
        FirebaseServiceController::LogGoldEarn(pack.id, static_cast<int>(m * pack.coin));
    }
    data->AddUnlimitedHeartDuration(m * pack.unlimitedHeartTime);
    // Ids and signs are not tested here, so the pack should have been through CheckRewardPack.
    for (size_t j = 0; j < pack.items.size() && j < pack.amounts.size(); ++j)
        data->AddBoost(pack.items[j], static_cast<int>(pack.amounts[j] * m));
    data->SaveData();
    return true;
}

} // namespace brellow
