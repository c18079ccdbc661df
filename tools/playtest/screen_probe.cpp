#include "playtest/screen_probe.h"

namespace playtest {

// The game has no UI toolkit yet, so nothing on screen can be tapped or read.
std::vector<TapTarget> Tappables() {
    return {};
}

std::vector<std::string> VisibleTexts() {
    return {};
}

} // namespace playtest
