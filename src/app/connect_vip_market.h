#pragma once

namespace app {

// The VIP offer's openers (the lobby's sale step, the outfit selector) and its sale clock.
void ConnectVipMarket();

} // namespace app
