// The showcase scene, run headless as the game runs: a figure runs round a table and behind it.
#include "app/game.h"
#include "engine/nav/navigation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "testpaths/test_paths.h"
#include "testscenes/test_scenes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

fs::path Assets() {
    return testpaths::BakedAssets();
}

// A folder of its own for each run, so that runs side by side don't share files.
fs::path FreshFolder(const std::string& name) {
    // The process id separates runs side by side, and `name` separates the tests within one
    // process. Ids are reused, so a folder left by an earlier run is removed first.
    fs::path p = fs::temp_directory_path() / ("brellow-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

struct Size {
    int w, h;
};

TEST(Showcase, FigureRunsRoundTheTableAndBehindIt) {
    // The widths all differ, and the data folder and the snapshot's file name are built from the
    // width alone. Another size with a repeated width would share both.
    for (Size size : {Size{1024, 768}, Size{1280, 720}, Size{2520, 1080}}) {
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = Assets();
        o.dataDir = FreshFolder("showcase-" + std::to_string(size.w));
        o.width = size.w;
        o.height = size.h;
        o.firstScene = "Showcase";
        testscenes::AddTo(o);
        app::Game game(o);
        auto started = game.Start();
        ASSERT_TRUE(started) << started.error();
        auto* runner = game.engine().FindObject("Runner");
        ASSERT_NE(runner, nullptr);
        // Both start beyond the heights checked below, so the first frame replaces them.
        float highest = -10, lowest = 10;
        // Eight seconds of play at 60 frames a second, long enough for the figure to reach both
        // sides.
        for (int i = 0; i < 60 * 8; ++i) {
            game.Step();
            highest = std::max(highest, runner->Position().y);
            lowest = std::min(lowest, runner->Position().y);
        }
        EXPECT_GT(highest, 0.5f) << "reaches the far side of the table";
        EXPECT_LT(lowest, -1.5f) << "and the near side";

        // Open the panel by a real tap: the floor stops, the panel's clock still sweeps.
        std::optional<engine::ui::Tappable> open;
        // The target is copied out of the list, as its centre is needed again for the release,
        // after a frame has passed.
        for (auto& t : game.ui().events().Tappables())
            if (t.name == "Canvas/Open")
                open = t;
        ASSERT_TRUE(open);
        game.engine().input().Push(
            engine::PointerEvent{engine::PointerEvent::Kind::Down, 0, open->center, {}});
        // A frame between press and release lets the interface see them as two separate events.
        game.Step();
        game.engine().input().Push(engine::PointerEvent{engine::PointerEvent::Kind::Up, 0, open->center, {}});
        // Half a second for the panel to open and the pause to take hold before anything is
        // measured.
        for (int i = 0; i < 30; ++i)
            game.Step();
        EXPECT_EQ(game.engine().time().timeScale, 0);
        // From here the figure must not move at all, so the position is compared exactly. The ring
        // has to keep changing although the time scale is zero, which shows that it does not run
        // on scaled time.
        const glm::vec3 frozen = runner->Position();
        auto* ring = game.engine().FindObject("Ring")->GetComponent<engine::ui::Image>();
        const float before = ring->fillAmount;
        for (int i = 0; i < 30; ++i)
            game.Step();
        EXPECT_EQ(runner->Position(), frozen);
        EXPECT_NE(ring->fillAmount, before);
        // Pictures are written only when the variable names a folder; an ordinary run skips this.
        if (const char* dir = std::getenv("BRELLOW_SNAPSHOT_DIR")) {
            auto shot = game.Screenshot(fs::path(dir) / ("showcase_" + std::to_string(size.w) + ".png"));
            EXPECT_TRUE(shot) << shot.error();
        }
    }
}

} // namespace

namespace {
TEST(GameStart, DamagedPreferencesAreKeptAsideAndTheGameStarts) {
    // The preferences written next break off after a key, so they cannot be parsed. The inner
    // braces close the stream before the game reads the file.
    const fs::path data = FreshFolder("damaged-prefs");
    { std::ofstream(data / "prefs.json") << "{\"Music\": 1, \"Sound\": "; }
    app::GameOptions o;
    o.headless = true;
    o.assetsDir = Assets();
    o.dataDir = data;
    app::Game game(o);
    auto started = game.Start();
    ASSERT_TRUE(started) << started.error();
    game.Step();
    bool keptAside = false;
    // Only the beginning of the name is compared, so whatever follows "prefs.json.damaged" is
    // accepted.
    for (auto& entry : fs::directory_iterator(data))
        keptAside |= entry.path().filename().string().starts_with("prefs.json.damaged");
    EXPECT_TRUE(keptAside);
    // A changed value followed by Quit must leave a file under the usual name again, so the damage
    // does not stop later saves.
    game.preferences().SetInt("Music", 0);
    game.Quit();
    EXPECT_TRUE(fs::exists(data / "prefs.json"));
}
} // namespace
