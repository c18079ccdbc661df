// The assistant and the clerk: task numbers, hands and the HUD slot, speed and trails, animations
// and their locks, bubbles, the corner warp and facing, and the level's end and reset.
#include "engine/ui/graphic.h"
#include "simulation/characters/hand_item_slot.h"
#include "staff_support.h"

namespace brellow::test {
namespace {

using KMT = KivMessageType;

// A command that does nothing and finishes only when the test sets `open`, so the queue stands
// still until told. With a tag it plays the walk to a station; without one it plays the work done
// there.
struct Gate : Command {
    bool open = false;
    explicit Gate(engine::Ref<CommandIndexTag> t = {}) { tag = t; }
    void Execute(engine::Object&) override {}
    bool IsCompleted() override { return open; }
};

// The number's text sits on a child, and the label's object starts inactive, so a number can be
// seen only after the assistant's code has switched the label on.
CommandIndexTag& MakeTag(Floor& f, const std::string& name) {
    auto* o = f.floor->CreateRoot(name);
    auto* tag = o->AddComponent<CommandIndexTag>();
    tag->indexTag = o->AddChild("Number")->AddComponent<engine::WorldText>();
    o->SetActive(false);
    return *tag;
}

// Counts each message it hears without looking at the kind, so a test subscribes it to just the
// one kind it wants counted.
struct Listener : engine::Component, IMessageHandle {
    COMPONENT(Listener, engine::Component)
public:
    int count = 0;
    void Handle(const Message&) override { ++count; }
};

// Folds visibility and text into one string, so a label that is hidden but still holds an old
// number can't pass for one that shows it.
std::string Shown(const CommandIndexTag& t) {
    return t.GetObject().activeSelf() ? t.indexTag->text : "(hidden)";
}

// Tasks are queued in pairs, a tagged walk and then an untagged work. A label counts pairs, not
// commands, and joins the numbers of several visits to the same station with a plus sign.
TEST(TaskTags, NumbersCountTasksInTheOrderTheyWillBeServed) {
    Floor f;
    // The ring has commandLength times commandRatio slots: 3 times 2 gives the six asserted below,
    // just enough for the three walk and work pairs queued in this part.
    auto& a = f.MakeAssistant({0, 0}, "", [](AssistantCharacter& a) {
        a.commandLength = 3;
        a.commandRatio = 2;
    });
    ASSERT_EQ(a.RingLength(), 6);
    auto& tagA = MakeTag(f, "A");
    auto& tagB = MakeTag(f, "B");

    auto walkA = std::make_shared<Gate>(&tagA);
    // Queued before the game starts: the label already shows its number, though no command runs
    // yet.
    a.AddCommand(walkA);
    a.AddCommand(std::make_shared<Gate>());
    EXPECT_EQ(Shown(tagA), "1");
    f.Send(KMT::OnGameStart);
    ASSERT_EQ(a.activeCommand, walkA);
    EXPECT_EQ(Shown(tagA), "1") << "the task in progress shows 1 while its walk runs";

    // With A's walk running and its work behind it, these four commands add a visit to B and a
    // second one to A. The visits are then A, B, A, so A shows 1+3 and B shows 2.
    a.AddCommand(std::make_shared<Gate>(&tagB));
    a.AddCommand(std::make_shared<Gate>());
    a.AddCommand(std::make_shared<Gate>(&tagA));
    a.AddCommand(std::make_shared<Gate>());
    EXPECT_EQ(Shown(tagA), "1+3");
    EXPECT_EQ(Shown(tagB), "2");

    // Opening the gate ends the walk, and the next frame moves on to the work at A. That visit
    // drops out of the count and the others move up: B goes from 2 to 1, and A's second visit from
    // 3 to 2.
    walkA->open = true;
    f.Step();
    EXPECT_EQ(Shown(tagB), "1") << "while the assistant works at A, the next task shows 1";
    EXPECT_EQ(Shown(tagA), "2");

    // A ring of four: A tapped again while its walk runs shows 1+2.
    f.Send(KMT::OnGameEnd);
    EXPECT_EQ(Shown(tagA), "(hidden)") << "the level's end hides the labels of queued tasks";
    EXPECT_EQ(Shown(tagB), "(hidden)");
    // New ring sizes count only from the next ResetState, which builds the ring again: 4 times 1
    // gives four slots.
    a.commandLength = 4;
    a.commandRatio = 1;
    a.ResetState();
    ASSERT_EQ(a.RingLength(), 4);
    walkA = std::make_shared<Gate>(&tagA);
    a.AddCommand(walkA);
    a.AddCommand(std::make_shared<Gate>());
    f.Send(KMT::OnGameStart);
    // This pair fills the ring of four together with the running walk and its work, so numbering
    // is also tried with no slot to spare.
    a.AddCommand(std::make_shared<Gate>(&tagA));
    a.AddCommand(std::make_shared<Gate>());
    EXPECT_EQ(Shown(tagA), "1+2");

    // A refused walk ends at once; its label goes when the work behind it starts.
    f.Send(KMT::OnGameEnd);
    a.ResetState();
    // The check turns down whatever it is asked, so the walk to (5, 0) is complete as soon as it
    // starts. Its label must still last until the next frame begins the work.
    auto refused = std::make_shared<ConditionMoveCommand>(
        glm::vec2(5, 0), [](int) { return false; }, 0, &tagB);
    a.AddCommand(refused);
    a.AddCommand(std::make_shared<Gate>());
    f.Send(KMT::OnGameStart);
    EXPECT_EQ(Shown(tagB), "1");
    EXPECT_TRUE(refused->IsCompleted());
    f.Step();
    EXPECT_EQ(Shown(tagB), "(hidden)");
    EXPECT_LT(glm::length(glm::vec2(a.GetObject().Position())), 0.01f) << "the assistant stayed where it was";
}

// Follows two items through the hands while a HUD slot bound to hand 1 watches. Each step checks
// the hand, the animator's flag, the notices and the slot together, since they must change as one.
TEST(Hands, ItemsFillHandZeroFirstLeaveOneAtATimeAndShowOnTheHud) {
    Floor f;
    auto& a = f.MakeAssistant();
    auto* slotObject = f.floor->CreateRoot("Slot1");
    // The object stays inactive while its fields are set, so the slot first wakes with its index,
    // assistant and item image in place.
    slotObject->SetActive(false);
    auto* own = slotObject->AddComponent<engine::ui::Image>();
    // Switched off here so that finding it enabled after the second item proves the slot did it.
    own->SetEnabled(false);
    auto* slot = slotObject->AddComponent<HandItemSlot>();
    slot->itemIndex = 1;
    slot->assistant = &a;
    slot->itemImage = slotObject->AddChild("Item")->AddComponent<engine::ui::Image>();
    slotObject->SetActive(true);
    EXPECT_EQ(slot->spriteRenderer.Get(), own) << "the slot takes its own image";
    int taken = 0, removed = 0;
    a.OnTakeFood.AddListener([&] { ++taken; });
    a.OnRemoveFood.AddListener([&] { ++removed; });
    auto* anim = a.characterAnimator.Get();

    EXPECT_TRUE(a.CanHoldItem());
    // Both items have the same id, so the removal further down can't tell them apart by id and has
    // to go by the order of the hands.
    auto* first = f.Food(3300);
    a.TakeItem(*first);
    EXPECT_EQ(first->parent(), a.hands[0].Get()) << "both empty: hand 0";
    EXPECT_EQ(first->transform.localPosition, glm::vec3(0));
    EXPECT_TRUE(anim->GetBool("LeftHand"));
    EXPECT_FALSE(anim->GetBool("RightHand"));
    auto* second = f.Food(3300);
    a.TakeItem(*second);
    EXPECT_EQ(second->parent(), a.hands[1].Get()) << "hand 0 full: hand 1";
    EXPECT_TRUE(anim->GetBool("RightHand"));
    EXPECT_FALSE(a.CanHoldItem());
    EXPECT_EQ(taken, 2);
    EXPECT_TRUE(own->enabled());
    EXPECT_EQ(slot->activeFood.Get(), second);
    EXPECT_EQ(slot->itemImage->sprite, "items/croissant");
    EXPECT_TRUE(a.HaveItem(3300));
    EXPECT_FALSE(a.HaveItem(3400));

    // Hiding touches the objects only; the items stay in the hands and come back with ShowItems.
    a.HideItems();
    EXPECT_FALSE(first->activeSelf());
    a.ShowItems();
    EXPECT_TRUE(second->activeSelf());

    // The same id in both hands: only hand 0's leaves.
    a.RemoveItem(3300);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(a.HandItem(0), nullptr);
    EXPECT_EQ(a.HandItem(1), second);
    EXPECT_EQ(first->parent(), f.links.pool) << "back to its pool";
    EXPECT_FALSE(anim->GetBool("LeftHand"));
    EXPECT_EQ(slot->activeFood.Get(), second) << "the slot of hand 1 still shows its item";

    // A tap on the HUD slot throws hand 1's item away; it counts against the no-throw condition.
    slot->OnClickThrowItem();
    EXPECT_EQ(f.links.thrown, 1);
    EXPECT_EQ(a.HandItem(1), nullptr);
    EXPECT_EQ(removed, 2);
    EXPECT_FALSE(own->enabled());
    EXPECT_EQ(slot->activeFood.Get(), nullptr);
    // Both hands are empty by now: hand 0 lost its item to RemoveItem and hand 1 to the tap above.
    // Neither call may raise the count of thrown items, which would spoil a level that forbids
    // throwing.
    slot->OnClickThrowItem();
    a.ThrowItem(0);
    EXPECT_EQ(f.links.thrown, 1) << "an empty hand throws nothing";

    // Two removals were counted before this, so emptying both hands at once has to bring the count
    // to 4.
    a.TakeItem(*f.Food(1));
    a.TakeItem(*f.Food(2));
    a.RemoveAllItem();
    EXPECT_EQ(removed, 4) << "one notice per item";
    EXPECT_TRUE(a.CanHoldItem());
}

// A buff value of 0 means the energy buff is on and 1 means it is off. The table tries the formula
// alone, and the rest follows the same rules through the messages of a level.
TEST(Speed, BuffOrBoostDoublesSkinAddsAndNothingPassesTwiceTheBase) {
    struct Case {
        float buff;
        int boost, skin;
        float expected;
    };
    // From a base of 4, a skin bonus of 10 percent gives 4.4. A buff or a boost doubles to 8, and
    // the bonus on top is cut off there instead of giving 8.8. A bonus of -150 would give -2,
    // which is raised to 0.
    for (auto c : {Case{1, 1, 0, 4}, Case{1, 1, 10, 4.4f}, Case{0, 1, 10, 8}, Case{1, 2, 10, 8},
                   Case{0, 2, 0, 8}, Case{1, 1, -150, 0}})
        EXPECT_FLOAT_EQ(AssistantSpeed(4, c.buff, c.boost, c.skin), c.expected)
            << "buff " << c.buff << " boost " << c.boost << " skin " << c.skin;

    Floor f;
    f.links.help.speedMult = 20;
    f.prefs.SetInt("SkinSelect", 1); // movement bonus 10
    auto& a = f.MakeAssistant();
    // The help goes into the base itself, 4 times 1.2, so the later doubling and the cap both
    // start from 4.8. The skin's bonus isn't in the base; it shows up in the agent's speed once
    // play starts.
    EXPECT_FLOAT_EQ(a.moveSpeedBase, 4.8f) << "20 percent of help onto the walking speed";
    EXPECT_EQ(a.spineTransform->GetComponent<engine::SkeletonAnimation>()->skin, "assistant_1");
    f.Send(KMT::OnGameStart);
    f.Send(KMT::OnGamePlay);
    EXPECT_FLOAT_EQ(a.NavAgent()->speed, 4.8f * 1.1f);
    EXPECT_FALSE(a.FxBoostSpeed->activeSelf());

    // The boost is taken up at the next OnGamePlay. Twice 4.8 is 9.6, which is also the cap, so
    // the skin's 10 percent adds nothing here.
    LevelDataController::Instance()->boosts = {BoostType::MoveSpeed};
    f.Send(KMT::OnGamePlay);
    EXPECT_FLOAT_EQ(a.NavAgent()->speed, 9.6f);
    EXPECT_TRUE(a.FxBoostSpeed->activeSelf());
    // The buff value is set before the message, as the assistant needs the new value when it
    // handles the notice. The boost is still active, but its trail gives way to the energy trail.
    f.links.energyBuff = 0;
    f.Send(KMT::OnActivateEnergyBuff, {1});
    EXPECT_TRUE(a.fxEnergySpeed->activeSelf());
    EXPECT_FALSE(a.FxBoostSpeed->activeSelf()) << "one trail at a time";
    // With the buff over, the boost that was running all along gets its trail back.
    f.links.energyBuff = 1;
    f.Send(KMT::OnActivateEnergyBuff, {0});
    EXPECT_FALSE(a.fxEnergySpeed->activeSelf());
    EXPECT_TRUE(a.FxBoostSpeed->activeSelf());
    f.Send(KMT::OnGameEnd);
    EXPECT_FLOAT_EQ(a.NavAgent()->speed, 4.8f);
    a.ResetState();
    EXPECT_FALSE(a.FxBoostSpeed->activeSelf());
    // The boosts are kept by the level data's instance and not by the assistant, so ResetState
    // leaves them and they are emptied here.
    LevelDataController::Instance()->boosts.clear();
}

// Two locks are tried: the win, which only the run home breaks, and the clerk's greeting, which is
// timed and lets some animations through.
TEST(Animations, WinHoldsUntilTheRunHomeAndTheClerksGreetingHoldsOffAllButRunAndCheckout) {
    Floor f;
    auto& a = f.MakeAssistant({-2, 0});
    f.Send(KMT::OnGameStart);
    a.AddCommand(std::make_shared<MoveCommand>(glm::vec2(3, 0)));
    // Takes the assistant well away from its start at (-2, 0), so the way home at the end is a
    // real run.
    f.Run(2.5);
    f.Send(KMT::OnGameEnd);
    EXPECT_TRUE(a.NavAgent()->isStopped);
    f.Send(KMT::OnWinGame);
    EXPECT_EQ(a.currentAnim, "Win");
    // Has to be ignored: neither this idle nor the one a reset would play may replace the win.
    a.PlayAnimation("Idle", false);
    a.ResetState(); // on the way to the lobby
    EXPECT_FALSE(a.NavAgent()->isStopped);
    EXPECT_EQ(a.currentAnim, "Win") << "the win is kept in the lobby";
    f.Send(KMT::OnGoToHomeScreen);
    EXPECT_EQ(a.currentAnim, "Run");
    EXPECT_FLOAT_EQ(a.NavAgent()->speed, AssistantCharacter::HOME_SPEED);
    f.Run(1);
    EXPECT_LT(glm::distance(a.GetObject().Position(), glm::vec3(-2, 0, 0)), ARRIVE_DISTANCE);
    EXPECT_EQ(a.currentAnim, "Idle");
    // The faster home speed is for that one run, and arriving puts the usual speed back.
    EXPECT_FLOAT_EQ(a.NavAgent()->speed, a.originNavSpeed);

    auto& clerk = f.MakeAssistant({0, -3}, "Clerk");
    // The lock lasts as long as the Greet state in the animator. It must be longer than a second
    // for the checks below to mean anything, and as no frame runs between them, the whole lock is
    // still ahead.
    const float lock = clerk.characterAnimator->StateLength("Greet");
    ASSERT_GT(lock, 1);
    clerk.PlayAnimation("Greet", false);
    clerk.PlayAnimation("Idle", false);
    EXPECT_EQ(clerk.currentAnim, "Greet") << "idle waits for the greeting";
    clerk.PlayAnimation("Checkout", false);
    EXPECT_EQ(clerk.currentAnim, "Checkout");
    clerk.PlayAnimation("Run", false);
    EXPECT_EQ(clerk.currentAnim, "Run");
    // The greeting is no longer the animation shown, but its lock still runs, so another Greet is
    // refused just like Idle.
    clerk.PlayAnimation("Greet", false);
    EXPECT_EQ(clerk.currentAnim, "Run") << "a second greeting waits as well";
    f.Run(lock + 0.1);
    clerk.PlayAnimation("Idle", false);
    EXPECT_EQ(clerk.currentAnim, "Idle");
}

// Bubbles overlap in time here, so that one bubble's end can be told from another's and from that
// of the shared anchor.
TEST(Bubbles, EachBubbleStaysItsOwnWhileOnRealTime) {
    Floor f;
    auto& a = f.MakeAssistant();
    // A destroyed object can still be among the children for a while, so those already queued for
    // destruction are left out.
    auto count = [&](const std::string& name) {
        int n = 0;
        for (auto& c : a.GetObject().children())
            n += c->name == name && !c->destroyQueued();
        return n;
    };
    f.SetLevel(9); // no item may be thrown away
    auto* l = f.floor->CreateRoot("Listener")->AddComponent<Listener>();
    // A reference, so each check below reads the listener's current count.
    const int& fullHands = l->count;
    MessageManager::Instance()->AddSubcriber(KMT::OnFullHand, l);

    f.engine.time().timeScale = 0; // bubbles count real time, so they go during a pause too
    a.ThrowBubble(BubbleType::FULLHAND, 0);
    EXPECT_EQ(count("FullHand"), 1);
    EXPECT_EQ(fullHands, 0) << "no full-hands notice in a level that forbids throwing";
    EXPECT_TRUE(a.bubble->activeSelf());
    EXPECT_EQ(f.vibration.count(), 1);
    f.Run(0.5);
    f.SetLevel(1);
    a.ThrowBubble(BubbleType::FULLHAND, 0);
    EXPECT_EQ(fullHands, 1);
    // The id picks the picture: 1021 gives the pair's bubble and 1020 the single one.
    a.ThrowBubble(BubbleType::NOROOM, 1021); // a pair
    a.ThrowBubble(BubbleType::NOROOM, 1020);
    a.ThrowBubble(BubbleType::WORKING, 0);
    a.ThrowBubble(BubbleType::MISSING, 0); // no item: nothing made
    a.ThrowBubble(BubbleType::MISSING, 3300);
    EXPECT_EQ(count("FullHand"), 2);
    EXPECT_EQ(count("NoRoomPair"), 1);
    EXPECT_EQ(count("NoRoom"), 1);
    EXPECT_EQ(count("Working"), 1);
    EXPECT_EQ(count("Product3300"), 1);
    const glm::vec3 anchor = a.bubble->Position();
    // A bubble sits at the anchor's place, moved by BUBBLE_DEPTH along z only.
    for (auto& c : a.GetObject().children())
        if (c->name == "Working")
            EXPECT_EQ(c->Position(), anchor - glm::vec3(0, 0, AssistantCharacter::BUBBLE_DEPTH));

    // That makes 0.85 s since the first bubble and 0.35 s since the others. The first has passed
    // its 0.8 s, while the second FullHand stays.
    f.Run(0.35);
    EXPECT_EQ(count("FullHand"), 1) << "the first bubble is gone after its 800 ms";
    EXPECT_FALSE(a.bubble->activeSelf()) << "and it took the anchor with it";
    // Now 0.85 s have passed since the later bubbles, so they are gone too.
    f.Run(0.5);
    EXPECT_EQ(count("FullHand") + count("NoRoom") + count("NoRoomPair") + count("Working"), 0);
    EXPECT_EQ(f.links.productsBack.size(), 1u) << "the missing item's prop goes back to its pool";

    a.ThrowBubble(BubbleType::MISSING, 0);
    EXPECT_FALSE(a.bubble->activeSelf()) << "an item with no picture shows no empty bubble";
}

TEST(Walking, TheAssistantLandsOnEachCornerAndFacesWhereItGoes) {
    Floor f;
    auto* wall = f.floor->CreateRoot("Wall");
    // The wall is centred on the origin and reaches 3 up and down, so it blocks the straight line
    // from (-4, 0) to (4, 0). The surface must be rebuilt before the walk, or the path would
    // ignore it.
    wall->AddComponent<engine::NavObstacle>()->size = {2, 6};
    engine::NavSurface::Current()->Rebuild();
    auto& a = f.MakeAssistant({-4, 0});
    f.Send(KMT::OnGameStart);
    f.Send(KMT::OnGamePlay);
    a.AddCommand(std::make_shared<MoveCommand>(glm::vec2(4, 0)));
    f.Step();
    const glm::vec2 corner = a.NavAgent()->steeringTarget();
    ASSERT_GT(std::abs(corner.y), 2.5f) << "the way round the wall";
    // Where the assistant stands right after the physics steps, before the frame's walk.
    auto landed = std::make_shared<bool>(false);
    // The callback stays with the engine, which outlives this test's local variables. It therefore
    // holds a shared flag, a reference that goes empty with the object, and a copy of the corner.
    engine::Ref<engine::Object> walker(&a.GetObject());
    f.engine.OnPhase(engine::Phase::Fixed, [landed, walker, corner] {
        if (walker)
            *landed |= glm::distance(glm::vec2(walker->Position()), corner) < 1e-4f;
    });
    // Remembers a right turn seen in any frame, since the facing in the last frame alone would say
    // nothing of the way there.
    bool facedRight = false;
    for (int i = 0; i < 300; ++i) {
        f.Step();
        facedRight |= a.spineTransform->transform.localYaw == 180;
    }
    EXPECT_TRUE(*landed) << "warped exactly onto the corner";
    EXPECT_TRUE(facedRight);
    EXPECT_LT(glm::distance(glm::vec2(a.GetObject().Position()), glm::vec2(4, 0)), ARRIVE_DISTANCE);
    // First down to y = -4, below the wall's edge at -3, so that the second walk goes left in the
    // open.
    a.AddCommand(std::make_shared<MoveCommand>(glm::vec2(4, -4)));
    a.AddCommand(std::make_shared<MoveCommand>(glm::vec2(-4, -4.2f)));
    f.Run(2.2);
    EXPECT_EQ(a.spineTransform->transform.localYaw, 0) << "walking left faces left";
}

// The end of a level has to leave nothing running: no active command, an empty ring with both
// indexes at 0, and a halted agent. Only ResetState lets the agent move again.
TEST(LevelLife, TheEndEmptiesTheRingAndStopsTheLoopAndTheResetReleasesTheAgent) {
    Floor f;
    auto& a = f.MakeAssistant();
    auto& tag = MakeTag(f, "T");
    f.Send(KMT::OnGameStart);
    auto walk = std::make_shared<MoveCommand>(glm::vec2(5, 0), &tag);
    a.AddCommand(walk);
    a.AddCommand(std::make_shared<Gate>());
    a.AddCommand(std::make_shared<Gate>(&tag));
    a.TakeItem(*f.Food(3300));
    // Ten frames put the walk under way, so the end interrupts it in the middle.
    f.Step(10);
    const glm::vec3 stopped = a.GetObject().Position();
    f.Send(KMT::OnGameEnd);
    EXPECT_EQ(a.activeCommand, nullptr);
    EXPECT_TRUE(std::all_of(a.commands.begin(), a.commands.end(), [](auto& c) { return !c; }));
    EXPECT_EQ(a.firstIndex, 0);
    EXPECT_EQ(a.lastIndex, 0);
    EXPECT_TRUE(a.NavAgent()->isStopped);
    f.Step(10);
    EXPECT_LT(glm::distance(a.GetObject().Position(), stopped), 1e-3f) << "stands where the level ended";
    // A null command gets its name when it runs, so an empty name shows that it was never
    // executed.
    auto late = std::make_shared<NullCommand>();
    a.AddCommand(late);
    f.Step(2);
    EXPECT_EQ(late->name, "") << "no loop runs between levels";

    // The late command was still in the old ring; the reset drops it and the item in hand 0.
    a.ResetState();
    EXPECT_EQ(a.HandItem(0), nullptr);
    EXPECT_FALSE(a.NavAgent()->isStopped);
    EXPECT_EQ(a.currentAnim, "Idle");
    EXPECT_TRUE(std::all_of(a.commands.begin(), a.commands.end(), [](auto& c) { return !c; }))
        << "a new ring";
}

} // namespace
} // namespace brellow::test
