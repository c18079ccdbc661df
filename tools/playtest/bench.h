#pragma once
// playtest bench: the bot plays the busiest level in a real window while each frame is timed and
// counted, then a save and a bare loop drawing the same vertices are timed alike for comparison.
#include "engine/core/json.h"
#include "playtest/options.h"

namespace playtest {

// Tokyo's level 24: of Tokyo's levels, the one whose guests come fastest (ten in 52 s, a guest every
// 5.2 s, each with two orders on average), on a floor with most of Tokyo's stations to draw.
inline constexpr int kBenchHotel = 6, kBenchLevel = 24;

// What the bench asks of the game: the figures that must not be exceeded.
struct BenchTargets {
    double cpuP99Ms = 2;     // update and building the draw list, 99th percentile of the frames
    int drawCalls = 30;      // the frame with the most
    double overdraw = 3;     // pixels drawn over screen pixels, the frame with the most
    double frameRatio = 1.2; // a whole frame over a bare loop drawing the same vertices
    double saveRatio = 3;    // a save over a bare write, sync and rename of its bytes
    double rssMb = 300;      // peak resident memory
    double startMs = 500;    // from nothing to the first frame drawn, beyond fixed waits
    double sceneMs = 500;    // the slowest frame that loads or unloads a scene
};

// Plays the level in a window and answers the figures, with `missed` naming those over their
// target; `ok` only when the level was played, no unexpected error was logged and none was missed.
engine::Json RunBench(const CommonOptions& common, bool& ok);

} // namespace playtest
