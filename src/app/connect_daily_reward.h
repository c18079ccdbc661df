#pragma once

namespace app {

// The lobby chain's daily-reward step: the login calendar's popup, when it is due.
void ConnectDailyReward();

} // namespace app
