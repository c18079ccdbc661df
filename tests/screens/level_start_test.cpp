// The level start panel, its outfit selector and boost toggles, and the HUD of the level in play,
// built from their real templates over the foundation's save: what Play spends and starts, the
// gift-box bar, which outfits let Play work, what a toggle picks, and what the HUD shows of the
// clock, the guests and the goal.
#include "../simulation/templates.h"
#include "engine/anim/animation_library.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "engine/ui/ui_system.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/skin_data.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "monetization/store/register.h"
#include "screen_types.h"
#include "screens/common/register.h"
#include "screens/level/play_panel_state.h"
#include "screens/level/play_state.h"
#include "screens/level/register.h"
#include "screens/level/skin_controller.h"
#include "screens/lobby/register.h"
#include "screens/settings/register.h"
#include "screens/shop/register.h"
#include "simulation/energy/energy_buff_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"

using namespace brellow;
using namespace brellow::test;

namespace {

struct LevelStartAssets {
    engine::TypeRegistry types;
    std::unique_ptr<engine::SceneLibrary> library;
    LevelStartAssets() {
        RegisterScreenTypes(types);
        RegisterSimulationComponents(types);
        RegisterViewTypes(types);
        library = std::make_unique<engine::SceneLibrary>(types);
        AddTemplateFolders(*library, {"screens", "tutorial", "kit"});
        std::string error;
        if (!engine::AnimationLibrary::Current().LoadFolder((SourceDir() / "assets/animations").string(),
                                                            error))
            ADD_FAILURE() << error;
    }
};

// A hotel scene whose main machine runs from the lobby (with the start panel among its screens,
// beside an energy refill state) to the target screen and the HUD, over a level controller.
struct ScreensWorld : LevelStartAssets, World {
    DataController& data;
    LevelDataController& levels;
    GameController* game = nullptr;
    engine::ui::StateMachine* main = nullptr;
    engine::ui::StateMachine* sub = nullptr;
    PlayPanelState* panel = nullptr;
    PlayState* hud = nullptr;

    explicit ScreensWorld(int level = 5, int levelsDone = 4)
        : data(Boot()), levels(*LevelDataController::Instance()) {
        EXPECT_TRUE(library->Install(engine));
        data.gameData().levelsDoneByHotel = {levelsDone};
        levels.currentLevel = levels.GetLevelData(1, level);
        engine.RegisterScene("Hotel_1", [this](engine::Scene& scene) { Build(scene); });
        engine.LoadScene("Hotel_1");
        engine.SetActiveScene(engine.FindScene("Hotel_1"));
        Frames(0.1);
    }
    ~ScreensWorld() {
        ResetFloorServices();
        ResetLevelScreenServices();
        ResetSkinServices();
    }

    void Build(engine::Scene& scene) {
        scene.CreateRoot("Skins")->AddComponent<SkinDataController>();
        game = scene.CreateRoot("Controllers")->AddComponent<GameController>();
        auto* screens = scene.CreateRoot("Screens");
        screens->SetActive(false);
        main = screens->AddComponent<engine::ui::StateMachine>();
        auto* lobby = screens->AddChild("LobbyState");
        lobby->AddComponent<engine::ui::Canvas>();
        auto* menu = lobby->AddChild("SubCanvasMenu");
        sub = menu->AddComponent<engine::ui::StateMachine>();
        menu->AddChild("EmptyState");
        panel =
            engine.Instantiate(*library->FindTemplate("play_panel"), menu)->GetComponent<PlayPanelState>();
        menu->AddChild("RefillEnergyState");
        hud = engine.Instantiate(*library->FindTemplate("level_hud"), screens)->GetComponent<PlayState>();
        screens->AddChild("TargetState");
        screens->AddChild("PauseState");
        game->mainStateMachine = main;
        screens->SetActive(true);
    }

