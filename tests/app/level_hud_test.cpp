// The HUD over Paris's real floor, started through the development level start: the level opens on
// it and it runs the level, and the two in-level boosts act on the floor as it stands
// (the Magic Hat cleans the dirty rooms and finishes every open station's work, the Yummy Candy gives
// waiting guests fresh patience), each touched thing getting its pop-up icon.
#include "app/game.h"
#include "app/level_start.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "foundation/save/data_controller.h"
#include "screens/level/play_state.h"
#include "simulation/floor/floor_state.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/level/game_controller.h"
#include "simulation/rooms/rest_room.h"
#include "simulation/stations/machine_base.h"
#include "testpaths/test_paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using namespace brellow;

struct ParisLevel {
    std::unique_ptr<app::Game> game;
    fs::path folder;
    explicit ParisLevel(int level) {
        engine::ResetErrorCounts();
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = testpaths::BakedAssets();
        folder = fs::temp_directory_path() / ("brellow-hud-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        o.dataDir = folder;
        o.firstScene = "Hotel_1";
        o.level = level;
        game = std::make_unique<app::Game>(o);
        auto started = game->Start();
        EXPECT_TRUE(started) << started.error();
    }
    ~ParisLevel() {
        game.reset();
        fs::remove_all(folder);
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0) << "an error nobody expected was logged";
    }
    engine::Engine& engine() { return game->engine(); }
    void Seconds(double s) {
        for (int i = 0; i < int(s * 60); ++i)
            game->Step();
    }
    PlayState* Hud() { return engine().FindObjectOfType<PlayState>(); }
    // Runs until the HUD shows and has run the level for `seconds`.
    bool PlayFor(double seconds) {
        for (int frame = 0; frame < 60 * 20 && !Hud(); ++frame)
            game->Step();
        if (!Hud())
            return false;
        Seconds(seconds);
        return true;
    }
    int Props(const char* name) {
        int count = 0;
        for (auto* scene : {engine().activeScene()})
            for (auto& root : scene->roots())
                count += root->name == name ? 1 : 0;
        return count;
    }
};

TEST(LevelHudOnTheFloor, TheLevelOpensOnTheHudWhichRunsIt) {
    ParisLevel paris(5);
    ASSERT_TRUE(paris.PlayFor(1));
    auto* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->InPlay());
    EXPECT_TRUE(paris.Hud()->isPlaying);
    EXPECT_EQ(game->mainStateMachine->CurrentStateName(), "PlayState");
    auto* time = paris.Hud()->timeCountDown.Get();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text, "1:19") << "80 s less a second of play";
}

TEST(LevelHudOnTheFloor, MagicHatCleansDirtyRoomsAndFinishesEveryOpenStation) {
    ParisLevel paris(5);
    ASSERT_TRUE(paris.PlayFor(0.5));
    auto& data = DataController::Required();
    auto rooms = paris.engine().FindObjectsOfType<RestRoom>();
    ASSERT_GE(rooms.size(), 2u);
    rooms[0]->MakeRoomDirty();
    rooms[1]->MakeRoomDirty();
    std::set<int> roomIds;
    for (auto* r : rooms)
        roomIds.insert(r->id);
    int open = 0;
    for (auto* s : paris.engine().FindObjectsOfType<MachineBase>())
        open += !roomIds.count(s->id) && s->isMachineUnlocked ? 1 : 0;

    // None owned: the effect waits for one.
    for (auto& b : data.gameData().boosts)
        if (b.id == static_cast<int>(BoostType::Magic))
            b.quantity = 0;
    paris.Hud()->OnClickMagicBtn(0);
    EXPECT_EQ(rooms[0]->state, RoomState::Dirt);

    data.AddBoost(static_cast<int>(BoostType::Magic), 1);
    paris.Hud()->OnClickMagicBtn(0);
    EXPECT_EQ(rooms[0]->state, RoomState::Idle);
    EXPECT_EQ(rooms[1]->state, RoomState::Idle);
    EXPECT_EQ(paris.Props("Hat"), 2 + open) << "one hat over each cleaned room and each open station";
    EXPECT_EQ(data.GetBoostQuantity(BoostType::Magic), 1) << "the button's own tap consumes it";
    paris.Seconds(PlayState::PROP_LIFE + 0.2);
    EXPECT_EQ(paris.Props("Hat"), 0);
}

