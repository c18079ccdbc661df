#pragma once
// playtest levels: the bot plays each level of the tables with just the upgrades recommended for it,
// no boost and no second chance, one child process per level, as many at once as there are cores.
#include "engine/core/json.h"
#include "playtest/options.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace playtest {

// The baked assets of the game this program was built with (assets/ beside bin/).
std::filesystem::path AssetsBesideProgram();

// The levels of the baked tables, [hotel, level] in play order; only `hotel`'s when it is not 0.
std::vector<std::pair<int, int>> TableLevels(const std::filesystem::path& assets, int hotel);

// Plays them and answers {"ok", "played", "won", "levels": [{hotel, level, won, gain, objective}, ...]}.
// `idle`: the bot serves nobody. `ok` is false when a level could not be played, or logged an error
// nobody expected.
engine::Json PlayLevels(const CommonOptions& common, int hotel, bool idle, bool& ok);

} // namespace playtest
