/*
 * Adds the calendar popup and its day card to the registry it is given.
 */
#include "liveops/daily_reward/register.h"

#include "liveops/daily_reward/daily_reward_controller.h"

namespace brellow {

void RegisterDailyRewardComponents(engine::TypeRegistry& types) {
    types.Add<DailyRewardController>();
    types.Add<DailyRewardElement>();
}

} // namespace brellow
