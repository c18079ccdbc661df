#pragma once
// What a player sees and could tap now, with the state that app/ publishes, as one JSON object. The
// tools that drive the game read it: playtest in its own process, and a driver outside the window
// through the file that `brellow --state-file` keeps up to date.
#include "engine/core/json.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

class Game;

// The names of the entered states of the shown state machines (an empty state counting as none),
// then the class names of the open popups.
std::vector<std::string> OpenScreens(Game& game);

// `scene`, `screens`, `timeScale`, `time` (real seconds so far), `screen` ([w, h]), `taps` (name,
// centre x, y and size w, h in screen pixels), `texts`, `pictures` (what is drawn: `sprite`, centre
// `x`, `y` on the screen, the drawing object's `path`, `hud` for a canvas picture, and for a clock's
// ring its `fill` and `color`), `record`, `level`, `events`, `notifications`. Without `withEvents` it
// leaves out `events`, analytics so far, which only grow over a run: what plays by sight reads none.
engine::Json ScreenReport(Game& game, bool withEvents = true);

// Writes the report to `file` through a temporary file and a rename, so a reader never sees half of it.
void WriteScreenReport(Game& game, const std::filesystem::path& file);

} // namespace app