TEST(LevelHudOnTheFloor, YummyCandyRefreshesOnlyGuestsWhoHaveWaited) {
    ParisLevel paris(5);
    ASSERT_TRUE(paris.PlayFor(4)); // the first guests are in the line by now
    auto guests = paris.engine().FindObjectsOfType<CustomerController>();
    ASSERT_FALSE(guests.empty());
    auto& guest = *guests[0];
    // A wait just begun is left alone: no icon.
    guest.timeEslapse = 0.05f;
    guest.isLike = false;
    const int before = paris.Props("Candy");
    paris.Hud()->OnClickCandyBtn(-1); // as the second chance fires it: free
    EXPECT_FLOAT_EQ(guest.timeEslapse, 0.05f);
    EXPECT_FALSE(guest.isLike);
    // A guest who has waited is back in the green.
    guest.timeEslapse = 3;
    paris.Hud()->OnClickCandyBtn(-1);
    EXPECT_EQ(guest.timeEslapse, 0);
    EXPECT_TRUE(guest.isLike);
    EXPECT_GT(paris.Props("Candy"), before);
}

// A guest earning what the level counts sends its prop from above its head to the HUD's objective icon,
// which shakes as it lands; the other kinds fly nowhere, and with the HUD gone nothing flies at all.
TEST(LevelHudOnTheFloor, AnObjectivePropFliesToTheGoalIconWhichShakes) {
    ParisLevel paris(5);
    ASSERT_TRUE(paris.PlayFor(4));
    auto guests = paris.engine().FindObjectsOfType<CustomerController>();
    ASSERT_FALSE(guests.empty());
    auto& guest = *guests[0];
    const LevelData* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    engine::Object* icon = paris.Hud()->targetIcon();
    ASSERT_NE(icon, nullptr);
    auto* shake = icon->GetComponent<engine::Animator>();
    ASSERT_NE(shake, nullptr);
    ASSERT_TRUE(shake->HasState("Shake"));
    const glm::vec2 goal = engine::ui::UiToWorld(*icon);
    const char* names[] = {"PropCoins", "PropLikes", "PropHappy", "PropRoom"};
    auto flying = [&] {
        std::vector<engine::Object*> props;
        for (auto& root : paris.engine().activeScene()->roots())
            for (const char* name : names)
                if (root->name == name)
                    props.push_back(root.get());
        return props;
    };
    auto clicksAtGoal = [&] {
        int count = 0;
        for (auto& root : paris.engine().activeScene()->roots())
            count +=
                root->name == "Click" && glm::distance(glm::vec2(root->Position()), goal) < 0.01f ? 1 : 0;
        return count;
    };

    const glm::vec3 start = guest.GetObject().Position();
    for (int kind = 0; kind < 4; ++kind)
        guest.SpawnTargetProp(kind);
    auto props = flying();
    ASSERT_EQ(props.size(), 1u) << "only the level's own objective flies";
    EXPECT_EQ(props[0]->name, names[level->objectiveId]);
    engine::Ref<engine::Object> prop(props[0]);
    const float away = glm::distance(glm::vec2(prop->Position()), goal);
    EXPECT_GT(away, 1) << "it starts at the guest at " << start.x << ", " << start.y;
    paris.Seconds(CustomerController::PROP_FLIGHT_SECONDS / 2);
    ASSERT_TRUE(prop);
    const float midway = glm::distance(glm::vec2(prop->Position()), goal);
    EXPECT_LT(midway, away);
    EXPECT_GT(midway, 0.1f);
    EXPECT_EQ(clicksAtGoal(), 0);
    EXPECT_NE(shake->currentState(), "Shake");

    paris.Seconds(CustomerController::PROP_FLIGHT_SECONDS / 2 + 0.05);
    EXPECT_FALSE(prop) << "the prop is gone on landing";
    EXPECT_EQ(clicksAtGoal(), 1) << "the click shows where the icon is";
    EXPECT_EQ(shake->currentState(), "Shake");
    EXPECT_NE(icon->transform.localRotation, 0) << "the icon is shaking";
    paris.Seconds(shake->CurrentStateLength() + 0.1);
    EXPECT_FLOAT_EQ(icon->transform.localRotation, 0) << "and settles back";

    // The HUD hidden (no level screen shows): nothing flies.
    paris.Hud()->GetObject().SetActive(false);
    guest.SpawnTargetProp(level->objectiveId);
    EXPECT_TRUE(flying().empty());
}

} // namespace
