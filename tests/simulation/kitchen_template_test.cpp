// The kitchen's template: its looks in the order the station pattern reads them, and its plates tied to
// it, each with its stand point, task tag and item anchor.
#include "simulation/stations/kitchen.h"
#include "support.h"

using namespace brellow;
using namespace brellow::test;

TEST(KitchenTemplate, TheCounterCarriesItsLooksAndTwoPlatesTiedToIt) {
    FloorWorld w;
    w.Open();
    w.InstallTemplates();
    engine::Object* copy = w.Copy("kitchen");
    ASSERT_NE(copy, nullptr);
    auto* kitchen = copy->GetComponent<Kitchen>();
    ASSERT_NE(kitchen, nullptr);
    ASSERT_GE(copy->children().size(), 2u);
    EXPECT_EQ(copy->children()[0]->name, "Locked");
    EXPECT_EQ(copy->children()[1]->name, "Unlocked");
    EXPECT_EQ(kitchen->id, 1300);
    EXPECT_TRUE(kitchen->workClockNormal && kitchen->workClockBoost && kitchen->smoke &&
                kitchen->upgradeEffectPrefab);
    EXPECT_EQ(kitchen->state, MachineStates::Working);
    ASSERT_EQ(kitchen->kitchenSlots.size(), 2u);
    for (auto& slot : kitchen->kitchenSlots) {
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->kitchen.Get(), kitchen);
        EXPECT_TRUE(slot->target && slot->indexTag && slot->spawnPos);
        EXPECT_EQ(slot->spawnPos->parent(), &slot->GetObject());
        EXPECT_LT(slot->target->Position().y, slot->GetObject().Position().y) << "the stand is in front";
    }
    EXPECT_LT(kitchen->kitchenSlots[0]->GetObject().Position().x,
              kitchen->kitchenSlots[1]->GetObject().Position().x);
}
