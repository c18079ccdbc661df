// The lobby's popup chain through the real screens: the win that finishes a hotel queues its
// announcement and then the change of hotel, which show one after the other, and the play button
// waits while popups are queued.
#include "../foundation/support.h"
#include "../simulation/templates.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/state_machine.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/register.h"
#include "screens/lobby/select_hotel_state.h"

namespace brellow::test {
namespace {

struct ScreenAssets {
    engine::TypeRegistry types;
    std::unique_ptr<engine::SceneLibrary> library;
    ScreenAssets() {
        engine::RegisterEngineComponents(types);
        RegisterCommonScreenComponents(types);
        RegisterLobbyComponents(types);
        RegisterLevelScreenComponents(types);
        types.Add<ButtonEffect>();
        types.Add<SkeletonGraphic>();
        types.Add<ButtonClickAudio>();
        library = std::make_unique<engine::SceneLibrary>(types);
        AddTemplateFolders(*library, {"screens"});
    }
};

// Paris with the lobby's screens, opened after the win of `won` (none: a plain return).
struct LobbyScreens : ScreenAssets, World {
    engine::ui::StateMachine* screens = nullptr;
    LobbyState* lobby = nullptr;
    explicit LobbyScreens(int done, int won, int coins) {
        auto& data = Boot();
        EXPECT_TRUE(library->Install(engine));
        data.gameData().levelsDoneByHotel[0] = done;
        auto& levels = *LevelDataController::Instance();
        levels.latestPassLevel = won ? levels.GetLevelData(1, won) : nullptr;
        levels.currentLevel = levels.GetLevelData(1, won ? won : done + 1);
        levels.totalCoinGain = coins;
        engine.RegisterScene("Hotel_1", [this](engine::Scene& scene) {
            engine.Instantiate(*library->FindTemplate("currency_canvas"), scene.CreateRoot("Bar"));
            engine.Instantiate(*library->FindTemplate("lobby"), scene.CreateRoot("Hotel"));
        });
        engine.LoadScene("Hotel_1");
        engine.SetActiveScene(engine.FindScene("Hotel_1"));
        lobby = engine.FindObjectOfType<LobbyState>();
        screens = lobby ? lobby->subStateMachine.Get() : nullptr;
    }
    QueuePopupController& queue() { return *QueuePopupController::Instance(); }
    void TapPlay() { lobby->playBtn->GetObject().GetComponent<OpenPlayPanel>()->OnClickPlay(); }
};

TEST(LobbyPopupChain, TheWinThatFinishesTheLastHotelAnnouncesItThenClosesTheMapBehindTheFog) {
    // Paris is the last hotel with levels: its 30th level is the one that would open the next.
    LobbyScreens w(30, 30, 120);
    ASSERT_NE(w.screens, nullptr);
    w.Frames(0.6);
    EXPECT_EQ(w.queue().Count(), 2) << "the announcement, then the change of hotel";
    w.TapPlay();
    EXPECT_EQ(w.screens->CurrentStateName(), "EmptyState") << "play waits behind the queued popups";
    w.Frames(1);
    ASSERT_EQ(w.screens->CurrentStateName(), "ComingSoonState");
    auto* soon = w.screens->CurrentState()->GetComponent<ComingSoonState>();
    ASSERT_TRUE(soon->popupHolder);
    soon->OnClickOk();
    soon->OnClickOk();
    w.Frames(0.4);
    EXPECT_EQ(w.screens->CurrentStateName(), "EmptyState");
    EXPECT_EQ(w.queue().Count(), 1) << "one tap, one release";
    w.Frames(0.5);
    EXPECT_TRUE(w.lobby->fog->activeSelf()) << "the same hotel: the fog closes the screens";
    w.Frames(AutoChangeWorld::LIFETIME + 0.2);
    EXPECT_EQ(w.queue().Count(), 0);
    EXPECT_FALSE(w.lobby->fog->activeSelf());
    EXPECT_EQ(w.engine.activeScene()->name(), "Hotel_1");
    EXPECT_EQ(LevelDataController::Instance()->currentLevel->id, 31);
    engine::AllowError("no skeleton \"person\""); // the start panel's outfit figure: no rigs in this world
    w.TapPlay();
    EXPECT_EQ(w.screens->CurrentStateName(), "PlayPanelState");
}

TEST(LobbyPopupChain, ALostLevelAnnouncesNothing) {
    LobbyScreens w(29, 0, -9);
    w.Frames(2);
    EXPECT_EQ(w.queue().Count(), 0);
    EXPECT_EQ(w.screens->CurrentStateName(), "EmptyState");
}

} // namespace
} // namespace brellow::test
