#pragma once
// playtest monkey: random input for a stretch of play time, then the way back to an idle lobby. Taps on
// things a tap would reach (and now and then anywhere), double taps, drags, leaving the game for a while,
// and jumps of the calendar, forward and now and then back; all of it drawn from the run's seed. At
// every look it holds the record to what can never happen: a coin or gem balance below 0, more hearts
// than the bar holds.
#include "engine/core/json.h"
#include "playtest/seat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace playtest {

// What the record shows that can never happen, one text for each fault; none when all is well.
std::vector<std::string> ImpossibleBalances(const engine::Json& record);

// Whether a look has nothing that a tap would reach.
bool NothingToTap(const engine::Json& look);

// What a look shows, for noticing that nothing changes: the scene, the screens and the texts.
std::string LookPrint(const engine::Json& look);

// Random input for `minutes` of play time from `seed`, then back to an idle lobby; answers {"taps",
// "screens" (the distinct screens seen, by name), "stuck", "problems" (what went wrong, in words),
// "minutes" (play time gone by), "away" (calendar seconds spent out of the game, forward and back)}.
// `problems` is empty when everything held (the caller adds the logged errors).
engine::Json RunMonkey(Seat& seat, double minutes, uint64_t seed);

} // namespace playtest
