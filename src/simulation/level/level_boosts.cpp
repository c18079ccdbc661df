/*
 * Turns the boosts chosen for the level into multipliers, looked up afresh on each call; without a
 * level data controller both are 1.
 */
#include "simulation/level/level_boosts.h"

#include "foundation/tables/level_data_controller.h"

#include <algorithm>

namespace brellow {

namespace {
// Scales a duration, so smaller is faster: 8 seconds become 4.
constexpr float kTimeMachineFactor = 0.5f;
constexpr int kCoinBoostFactor = 2;
} // namespace

bool LevelHasBoost(BoostType boost) {
    const auto* levels = LevelDataController::Instance();
    return levels && std::find(levels->boosts.begin(), levels->boosts.end(), boost) != levels->boosts.end();
}

float WorkSpeedMultiplier() {
    return LevelHasBoost(BoostType::WorkSpeed) ? kTimeMachineFactor : 1.0f;
}

int GoldEarnMultiplier() {
    return LevelHasBoost(BoostType::GoldEarn) ? kCoinBoostFactor : 1;
}

} // namespace brellow
