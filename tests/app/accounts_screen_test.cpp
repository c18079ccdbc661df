// The accounts' screens in the running game: the sign-in sheet lists its accounts as buttons named after
// them and answers with the one tapped; the account overlay covers the lobby, and closing it after a
// first sign-in opens the reward panel on the 20 gems.
#include "app/game.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"
#include "foundation/save/data_controller.h"
#include "foundation/save/save_file.h"
#include "platform/desktop_sign_in.h"
#include "services/account/account_transaction_controller.h"
#include "services/account/facebook_controller.h"
#include "support.h"
#include "testpaths/test_paths.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using brellow::AccountTransactionController;

// One headless game with a data folder of its own. The members are initialised in the order
// declared, and that order matters: the options read data, and game refers to what own holds.
struct GameRun {
    fs::path data;
    std::unique_ptr<app::Game> own;
    app::Game& game;
    GameRun(int width, int height)
        : data(Folder()), own(std::make_unique<app::Game>(Options(data, width, height))), game(*own) {}
    ~GameRun() {
        own.reset(); // the game's last saves go before its folder
        fs::remove_all(data);
    }
    // The process id keeps parallel test processes apart and the counter keeps the games of one
    // process apart, so the three widths below get three folders. Leftovers under the same name
    // are removed, so each game starts without a save.
    static fs::path Folder() {
        static int n = 0;
        auto f = fs::temp_directory_path() /
                 ("brellow-accounts-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(f);
        return f;
    }
    // Static because the constructor calls it while the members are still being initialised.
    static app::GameOptions Options(const fs::path& data, int width, int height) {
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = testpaths::BakedAssets();
        o.dataDir = data;
        o.width = width;
        o.height = height;
        return o;
    }
    // Counts frames, not wall-clock time: at 60 fps, 4.5 seconds are 270 steps, however long they
    // take to run.
    void Seconds(double s) {
        for (long i = 0; i < std::lround(s * game.options().fps); ++i)
            game.Step();
    }
    // The tests read nullptr as not there to be tapped, which includes a button covered by
    // something else.
    const engine::ui::Tappable* Find(const std::string& ending) {
        return app::test::FindTappable(game, ending);
    }
    void Tap(glm::vec2 at) { app::test::TapScreen(game, at); }
    // Takes a picture only when BRELLOW_SNAPSHOT_DIR is set. The width is part of the name, as in
    // account_sheet_960.png, so the sizes don't overwrite each other.
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("BRELLOW_SNAPSHOT_DIR")) {
            auto shot =
                game.Screenshot(fs::path(dir) / (name + "_" + std::to_string(game.options().width) + ".png"));
            EXPECT_TRUE(shot) << shot.error();
        }
    }
};

TEST(AccountScreens, TheSheetAndTheOverlayOverTheLobby) {
    // At a height of 720 these widths are 4:3, 16:9 and 21:9 screens.
    for (auto [width, height] : {std::pair{960, 720}, std::pair{1280, 720}, std::pair{1680, 720}}) {
        SCOPED_TRACE(width);
        // Cleared before the game is built, so that errors during its start count in the check at
        // the end and those of the run before don't.
        engine::ResetErrorCounts();
        GameRun run(width, height);
        auto started = run.game.Start();
        ASSERT_TRUE(started) << started.error();
        run.Seconds(4.5);
        const auto* play = run.Find("PlayButton");
        ASSERT_NE(play, nullptr);
        run.Tap(play->center);
        run.Seconds(6);

        auto chooser = platform::OpenSheetChooser();
        // The answer stays open until an account is tapped, so frames can run in between to show
        // the sheet.
        auto answer = chooser->Choose("Sign in", {{"acct-a", "Tester A"}, {"acct-b", "Tester B"}});
        run.Seconds(0.6);
        run.Shot("account_sheet");
        ASSERT_NE(run.Find("Tester A"), nullptr);
        const auto* b = run.Find("Tester B");
        ASSERT_NE(b, nullptr);
        run.Tap(b->center);
        ASSERT_TRUE(answer.Ready());
        // The answer is the account's id, not the name on its button.
        EXPECT_EQ(answer.Value(), std::optional<std::string>("acct-b"));
        run.Seconds(0.2);
        EXPECT_EQ(run.Find("Tester A"), nullptr) << "the sheet is gone once answered";

        auto* overlay = AccountTransactionController::Instance();
        ASSERT_NE(overlay, nullptr) << "the boot scene holds the overlay";
        overlay->OpenTransactionOverlay();
        overlay->ShowStatus("Logged in successful", "Data has saved");
        // Set by hand in place of a real first sign-in, and before CloseOverlay, after which the
        // reward is expected.
        overlay->isFirstTimeLoggedIn = true;
        run.Seconds(0.6);
        run.Shot("account_overlay");
        // PlayButton is looked up again because the lobby has one too; not finding it shows that
        // taps no longer reach the lobby.
        EXPECT_EQ(run.Find("PlayButton"), nullptr) << "the overlay covers the lobby";
        overlay->CloseOverlay();
        run.Seconds(4); // the gift box shakes and opens first
        EXPECT_NE(run.Find("CollectButton"), nullptr) << "the first-login reward opens on the reward panel";
        run.Shot("account_reward");
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
    }
}

// Without a network the sign-in fails on the overlay at once, a double tap closes it, and the hotel
// comes back with the record as it was.
TEST(AccountScreens, ASignInWithoutANetworkFailsOnTheOverlayAndLosesNothing) {
    engine::ResetErrorCounts();
    GameRun run(1280, 720);
    ASSERT_TRUE(run.game.Start());
    run.Seconds(4.5);
    const auto* play = run.Find("PlayButton");
    ASSERT_NE(play, nullptr);
    run.Tap(play->center);
    run.Seconds(6);
    auto& data = brellow::DataController::Required();
    // Seven gems make the record differ from a fresh one, so a record that was reset on the way
    // would fail the comparison at the end.
    data.AddGem(7);
    // Taken as text before the sign-in, so later changes to the live record can't alter it.
    const std::string before = brellow::GameDataJson(data.gameData());

    brellow::FacebookController::Instance()->LoginWithFaceBook();
    run.Seconds(0.5);
    auto* overlay = AccountTransactionController::Instance();
    EXPECT_EQ(overlay->title, brellow::FacebookController::LOGIN_FAILED);
    EXPECT_TRUE(overlay->closer.autoClose) << "a status makes it closable at once";
    run.Shot("account_failed");
    // Both taps land in the middle of the 1280 by 720 screen, with no extra frames run between
    // them, to count as a double tap.
    run.Tap({640, 360});
    run.Tap({640, 360});
    EXPECT_FALSE(overlay->isOverlayActive);
    // Gives the hotel time to come back before the scene's name is read.
    run.Seconds(6);
    EXPECT_EQ(run.game.engine().activeScene()->name(), "Hotel_1");
    // The controller is asked for again here instead of using the reference taken before the hotel
    // came back.
    EXPECT_EQ(brellow::GameDataJson(brellow::DataController::Required().gameData()), before);
    EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
}

} // namespace
