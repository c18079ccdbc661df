/*
 * Exercises the two item factories in a simulated hotel: what an item is worth, which ids each
 * factory holds, and how spawned objects are pooled, reused and merged. Every test builds an Items
 * world, which opens the scene, installs the templates, copies one hotel's items and then looks up
 * the factories through their Instance() calls. Prices and boosts are changed on the shared data
 * controllers, not on the factories, so a later value query shows the change. Foods return to
 * their pool at once, while products first play a timed animation, so only the product test
 * advances frames.
 */
#include "simulation/foods/food_factory.h"
#include "support.h"

#include "engine/anim/animator.h"

using namespace brellow;
using namespace brellow::test;

namespace {

// A hotel's items (Paris's unless named) and their two factories.
struct Items : FloorWorld {
    FoodFactory* foods = nullptr;
    ProductFactory* products = nullptr;
    engine::Object* tray = nullptr; // where the test puts what it is handed
    explicit Items(const char* items = "paris_items") {
        Open();
        InstallTemplates();
        Copy(items);
        foods = FoodFactory::Instance();
        products = ProductFactory::Instance();
        tray = engine.FindScene("Hotel")->CreateRoot("Tray");
    }
};

TEST(Foods, AnItemIsWorthItsIngredientsGoldsAtTheirLevelsDoubledUnderCoinX2) {
    Items w;
    ASSERT_NE(w.foods, nullptr);
    struct Case {
        // The sum for 1160 keeps one term per ingredient. The last two ids expect 0: asking for
        // their worth is allowed and simply pays nothing.
        int id, value;
    } cases[] = {{1100, 6}, {1110, 9}, {1160, 12 + 5}, {3600, 0}, {424242, 0}};
    for (auto& c : cases) {
        EXPECT_EQ(w.foods->GetFoodValue(c.id), c.value) << c.id;
        EXPECT_EQ(w.products->GetFoodReward(c.id), c.value) << c.id;
    }
    EXPECT_EQ(ItemValue({1100, 1100}), 12) << "an ingredient named twice counts twice";

    // Only 1100 is raised, from 6 to 18. Item 1160 still rests on 12 + 5 below, so one
    // ingredient's level must not leak into another item.
    DataController::Required().SetItemLevel(1100, 3);
    EXPECT_EQ(w.foods->GetFoodValue(1100), 18) << "read at the call: the upgrade counts at once";
    // GoldEarn is deliberately not the first boost, so the whole list has to be searched.
    // MoveSpeed adds no factor: 17 becomes 34 and 18 becomes 36.
    LevelDataController::Instance()->boosts = {BoostType::MoveSpeed, BoostType::GoldEarn};
    EXPECT_EQ(w.foods->GetFoodValue(1160), (12 + 5) * 2);
    EXPECT_EQ(w.products->GetFoodReward(1100), 36);
    EXPECT_EQ(FoodItem::BoostMultiplier(), 2);

    EXPECT_EQ(w.foods->GetFoodType(1100), FoodType::Drink);
    EXPECT_EQ(w.foods->GetFoodType(1120), FoodType::Food);
    EXPECT_EQ(w.foods->GetFoodType(424242), FoodType::None);
}

TEST(Foods, EveryItemThatParisAsksForHasItsFoodAndItsPicture) {
    Items w;
    auto has = [](const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    auto* levels = LevelDataController::Instance();
    // Level numbers start at 1, so the last one is included.
    for (int n = 1; n <= levels->GetTotalHotelLevels(1); ++n) {
        const LevelData* level = levels->GetLevelData(1, n);
        ASSERT_NE(level, nullptr) << n;
        for (auto& group : level->orders)
            for (int id : group.orderIds) {
                EXPECT_TRUE(has(w.foods->foodIds, id)) << "level " << n << " orders " << id;
                EXPECT_TRUE(has(w.products->foodIds, id)) << "level " << n << " orders " << id;
            }
        // The key's id is the room's id plus follow: 1011 with a follow of 1 looks up 1012.
        for (auto& guest : level->customers)
            EXPECT_TRUE(has(w.products->foodIds, guest.roomId + guest.follow)) << "level " << n;
    }
    for (auto* room : HotelDataController::Instance()->roomsData) {
        // Integer division leaves the hotel's number, so 1011 / 1000 is 1 and ids 1000 to 1999
        // pass.
        if (room->id / 1000 != 1)
            continue; // another hotel's room, with its own keys
        EXPECT_TRUE(has(w.products->foodIds, room->id)) << room->id;
        EXPECT_TRUE(has(w.products->foodIds, room->id + 1)) << room->id << " for a pair";
    }
    EXPECT_TRUE(has(w.products->foodIds, 190)) << "the check-out's bill";
}

// The taxi stand and the float storage pay what their request is worth, so each hotel's request
// must name the table item whose golds are the fare.
TEST(Foods, TheRidesAndFloatsAfterCheckOutPayTheirTableGolds) {
    struct Case {
        const char* items;
        int id;
    } cases[] = {{"la_items", 2600}, {"sydney_items", 4700}, {"tokyo_items", 6630}};
    for (auto& c : cases) {
        // Built inside the loop, so one hotel's world is destroyed before the next one opens.
        Items w(c.items);
        ASSERT_NE(w.products, nullptr) << c.items;
        const IngredientData* table = nullptr;
        for (auto* ingredient : HotelDataController::Instance()->ingredientsData)
            if (ingredient->id == c.id)
                table = ingredient;
        // The null check must come first, as golds is read through the pointer. No level is raised
        // in this test, so the first entry of golds is the expected fare.
        ASSERT_TRUE(table && !table->golds.empty()) << c.id;
        EXPECT_EQ(w.products->GetFoodReward(c.id), table->golds.front()) << c.items;
    }
}

TEST(Foods, AReturnedFoodIsHandedOutAgainAsNew) {
    Items w;
    engine::Object* hand = w.tray->AddChild("Hand");
    // The hand inherits this tilt, so a food spawned in it needs a local rotation of -30 to end at
    // 0 in the world.
    w.tray->transform.localRotation = 30;
    Food* cup = w.foods->SpawnFoodById(1100, hand);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->GetObject().parent(), hand);
    EXPECT_FALSE(cup->GetObject().IsTemplate());
    EXPECT_TRUE(cup->GetObject().activeInHierarchy());
    EXPECT_EQ(cup->GetObject().transform.localPosition, glm::vec3(0));

    // Moved and scaled before its return, so that the reset at the next spawn can be seen.
    cup->GetObject().transform.localPosition = {3, 2, 1};
    cup->GetObject().transform.localScale = {2, 2, 1};
    cup->DisposeFood();
    EXPECT_FALSE(cup->GetObject().activeSelf());
    EXPECT_EQ(cup->GetObject().parent(), &w.foods->GetObject());
    // A second pool entry for the same cup would let two later spawns share one object.
    cup->DisposeFood(); // a second return changes nothing
    EXPECT_EQ(w.foods->foodsPool.size(), 1u);

    // Spawned while the cup is waiting in the pool, which shows that reuse goes by id and not by
    // whatever is free.
    EXPECT_NE(w.foods->SpawnFoodById(1110, hand), cup) << "another id makes its own";
    Food* again = w.foods->SpawnFoodById(1100, hand);
    EXPECT_EQ(again, cup) << "the same object, back from the pool";
    EXPECT_TRUE(w.foods->foodsPool.empty());
    EXPECT_EQ(again->GetObject().transform.localPosition, glm::vec3(0));
    EXPECT_EQ(again->GetObject().transform.localScale, glm::vec3(1));
    EXPECT_FLOAT_EQ(again->GetObject().transform.localRotation, -30) << "upright in the world";
    EXPECT_EQ(w.foods->SpawnFoodById(424242, hand), nullptr);
}

// A factory built in code, for what Paris's items don't show: two templates of one id, and merging.
TEST(Foods, TheLaterTemplateOfAnIdIsCopiedTheEarlierAnswersAndMergedIdsAreSums) {
    Items w;
    engine::Object* shelf = w.engine.FindScene("Hotel")->CreateRoot("Shelf");
    // The shelf stays inactive until the templates are listed, because the factory gathers its ids
    // from foodPrefabs when it becomes active. Activated earlier, it would find none.
    shelf->SetActive(false);
    auto* factory = shelf->AddComponent<FoodFactory>();
    engine::Object* hidden = shelf->AddChild("Templates");
    hidden->SetActive(false);
    auto make = [&](const char* name, int id, std::vector<int> ingredients, FoodType type) {
        auto* f = hidden->AddChild(name)->AddComponent<Food>();
        f->foodBase = {id, std::move(ingredients), type};
        factory->foodPrefabs.emplace_back(f);
    };
    make("Early", 5, {1100}, FoodType::Food);
    make("Two", 2, {2}, FoodType::Food);
    make("Late", 5, {1110}, FoodType::Drink);
    shelf->SetActive(true);
    // Ids keep the order of their first appearance, and the repeated 5 is listed once.
    EXPECT_EQ(factory->foodIds, (std::vector<int>{5, 2}));
    EXPECT_EQ(FoodFactory::Instance(), factory);
    EXPECT_EQ(factory->GetFoodType(5), FoodType::Food);
    // Early's single ingredient 1100 gives 6; Late's 1110 would give 9.
    EXPECT_EQ(factory->GetFoodValue(5), 6);
    Food* copy = factory->SpawnFoodById(5, w.tray);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->foodBase.type, FoodType::Drink) << "copied from the later one";

