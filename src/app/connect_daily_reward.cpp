/*
 * Fills the lobby's spawnDailyReward hook, which asks whether the reward is due before it looks
 * for a popup.
 */
#include "app/connect_daily_reward.h"

#include "engine/core/log.h"
#include "liveops/daily_reward/daily_reward_controller.h"
#include "screens/lobby/lobby_state.h"

namespace app {

void ConnectDailyReward() {
    brellow::Lobby().spawnDailyReward = [] {
        if (!brellow::DailyRewardController::ShouldOpenDailyReward())
            return;
        // A missing template is logged as information, not as a warning, and nothing spawns.
        if (auto* popup = brellow::DailyRewardController::FindTemplate())
            popup->Spawn();
        else
            engine::LogInfo("the daily reward is due, but this hotel has no daily reward popup");
    };
}

} // namespace app
