// The kitchen and its plates on a small floor with a real assistant: a raw item set on a plate is
// cooked into its dish and taken away, the jobs a plate refuses, and a cook request that meets a full
// ring waits for room instead of leaving its plate stuck.
#include "simulation/stations/kitchen.h"
#include "staff_support.h"

#include <algorithm>

namespace brellow::test {
namespace {

using KMT = KivMessageType;

constexpr int kOven = 1300; // the oven (kitchen): open from level 3, 6 s of work at level 1
constexpr int kOvenLevel = 3;
constexpr float kOvenWork = 6;
constexpr int kRawCake = 10, kCake = 11, kRawPie = 20, kPie = 21;

// A command that holds the ring until it is released.
class HoldCommand : public Command {
public:
    // The flag is held by reference, so one bool serves several commands and flipping it completes
    // them all together. The bool must stay alive as long as any command that can still be asked
    // whether it is completed.
    explicit HoldCommand(const bool& released) : released_(released) {}
    void Execute(engine::Object&) override {}
    bool IsCompleted() override { return released_; }

private:
    const bool& released_;
};

struct KitchenFloor : Floor {
    AssistantCharacter* a = nullptr;
    Kitchen* kitchen = nullptr;
    KitchenSlot* cake = nullptr;
    KitchenSlot* pie = nullptr;

