// The tester's tools in Paris as the game loads them: win now on a coin goal, the level jumps with
// and without the after-win popups, the wipe of every save and setting, and the upgrade extremes.
#include "app/game.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "foundation/save/data_controller.h"
#include "foundation/save/save_file.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "platform/files.h"
#include "screens/settings/cheat_button.h"
#include "services/backend/firebase_service_controller.h"
#include "simulation/level/game_controller.h"
#include "support.h"
#include "testpaths/test_paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using brellow::CheatButton;
using brellow::GameController;
using brellow::LevelDataController;

// Paris on a tester's device, from its lobby or with one level started, stepped at 60 frames a second.
struct TesterParis {
    // Held by pointer so that the constructor can set up the flag and the folder before the game
    // exists, and the destructor can end the game before the folder goes.
    std::unique_ptr<app::Game> game;
    fs::path folder;
    explicit TesterParis(int level = 0) {
        engine::ResetErrorCounts();
        // The flag is static and shared by the whole process. It is set before the game is built,
        // so that anything reading it during the start sees a tester, and again after Start,
        // whatever the start did to it.
        brellow::FirebaseServiceController::isTester = true;
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = testpaths::BakedAssets();
        folder = fs::temp_directory_path() / ("brellow-tester-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        o.dataDir = folder;
        o.firstScene = level ? "Hotel_1" : "Boot"; // a level at once, or the game's own start
        // Zero stands for no level, and then the game runs from its boot scene to the title.
        o.level = level;
        game = std::make_unique<app::Game>(o);
        auto started = game->Start();
        EXPECT_TRUE(started) << started.error();
        brellow::FirebaseServiceController::isTester = true;
    }
    ~TesterParis() {
        // The order matters. The game ends first, so nothing it writes on closing can bring the
        // folder back, and errors logged while closing still count in the check below. The flag is
        // cleared so that later tests do not start as testers.
        game.reset();
        brellow::FirebaseServiceController::isTester = false;
        fs::remove_all(folder);
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0) << "an error nobody expected was logged";
    }
    void Run(double seconds) { app::test::RunFor(*game, seconds); }
    template <class P>
    bool RunUntil(P done, double seconds) {
        return app::test::RunUntil(*game, done, seconds);
    }
    CheatButton* Tools() { return game->engine().FindObjectOfType<CheatButton>(true); }
    engine::ui::Button* TitlePlay() {
        // Gives nullptr until the splash scene is there, holds the button and shows it, so callers
        // can also use it to ask whether the title is ready.
        auto* splash = game->engine().FindScene("Splash");
        auto* play = splash ? splash->Find("SplashCanvas/PlayButton") : nullptr;
        return play && play->activeInHierarchy() ? play->GetComponent<engine::ui::Button>() : nullptr;
    }
    // From the title screen's play button to the hotel's lobby.
    bool FromTitle() {
        // Both conditions are needed: the button must be on show, and the current level must be
        // known, since that is what the button leads to.
        auto ready = [this] {
            auto* levels = LevelDataController::Instance();
            return TitlePlay() != nullptr && levels && levels->currentLevel;
        };
        if (!RunUntil(ready, 15))
            return false;
        // Calls the button's handler directly, so the button's place on screen does not matter.
        TitlePlay()->onClick.Invoke();
        return InLobby();
    }
    bool InLobby() {
        return RunUntil(
            [this] {
                // Looked up afresh on each frame, because the controller and the tools arrive with
                // the hotel's scene and its state machine may come later still. Each test for null
                // guards the one after it.
                auto* g = GameController::Instance();
                return Tools() && g && g->mainStateMachine &&
                       g->mainStateMachine->CurrentStateName() == "LobbyState";
            },
            30);
    }
    brellow::GameData& record() { return brellow::DataController::Required().gameData(); }
    // Needs the level controller to exist, so call it only after FromTitle or a similar wait has
    // succeeded.
    LevelDataController& levels() { return *LevelDataController::Instance(); }
    void Type(engine::Ref<engine::ui::InputField>& field, const std::string& text) {
        field.Get()->SetText(text);
    }
};

TEST(TesterTools, WinNowEndsACoinLevelAsWonWithItsGoalReached) {
    TesterParis paris(1);
    // Wait until the level is really in play; the tool is meant to end a running level.
    ASSERT_TRUE(paris.RunUntil(
        [] { return GameController::Instance() && GameController::Instance()->InPlay(); }, 20));
    auto& level = *GameController::Instance();
    // The rest sets and reads the coin count, which makes sense only if this level's goal is
    // coins.
    ASSERT_EQ(level.currentLevel->objectiveId, 0);
    // Well short of the goal, so that reaching it below must be the tool's doing. A goal of 100
    // would start from 33.
    level.coinGain = level.currentLevel->objective / 3;
    ASSERT_NE(paris.Tools(), nullptr);
    EXPECT_TRUE(paris.Tools()->GetObject().activeSelf()) << "a tester's device shows the tools";
    paris.Tools()->OnClickCheat();
    EXPECT_EQ(level.coinGain, level.currentLevel->objective);
    ASSERT_TRUE(paris.RunUntil([&] { return level.mainStateMachine->CurrentStateName() == "WinState"; }, 5));
}

