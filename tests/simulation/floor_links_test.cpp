#include "simulation/energy/energy_buff_controller.h"
#include "simulation/floor/level_floor_links.h"
#include "simulation/foods/food_factory.h"
#include "support.h"

#include "engine/render/sprite_renderer.h"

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

// An item set down on a station is drawn with the body it stands on, just in front of it, whatever
// the body's sorting order and wherever on the body its place is; one in a hand keeps its own order.
TEST(LevelFloorLinks, AnItemOnAStationIsDrawnInFrontOfTheBodyItStandsOn) {
    FloorWorld w;
    w.Open();
    w.InstallTemplates();
    w.Copy("paris_items");
    LevelFloorLinks links;
    ConnectFloorLinks(&links);
    auto& scene = *w.engine.FindScene("Hotel");
    auto* station = scene.CreateRoot("Counter");
    station->transform.localPosition = {2, -1, 0};
    auto* body = station->AddChild("Body");
    auto* counter = body->AddComponent<engine::SpriteRenderer>();
    counter->sortingOrder = 10;
    auto* place = body->AddChild("Place")->AddChild("Item");
    place->transform.localPosition = {0.4f, 1.2f, -0.05f}; // up on the counter's top
    engine::Object* cup = links.SpawnFoodById(1100, *place);
    ASSERT_NE(cup, nullptr);
    auto* drawn = cup->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(drawn->sortingOrder, 10);
    EXPECT_LT(drawn->SortY(), counter->SortY());
    EXPECT_GT(drawn->SortY(), counter->SortY() - 0.1f);

    auto* hand = scene.CreateRoot("Assistant")->AddChild("HandLeft");
    engine::Object* held = links.SpawnFoodById(1110, *hand);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetComponent<engine::SpriteRenderer>()->sortingOrder, 0);
    EXPECT_FALSE(held->GetComponent<engine::SpriteRenderer>()->useSortPoint);
    ConnectFloorLinks(nullptr);
}

} // namespace
