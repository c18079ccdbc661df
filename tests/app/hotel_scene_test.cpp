// Paris's floor as the game loads it, started through the development level start: every station of
// the scene knows its id, its stand point and its assistant, each opens in the very level that
// unlocks it, and the first ten levels ask only for what their open stations make.
#include "app/game.h"
#include "app/level_start.h"
#include "engine/core/log.h"
#include "foundation/audio/audio_controller.h"
#include "simulation/level/game_controller.h"
#include "simulation/stations/kitchen.h"
#include "simulation/stations/machine_base.h"
#include "simulation/stations/topping_machines.h"
#include "simulation/stations/water_stations.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

struct Paris {
    std::unique_ptr<app::Game> game;
    fs::path folder;
    explicit Paris(int level) {
        engine::ResetErrorCounts();
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = fs::path(BRELLOW_BAKED_ASSETS);
        folder = fs::temp_directory_path() / ("brellow-paris-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        o.dataDir = folder;
        o.firstScene = "Hotel_1";
        o.level = level;
        game = std::make_unique<app::Game>(o);
        auto started = game->Start();
        EXPECT_TRUE(started) << started.error();
    }
    ~Paris() {
        game.reset();
        fs::remove_all(folder);
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0) << "an error nobody expected was logged";
    }
    app::DevelopmentLevelStart* Start() {
        return game->engine().FindObjectOfType<app::DevelopmentLevelStart>();
    }
    // Runs frames until the level's start step is over: the stations have heard its start.
    bool Play() {
        for (int frame = 0; frame < 60 * 20; ++frame) {
            if (Start() && Start()->phase == app::LevelStartPhase::Playing) {
                game->Step();
                game->Step();
                return true;
            }
            game->Step();
        }
        return false;
    }
    engine::Object* Find(const std::string& path) {
        auto* scene = game->engine().FindScene("Hotel_1");
        return scene ? scene->Find(path) : nullptr;
    }
};

TEST(HotelScene, EveryStationKnowsItsIdStandAndAssistant) {
    Paris paris(1);
    ASSERT_TRUE(paris.Play());
    // The level tune took over from the lobby's with the level's start.
    ASSERT_NE(brellow::AudioController::Instance(), nullptr);
    EXPECT_EQ(brellow::AudioController::Instance()->musicClip(), "sound/music/paris_level");
    auto* assistant = paris.Find("Staff/Assistant");
    ASSERT_NE(assistant, nullptr);
    auto stations = paris.game->engine().FindObjectsOfType<brellow::MachineBase>(true);
    // pantry, oven and its two plates, cream station, cake stand, coffee, four rooms, cart, receipt table
    ASSERT_GE(stations.size(), 13u);
    for (auto* s : stations) {
        SCOPED_TRACE(s->GetObject().Path());
        EXPECT_NE(s->id, 0);
        EXPECT_TRUE(s->target);
        EXPECT_EQ(s->character.Get() ? &s->character->GetObject() : nullptr, assistant);
    }
}

TEST(HotelScene, EachStationOpensInTheLevelThatUnlocksIt) {
    struct Case {
        int level;
        std::vector<std::pair<const char*, bool>> open;
    };
    const Case cases[] = {
        {1, {{"Stations/CoffeeMachine", true}, {"Stations/Pantry", false}, {"Stations/Kitchen", false}}},
        {3, {{"Stations/Pantry", true}, {"Stations/Kitchen", true}, {"Stations/CakeStand", false}}},
        {7, {{"Stations/CakeStand", true}, {"Stations/CreamStation", false}}},
        {8, {{"Stations/CreamStation", true}, {"Stations/CoffeeMachine", true}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Paris paris(c.level);
        ASSERT_TRUE(paris.Play());
        for (auto& [path, open] : c.open) {
            SCOPED_TRACE(path);
            auto* o = paris.Find(path);
            ASSERT_NE(o, nullptr);
            auto* station = o->GetComponent<brellow::MachineBase>();
            ASSERT_NE(station, nullptr);
            EXPECT_EQ(station->isMachineUnlocked, open);
            // The locked look is the first child, the open look the second.
            EXPECT_EQ(o->children()[0]->activeSelf(), !open);
            EXPECT_EQ(o->children()[1]->activeSelf(), open);
        }
    }
}

// What the open stations of the floor hand the assistant: the item each makes, and what it needs in
// hand first (0: nothing).
std::vector<std::pair<int, int>> Makers(engine::Engine& e) {
    std::vector<std::pair<int, int>> out;
    for (auto* s : e.FindObjectsOfType<brellow::WaterMachine>())
        if (s->isMachineUnlocked)
            out.emplace_back(s->itemId, 0);
    for (auto* s : e.FindObjectsOfType<brellow::KebabMachine>())
        if (s->isMachineUnlocked)
            out.emplace_back(s->itemId, 0);
    for (auto* s : e.FindObjectsOfType<brellow::ToppingMachine>())
        if (s->isMachineUnlocked)
            out.emplace_back(s->itemId, s->conditionItemId);
    for (auto* s : e.FindObjectsOfType<brellow::KitchenSlot>())
        if (s->kitchen && s->kitchen->isMachineUnlocked)
            out.emplace_back(s->itemId, s->conditionItemId);
    return out;
}

// Whether the floor can make `item`, from nothing or from what it can make.
bool CanMake(const std::vector<std::pair<int, int>>& makers, int item, int depth = 0) {
    for (auto& [made, needs] : makers)
        if (made == item && (needs == 0 || (depth < 4 && CanMake(makers, needs, depth + 1))))
            return true;
    return false;
}

TEST(HotelScene, ParisFirstLevelsOrderOnlyWhatTheirFloorMakes) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Paris paris(level);
        ASSERT_TRUE(paris.Play());
        auto* game = brellow::GameController::Instance();
        ASSERT_TRUE(game && game->currentLevel);
        const auto makers = Makers(paris.game->engine());
        for (auto& group : game->currentLevel->orders)
            for (int item : group.orderIds)
                EXPECT_TRUE(CanMake(makers, item)) << "nothing open makes item " << item;
    }
}

} // namespace