TEST(TesterTools, GoToLevelSetsTheProgressAndOpensThatHotel) {
    // Each pass builds a new game on an emptied folder, so the second jump does not start from the
    // first one's progress.
    for (bool afterWin : {false, true}) {
        SCOPED_TRACE(afterWin);
        TesterParis paris;
        ASSERT_TRUE(paris.FromTitle());
        auto& tools = *paris.Tools();
        // Hotels and levels are numbered from 1 here, but `levelsDoneByHotel` counts from 0: hotel
        // 1 is entry 0.
        const int paris_levels = paris.levels().GetTotalHotelLevels(1);
        // An empty level field: nothing happens.
        paris.Type(tools.hotelText, "2");
        tools.OnClickGoToLevel();
        paris.Run(0.3);
        // The hotel field alone is filled in, so progress must stay at zero even after some
        // frames.
        EXPECT_EQ(paris.record().levelsDoneByHotel.at(0), 0);
        paris.Type(tools.levelText, "1");
        // Jumping to level 1 of hotel 2 means that every level of hotel 1 is done and none of any
        // later hotel. If hotel 1 had 40 levels, the entries would read 40, 0, 0 and so on.
        afterWin ? tools.OnClickGoToLevelAfterWin() : tools.OnClickGoToLevel();
        auto& done = paris.record().levelsDoneByHotel;
        EXPECT_EQ(done.at(0), paris_levels);
        for (size_t h = 1; h < done.size(); ++h)
            EXPECT_EQ(done[h], 0) << h;
        // The level to play and the latest one reached must agree, or the lobby would offer a
        // different level from the one asked for.
        EXPECT_EQ(paris.levels().currentLevel, paris.levels().GetLevelData(2, 1));
        EXPECT_EQ(paris.levels().GetLatestLevel(), paris.levels().GetLevelData(2, 1));
        if (afterWin) {
            // The jump with popups poses as a win just before the target: the last level of hotel
            // 1, with a gain of 100 coins. The plain jump leaves no passed level behind, so there
            // is nothing to celebrate.
            EXPECT_EQ(paris.levels().latestPassLevel, paris.levels().GetLevelData(1, paris_levels));
            EXPECT_EQ(paris.levels().totalCoinGain, 100);
        } else {
            EXPECT_EQ(paris.levels().latestPassLevel, nullptr);
        }
        // The active scene can be null while the hotels change, so it is tested before its name is
        // read.
        ASSERT_TRUE(paris.RunUntil(
            [&] {
                return paris.game->engine().activeScene() &&
                       paris.game->engine().activeScene()->name() == "Hotel_2";
            },
            10));
        // The jump was saved before the hotel changed.
        auto saved = platform::ReadFile(paris.folder / "data.dat");
        // Reads the record back from disk and decodes it into a separate object, so the checks
        // below cannot pass on the values in memory.
        ASSERT_TRUE(saved);
        brellow::GameData kept;
        std::string problem;
        ASSERT_TRUE(brellow::DecodeSaveFile(*saved, brellow::DataController::Required().KEY, kept, problem))
            << problem;
        EXPECT_EQ(kept.levelsDoneByHotel.at(0), paris_levels);
        EXPECT_EQ(kept.levelsDoneByHotel.at(1), 0);
    }
}

TEST(TesterTools, UpgradesGoToTheirExtremesAndResetWipesTheFolder) {
    TesterParis paris;
    ASSERT_TRUE(paris.FromTitle());
    auto& tools = *paris.Tools();
    auto& items = paris.record().items;
    // With no items the loops below would pass without checking anything.
    ASSERT_FALSE(items.empty());
    auto& hotels = *brellow::HotelDataController::Instance();
    // An item's top level equals its number of upgrade prices: with three prices it ends at level
    // 3. Clearing takes it back to 1, not 0.
    tools.OnClickMaxUpgrade();
    for (auto& item : items)
        EXPECT_EQ(item.level, int(hotels.GetItemDataById(item.id)->upgradePrices.size())) << item.id;
    tools.OnClickClearUpgrade();
    for (auto& item : items)
        EXPECT_EQ(item.level, 1) << item.id;

    paris.Type(tools.gemAdd, "25");
    // Taken just before the call, so the check holds whatever a new record starts with.
    const int gems = paris.record().gem;
    tools.OnClickAddGem();
    EXPECT_EQ(paris.record().gem, gems + 25);

    // Progress, a setting and the files of other records, then the wipe.
    paris.record().levelsDoneByHotel[0] = 7;
    // Progress and the setting are both written out before the wipe, so that it has files to deal
    // with and not only values in memory.
    brellow::DataController::Required().SaveData();
    paris.game->preferences().SetInt("music_audio", 0);
    paris.game->preferences().Flush();
    // Only the presence of these two files is checked, so their content does not matter.
    ASSERT_TRUE(platform::WriteFileAtomic(paris.folder / "ads_data.dat", "{}"));
    ASSERT_TRUE(platform::WriteFileAtomic(paris.folder / "ads_inhouse_data.dat", "{}"));
    tools.OnClickResetData();
    EXPECT_FALSE(fs::exists(paris.folder / "ads_data.dat"));
    EXPECT_FALSE(fs::exists(paris.folder / "ads_inhouse_data.dat"));
    EXPECT_FALSE(paris.game->preferences().HasKey("music_audio"));
    // The level is back to the first as soon as the call returns, before another frame is run.
    EXPECT_EQ(paris.levels().currentLevel, paris.levels().GetLevelData(1, 1));
    ASSERT_TRUE(paris.InLobby());
    // The record is fetched again after the lobby is reached, and the 7 set above must be gone.
    // Had the wipe cleared only the files, the value in memory would still show here.
    EXPECT_EQ(paris.record().levelsDoneByHotel.at(0), 0);
    EXPECT_EQ(paris.levels().GetLatestLevel(), paris.levels().GetLevelData(1, 1));
}

} // namespace
