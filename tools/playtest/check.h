#pragma once
// `playtest check`: loads everything the game is made of and follows every reference.
#include "app/game.h"

#include <string>
#include <vector>

namespace playtest {

// Each thing wrong with the game's content, as "file:line: what".
std::vector<std::string> CheckContent(const app::GameOptions& options);

} // namespace playtest
