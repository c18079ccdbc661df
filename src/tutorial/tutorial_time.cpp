/*
 * Keeps a list of holders and sets the engine's time scale to 0 while it has entries. If A and B
 * both hold, A's release changes nothing and B's sets the scale to 1. Holders are only compared as
 * addresses.
 */
#include "tutorial/tutorial_time.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <vector>

namespace brellow {
namespace {

struct Holds {
    const engine::Engine* engine = nullptr; // the holds belong to one run of the game
    std::vector<const void*> holders;
    bool stoppedBefore = false; // the time scale was already 0 when the first hold came
};

Holds& Current() {
    static Holds holds;
    // The static outlives an engine, so a new engine starts with an empty list.
    auto* engine = &engine::Engine::Get();
    if (holds.engine != engine)
        holds = Holds{engine, {}, false};
    return holds;
}

} // namespace

void TutorialTime::Hold(const void* holder) {
    auto& h = Current();
    if (std::find(h.holders.begin(), h.holders.end(), holder) != h.holders.end())
        return;
    auto& time = engine::Engine::Get().time();
    // Read before the scale is set to 0 below, or it would always be true.
    if (h.holders.empty())
        h.stoppedBefore = time.timeScale == 0;
    h.holders.push_back(holder);
    time.timeScale = 0;
}

void TutorialTime::Release(const void* holder) {
    auto& h = Current();
    auto it = std::find(h.holders.begin(), h.holders.end(), holder);
    // A step that never held time must not restart a stopped game.
    if (it == h.holders.end())
        return;
    h.holders.erase(it);
    if (h.holders.empty() && !h.stoppedBefore)
        engine::Engine::Get().time().timeScale = 1;
}

bool TutorialTime::Holds(const void* holder) {
    auto& h = Current();
    return std::find(h.holders.begin(), h.holders.end(), holder) != h.holders.end();
}

int TutorialTime::Holders() {
    return static_cast<int>(Current().holders.size());
}

} // namespace brellow
