#include "simulation/energy/energy_buff_controller.h"
#include "simulation/floor/level_floor_links.h"
#include "simulation/foods/food_factory.h"
#include "support.h"

using namespace brellow;
using namespace brellow::test;

namespace {

// The links that stations and characters use, answered by the level's own parts.
TEST(LevelFloorLinks, AnswerFromTheLevelsPartsAndCountOnlyDuringALevel) {
    FloorWorld w;
    w.Open();
    w.InstallTemplates();
    w.Copy("paris_items");
    LevelFloorLinks links;
    ConnectFloorLinks(&links);
    auto* tray = w.engine.FindScene("Hotel")->CreateRoot("Tray");

    engine::Object* cup = links.SpawnFoodById(1100, *tray);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(links.FoodId(*cup), 1100);
    EXPECT_EQ(links.FoodId(*tray), -1);
    EXPECT_EQ(links.SpawnFoodById(424242, *tray), nullptr);
    EXPECT_EQ(links.EnergyBuff(), EnergyBuffController::EnergyBuff);

    links.CountThrownItem();
    EXPECT_EQ(w.game->throwCount, 0) << "no level runs yet";
    w.Play();
    links.CountThrownItem();
    EXPECT_EQ(w.game->throwCount, 1);
    ConnectFloorLinks(nullptr);
}

} // namespace
