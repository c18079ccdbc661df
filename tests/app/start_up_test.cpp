// The game from its first scene, run headless as it is shipped: no backend, so the splash screen comes
// at once; its play button takes taps only once the record has loaded, and leads to Paris through the
// loading screen.
#include "app/game.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"
#include "platform/audio.h"
#include "support.h"
#include "testpaths/test_paths.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// One run of the game on a given data folder. The folder decides what the game remembers, so the
// test empties it first to get a first launch.
struct GameRun {
    app::Game game;
    explicit GameRun(const fs::path& data) : game(Options(data)) {}
    // Static, because it is called while `game` is still being constructed. No first scene is
    // named, so the game begins where it does for a player.
    static app::GameOptions Options(const fs::path& data) {
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = testpaths::BakedAssets();
        o.dataDir = data;
        return o;
    }
    // Turns seconds into whole frames at the game's own rate: at 60 frames a second, 0.1 is 6
    // steps and 2.2 is 132.
    void Seconds(double s) {
        for (long i = 0; i < std::lround(s * game.options().fps); ++i)
            game.Step();
    }
    // Gives an empty name when no scene is active, so a comparison fails cleanly instead of
    // reading a null scene.
    std::string Active() {
        auto* scene = game.engine().activeScene();
        return scene ? scene->name() : "";
    }
    const engine::ui::Tappable* Find(const std::string& ending) {
        return app::test::FindTappable(game, ending);
    }
    void Tap(glm::vec2 at) { app::test::TapScreen(game, at); }
};

TEST(StartUp, FromBootThroughTheSplashToParis) {
    const fs::path data = fs::temp_directory_path() / ("brellow-start-up-" + std::to_string(::getpid()));
    fs::remove_all(data);
    engine::ResetErrorCounts();
    GameRun run(data);
    auto started = run.game.Start();
    ASSERT_TRUE(started) << started.error();

    run.Seconds(0.1);
    EXPECT_NE(run.game.engine().FindScene("Loading"), nullptr)
        << "no backend: the splash is asked for at once";
    EXPECT_EQ(run.Find("PlayButton"), nullptr);
    run.Seconds(2.2);
    EXPECT_EQ(run.Active(), "Splash");
    run.Seconds(2);
    EXPECT_EQ(run.game.engine().FindScene("Loading"), nullptr);
    const auto* play = run.Find("PlayButton");
    ASSERT_NE(play, nullptr) << "the record has loaded by now";
    auto& audio = static_cast<platform::RecordingAudio&>(run.game.audio());
    EXPECT_EQ(audio.sounding(), "sound/music/title");

    // Copied before the tap, because the pointer from Find is good only until the next lookup,
    // which comes right after it.
    const glm::vec2 at = play->center;
    run.Tap(at);
    EXPECT_EQ(run.Find("PlayButton"), nullptr) << "one tap, one switch";
    run.Seconds(2.3);
    EXPECT_EQ(run.Active(), "Hotel_1");
    run.Seconds(1.5);
    EXPECT_EQ(run.game.engine().FindScene("Loading"), nullptr);
    // The old scene must be gone as well as the loading screen, not just hidden behind the hotel.
    EXPECT_EQ(run.game.engine().FindScene("Splash"), nullptr);
    EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
    if (const char* dir = std::getenv("BRELLOW_SNAPSHOT_DIR")) {
        auto shot = run.game.Screenshot(fs::path(dir) / "hotel_1.png");
        EXPECT_TRUE(shot) << shot.error();
    }
    fs::remove_all(data);
}

} // namespace
