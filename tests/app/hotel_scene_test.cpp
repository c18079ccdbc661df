// The hotel floors as the game loads them, started through the development level start: every station
// of a scene knows its id, its stand point and its assistant, each opens in the very level that
// unlocks it, and every level asks only for what its open stations make, in rooms that are open and
// seat its guests, with a stop after check-out only where one is open.
#include "app/game.h"
#include "app/level_start.h"
#include "engine/core/log.h"
#include "engine/nav/navigation.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "screens/level/second_chance_state.h"
#include "screens/lobby/select_hotel_state.h"
#include "simulation/characters/command.h"
#include "simulation/energy/energy_buff_controller.h"
#include "simulation/floor/sprite_level_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/level/game_controller.h"
#include "simulation/rooms/rest_room.h"
#include "simulation/stations/float_storage.h"
#include "simulation/stations/kitchen.h"
#include "simulation/stations/machine_base.h"
#include "simulation/stations/route_machine.h"
#include "simulation/stations/taxi_stand.h"
#include "simulation/stations/topping_machines.h"
#include "simulation/stations/water_stations.h"
#include "testpaths/test_paths.h"
#include "tutorial/tutorial_controller.h"
#include "tutorial/tutorial_steps.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

struct Floor {
    std::unique_ptr<app::Game> game;
    fs::path folder;
    std::string scene;
    explicit Floor(int level, std::string sceneName = "Hotel_1", bool asReached = false,
                   glm::ivec2 size = {1280, 720})
        : scene(std::move(sceneName)) {
        engine::ResetErrorCounts();
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = testpaths::BakedAssets();
        folder = fs::temp_directory_path() / ("brellow-" + scene + "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        o.dataDir = folder;
        o.firstScene = scene;
        o.level = level;
        o.asReached = asReached;
        o.width = size.x;
        o.height = size.y;
        game = std::make_unique<app::Game>(o);
        auto started = game->Start();
        EXPECT_TRUE(started) << started.error();
    }
    ~Floor() {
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
        auto* loaded = game->engine().FindScene(scene);
        return loaded ? loaded->Find(path) : nullptr;
    }
};

// The level's top row (the clock, the goal, the pause button) covers no room's number plate in any
// hotel, on a 4:3, a 16:9 or a 21:9 screen, whether the room is open yet or not.
TEST(HotelScene, TheLevelsTopRowLeavesEveryRoomsNumberInSight) {
    for (int hotel = 1; hotel <= 6; ++hotel)
        for (glm::ivec2 size : {glm::ivec2{1024, 768}, glm::ivec2{1280, 720}, glm::ivec2{1680, 720}}) {
            const std::string scene = "Hotel_" + std::to_string(hotel);
            SCOPED_TRACE(scene + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
            Floor floor(1, scene, false, size);
            ASSERT_TRUE(floor.Play());
            for (int frame = 0; frame < 60 * 2; ++frame) // the camera settles on the level's view
                floor.game->Step();
            auto* camera = engine::Camera::Main();
            ASSERT_NE(camera, nullptr);
            std::vector<std::pair<std::string, engine::ui::UiRect>> hud;
            for (const char* part : {"Clock", "Goal", "PauseButton"}) {
                auto* node = floor.Find(std::string("Screens/PlayState/") + part);
                ASSERT_NE(node, nullptr) << part;
                hud.emplace_back(part, node->GetComponent<engine::ui::RectTransform>()->ScreenRect());
            }
            for (int room = 1; room <= 4; ++room) {
                auto* number = floor.Find("Rooms/Room" + std::to_string(room) + "/Open/Plaque/Number");
                ASSERT_NE(number, nullptr) << room;
                // The plate is drawn 0.6 by 0.42 around its number.
                const glm::vec2 at(number->Position());
                const glm::vec2 a = camera->WorldToScreenPoint(at + glm::vec2(-0.3f, 0.21f), size);
                const glm::vec2 b = camera->WorldToScreenPoint(at + glm::vec2(0.3f, -0.21f), size);
                for (const auto& [part, r] : hud)
                    EXPECT_FALSE(a.x < r.max.x && b.x > r.min.x && a.y < r.max.y && b.y > r.min.y)
                        << "room " << room << "'s plate at " << a.x << "," << a.y << " lies under the "
                        << part << " (" << r.min.x << "," << r.min.y << " to " << r.max.x << "," << r.max.y
                        << ")";
            }
        }
}

// A step that waits for the game (a delay or an event step) listens only from the moment it is current.
// A step before it that ends after a delay of its own, with the game running, leaves a moment when
// nothing listens: a quick player's check-in there would keep the check-in hint waiting for ever.
TEST(HotelScene, NoTutorialStepWaitsForAMoveMadeWhileNothingListens) {
    Floor floor(1);
    ASSERT_TRUE(floor.Play());
    auto holders = floor.game->engine().FindObjectsOfType<brellow::TutorialHolder>(true);
    ASSERT_GE(holders.size(), 13u) << "Paris's tutorials were not found";
    auto closingDelay = [](const engine::Object& step) {
        if (auto* s = step.GetComponent<brellow::GreetingTutorialState>())
            return s->delay;
        if (auto* s = step.GetComponent<brellow::BubbleTutorialState>())
            return s->delay;
        if (auto* s = step.GetComponent<brellow::DelayTutorialState>())
            return s->delay;
        if (auto* s = step.GetComponent<brellow::EventTutorialState>())
            return s->delay;
        return 0.0f;
    };
    auto listens = [](const engine::Object& step) {
        return step.GetComponent<brellow::DelayTutorialState>() ||
               step.GetComponent<brellow::EventTutorialState>();
    };
    for (auto* holder : holders) {
        auto* steps = holder->Steps();
        ASSERT_NE(steps, nullptr) << holder->GetObject().Path();
        const auto& kids = steps->GetObject().children();
        for (size_t i = 1; i < kids.size(); ++i)
            EXPECT_FALSE(closingDelay(*kids[i - 1]) > 0 && listens(*kids[i]))
                << kids[i]->Path() << " starts listening " << closingDelay(*kids[i - 1])
                << " s after the step before it ended its own wait";
    }
}

TEST(HotelScene, EveryStationKnowsItsIdStandAndAssistant) {
    struct Case {
        const char* scene;
        const char* levelTune;
        size_t stations; // at least
    };
    // Paris: pantry, oven and its two plates, cream station, cake stand, coffee, four rooms, cart,
    // receipt table. LA: fridge, grill and its two plates, doughnut case, smoothie bar and its
    // take-away, taxi stand, four rooms, cart, receipt table.
    const Case cases[] = {{"Hotel_1", "sound/music/paris_level", 13},
                          {"Hotel_2", "sound/music/la_level", 14}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.scene);
        Floor floor(1, c.scene);
        ASSERT_TRUE(floor.Play());
        // The level tune took over from the lobby's with the level's start.
        ASSERT_NE(brellow::AudioController::Instance(), nullptr);
        EXPECT_EQ(brellow::AudioController::Instance()->musicClip(), c.levelTune);
        auto* assistant = floor.Find("Staff/Assistant");
        ASSERT_NE(assistant, nullptr);
        auto stations = floor.game->engine().FindObjectsOfType<brellow::MachineBase>(true);
        ASSERT_GE(stations.size(), c.stations);
        for (auto* s : stations) {
            SCOPED_TRACE(s->GetObject().Path());
            EXPECT_NE(s->id, 0);
            EXPECT_TRUE(s->target);
            EXPECT_EQ(s->character.Get() ? &s->character->GetObject() : nullptr, assistant);
        }
    }
}

// Each hotel's front desk carries that hotel's own tip jar, pictured at the jar's level.
TEST(HotelScene, TheDeskShowsTheHotelsOwnTipJar) {
    for (int hotel = 1; hotel <= 6; ++hotel) {
        const std::string scene = "Hotel_" + std::to_string(hotel);
        SCOPED_TRACE(scene);
        Floor floor(1, scene);
        for (int frame = 0; frame < 60 * 20 && !floor.Find("FrontDesk"); ++frame)
            floor.game->Step();
        auto* jar = floor.Find("FrontDesk/ReceiptTable/TipJar");
        ASSERT_NE(jar, nullptr);
        auto* decor = jar->GetComponent<brellow::SpriteLevelController>();
        ASSERT_NE(decor, nullptr);
        auto* hotels = brellow::HotelDataController::Instance();
        ASSERT_NE(hotels, nullptr);
        auto* tips = hotels->GetTipDataByHotelId(hotel);
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(decor->id, tips->id);
        EXPECT_GE(decor->sprites.size(), tips->upgradeDuration.size()) << "a picture for every level";
        EXPECT_EQ(jar->GetComponent<engine::SpriteRenderer>()->sprite, decor->sprites.front());
    }
}

TEST(HotelScene, EachStationOpensInTheLevelThatUnlocksIt) {
    struct Case {
        const char* scene;
        int level;
        std::vector<std::pair<const char*, bool>> open;
    };
    const Case cases[] = {
        {"Hotel_1",
         1,
         {{"Stations/CoffeeMachine", true}, {"Stations/Pantry", false}, {"Stations/Kitchen", false}}},
        {"Hotel_1",
         3,
         {{"Stations/Pantry", true}, {"Stations/Kitchen", true}, {"Stations/CakeStand", false}}},
        {"Hotel_1", 7, {{"Stations/CakeStand", true}, {"Stations/CreamStation", false}}},
        {"Hotel_1", 8, {{"Stations/CreamStation", true}, {"Stations/CoffeeMachine", true}}},
        {"Hotel_2", 1, {{"Stations/SmoothieBar", true}, {"Stations/Fridge", false}, {"Rooms/Room2", false}}},
        {"Hotel_2",
         3,
         {{"Stations/Fridge", true}, {"Stations/Grill", true}, {"Stations/DoughnutCase", false}}},
        {"Hotel_2", 6, {{"Stations/DoughnutCase", true}, {"Rooms/Room2", true}, {"Rooms/Room4", false}}},
        {"Hotel_2", 10, {{"Stations/TaxiStand", true}, {"Rooms/Room4", true}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.level));
        Floor floor(c.level, c.scene);
        ASSERT_TRUE(floor.Play());
        for (auto& [path, open] : c.open) {
            SCOPED_TRACE(path);
            auto* o = floor.Find(path);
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
    for (auto* s : e.FindObjectsOfType<brellow::WaterManualMachine>())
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

// The number of built-in levels of `hotel`.
int LevelsOf(int hotel) {
    int count = 0;
    while (fs::exists(testpaths::SourceDir() / "data" / "LevelsData" /
                      ("level_" + std::to_string(hotel) + "_" + std::to_string(count + 1) + ".json")))
        ++count;
    return count;
}

TEST(HotelScene, EveryLevelAsksOnlyForWhatItsFloorOffers) {
    for (int hotel : {1, 2}) {
        const std::string scene = "Hotel_" + std::to_string(hotel);
        const int levels = LevelsOf(hotel);
        ASSERT_GT(levels, 0) << scene;
        for (int level = 1; level <= levels; ++level) {
            SCOPED_TRACE(scene + " level " + std::to_string(level));
            Floor floor(level, scene);
            ASSERT_TRUE(floor.Play());
            auto* game = brellow::GameController::Instance();
            ASSERT_TRUE(game && game->currentLevel);
            auto& e = floor.game->engine();
            const auto makers = Makers(e);
            for (auto& group : game->currentLevel->orders)
                for (int item : group.orderIds)
                    EXPECT_TRUE(CanMake(makers, item)) << "nothing open makes item " << item;
            bool afterCheckOutOpen = false;
            for (auto* t : e.FindObjectsOfType<brellow::TaxiMachine>())
                afterCheckOutOpen = afterCheckOutOpen || t->isMachineUnlocked;
            for (auto* f : e.FindObjectsOfType<brellow::FloatStorage>())
                afterCheckOutOpen = afterCheckOutOpen || f->isMachineUnlocked;
            const auto rooms = e.FindObjectsOfType<brellow::RestRoom>();
            for (size_t i = 0; i < game->currentLevel->customers.size(); ++i) {
                auto& guest = game->currentLevel->customers[i];
                SCOPED_TRACE("guest " + std::to_string(i));
                auto room = std::find_if(rooms.begin(), rooms.end(),
                                         [&](brellow::RestRoom* r) { return r->id == guest.roomId; });
                ASSERT_NE(room, rooms.end()) << "no room " << guest.roomId;
                EXPECT_TRUE((*room)->isMachineUnlocked) << "room " << guest.roomId << " is locked";
                if (guest.follow > 0)
                    EXPECT_TRUE((*room)->isDoubleTable) << "a pair asks for single room " << guest.roomId;
                if (guest.postOrder > 0)
                    EXPECT_TRUE(afterCheckOutOpen)
                        << "a guest asks for a stop after check-out that is not open";
            }
        }
    }
}

// On every hotel's floor, with every station open as in its last level, the furniture leaves a way
// from the front desk to each point where the assistant works and each point where guests stand or
// wait: where guests come in and leave, every station's stand and line, every room. The footprints
// belong to the furniture itself, never to a look that an upgrade or a lock shows, so a station's
// level doesn't change the floor: every obstacle of the scene is in play here.
TEST(HotelScene, EveryPointOfTheFloorCanBeReachedFromTheDesk) {
    for (int hotel = 1; hotel <= 6; ++hotel) {
        const std::string scene = "Hotel_" + std::to_string(hotel);
        SCOPED_TRACE(scene);
        Floor floor(40, scene, true);
        ASSERT_TRUE(floor.Play());
        auto& e = floor.game->engine();
        EXPECT_EQ(e.FindObjectsOfType<engine::NavObstacle>(true).size(),
                  e.FindObjectsOfType<engine::NavObstacle>().size())
            << "a footprint is hidden with a look";
        auto* surface = engine::NavSurface::Current();
        ASSERT_TRUE(surface && surface->mesh().Ready());
        const auto& mesh = surface->mesh();
        auto* desk = e.FindObjectOfType<brellow::CustomerFactory>();
        ASSERT_TRUE(desk && desk->targetPos);
        const glm::vec2 from(desk->targetPos->Position());

        std::vector<engine::Object*> points{desk->spawnPos.Get(), desk->disposePos.Get(),
                                            desk->targetOutPos.Get()};
        for (auto* s : e.FindObjectsOfType<brellow::MachineBase>(true)) {
            points.push_back(s->target.Get());
            for (auto& t : s->arrayTarget)
                points.push_back(t.Get());
            if (auto* route = dynamic_cast<brellow::RouteMachine*>(s))
                points.push_back(route->queueTarget.Get());
        }
        for (auto* point : points) {
            if (!point)
                continue;
            SCOPED_TRACE(point->Path());
            // Where a walk to the point ends, as the characters' own walk picks it.
            const auto at =
                mesh.SamplePosition(glm::vec2(point->Position()), brellow::WALKABLE_SEARCH_RADIUS);
            ASSERT_TRUE(at) << "no floor near it";
            std::vector<glm::vec2> corners;
            ASSERT_TRUE(mesh.FindPath(from, *at, corners));
            EXPECT_LE(glm::distance(corners.back(), *at), brellow::ARRIVE_DISTANCE)
                << "the way from the desk stops at " << corners.back().x << "," << corners.back().y
                << ", short of " << at->x << "," << at->y;
        }
    }
}

// A level started as a player reaches it holds that player to the level's own time and guests: the
// free second chance, which would add a minute and three guests unasked, is spent, and the items
// stand at the levels recommended so far (Paris's coffee machine at 2 from level 5).
TEST(HotelScene, ALevelAsReachedHasTheRecommendedItemsAndNoFreeSecondChance) {
    Floor floor(5, "Hotel_1", true);
    ASSERT_TRUE(floor.Play());
    auto& record = brellow::DataController::Instance()->gameData();
    const auto& seen = record.tutorialsData;
    EXPECT_NE(std::find(seen.begin(), seen.end(), brellow::SecondChanceState::FREE_TUTORIAL), seen.end());
    const auto* coffee = record.GetItem(1200);
    ASSERT_TRUE(coffee);
    EXPECT_EQ(coffee->level, 2);
    EXPECT_EQ(record.levelsDoneByHotel.at(0), 4);
}

// In a later hotel the player who comes to a level has finished the hotels before: its record says
// so, and the level has the energy bar a player past the first levels has, even in its first level.
TEST(HotelScene, ALevelOfALaterHotelAsReachedFollowsTheHotelsBeforeFinished) {
    Floor floor(1, "Hotel_2", true);
    ASSERT_TRUE(floor.Play());
    auto& record = brellow::DataController::Instance()->gameData();
    EXPECT_EQ(record.levelsDoneByHotel.at(0), 40);
    EXPECT_EQ(record.levelsDoneByHotel.at(1), 0);
    EXPECT_NE(brellow::EnergyBuffController::Instance(), nullptr);
}

} // namespace
