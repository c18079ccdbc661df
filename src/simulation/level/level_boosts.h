#pragma once
// What the boosts chosen for the level do to the floor, as plain rules. Stations, the check-out,
// guests and item values all read them here.
#include "foundation/tables/boost_type.h"

namespace brellow {

// The boost is among those chosen for the level (LevelDataController.boosts).
bool LevelHasBoost(BoostType boost);
// 0.5 while the Time Machine is chosen, else 1: station work and the check-out take half the time.
float WorkSpeedMultiplier();
// 2 while Coin x2 is chosen, else 1: every ingredient of an item counts double.
int GoldEarnMultiplier();

} // namespace brellow
