#include "simulation/energy/energy_buff_controller.h"
#include "simulation/floor/draw_with_body.h"
#include "simulation/floor/level_floor_links.h"
#include "simulation/foods/food_factory.h"
#include "support.h"

#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <string>
#include <string_view>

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

// A part drawn with its body finds what it draws once, and again when renderers come, go or move, or
// when it is given another body: a piece added to it draws with the body, one moved away is let be.
TEST(DrawWithBody, FollowsWhatItCarriesAndItsBodyAsTheyChange) {
    FloorWorld w;
    w.Open();
    engine::Scene* hotel = w.engine.FindScene("Hotel");
    engine::Object* station = hotel->CreateRoot("Station");
    station->transform.localPosition = {0, -2, 0};
    auto* body = station->AddComponent<engine::SpriteRenderer>();
    body->sortingOrder = 3;
    engine::Object* part = station->AddChild("Part");
    auto* glow = part->AddChild("Glow")->AddComponent<engine::SpriteRenderer>();
    auto* follow = part->AddComponent<DrawWithBody>();
    const double step = 1.0 / 60;
    w.engine.Frame(step);
    EXPECT_EQ(glow->sortingOrder, 3);

    auto* steam = part->AddChild("Steam")->AddComponent<engine::SpriteRenderer>();
    w.engine.Frame(step);
    EXPECT_EQ(steam->sortingOrder, 3);
    EXPECT_TRUE(steam->useSortPoint);
    EXPECT_FLOAT_EQ(steam->sortPointY, -2 - DrawWithBody::IN_FRONT);

    steam->GetObject().SetParent(hotel->CreateRoot("Elsewhere"));
    body->sortingOrder = 4;
    w.engine.Frame(step);
    EXPECT_EQ(steam->sortingOrder, 3) << "moved away";
    EXPECT_EQ(glow->sortingOrder, 4);

    engine::Object* counter = hotel->CreateRoot("Counter");
    counter->transform.localPosition = {0, -5, 0};
    counter->AddComponent<engine::SpriteRenderer>()->sortingOrder = 7;
    w.engine.Frame(step);
    follow->body = counter;
    w.engine.Frame(step);
    EXPECT_EQ(glow->sortingOrder, 7);
    EXPECT_FLOAT_EQ(glow->sortPointY, -5 - DrawWithBody::IN_FRONT);
}

// What a station gives off as it works (steam, a glow, sparkles) and the parts laid on it are drawn
// with its body: over the body and over an item set down on it, and under a guest who stands at the
// station in front of it, as under the assistant. Each row: a station, what to show, the parts that
// must draw between the body and the guest.
TEST(DrawWithBody, AStationsEffectsGoBehindAGuestStandingAtIt) {
    struct Case {
        const char* station;
        std::vector<const char*> show, parts;
        const char* body;
        bool overItems = true; // a part of the body itself (the desk's bell) goes under them
    };
    const std::vector<Case> cases = {
        {"kitchen",
         {"Unlocked", "Unlocked/Glow"},
         {"Unlocked/Glow", "Unlocked/Glow/Steam"},
         "Unlocked/Level1"},
        {"cake_stand",
         {"Open", "Open/Level1", "Open/Sparkle", "Open/Tick"},
         {"Open/Sparkle/Puff1", "Open/Sparkle/Puff2", "Open/Tick/Light"},
         "Open/Level1"},
        {"fridge", {"Open", "Open/Chill"}, {"Open/Chill/Puff1", "Open/Chill/Puff2"}, "Open/Level1"},
        {"kebab_station", {"Open", "Smoke"}, {"Smoke/Puff1", "Smoke/Puff2"}, "Open"},
        {"cheese_station", {"Open", "Smoke"}, {"Smoke/Puff1", "Smoke/Puff2"}, "Open"},
        {"water_machine",
         {"Open", "Open/Level1", "Open/Steam", "Open/Tick"},
         {"Open/Steam/Puff", "Open/Steam/Drip", "Open/Tick/Light"},
         "Open/Level1"},
        {"water_manual_machine",
         {"Open", "Open/Level1", "Open/Pour"},
         {"Open/Handle", "Open/Pour/Stream"},
         "Open/Level1"},
        {"topping_station", {"Open"}, {"Open/Nozzle"}, "Open/Level1"},
        {"take_away", {}, {"Bag"}, "."},
        {"souvenir_stall", {"Open"}, {"Open/Stock/Row1", "Open/Stock/Row2", "Open/Stock/Globe1"}, "Open"},
        {"front_desk",
         {},
         {"ReceiptTable/Bell", "ReceiptTable/Register", "ReceiptTable/Register/Drawer", "ReceiptTable/TipJar",
          "ReceiptTable/Name"},
         "ReceiptTable/Level1",
         false},
    };
    FloorWorld w;
    AddTemplateFolders(*w.library, {"guests"});
    w.Open();
    w.InstallTemplates();
    w.Copy("paris_items");
    LevelFloorLinks links;
    ConnectFloorLinks(&links);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        engine::Object* station = w.Copy(c.station);
        ASSERT_NE(station, nullptr);
        station->transform.localPosition = {-2, -1.5f, 0};
        for (const char* path : c.show)
            station->Find(path)->SetActive(true);
        engine::Object* guest = w.Copy("guest_01");
        ASSERT_NE(guest, nullptr);
        // At the station's stand, or just in front of its body where it has none.
        const engine::Object* stand = station->Find("Stand");
        guest->transform.localPosition =
            stand ? stand->Position() : station->Position() - glm::vec3(0, 0.8f, 0);
        engine::Object* item = w.engine.FindScene("Hotel")->CreateRoot("Item");
        auto* itemDrawn = item->AddComponent<engine::SpriteRenderer>();
        item->transform.localPosition = station->Position();
        itemDrawn->useSortPoint = true;
        itemDrawn->sortPointY = station->Position().y - 0.01f; // as an item set down on it stands
        w.engine.Frame(0.02);

        auto drawnAt = [](engine::Object* root, const char* path) -> engine::Renderer* {
            engine::Object* o = std::string_view(path) == "." ? root : root->Find(path);
            EXPECT_NE(o, nullptr) << path;
            return o ? o->GetComponent<engine::Renderer>() : nullptr;
        };
        auto* body = drawnAt(station, c.body);
        auto* figure = drawnAt(guest, "Figure");
        std::vector<engine::Renderer*> drawn{body, figure, itemDrawn};
        for (const char* path : c.parts)
            drawn.push_back(drawnAt(station, path));
        ASSERT_EQ(std::count(drawn.begin(), drawn.end(), nullptr), 0);
        std::vector<engine::Renderer*> sorted = drawn;
        engine::SortForDrawing(sorted);
        auto at = [&](engine::Renderer* r) {
            return std::find(sorted.begin(), sorted.end(), r) - sorted.begin();
        };
        EXPECT_EQ(at(body), 0);
        EXPECT_EQ(at(figure), long(sorted.size()) - 1) << "the guest in front is covered";
        for (size_t i = 0; i < c.parts.size() && c.overItems; ++i)
            EXPECT_GT(at(drawn[3 + i]), at(itemDrawn)) << c.parts[i] << " goes under the item set down";
        w.engine.Destroy(station->parent());
        w.engine.Destroy(guest->parent());
        w.engine.Destroy(item);
        w.engine.Frame(0.02);
    }
    ConnectFloorLinks(nullptr);
}