    // Fields are filled in dependency order: the assistant and the kitchen must exist before
    // MakePlate, which copies both pointers into each plate.
    KitchenFloor() {
        SetLevel(kOvenLevel);
        a = &MakeAssistant({-3, -2});
        auto* o = floor->CreateRoot("Kitchen");
        // The object stays inactive until the ids, links and plates are all set, so nothing
        // becomes active half wired.
        o->SetActive(false);
        o->transform.localPosition = {3, 1, 0};
        // Child order matters: Locked must be child 0 and Unlocked child 1, the same order the
        // template test checks.
        o->AddChild("Locked");
        o->AddChild("Unlocked");
        kitchen = o->AddComponent<Kitchen>();
        kitchen->id = kOven;
        kitchen->character = a;
        kitchen->workClockNormal = o->AddChild("ClockNormal");
        kitchen->workClockBoost = o->AddChild("ClockBoost");
        kitchen->smoke = o->AddChild("Smoke");
        // Smoke starts off, so finding it on later shows that cooking switched it on.
        kitchen->smoke->SetActive(false);
        cake = &MakePlate(*o, "Cake", 2, kRawCake, kCake);
        pie = &MakePlate(*o, "Pie", 4, kRawPie, kPie);
        kitchen->kitchenSlots = {cake, pie};
        o->SetActive(true);
    }
    KitchenSlot& MakePlate(engine::Object& parent, const char* name, float x, int raw, int dish) {
        auto* o = parent.AddChild(name);
        // The parameter x is a floor position, while the transform is relative to the kitchen at x
        // = 3: the cake's 2 becomes -1 and the pie's 4 becomes 1.
        o->transform.localPosition = {x - 3, -0.2f, 0};
        auto* stand = o->AddChild("Stand");
        stand->transform.localPosition = {0, -1.2f, 0};
        auto* tagObject = o->AddChild("Tag");
        auto* tag = tagObject->AddComponent<CommandIndexTag>();
        tag->indexTag = tagObject->AddChild("Number")->AddComponent<engine::WorldText>();
        auto* s = o->AddComponent<KitchenSlot>();
        s->kitchen = kitchen;
        s->character = a;
        s->target = stand;
        s->indexTag = tag;
        s->spawnPos = o->AddChild("Item");
        // The plate takes conditionItemId and turns it into itemId. For the cake that is 10 in, 11
        // out.
        s->itemId = dish;
        s->conditionItemId = raw;
        return *s;
    }
    void StartLevel() { ReadyAndPlay({kitchen, cake, pie}); }
    // An empty plate gives -1, which matches none of the food ids used here, so tests can compare
    // without checking for null first.
    int OnPlate(const KitchenSlot& s) { return s.currentFood ? links.FoodId(*s.currentFood) : -1; }
    // Children already queued for destruction are skipped, so a bubble on its way out is not
    // counted as showing.
    int Bubbles(const std::string& name) {
        int n = 0;
        for (auto& c : a->GetObject().children())
            n += c->name == name && !c->destroyQueued();
        return n;
    }
    // Keeps the fills in the order they were recorded, and only the cooking ones on the normal
    // clock, so a caller can check that progress never runs backwards.
    std::vector<float> Cooking() {
        std::vector<float> out;
        for (auto& fill : links.fills)
            if (fill.clock == kitchen->workClockNormal.Get() && fill.isCooking)
                out.push_back(fill.fill);
        return out;
    }
};

TEST(Kitchen, ARawItemSetOnAPlateIsCookedIntoItsDishAndTakenAway) {
    KitchenFloor f;
    f.StartLevel();
    ASSERT_TRUE(f.kitchen->isMachineUnlocked);
    ASSERT_FLOAT_EQ(f.kitchen->workDuration, kOvenWork);
    f.a->TakeItem(*f.Food(kRawCake));

    f.cake->OnSelect();
    EXPECT_EQ(f.cake->indexTag->indexTag->text, "1");
    f.Run(2.5); // the walk to the plate
    EXPECT_FALSE(f.a->HaveItem(kRawCake)) << "the raw item leaves the hand for the plate";
    EXPECT_EQ(f.OnPlate(*f.cake), kRawCake);
    EXPECT_EQ(f.cake->currentFood->parent(), f.cake->spawnPos.Get());
    // The request carries the dish's id, 11, and not the raw item's 10.
    EXPECT_EQ(f.kitchen->toppingRequests, std::deque<int>{kCake});
    EXPECT_EQ(f.kitchen->state, MachineStates::Working) << "the assistant cooks at the plate";
    EXPECT_EQ(f.a->currentAnim, AssistantCharacter::WORK);
    EXPECT_TRUE(f.kitchen->smoke->activeSelf());
    EXPECT_LT(glm::distance(glm::vec2(f.a->GetObject().Position()), glm::vec2(f.cake->target->Position())),
              0.3f);
    EXPECT_EQ(f.OnPlate(*f.pie), -1) << "the other plate has nothing to do with it";

    // The cycle began somewhere within the first 2.5 s, so 6 more seconds reach its end wherever
    // in that span it started.
    f.Run(kOvenWork);
    EXPECT_EQ(f.OnPlate(*f.cake), kCake) << "the raw item turned into the dish";
    EXPECT_TRUE(f.kitchen->toppingRequests.empty());
    EXPECT_TRUE(f.kitchen->isWorkDone);
    EXPECT_FALSE(f.kitchen->smoke->activeSelf());
    const auto cooking = f.Cooking();
    ASSERT_FALSE(cooking.empty());
    // Equal neighbours pass this check: the clock may stand still between two records but may not
    // drop.
    EXPECT_TRUE(std::is_sorted(cooking.begin(), cooking.end()));
    EXPECT_FLOAT_EQ(cooking.back(), 1);
    EXPECT_EQ(f.links.hidden.back(), f.kitchen->workClockNormal.Get());
    EXPECT_EQ(f.OnPlate(*f.pie), -1);

    f.cake->OnSelect();
    f.Run(0.5);
    EXPECT_TRUE(f.a->HaveItem(kCake)) << "the dish goes into a free hand";
    EXPECT_EQ(f.OnPlate(*f.cake), -1);
    EXPECT_TRUE(f.Sounds().empty()) << "nothing failed";

    // A level's end empties the plates and stops a running cycle without turning any plate.
    f.a->TakeItem(*f.Food(kRawPie));
    f.pie->OnSelect();
    // Long enough for the walk to the pie and shorter than the 6 s of work, so the level's end
    // meets a cycle still running.
    f.Run(2);
    ASSERT_EQ(f.OnPlate(*f.pie), kRawPie);
    ASSERT_EQ(f.kitchen->state, MachineStates::Working);
    f.Send(KMT::OnGameEnd);
    // One second more than a whole cycle: if the cycle had gone on, it would have finished in this
    // time and set isWorkDone.
    f.Run(kOvenWork + 1);
    EXPECT_EQ(f.OnPlate(*f.pie), -1);
    EXPECT_FALSE(f.kitchen->isWorkDone) << "the stopped cycle stays open until the next start";
    EXPECT_EQ(f.kitchen->toppingRequests, std::deque<int>{kPie}) << "until the next level start";
    f.StartLevel();
    EXPECT_TRUE(f.kitchen->toppingRequests.empty());
}

TEST(Kitchen, APlateRefusesWhatItCannotDoAndKeepsWhatItHolds) {
    KitchenFloor f;
    f.StartLevel();
    const glm::vec3 home = f.a->GetObject().Position();

    // Nothing to set on the empty plate: the assistant stays and shows the raw item it lacks.
    f.cake->OnSelect();
    // Short enough to fall inside the 1 s hold, so the bubble and the FAIL animation are still
    // there to be seen.
    f.Run(0.2);
    EXPECT_EQ(f.Bubbles("Product" + std::to_string(kRawCake)), 1);
    EXPECT_EQ(f.a->currentAnim, AssistantCharacter::FAIL);
    EXPECT_EQ(f.Sounds(), std::vector<std::string>{"sfx/error"});
    EXPECT_LT(glm::distance(f.a->GetObject().Position(), home), 0.01f);
    EXPECT_TRUE(f.kitchen->toppingRequests.empty());
    EXPECT_FALSE(f.cake->isWorkDone) << "the assistant is held for 1 s";
    f.Run(1);
    EXPECT_TRUE(f.cake->isWorkDone);

    // The raw item still cooking: WORKING. The dish waiting with both hands full: FULLHAND, and the dish
    // stays on the plate.
    f.a->TakeItem(*f.Food(kRawCake));
    f.cake->OnSelect();
    f.Run(2.5);
    ASSERT_EQ(f.OnPlate(*f.cake), kRawCake);
    // No step runs between this call and the check below, so the bubble has to appear within Work
    // itself.
    f.cake->Work();
    EXPECT_EQ(f.Bubbles("Working"), 1);
    f.Run(kOvenWork);
    ASSERT_EQ(f.OnPlate(*f.cake), kCake);
    // The raw cake has left the hand for the plate, so two raw pies are needed to fill both hands;
    // equal items take a hand each.
    f.a->TakeItem(*f.Food(kRawPie));
    f.a->TakeItem(*f.Food(kRawPie));
    const glm::vec3 atPlate = f.a->GetObject().Position();
    f.cake->OnSelect();
    f.Run(0.2);
    EXPECT_EQ(f.Bubbles("FullHand"), 1);
    EXPECT_LT(glm::distance(f.a->GetObject().Position(), atPlate), 0.01f);
    f.Run(1);
    EXPECT_EQ(f.OnPlate(*f.cake), kCake);
    EXPECT_FALSE(f.a->HaveItem(kCake));
}

TEST(Kitchen, ACookRequestThatMeetsAFullRingWaitsForRoomInsteadOfBeingDropped) {
    KitchenFloor f;
    f.StartLevel();
    f.a->TakeItem(*f.Food(kRawCake));
    f.cake->OnSelect();
    f.Step(2); // the walk is under way; the plate's work waits in the ring
    // All three commands below watch this one flag. Together with the plate's waiting work they
    // use up the ring's last free slot.
    bool released = false;
    for (int i = 0; i < 3; ++i)
        f.a->AddCommand(std::make_shared<HoldCommand>(released));
    ASSERT_EQ(FreeSlots(*f.a), 0);

    // Stepping one at a time stops on the very step the raw item lands. A longer run could let the
    // first held task start and free the second slot before the checks. The limit of 600 keeps a
    // failure from looping forever.
    for (int i = 0; i < 600 && f.OnPlate(*f.cake) != kRawCake; ++i)
        f.Step();
    ASSERT_EQ(f.OnPlate(*f.cake), kRawCake);
    EXPECT_EQ(FreeSlots(*f.a), 1) << "three tasks queued behind the plate: no room for a walk and a work";
    // The request is already in toppingRequests while it waits; only its walk and work are still
    // to be queued, and those need two slots where one is free.
    EXPECT_EQ(f.kitchen->WaitingForRoom(), 1);
    EXPECT_EQ(f.kitchen->toppingRequests, std::deque<int>{kCake});

    f.Step(3); // the first held task starts and frees a slot
    EXPECT_EQ(f.kitchen->WaitingForRoom(), 0);
    std::vector<std::string> queued;
    f.a->ForEachQueued([&](const Command& c) {
        queued.push_back(dynamic_cast<const HoldCommand*>(&c)   ? "hold"
                         : dynamic_cast<const MoveCommand*>(&c) ? "move"
                         : dynamic_cast<const WorkCommand*>(&c) ? "work"
                                                                : "other");
    });
    // The first hold is running and so is no longer listed. Its start raised the free slots from
    // one to two, which the walk and the work then filled.
    EXPECT_EQ(queued, (std::vector<std::string>{"hold", "hold", "move", "work"}))
        << "behind what the player had queued";

    released = true;
    f.Run(kOvenWork + 1);
    EXPECT_EQ(f.OnPlate(*f.cake), kCake) << "the plate is not stuck";
    EXPECT_TRUE(f.kitchen->toppingRequests.empty());
}

TEST(Kitchen, TheMagicHatAndTheEnergyBuffCutACycleShort) {
    KitchenFloor f;
    f.StartLevel();
    f.a->TakeItem(*f.Food(kRawCake));
    f.a->TakeItem(*f.Food(kRawPie));
    f.cake->OnSelect();
    f.pie->OnSelect();
    f.Run(2.5);
    ASSERT_EQ(f.kitchen->state, MachineStates::Working);
    ASSERT_EQ(f.OnPlate(*f.cake), kRawCake);
    // The hat does not turn the plate by itself: it cuts the remaining time to HAT_REMAIN, and the
    // cycle ends through the normal steps that follow.
    f.kitchen->CompleteWork();
    EXPECT_FLOAT_EQ(f.kitchen->timeRemain, Kitchen::HAT_REMAIN);
    f.Run(0.15);
    EXPECT_EQ(f.OnPlate(*f.cake), kCake) << "the hat ends the cycle within 0.1 s";
    // One cycle serves one request, so shortening the cake's cycle leaves the pie raw even though
    // it was asked for before.
    EXPECT_EQ(f.OnPlate(*f.pie), kRawPie) << "the pie's request is the next cycle's";

    f.Run(1.5); // the walk to the pie's plate and the start of its cycle
    ASSERT_EQ(f.kitchen->state, MachineStates::Working);
    f.links.energyBuff = 0;
    f.Send(KMT::OnActivateEnergyBuff, {1});
    // The pie's cycle is at most about 1.65 s into its 6 s, so two steps could not finish it
    // without the buff.
    f.Step(2);
    EXPECT_EQ(f.OnPlate(*f.pie), kPie) << "the buff's start ends the cycle at its next step";
}

} // namespace
} // namespace brellow::test
