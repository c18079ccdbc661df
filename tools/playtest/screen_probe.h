#pragma once
// What the screen offers a player now, read from the UI toolkit: the things a tap would reach and the
// strings on show.
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace playtest {

struct TapTarget {
    std::string name; // the object's path
    glm::vec2 center; // screen pixels, y down
    glm::vec2 size;
};

// Each thing a tap would reach now: shown, interactable and not covered at its centre.
std::vector<TapTarget> Tappables();
// The strings on screen now, in drawing order.
std::vector<std::string> VisibleTexts();

} // namespace playtest