// Guests and staff are drawn by depth among each other: the clerk behind the desk covers a guest who
// walks by farther back, and a guest nearer covers the assistant.
TEST(DrawWithBody, GuestsAndStaffDrawByDepth) {
    FloorWorld w;
    AddTemplateFolders(*w.library, {"guests"});
    w.Open();
    w.InstallTemplates();
    w.Copy("paris_items");
    engine::Object* desk = w.Copy("front_desk");
    engine::Object* assistant = w.Copy("assistant");
    engine::Object* behind = w.Copy("guest_01");
    engine::Object* nearer = w.Copy("guest_02");
    ASSERT_TRUE(desk && assistant && behind && nearer);
    desk->transform.localPosition = {0, -3, 0};
    const glm::vec3 clerkAt = desk->Find("Clerk")->Position();
    behind->transform.localPosition = clerkAt + glm::vec3(0.2f, 0.6f, 0);
    assistant->transform.localPosition = {3, -4, 0};
    nearer->transform.localPosition = {3.2f, -4.4f, 0};
    w.engine.Frame(0.02);
    auto figure = [](engine::Object* o) { return o->Find("Figure")->GetComponent<engine::Renderer>(); };
    engine::Renderer* clerk = desk->Find("Clerk/Figure")->GetComponent<engine::Renderer>();
    ASSERT_TRUE(clerk);
    std::vector<engine::Renderer*> drawn{clerk, figure(behind), figure(nearer), figure(assistant)};
    engine::SortForDrawing(drawn);
    const std::vector<engine::Renderer*> expected{figure(behind), clerk, figure(assistant), figure(nearer)};
    EXPECT_EQ(drawn, expected);
}

// The stars of the energy buff twinkle with the one who has it: over its figure, and under a guest who
// stands nearer, as the figure is; a guest farther back stays under them.
TEST(DrawWithBody, StaffEnergyStarsDrawWithTheirFigure) {
    FloorWorld w;
    AddTemplateFolders(*w.library, {"guests"});
    w.Open();
    w.InstallTemplates();
    w.Copy("paris_items");
    engine::Object* assistant = w.Copy("assistant");
    engine::Object* behind = w.Copy("guest_01");
    engine::Object* nearer = w.Copy("guest_02");
    ASSERT_TRUE(assistant && behind && nearer);
    assistant->transform.localPosition = {3, -4, 0};
    behind->transform.localPosition = {3.3f, -3.7f, 0};
    nearer->transform.localPosition = {3.2f, -4.4f, 0};
    assistant->Find("Figure/EnergyTrail")->SetActive(true);
    w.engine.Frame(0.02);
    auto figure = [](engine::Object* o) { return o->Find("Figure")->GetComponent<engine::Renderer>(); };
    std::vector<engine::Renderer*> stars;
    for (const char* star : {"Star1", "Star2", "Star3"})
        stars.push_back(
            assistant->Find(std::string("Figure/EnergyTrail/") + star)->GetComponent<engine::Renderer>());
    std::vector<engine::Renderer*> drawn{figure(nearer), stars[0],          figure(behind),
                                         stars[1],       figure(assistant), stars[2]};
    engine::SortForDrawing(drawn);
    auto at = [&](engine::Renderer* r) { return std::find(drawn.begin(), drawn.end(), r) - drawn.begin(); };
    for (auto* star : stars) {
        EXPECT_GT(at(star), at(figure(assistant)));
        EXPECT_GT(at(star), at(figure(behind)));
        EXPECT_LT(at(star), at(figure(nearer)));
    }
}

} // namespace
