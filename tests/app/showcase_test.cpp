// The showcase scene, run headless as the game runs: a figure runs round a table and behind it.
#include "app/game.h"
#include "engine/nav/navigation.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;

fs::path Assets() {
    return fs::path(BRELLOW_BAKED_ASSETS);
}

struct Size {
    int w, h;
};

TEST(Showcase, FigureRunsRoundTheTableAndBehindIt) {
    for (Size size : {Size{1024, 768}, Size{1280, 720}, Size{2520, 1080}}) {
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = Assets();
        o.dataDir = fs::temp_directory_path() / ("brellow-showcase-" + std::to_string(size.w));
        o.width = size.w;
        o.height = size.h;
        o.firstScene = "Showcase";
        app::Game game(o);
        auto started = game.Start();
        ASSERT_TRUE(started) << started.error();
        auto* runner = game.engine().FindObject("Runner");
        ASSERT_NE(runner, nullptr);
        float highest = -10, lowest = 10;
        for (int i = 0; i < 60 * 8; ++i) {
            game.Step();
            highest = std::max(highest, runner->Position().y);
            lowest = std::min(lowest, runner->Position().y);
        }
        EXPECT_GT(highest, 0.5f) << "reaches the far side of the table";
        EXPECT_LT(lowest, -1.5f) << "and the near side";
        if (const char* dir = std::getenv("BRELLOW_SNAPSHOT_DIR")) {
            auto shot = game.Screenshot(fs::path(dir) / ("showcase_" + std::to_string(size.w) + ".png"));
            EXPECT_TRUE(shot) << shot.error();
        }
    }
}

} // namespace