    engine::Object& Find(const std::string& path) const {
        auto* o = panel->GetObject().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class T>
    T& On(const std::string& path) const {
        auto* c = Find(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    bool PlayWorks() const { return On<engine::ui::Button>("Window/PlayButton").interactable; }
    void Open() {
        sub->EnterState("PlayPanelState");
        Frames(0.4);
    }
};

TEST(LevelHudClock, ShowsMinutesAndTwoDigitSecondsNeverBelowZero) {
    struct Case {
        float seconds;
        const char* shown;
    };
    for (const Case& c : {Case{65.4f, "1:05"}, Case{600, "10:00"}, Case{59.99f, "0:59"}, Case{9.5f, "0:09"},
                          Case{0, "0:00"}, Case{-3.2f, "0:00"}, Case{3725, "62:05"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatRemainTime(c.seconds), c.shown);
    }
    for (auto [count, shown] : {std::pair{0, "+"}, {-2, "+"}, {7, "7"}, {100, "100"}, {101, "99+"}})
        EXPECT_EQ(BoostCountText(count), shown) << count;
}

TEST(LevelStartGiftBar, CountsTowardTheNextBoxOfTheHotel) {
    const std::vector<GiftBoxModel> boxes{{5, {}}, {10, {}}};
    struct Case {
        int level;
        const char* value;
        float fill;
        const char* stage;
    };
    for (const Case& c : {Case{3, "2/5", 0.4f, "State 1 of 2"}, Case{7, "6/10", 0.2f, "State 2 of 2"},
                          Case{5, "4/5", 0.8f, "State 1 of 2"}, Case{11, "10/0", 0, "State 1 of 2"},
                          Case{1, "0/5", 0, "State 1 of 2"}}) {
        SCOPED_TRACE(c.level);
        const GiftBar bar = GiftBarFor(c.level, boxes);
        EXPECT_EQ(bar.value, c.value);
        EXPECT_FLOAT_EQ(bar.fill, c.fill);
        EXPECT_EQ(bar.stage, c.stage);
        EXPECT_EQ(bar.found, c.level <= 10);
    }
    EXPECT_EQ(GiftBarFor(4, {}).value, "3/0") << "a hotel without boxes";
    EXPECT_EQ(GiftRewardText({6000000, 3600}), "x60m");
    EXPECT_EQ(GiftRewardText({6000000, 90}), "x1m");
    EXPECT_EQ(GiftRewardText({0, 150}), "x150");
}

TEST(LevelStartPanel, PlaySpendsOneHeartUnlessUnlimitedAndWithNoneOpensTheRefill) {
    struct Case {
        int hearts;
        int unlimited;
        int heartsAfter;
        bool starts;
    };
    for (const Case& c : {Case{5, 0, 4, true}, Case{1, 0, 0, true}, Case{0, 0, 0, false},
                          Case{0, 3600, 0, true}, Case{3, 600, 3, true}}) {
        SCOPED_TRACE(c.hearts);
        SCOPED_TRACE(c.unlimited);
        ScreensWorld w;
        w.data.gameData().heart = c.hearts;
        w.data.gameData().heartTimeStamp = Utils::Now() - 1000;
        w.data.gameData().unlimitedHeartDuration = c.unlimited;
        w.Open();
        ASSERT_TRUE(w.PlayWorks());
        // However quickly it is tapped again while it closes, Play acts once.
        w.panel->OnClickPlay();
        w.panel->OnClickPlay();
        w.Frames(0.1);
        w.panel->OnClickPlay();
        EXPECT_EQ(w.data.Heart(), c.heartsAfter);
        w.Frames(GameController::TARGET_DELAY + 0.2);
        EXPECT_EQ(w.main->CurrentStateName(), c.starts ? "TargetState" : "LobbyState");
        EXPECT_EQ(w.sub->CurrentStateName(), c.starts ? "EmptyState" : "RefillEnergyState");
        if (c.hearts == 5)
            EXPECT_NEAR(w.data.gameData().heartTimeStamp, Utils::Now(), 3) << "the heart clock starts again";
    }
}

TEST(LevelStartPanel, ShowsTheLevelItsRulesAndTheGiftBox) {
    ScreensWorld w(5);
    // Level 5 of Paris: coins, one rule (no guest leaves), the first gift box at level 5.
    auto& level = *w.levels.currentLevel;
    level.conditions = {0, 2};
    w.Open();
    EXPECT_EQ(w.On<engine::ui::Label>("Window/Ribbon/Level").text, "Level 5");
    EXPECT_EQ(w.On<engine::ui::Label>("Window/Goal/Amount").text, std::to_string(level.objective));
    EXPECT_TRUE(w.Find("Window/Goal/Rules/NoLeave").activeSelf());
    EXPECT_FALSE(w.Find("Window/Goal/Rules/NoThrow").activeSelf());
    EXPECT_TRUE(w.Find("Window/Goal/Rules/NoUnserved").activeSelf());
    EXPECT_EQ(w.On<engine::ui::Label>("Window/Gift/Bar/Value").text, "4/5");
    EXPECT_FLOAT_EQ(w.On<engine::ui::Image>("Window/Gift/Bar/Fill").fillAmount, 0.8f);

    // The gift box's bubble: shown with what the box holds, then hidden, with its catcher.
    auto& popup = w.Find("Window/GiftInfo");
    auto& catcher = w.Find("Window/GiftCatcher");
    w.panel->btnInfoGift_Onclick();
    EXPECT_TRUE(popup.activeSelf());
    EXPECT_TRUE(catcher.activeSelf());
    EXPECT_TRUE(w.Find("Window/GiftInfo/Slots/Slot1").activeSelf());
    EXPECT_EQ(w.On<engine::ui::Label>("Window/GiftInfo/Slots/Slot1/Amount").text, "x100");
    EXPECT_FALSE(w.Find("Window/GiftInfo/Slots/Slot3").activeSelf()) << "the box holds two rewards";
    w.panel->btnInfoGift_Onclick();
    EXPECT_FALSE(popup.activeSelf());
    EXPECT_FALSE(catcher.activeSelf());

    // Closing goes back to no screen after the close wait.
    w.panel->OnClickClose();
    EXPECT_EQ(w.sub->CurrentStateName(), "PlayPanelState");
    w.Frames(PlayPanelState::CLOSE_WAIT + 0.1);
    EXPECT_EQ(w.sub->CurrentStateName(), "EmptyState");
    EXPECT_EQ(w.main->CurrentStateName(), "LobbyState");
}

TEST(LevelStartPanel, TheGiftBubbleShowsEveryRewardOfTheLastBox) {
    // Paris's last box, at level 40, holds gems, two kinds of boosters and an hour of unlimited hearts.
    ScreensWorld w(40);
    w.Open();
    w.panel->btnInfoGift_Onclick();
    for (const char* slot : {"Slot1", "Slot2", "Slot3", "Slot4"})
        EXPECT_TRUE(w.Find(std::string("Window/GiftInfo/Slots/") + slot).activeSelf()) << slot;
    EXPECT_EQ(w.On<engine::ui::Label>("Window/GiftInfo/Slots/Slot1/Amount").text, "x50");
    EXPECT_EQ(w.On<engine::ui::Label>("Window/GiftInfo/Slots/Slot4/Amount").text, "x60m");
}

TEST(LevelStartOutfits, PlayWorksOnlyWhileAnOwnedOutfitIsShown) {
    ScreensWorld w;
    auto& skins = *SkinDataController::Instance();
    skins.skinData.arrSkin[1].mapUplock = 2; // outfit 1 opens in the second hotel
    skins.skinData.arrSkin[2].arrStat = {15, 0, 10, 2};
    skins.UnlockUseSkin(2);
    w.Open();
    auto& selector = w.On<SkinController>("Window/Outfit");
    auto& back = w.On<engine::ui::Button>("Window/Outfit/Back");
    auto& next = w.On<engine::ui::Button>("Window/Outfit/Next");
    EXPECT_EQ(selector.indexSkin, 0);
    EXPECT_FALSE(back.interactable);
    EXPECT_TRUE(w.PlayWorks());
    EXPECT_TRUE(w.Find("Window/Outfit/Default").activeSelf());

    // Not reached yet: greyed, locked line, Play off, the worn outfit kept.
    selector.btnNextSkin_Onclick();
    EXPECT_FALSE(w.PlayWorks());
    EXPECT_TRUE(w.Find("Window/Outfit/Locked").activeSelf());
    EXPECT_TRUE(w.Find("Window/Outfit/Lock").activeSelf());
    EXPECT_FALSE(w.Find("Window/Outfit/GetIt").activeSelf());
    EXPECT_EQ(skins.SkinSelect(), 0);

    // Owned: worn at once, even if the panel then closes without playing; a zero bonus hides its line.
    selector.btnNextSkin_Onclick();
    EXPECT_TRUE(w.PlayWorks());
    EXPECT_EQ(skins.SkinSelect(), 2);
    EXPECT_TRUE(w.Find("Window/Outfit/Bonuses/Speed").activeSelf());
    EXPECT_EQ(w.On<engine::ui::Label>("Window/Outfit/Bonuses/Speed").text,
              "<color=#42BF00>+15% </color>Move speed");
    EXPECT_FALSE(w.Find("Window/Outfit/Bonuses/Work").activeSelf());
    EXPECT_EQ(w.On<engine::ui::Label>("Window/Outfit/Bonuses/Green").text,
              "<color=#42BF00>+2s </color>Green time bonus");
    EXPECT_TRUE(w.Find("Window/Outfit/Light").activeSelf());

    // Reached but not owned: Get it, Play off.
    selector.btnNextSkin_Onclick();
    selector.btnNextSkin_Onclick();
    EXPECT_EQ(selector.indexSkin, 4);
    EXPECT_FALSE(next.interactable) << "the last outfit";
    selector.btnNextSkin_Onclick();
    EXPECT_EQ(selector.indexSkin, 4);
    EXPECT_EQ(skins.SkinSelect(), 2);

    // The next opening starts from the worn outfit.
    w.sub->EnterState(0);
    w.Open();
    EXPECT_EQ(selector.indexSkin, 2);
    EXPECT_TRUE(w.PlayWorks());
}

TEST(LevelStartBoosts, TogglesPickOwnedUnlockedBoostsAndThePauseScreenKeepsThoseInUse) {
    ScreensWorld w(10, 9); // Super Speed, Time Machine and Coin x2 open at level 10
    for (auto& b : w.data.gameData().boosts)
        b.quantity = b.id == static_cast<int>(BoostType::MoveSpeed) ? 2 : 0;
    w.Open();
    auto& speed = w.On<BoostScript>("Window/Boosters/SuperSpeed");
    auto& time = w.On<BoostScript>("Window/Boosters/TimeMachine");
    auto& picked = w.levels.boosts;
    EXPECT_EQ(w.On<engine::ui::Label>("Window/Boosters/SuperSpeed/Content/Amount/Count").text, "2");
    EXPECT_EQ(w.On<engine::ui::Label>("Window/Boosters/TimeMachine/Content/Amount/Count").text, "+");
    speed.OnClick();
    EXPECT_EQ(picked, std::vector<BoostType>{BoostType::MoveSpeed});
    EXPECT_TRUE(w.Find("Window/Boosters/SuperSpeed/Content/Tick").activeSelf());
    EXPECT_FALSE(w.Find("Window/Boosters/SuperSpeed/Content/Amount").activeSelf());
    time.OnClick(); // none owned: the purchase would open; nothing is picked
    EXPECT_EQ(picked.size(), 1u);
    speed.OnClick();
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(w.data.GetBoostQuantity(BoostType::MoveSpeed), 2) << "picking spends nothing";

    // On the pause screen, a boost picked before the level can't be taken back.
    picked = {BoostType::MoveSpeed};
    speed.boostState = &w.Find("Window");
    speed.GetObject().SetActive(false);
    speed.GetObject().SetActive(true);
    speed.OnClick();
    EXPECT_EQ(picked.size(), 1u);
}

TEST(LevelStartBoosts, ALockedBoostNamesItsLevelAndIgnoresTaps) {
    ScreensWorld w(2, 1); // Super Speed opens at level 4
    w.data.AddBoost(static_cast<int>(BoostType::MoveSpeed), 3);
    w.Open();
    auto& speed = w.On<BoostScript>("Window/Boosters/SuperSpeed");
    EXPECT_FALSE(w.Find("Window/Boosters/SuperSpeed/Content").activeSelf());
    EXPECT_EQ(w.On<engine::ui::Label>("Window/Boosters/SuperSpeed/Unlock").text, "Level 4 Unlock");
    speed.OnClick();
    EXPECT_TRUE(w.levels.boosts.empty());
}

TEST(LevelHud, ShowsTheClockTheGuestsToComeAndTheGoalOncePerSecond) {
    ScreensWorld w(5);
    auto& level = *w.levels.currentLevel;
    level.objective = 30;
    // The level as its loop left it: 65.4 s to go, 20 guests and 3 more from a second chance.
    w.game->currentLevel = &level;
    w.game->startTimeStamp = w.engine.time().time - (level.limitTime - 65.4);
    w.game->bonusCustomer = 3;
    w.game->coinGain = 12;
    w.hud->isPlaying = true; // the loop runs already: a return from the pause screen
    // A tutorial's greeting holds the level still: the first frame shows the real clock all the same.
    w.engine.time().timeScale = 0;
    w.main->EnterState("PlayState");
    w.Frames(0.1);
    auto text = [&](const char* path) {
        return w.hud->GetObject().Find(path)->GetComponent<engine::ui::Label>()->text;
    };
    EXPECT_EQ(text("Clock/Time"), "1:05");
    EXPECT_EQ(text("Clock/Guests/Count"), std::to_string(w.game->TotalCustomers()));
    EXPECT_EQ(text("Goal/Progress"), "12");
    EXPECT_EQ(text("Goal/Target"), "30");
    auto* fill = w.hud->GetObject().Find("Goal/Bar/Track/Fill")->GetComponent<engine::ui::RectTransform>();
    const float full = w.hud->originMaskWidth;
    EXPECT_NEAR(fill->sizeDelta.x, full * 12 / 30, 0.01);
    w.engine.time().timeScale = 1;

    // Past the goal the bar runs on past its width, and the mark shows once.
    w.game->coinGain = 45;
    w.Frames(1.1);
    EXPECT_NEAR(fill->sizeDelta.x, full * 1.5f, 0.01);
    auto& done = *w.hud->GetObject().Find("Goal/Done");
    EXPECT_TRUE(done.activeSelf());
    EXPECT_EQ(text("Clock/Time"), "1:04");

    // Paused, then back: the loop isn't started again and the HUD shows again at once.
    w.hud->OnClickPause();
    EXPECT_EQ(w.main->CurrentStateName(), "PauseState");
    w.main->EnterState("PlayState");
    EXPECT_TRUE(w.hud->isPlaying);
    EXPECT_FALSE(w.game->InPlay());
    EXPECT_FALSE(done.activeSelf()) << "each start hides the mark until the next refresh";
    w.Frames(0.1);
    EXPECT_TRUE(done.activeSelf());

    // Left other than by pausing, the next entry starts a new loop.
    w.main->EnterState("TargetState");
    EXPECT_FALSE(w.hud->isPlaying);
}

TEST(LevelHud, PastTheFirstLevelsItsEnergyBarShowsAndEveryServedOrderSendsASparkIntoIt) {
    for (int passed : {13, 14}) {
        SCOPED_TRACE(passed);
        ScreensWorld w(5, passed);
        engine::ui::UiSystem::Resources none;
        none.sprite = [](const std::string&) -> const engine::Sprite* { return nullptr; };
        none.font = [](const std::string&) -> engine::Font* { return nullptr; };
        engine::ui::UiSystem ui(w.engine, none);
        ui.SetScreenSize({1920, 1080});
        auto* camera = w.engine.FindScene("Hotel_1")->CreateRoot("Main Camera");
        camera->transform.localPosition = {0, 0, -10};
        camera->AddComponent<engine::Camera>();
        w.main->EnterState("PlayState");
        w.Frames(0.2);
        auto* buff = EnergyBuffController::Instance();
        if (passed < PlayState::ENERGY_BUFF_FROM) {
            EXPECT_EQ(buff, nullptr) << "no bar yet";
            continue;
        }
        ASSERT_NE(buff, nullptr) << "the HUD makes the bar from its copy";
        EXPECT_NE(&buff->GetObject(), w.hud->energyBuffCanvas.Get()) << "a live copy, not the HUD's own";
        ASSERT_TRUE(buff->energyBuffBar && buff->energyBuffProgressMask && buff->energyBuffBarHighlight &&
                    buff->energyBuffProp && buff->fxEnergy && buff->textEnergySpine);
        EXPECT_TRUE(buff->energyBuffBar->activeInHierarchy());
        EXPECT_GT(buff->originMaskWidth, 0);
        EXPECT_EQ(buff->energyBuffProgressMask->sizeDelta.x, 0) << "empty at the level's start";
        EXPECT_FALSE(buff->energyBuffBarHighlight->activeSelf());

        // A spark from a served clock on the floor lands in the bar under the clock, top left.
        ui.Layout();
        const glm::vec2 bar = engine::ui::UiToWorld(*buff->energyBuffBarHighlight->parent());
        const glm::vec3 from{3, -2, 0};
        const size_t roots = w.engine.FindScene("Hotel_1")->roots().size();
        MessageManager::Instance()->SendMessage(
            Message(KivMessageType::OnCompleteOrder, std::vector<std::any>{std::any(from)}));
        engine::Object* spark = w.engine.FindScene("Hotel_1")->roots().back().get();
        ASSERT_EQ(w.engine.FindScene("Hotel_1")->roots().size(), roots + 1);
        engine::Ref<engine::Object> flying = spark;
        glm::vec2 last(from);
        for (int i = 0; i < 60 && flying; ++i) {
            last = glm::vec2(flying->Position());
            w.engine.Frame(1.0 / 60);
        }
        EXPECT_FALSE(flying) << "the spark goes when it lands";
        EXPECT_LT(bar.x, 0);
        EXPECT_GT(bar.y, 0);
        EXPECT_LT(glm::distance(last, bar), 0.2f * glm::distance(glm::vec2(from), bar))
            << "it flew to " << last.x << ", " << last.y;
        EXPECT_EQ(buff->currentEnergyBuff, 1);
        EXPECT_GT(buff->energyBuffProgressMask->sizeDelta.x, 0);
    }
}

} // namespace
