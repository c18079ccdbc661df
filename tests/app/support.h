#pragma once
// Small helpers shared by the tests that run the whole game.
#include "app/game.h"
#include "engine/ui/ui_system.h"

#include <string>
#include <vector>

namespace app::test {

// The tap target on screen now whose name ends with `ending`; nullptr when there is none. It stays
// good until the next call.
inline const engine::ui::Tappable* FindTappable(Game& game, const std::string& ending) {
    static std::vector<engine::ui::Tappable> taps;
    taps = game.ui().events().Tappables();
    for (auto& t : taps)
        if (t.name.size() >= ending.size() &&
            t.name.compare(t.name.size() - ending.size(), ending.size(), ending) == 0)
            return &t;
    return nullptr;
}

// A finger's tap at `at`: down and up, a frame each.
inline void TapScreen(Game& game, glm::vec2 at) {
    for (auto kind : {engine::PointerEvent::Kind::Down, engine::PointerEvent::Kind::Up}) {
        engine::PointerEvent e;
        e.kind = kind;
        e.position = at;
        game.engine().input().Push(e);
        game.Step();
    }
}

// `seconds` of the game at 60 frames a second.
inline void RunFor(Game& game, double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i)
        game.Step();
}

// Steps the game at 60 frames a second until `done()` holds, for `seconds` at most; whether it held.
template <class P>
bool RunUntil(Game& game, P done, double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
        if (done())
            return true;
        game.Step();
    }
    return done();
}

} // namespace app::test
