#include "simulation/energy/energy_buff_controller.h"
#include "simulation/floor/level_floor_links.h"
#include "simulation/foods/food_factory.h"
#include "support.h"

#include "engine/render/renderer.h"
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

// An item set down on a station is drawn with the body it stands on, just in front of it: the body
// above its place, or the look of the station's level beside it, whatever the body's sorting order and
// wherever on the body the place is; one in a hand keeps its own order.
TEST(LevelFloorLinks, AnItemOnAStationIsDrawnInFrontOfTheBodyItStandsOn) {
    FloorWorld w;
    w.Open();
    w.InstallTemplates();
    w.Copy("paris_items");
    LevelFloorLinks links;
    ConnectFloorLinks(&links);
    auto& scene = *w.engine.FindScene("Hotel");
    auto body = [](engine::Object& o, int order) {
        auto* r = o.AddComponent<engine::SpriteRenderer>();
        r->sortingOrder = order;
        return r;
    };
    // A counter whose places hang under its body.
    auto* counter = scene.CreateRoot("Counter");
    counter->transform.localPosition = {2, -1, 0};
    auto* counterBody = body(*counter->AddChild("Body"), 10);
    auto* tray = counterBody->GetObject().AddChild("Place")->AddChild("Item");
    tray->transform.localPosition = {0.4f, 1.2f, -0.05f}; // up on the counter's top
    // An oven drawn anew for each level: its plate beside the looks, the second level's shown.
    auto* oven = scene.CreateRoot("Oven")->AddChild("Open");
    oven->parent()->transform.localPosition = {-3, 0.5f, 0};
    auto* level1 = oven->AddChild("Level1");
    body(*level1, 12);
    level1->SetActive(false);
    auto* ovenBody = body(*oven->AddChild("Level2"), 10);
    auto* badge = oven->AddChild("Plate")->AddChild("TaskTag");
    body(*badge, 30); // a task number over the plate is no body
    auto* plate = badge->parent()->AddChild("Item");
    plate->transform.localPosition = {0.4f, 0.9f, -0.01f};

    for (auto [place, under] : {std::pair{tray, counterBody}, std::pair{plate, ovenBody}}) {
        SCOPED_TRACE(place->Path());
        engine::Object* item = links.SpawnFoodById(1100, *place);
        ASSERT_NE(item, nullptr);
        auto* drawn = item->GetComponent<engine::SpriteRenderer>();
        EXPECT_EQ(drawn->sortingOrder, under->sortingOrder);
        EXPECT_LT(drawn->SortY(), under->SortY());
        EXPECT_GT(drawn->SortY(), under->SortY() - 0.1f);
    }

    auto* hand = scene.CreateRoot("Assistant")->AddChild("HandLeft");
    engine::Object* held = links.SpawnFoodById(1110, *hand);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetComponent<engine::SpriteRenderer>()->sortingOrder, 0);
    EXPECT_FALSE(held->GetComponent<engine::SpriteRenderer>()->useSortPoint);
    ConnectFloorLinks(nullptr);
}

// A part laid over a station's body (the fridge's door) is drawn with it: over the body, and under
// the assistant who stands at the station, in front of both.
TEST(DrawWithBody, AFridgesDoorCoversItsBodyButNotTheAssistantInFrontOfIt) {
    FloorWorld w;
    w.Open();
    w.InstallTemplates();
    engine::Object* fridge = w.Copy("fridge");
    ASSERT_NE(fridge, nullptr);
    fridge->transform.localPosition = {-8.5f, -1.6f, 0};
    fridge->Find("Open")->SetActive(true);
    w.engine.Frame(0.02);
    auto* person = w.engine.FindScene("Hotel")->CreateRoot("Assistant");
    person->transform.localPosition = fridge->Find("Stand")->Position();
    std::vector<engine::Renderer*> drawn{person->AddComponent<engine::SpriteRenderer>()};
    fridge->Find("Open/Level1")->GetComponentsInChildren<engine::Renderer>(drawn);
    ASSERT_EQ(drawn.size(), 3u);
    auto* body = fridge->Find("Open/Level1")->GetComponent<engine::Renderer>();
    auto* door = fridge->Find("Open/Level1/Door")->GetComponent<engine::Renderer>();
    engine::SortForDrawing(drawn);
    EXPECT_EQ(drawn[0], body);
    EXPECT_EQ(drawn[1], door);
    EXPECT_EQ(drawn[2], person->GetComponent<engine::Renderer>());
}

} // namespace
