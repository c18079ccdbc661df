// The lobby's popup chain through the real screens: the win that finishes a hotel queues its
// announcement, then the change of hotel, then the subscribe page, which show one after the other,
// and the play button waits while popups are queued.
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
#include "monetization/store/register.h"
#include "screen_types.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/popups/popups.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/register.h"
#include "screens/lobby/select_hotel_state.h"
#include "screens/lobby/subscribe/subscribe_state.h"
#include "screens/settings/register.h"
#include "screens/shop/register.h"

namespace brellow::test {
namespace {

// A hotel with the lobby's screens, opened after the win of `won` (none: a plain return), with
// `done` of its levels passed and every hotel before it complete.
struct LobbyScreens : ScreenAssets, World {
    engine::ui::StateMachine* screens = nullptr;
    LobbyState* lobby = nullptr;
    LobbyScreens(int hotel, int done, int won, int coins) {
        auto& data = Boot();
        EXPECT_TRUE(library->Install(engine));
        auto& levels = *LevelDataController::Instance();
        for (int h = 1; h < hotel; ++h)
            data.gameData().levelsDoneByHotel[static_cast<size_t>(h) - 1] = levels.GetTotalHotelLevels(h);
        data.gameData().levelsDoneByHotel[static_cast<size_t>(hotel) - 1] = done;
        levels.latestPassLevel = won ? levels.GetLevelData(hotel, won) : nullptr;
        levels.currentLevel = levels.GetLevelData(hotel, won ? won : done + 1);
        levels.totalCoinGain = coins;
        engine.RegisterScene("Hotel_" + std::to_string(hotel), [this](engine::Scene& scene) {
            engine.Instantiate(*library->FindTemplate("currency_canvas"), scene.CreateRoot("Bar"));
            engine.Instantiate(*library->FindTemplate("lobby"), scene.CreateRoot("Hotel"));
        });
        const std::string scene = "Hotel_" + std::to_string(hotel);
        engine.LoadScene(scene);
        engine.SetActiveScene(engine.FindScene(scene));
        lobby = engine.FindObjectOfType<LobbyState>();
        screens = lobby ? lobby->subStateMachine.Get() : nullptr;
    }
    QueuePopupController& queue() { return *QueuePopupController::Instance(); }
    template <class P>
    bool RunUntil(P done, double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            if (done())
                return true;
            Frames(1.0 / 30);
        }
        return done();
    }
    void TapPlay() { lobby->playBtn->GetObject().GetComponent<OpenPlayPanel>()->OnClickPlay(); }
};

TEST(LobbyPopupChain, TheWinThatFinishesTheLastHotelAnnouncesItThenClosesTheMapBehindTheFog) {
    // Tokyo is the last hotel: its 40th level, its requirement, is the one that would open the next.
    LobbyScreens w(6, 40, 40, 120);
    ASSERT_NE(w.screens, nullptr);
    w.Frames(0.6);
    EXPECT_EQ(w.queue().Count(), 3) << "the announcement, the change of hotel, the subscribe page";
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
    EXPECT_EQ(w.queue().Count(), 2) << "one tap, one release";
    w.Frames(0.5);
    EXPECT_TRUE(w.lobby->fog->activeSelf()) << "the same hotel: the fog closes the screens";
    w.Frames(AutoChangeWorld::LIFETIME + 0.2);
    EXPECT_FALSE(w.lobby->fog->activeSelf());
    // Last, the subscribe page with the queue's holder, which it removes as it closes.
    ASSERT_TRUE(w.RunUntil([&] { return w.screens->CurrentStateName() == "SubscribeState"; }, 3));
    auto* page = w.screens->CurrentState()->GetComponent<SubscribeState>();
    ASSERT_TRUE(page->popupHolder);
    EXPECT_EQ(w.queue().Count(), 1);
    page->OnClickCloseBtn();
    w.Frames(0.4);
    EXPECT_EQ(w.queue().Count(), 0);
    EXPECT_EQ(w.screens->CurrentStateName(), "EmptyState");
    EXPECT_EQ(w.engine.activeScene()->name(), "Hotel_6");
    EXPECT_EQ(LevelDataController::Instance()->currentLevel->id, 40);
    engine::AllowError("no skeleton \"person\""); // the start panel's outfit figure: no rigs in this world
    w.TapPlay();
    EXPECT_EQ(w.screens->CurrentStateName(), "EmptyState") << "every hotel is complete: nothing to play";
}

// A screen that changed the currency bar gives it back however it is left: by its own button or by
// its machine going back to the empty state (a change of screen, a scene that goes).
TEST(LobbyScreens, WhatChangesTheCurrencyBarGivesItBackHoweverItIsLeft) {
    LobbyScreens w(1, 13, 0, 0);
    ASSERT_NE(w.screens, nullptr);
    w.Frames(0.6);
    auto& bar = *CurrencyState::Instance();
    const auto before = bar.stateQueue();
    for (const char* screen : {"SelectHotelState", "UpgradePanelState", "NewHotelState", "ComingSoonState"}) {
        SCOPED_TRACE(screen);
        w.screens->EnterStateByName(screen);
        w.Frames(0.3);
        EXPECT_EQ(bar.stateQueue().size(), before.size() + 1);
        w.screens->EnterState(0);
        w.Frames(0.3);
        EXPECT_EQ(bar.stateQueue(), before);
    }
}

// The rating request comes with the win that makes level 13 of Paris the next one, once it is the queue's
// turn, and never once the player has rated or after a loss.
TEST(LobbyPopupChain, TheWinBeforeParisLevelThirteenAsksForARating) {
    struct Case {
        int won, coins;
        bool rated, asked;
    };
    // The popup opens with the panels' clips, which this world doesn't load by itself.
    std::string error;
    ASSERT_TRUE(engine::AnimationLibrary::Current().LoadFolder(
        (test::SourceDir() / "assets/animations").string(), error))
        << error;
    for (const Case& c : {Case{12, 60, false, true}, Case{12, 60, true, false}, Case{0, -9, false, false}}) {
        SCOPED_TRACE(c.won);
        SCOPED_TRACE(c.rated);
        LobbyScreens w(1, 12, c.won, c.coins);
        if (c.rated)
            w.prefs.SetInt(RatePanel::RATE_US, 1);
        ASSERT_NE(w.lobby, nullptr);
        ASSERT_TRUE(w.lobby->ratePrefab) << "the lobby holds its rating request";
        auto shownRating = [&] {
            std::vector<RatePanel*> panels;
            w.queue().GetObject().GetComponentsInChildren<RatePanel>(panels, false);
            return panels.size();
        };
        // Whatever else the win opened goes first, each closed as it shows.
        const bool shown = w.RunUntil(
            [&] {
                if (shownRating() > 0)
                    return true;
                if (w.screens->CurrentState() && w.screens->CurrentStateName() != "EmptyState")
                    w.screens->EnterState(0);
                if (auto* head = w.queue().Head();
                    head && head->activeSelf() && !head->GetComponent<RatePanel>())
                    w.engine.Destroy(head);
                return false;
            },
            6);
        EXPECT_EQ(shown, c.asked);
    }
}

TEST(LobbyPopupChain, ALostLevelAnnouncesNothing) {
    LobbyScreens w(1, 29, 0, -9);
    w.Frames(2);
    EXPECT_EQ(w.queue().Count(), 0);
    EXPECT_EQ(w.screens->CurrentStateName(), "EmptyState");
}

} // namespace
} // namespace brellow::test
