#pragma once
// What a player sees and could tap now, with the state that app/ publishes, as one JSON object. The
// tools that drive the game read it: playtest in its own process, and a driver outside the window
// through the file that `brellow --state-file` keeps up to date.
#include "engine/core/json.h"
#include "engine/ui/ui_system.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace app {

class Game;

// A picture drawn now: its sprite, its centre on the screen (to a tenth of a pixel, as the report
// gives it), and the object that draws it.
struct ScreenPicture {
    std::string sprite;
    glm::vec2 at{0, 0};
    std::string path;
    bool hud = false;            // drawn on a canvas rather than in the world
    bool ring = false;           // a clock's ring, with its fill and colour
    float fill = -1;             // a clock's ring: the part of a turn shown; -1 for any other picture
    glm::vec4 color{1, 1, 1, 1}; // a clock's ring: its tint
};

// The report's `pictures`, as they are, for a reader in this process that would only read them back
// out of JSON.
std::vector<ScreenPicture> ScreenPictures(Game& game);

// The names of the entered states of the shown state machines (an empty state counting as none),
// then the class names of the open popups.
std::vector<std::string> OpenScreens(Game& game);

// The report's `record`: the live record, or {} before the data controller holds one.
engine::Json ScreenRecord();

// The parts of a report that a reader may go without.
struct ReportParts {
    bool events = true;   // analytics so far, which only grow over a run: what plays by sight reads none
    bool pictures = true; // for a reader that takes them from ScreenPictures
    bool record = true;   // for a reader that takes it from ScreenRecord, when it needs it
    // `notifications`, `inhouse` and `share`: what the services were asked for, which playing by
    // sight never reads.
    bool services = true;
    // Off: the UI is read as the last frame laid it out, for a reader that knows nothing has run since.
    bool freshLayout = true;
};

// `scene`, `screens`, `timeScale`, `time` (real seconds so far), `screen` ([w, h]), `taps` (name,
// centre x, y and size w, h in screen pixels), `texts`, `pictures` (what is drawn: `sprite`, centre
// `x`, `y` on the screen, the drawing object's `path`, `hud` for a canvas picture, and for a clock's
// ring its `fill` and `color`), `record`, `level`, `events`, `notifications`, less the parts that
// `parts` leaves out. With `taps` set, also hands over the report's taps as they are (centres and
// sizes rounded as the report gives them), for a reader in this process that would only read them
// back out of JSON.
engine::Json ScreenReport(Game& game, ReportParts parts = {},
                          std::vector<engine::ui::Tappable>* taps = nullptr);

// Writes the report to `file` through a temporary file and a rename, so a reader never sees half of it.
void WriteScreenReport(Game& game, const std::filesystem::path& file);

} // namespace app
