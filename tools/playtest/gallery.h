#pragma once
// playtest gallery DIR: a picture of every screen and popup at 4:3, 16:9 and 21:9, and of the hotel
// in mid-level, each looked over for text that doesn't fit its box, things cut off by the screen's
// edge, texts or buttons over each other, and panels that show nothing.
//
// What it opens comes from the templates of assets/templates/screens, so a new screen joins by itself:
// a template that the hotel scene holds has each state of its lobby machines entered in turn (the
// level's states are shot as a played level reaches them); any other template is copied over the
// idle lobby on a canvas of its own, shot, and removed.
#include "engine/core/json.h"
#include "playtest/options.h"

#include <string>
#include <vector>

namespace engine {
class Engine;
class Object;
namespace ui {
class UiSystem;
}
} // namespace engine

namespace playtest {

struct ShotProblem {
    const char* kind; // overflows, cutOff, overlaps or empty
    std::string path; // of the object at fault
    std::string what;
};

// What the screen as now laid out shows wrong; `opened` is what was opened for the picture (nullptr:
// the whole screen), which must show something and which may cover the rest. `under`, when given, is
// the panel that `opened` was opened over, which covers the rest in its turn.
std::vector<ShotProblem> LookOver(engine::Engine& engine, engine::ui::UiSystem& ui,
                                  const engine::Object* opened, const engine::Object* under = nullptr);

// Answers {"ok", "shots", "overflows", "cutOff", "overlaps", "empty"}; `ok` is false when any
// picture shows a problem or the game logged an error nobody expected.
engine::Json ShootGallery(const std::string& dir, const CommonOptions& common, bool& ok);

} // namespace playtest
