#pragma once
// playtest window STATE_FILE: drives `brellow` in a real window as a player would, with clicks sent
// through xdotool, reading what the screen shows from the file that `brellow --state-file` keeps.
// From the title it goes to the lobby, plays the next level with the bot, and waits for the lobby
// again.
#include "engine/core/json.h"

#include <string>

namespace playtest {

// Answers {"ok", "won", "level", "error"?}; `windowId` is the X window to click into.
engine::Json DriveWindow(const std::string& stateFile, const std::string& windowId);

} // namespace playtest