    // 2 + 3 is 5, which has a template; 2 + 2 is 4, which has none, hence -1.
    EXPECT_EQ(factory->GetMergeFoodId({2, 3}), 5);
    EXPECT_EQ(factory->GetMergeFoodId({2, 2}), -1);
    Food* two = factory->SpawnFoodById(2, w.tray);
    Food* merged = two->MergeFood(3);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->FoodId(), 5);
    EXPECT_EQ(merged->GetObject().parent(), w.tray);
    EXPECT_FALSE(two->GetObject().activeSelf()) << "the one merged away goes back to the pool";
    // 5 + 9 is 14, an id without a template. A failed merge must leave the food in place and
    // active, not send it back to the pool.
    EXPECT_EQ(merged->MergeFood(9), nullptr);
    EXPECT_TRUE(merged->GetObject().activeSelf());
}

TEST(Foods, APictureAppearsAndGoesBackAfterItsDisappearKeepingItsScale) {
    Items w;
    HotelProduct* key = w.products->SpawnFoodById(1011, w.tray);
    ASSERT_NE(key, nullptr);
    auto* animator = key->GetComponent<engine::Animator>();
    EXPECT_EQ(animator->currentState(), "Appear");
    engine::Object& picture = *key->GetObject().children().at(0);
    EXPECT_EQ(picture.transform.localScale, glm::vec3(1)) << "measurable as soon as it is made";

    // This scales the product's root, not the picture child measured above.
    key->GetObject().transform.localScale = {0.5f, 0.5f, 1};
    key->DisposeFood();
    EXPECT_EQ(animator->currentState(), "Disappear");
    key->DisposeFood(); // once is enough
    w.Frames(0.15);
    EXPECT_TRUE(w.products->foodsPool.empty()) << "not before 0.2 s of game time";
    EXPECT_TRUE(key->GetObject().activeSelf());
    // Brings the total to 0.25 s, past the 0.2 s wait. The single pool entry also proves that the
    // repeated call neither queued a second return nor restarted the wait.
    w.Frames(0.1);
    ASSERT_EQ(w.products->foodsPool.size(), 1u);
    EXPECT_FALSE(key->GetObject().activeSelf());
    key->DisposeFood(); // hidden: nothing
    // Longer than the whole wait, so a return wrongly started on the hidden object would have
    // added its entry by now.
    w.Frames(0.3);
    EXPECT_EQ(w.products->foodsPool.size(), 1u);

    HotelProduct* again = w.products->SpawnFoodById(1011, w.tray);
    EXPECT_EQ(again, key);
    EXPECT_EQ(again->GetObject().transform.localScale, glm::vec3(0.5f, 0.5f, 1))
        << "a picture keeps its scale";
    EXPECT_EQ(animator->currentState(), "Appear");
    // Time 0 shows that Appear was started afresh for the reused object.
    EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 0);
}

} // namespace
