#pragma once
// playtest campaign: a new player to the last level by taps alone. From an idle lobby it taps Play and
// answers what opens: the upgrade screen (it buys the recommended upgrade the screen selects, and any
// other row the screen marks as recommended, then waits out the delivery by leaving the game for the
// time the screen counts down), the level start panel (Play), a popup (closed). It plays the level,
// takes the win's Continue or closes the loss, waits for hearts by leaving the game when Play starts
// nothing, and when the hotel has no level left it goes to the next one on the map. A recommended
// upgrade it could not pay for it buys from the lobby's upgrade button on a later visit.
#include "engine/core/json.h"
#include "playtest/seat.h"

#include <optional>
#include <set>
#include <string>

namespace playtest {

// Plays until `levels` levels are won (0: until the game offers no level); answers {"ok", "won", "lost",
// "bought" (upgrades paid for), "delivered" (of those, the ones whose level came), "days" (calendar
// days gone by), "speed" (simulated time over the time it took), "hotel" (the open one at the end),
// "levels" (each level played, in order: "hotel", "level", "won", "coins" the win credited, "balance"
// the coins and gems at the next idle lobby)} and, when it got stuck, "error".
engine::Json PlayCampaign(Seat& seat, int levels);

// The rows of the upgrade list that wear the recommendation badge as the screen draws them (beside the
// row's button, not on it), by the row's path.
std::set<std::string> MarkedRows(const std::vector<Picture>& pictures);
// The row of the upgrade list drawn with the selection's frame.
std::optional<std::string> SelectedRow(const std::vector<Picture>& pictures);

// The longest countdown among `texts` ("1:05", "12:00:30", "2h 5m", "3d 4h"), in seconds; 0 for none.
double LongestCountdown(const engine::Json& texts);

} // namespace playtest
