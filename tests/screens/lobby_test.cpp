// The lobby: what the play button shows and starts, and the gates of the map, missions and market.
#include "../foundation/support.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "screens/lobby/lobby_state.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"

namespace brellow::test {
namespace {

// Two hotels of 5 and 10 levels, the lobby of `hotel` open, with its play button, its screens' machine and
// a level controller whose main machine goes from the lobby to the target screen.
struct LobbyFloor {
    World world;
    DataController& data;
    LevelDataController& levels;
    LobbyState* lobby = nullptr;
    LobbyEffect* effect = nullptr;
    engine::ui::Label* number = nullptr;
    engine::ui::Button* play = nullptr;
    engine::ui::StateMachine* main = nullptr;
    engine::ui::StateMachine* screens = nullptr;

    explicit LobbyFloor(int hotel, std::vector<int> done, int total = -1)
        : data(world.Boot()), levels(*LevelDataController::Instance()) {
        levels.maxLevels = {5, 10};
        data.gameData().levelsDoneByHotel = std::move(done);
        (void)total;
        const std::string name = "Hotel_" + std::to_string(hotel);
        world.engine.RegisterScene(name, [this](engine::Scene& scene) { Build(scene); });
        world.engine.LoadScene(name);
        world.engine.SetActiveScene(world.engine.FindScene(name));
        world.Frames(0.1);
    }
    ~LobbyFloor() { ResetFloorServices(); }

    void Build(engine::Scene& scene) {
        auto* controllers = scene.CreateRoot("Controllers");
        auto* game = controllers->AddComponent<GameController>();
        auto* machineObject = scene.CreateRoot("Screens");
        machineObject->SetActive(false);
        main = machineObject->AddComponent<engine::ui::StateMachine>();
        auto* lobbyObject = machineObject->AddChild("LobbyState");
        machineObject->AddChild("PlayState");
        machineObject->AddChild("TargetState");
        game->mainStateMachine = main;
        auto* button = lobbyObject->AddChild("PlayButton");
        button->AddComponent<engine::ui::Image>();
        play = button->AddComponent<engine::ui::Button>();
        number = button->AddChild("Number")->AddComponent<engine::ui::Label>();
        auto* sub = lobbyObject->AddChild("SubCanvasMenu");
        screens = sub->AddComponent<engine::ui::StateMachine>();
        for (const char* state : {"EmptyState", "PlayPanelState", "LockFeatureState", "SelectHotelState"})
            sub->AddChild(state);
        lobby = lobbyObject->AddComponent<LobbyState>();
        effect = lobbyObject->AddComponent<LobbyEffect>();
        lobby->playBtn = button->GetComponent<engine::ui::Image>();
        lobby->playButton = play;
        lobby->levelText = number;
        lobby->subStateMachine = screens;
        machineObject->SetActive(true);
    }
};

TEST(LobbyPlayButton, OnlyTheOpenHotelBeingCompleteTurnsPlayOff) {
    // {open hotel, levels done in hotels 1 and 2, text after the bump, play on}
    struct Case {
        int hotel;
        std::vector<int> done;
        std::string text;
        bool on;
    };
    for (const Case& c : {Case{1, {3, 10}, "4", true}, // the last hotel is done, Paris is not
                          Case{1, {4, 10}, "5", true}, // ... still one level left in Paris
                          Case{1, {5, 3}, "Coming Soon", false}, Case{2, {5, 10}, "Coming Soon", false}}) {
        SCOPED_TRACE(c.hotel);
        SCOPED_TRACE(c.text);
        LobbyFloor floor(c.hotel, c.done);
        // The win just counted: the popup chain has moved the current level on, then bumps the number.
        floor.levels.currentLevel = floor.levels.GetLatestLevelByHotel(c.hotel);
        floor.effect->IncreaseLevel(*floor.number);
        floor.world.Frames(0.8);
        EXPECT_EQ(floor.number->text, c.text);
        EXPECT_EQ(floor.play->interactable, c.on);
        // The entry shows the same, by the same rule.
        floor.levels.latestPassLevel = nullptr;
        floor.main->EnterState("PlayState");
        floor.main->EnterState("LobbyState");
        floor.world.Frames(0.1);
        EXPECT_EQ(floor.number->text, c.text);
        EXPECT_EQ(floor.play->interactable, c.on);
    }
}

TEST(LobbyPlayButton, StartsTheLevelAtOnceUpToThreePassedLevels) {
    {
        LobbyFloor floor(1, {3, 0});
        floor.levels.currentLevel = floor.levels.GetLevelData(1, 4);
        ASSERT_NE(floor.levels.currentLevel, nullptr);
        floor.lobby->OnClickPlay();
        floor.world.Frames(GameController::TARGET_DELAY + 0.2);
        EXPECT_EQ(floor.main->CurrentStateName(), "TargetState");
        EXPECT_EQ(floor.screens->CurrentStateName(), "EmptyState");
        // And back: the level controller's return shows the lobby again.
        GameController::Instance()->ShowLobbyState();
        EXPECT_EQ(floor.main->CurrentStateName(), "LobbyState");
    }
    {
        // Past three levels, the start panel opens (the upgrade it recommends already shown).
        LobbyFloor floor(1, {4, 0});
        floor.levels.currentLevel = floor.levels.GetLevelData(1, 5);
        if (auto pick = HotelDataController::Instance()->GetUpgradeProgress(1, 5))
            floor.data.gameData().tutorialsData.push_back(pick->first + pick->second);
        floor.lobby->OnClickPlay();
        floor.world.Frames(GameController::TARGET_DELAY + 0.2);
        EXPECT_EQ(floor.main->CurrentStateName(), "LobbyState");
        EXPECT_EQ(floor.screens->CurrentStateName(), "PlayPanelState");
    }
    {
        // A level already passed starts nothing.
        LobbyFloor floor(1, {5, 0});
        floor.levels.currentLevel = floor.levels.GetLevelData(1, 5);
        floor.lobby->OnClickPlay();
        floor.world.Frames(GameController::TARGET_DELAY + 0.2);
        EXPECT_EQ(floor.main->CurrentStateName(), "LobbyState");
        EXPECT_EQ(floor.screens->CurrentStateName(), "EmptyState");
    }
}

TEST(LobbyGates, MapOpensAtThirteenPassedLevels) {
    for (auto [done, state] : {std::pair{std::vector<int>{5, 7}, "LockFeatureState"},
                               std::pair{std::vector<int>{5, 8}, "SelectHotelState"}}) {
        LobbyFloor floor(1, done);
        floor.lobby->OnClickChangeWorld();
        floor.world.Frames(LobbyState::FOG_LEAD + 2 * LobbyState::FOG_HALF + 0.2);
        EXPECT_EQ(floor.screens->CurrentStateName(), state);
    }
    EXPECT_FALSE(LobbyGates::Missions(22));
    EXPECT_TRUE(LobbyGates::Missions(23));
    EXPECT_FALSE(LobbyGates::Market(25));
    EXPECT_TRUE(LobbyGates::Market(26));
    EXPECT_FALSE(LobbyGates::SideOffers(5));
    EXPECT_TRUE(LobbyGates::SideOffers(6));
}

TEST(LobbyWorldIndex, IsTheNumberAfterTheSceneNamesUnderscore) {
    for (auto [name, hotel] : {std::pair{"Hotel_2", 2}, std::pair{"Hotel_", 0}, std::pair{"Lobby", 0},
                               std::pair{"Hotel_2b", 0}, std::pair{"Hotel_12", 12}})
        EXPECT_EQ(HotelOfSceneName(name), hotel) << name;
}

} // namespace
} // namespace brellow::test
