// The topping, cheese and kebab stations on a small floor with a real assistant: each makes its item
// in the assistant's hands over one work cycle, and each refuses a job it can't do.
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "foundation/anim/animation_controllers.h"
#include "simulation/register.h"
#include "simulation/stations/topping_machines.h"
#include "staff_support.h"
#include "templates.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace brellow::test {
namespace {

using KMT = KivMessageType;

// Level 8 opens every station used here; work times at item level 1.
constexpr int kCreamStation = 1600;  // 3 s
constexpr int kPantry = 1400;        // 2 s
constexpr int kCoffeeMachine = 1200; // 4 s
// In these tests the topping and cheese stations turn 1120 into 1130, the cheese station also
// turns 1110 into 1020, and the kebab station makes 1010 from nothing. 1100 is no station's recipe
// here, so it serves as the item that merely occupies a hand.
constexpr int kCake = 1120, kCreamCake = 1130, kCoffee = 1100, kCroissant = 1110, kLatte = 1010,
              kFilledCroissant = 1020;

// The floor shared by the tests below. The level is raised in the constructor, before any station
// exists, and the assistant starts well away from the stations at {3, 1}, so a job that goes ahead
// includes a walk and a refused one can be told by an unchanged position.
struct Toppings : Floor {
    AssistantCharacter* a = nullptr;
    Toppings() {
        SetLevel(8);
        a = &MakeAssistant({-3, -2});
    }

    // A station as its template builds it: locked and open looks, stand point, task tag, clocks,
    // smoke and the upgrade pop, and, with a `rig`, its own animation.
    template <class Station>
    Station& Make(int id, const std::string& rig, const std::function<void(Station&)>& setup = {}) {
        auto* o = floor->CreateRoot("Station" + std::to_string(id));
        // The object stays inactive until its children, references and setup values are all in
        // place. Activation is the last step of Make, so whatever a station does on becoming
        // active finds the complete set.
        o->SetActive(false);
        o->transform.localPosition = {3, 1, 0};
        // Locked is added first and Unlocked second, the same order in which the template test
        // reads children()[0] and children()[1].
        o->AddChild("Locked");
        o->AddChild("Unlocked");
        auto* s = o->AddComponent<Station>();
        s->id = id;
        FitStation(*o, *s, a);
        auto* effects = o->AddChild("Effects");
        // The parent is inactive, so the Pop below it serves only as a source for copies and
        // doesn't show on the station itself.
        effects->SetActive(false);
        s->upgradeEffectPrefab = effects->AddChild("Pop");
        // With an empty rig the station keeps a null animationController, a case that the stations
        // must cope with and that StationState reports as an empty string.
        if (!rig.empty()) {
            auto* look = o->AddChild("Look");
            auto* skeleton = look->AddComponent<engine::SkeletonAnimation>();
            skeleton->skeleton = rig;
            skeleton->skin = "1";
            skeleton->animation = "Idle";
            look->AddComponent<engine::Animator>();
            s->animationController = look->AddComponent<MecanimAnimationController>();
        }
        // Runs after the common fitting, so a test can override what that set, and before
        // activation, so the station wakes with the test's item ids.
        if (setup)
            setup(*s);
        o->SetActive(true);
        return *s;
    }
    // The smoke starts hidden, so a later check that it is active proves that the station turned
    // it on.
    engine::Object* Smoke(engine::Object& station) {
        auto* smoke = station.AddChild("Smoke");
        smoke->SetActive(false);
        return smoke;
    }
    void StartLevel(PatternMachine& s) { ReadyAndPlay({&s}); }
    // Gives the food id of the item in that hand, or 0 for an empty hand. No food id used here is
    // 0, so the two can't be confused.
    int Held(int hand) {
        auto* item = a->HandItem(hand);
        return item ? links.FoodId(*item) : 0;
    }
    std::string StationState(PatternMachine& s) {
        return s.animationController ? s.animationController->animator->currentState() : "";
    }
    // Taps the station and runs until its job has ended; returns the seconds it worked.
    double TapAndWork(PatternMachine& s) {
        s.OnSelect();
        // A negative start means that the work hasn't begun. The walk to the station is thereby
        // left out of the returned time.
        double start = -1;
        // The limit is 720 steps, which is 12 s at 60 steps a second, and has to cover both the
        // walk and the work.
        for (int i = 0; i < 12 * 60; ++i) {
            Step();
            // Cheese and kebab stations are already Working as created, so StartLevel must have
            // put them into Standby before this is called. Otherwise the clock would start at the
            // first step, with the assistant still walking.
            if (start < 0 && s.state == MachineStates::Working)
                start = engine.time().time;
            // The flag counts only once work has been seen to start, because a station with no job
            // running may still report its work as done.
            if (start >= 0 && s.isWorkDone)
                return engine.time().time - start;
        }
        // A job that never starts or never ends gives -1, which fails the callers' checks on the
        // duration.
        return -1;
    }
    // A tap whose job is refused: the assistant stays, shows the feedback for 1 s, and nothing changes.
    // `bubble` is what the bubble shows; with `smoke`, that it shows while the assistant stands.
    void ExpectRefusal(PatternMachine& s, const std::string& bubble, engine::Object* smoke = nullptr) {
        // Position and state are taken before the tap, so the checks below compare with the
        // untouched situation.
        const glm::vec3 start = a->GetObject().Position();
        const auto before = s.state;
        s.OnSelect();
        // Two steps let the assistant pick up the queued job and the station refuse it, while
        // staying far short of the 1 s for which the feedback shows.
        Step(2);
        EXPECT_FALSE(s.isWorkDone);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx/error"});
        EXPECT_EQ(a->currentAnim, "Fail");
        EXPECT_TRUE(a->bubble->activeSelf());
        // Children already queued for destruction can still be in the list, so they are left out.
        // Exactly one live bubble must remain: 0 means no feedback, 2 means that an earlier one
        // was left behind.
        int shown = 0;
        for (auto& c : a->GetObject().children())
            shown += c->name == bubble && !c->destroyQueued();
        EXPECT_EQ(shown, 1) << bubble;
        if (smoke)
            EXPECT_TRUE(smoke->activeSelf());
        EXPECT_LT(glm::distance(a->GetObject().Position(), start), 1e-3f) << "the assistant stays";
        // The two checks bracket the 1 s. With the two steps above, the job has run a little over
        // 0.9 s at the first check and a little over 1.05 s at the second.
        Run(0.9);
        EXPECT_FALSE(s.isWorkDone) << "it stands for 1 s";
        Run(0.15);
        EXPECT_TRUE(s.isWorkDone);
        EXPECT_EQ(s.state, before);
    }
};

TEST(ToppingStation, TurnsTheAcceptedItemIntoItsToppedFormWithoutSmoke) {
    Toppings f;
    auto& s = f.Make<ToppingMachine>(kCreamStation, "", [](ToppingMachine& t) {
        t.conditionItemId = kCake;
        t.itemId = kCreamCake;
    });
    EXPECT_EQ(s.state, MachineStates::Standby);
    // The coffee goes in first and takes hand 0, which puts the cake in hand 1. A station that
    // always used the first hand would therefore fail the checks on Held below.
    f.a->TakeItem(*f.Food(kCoffee));
    f.a->TakeItem(*f.Food(kCake));
    f.StartLevel(s);

    s.OnSelect();
    // Waits for the walk to end, for at most 600 steps. The assertion after the loop tells an
    // arrival from a timeout.
    for (int i = 0; i < 600 && s.state != MachineStates::Working; ++i)
        f.Step();
    ASSERT_EQ(s.state, MachineStates::Working);
    EXPECT_EQ(f.a->currentAnim, "Work");
    EXPECT_FALSE(f.a->HandItem(0)->activeSelf());
    EXPECT_FALSE(f.a->HandItem(1)->activeSelf()) << "every held item hides while it works";
    const double start = f.engine.time().time;
    while (!s.isWorkDone && f.engine.time().time - start < 10)
        f.Step();
    // Two steps of tolerance cover the step on which the work was first seen and the one on which
    // its end was noticed.
    EXPECT_NEAR(f.engine.time().time - start, 3, 2 * f.step);
    EXPECT_EQ(s.state, MachineStates::Completed);
    EXPECT_EQ(f.Held(0), kCoffee) << "the other hand keeps its item";
    EXPECT_EQ(f.Held(1), kCreamCake) << "the topped item goes into the hand that held the cake";
    EXPECT_TRUE(f.a->HandItem(0)->activeSelf());
    EXPECT_TRUE(f.a->HandItem(1)->activeSelf());
    EXPECT_FALSE(f.a->HaveItem(kCake));
}

TEST(ToppingStation, WithoutTheAcceptedItemTheAssistantShowsThatItemMissing) {
    Toppings f;
    auto& s = f.Make<ToppingMachine>(kCreamStation, "", [](ToppingMachine& t) {
        t.conditionItemId = kCake;
        t.itemId = kCreamCake;
    });
    // Hand 1 stays empty, so the refusal comes from the missing cake and not from a lack of room.
    // The expected bubble is named "Product1120", after the accepted item and not the product.
    f.a->TakeItem(*f.Food(kCoffee));
    f.StartLevel(s);
    f.ExpectRefusal(s, "Product" + std::to_string(kCake));
    EXPECT_EQ(f.Held(0), kCoffee);
    EXPECT_EQ(f.Held(1), 0);
}

TEST(ToppingStation, TheMagicHatEndsEachCycleEarly) {
    // The topping station leaves 0.1 s of its cycle; the cheese and kebab stations end at the next step.
    Toppings f;
    auto& topping = f.Make<ToppingMachine>(kCreamStation, "", [](ToppingMachine& t) {
        t.conditionItemId = kCake;
        t.itemId = kCreamCake;
    });
    f.a->TakeItem(*f.Food(kCake));
    f.StartLevel(topping);
    topping.OnSelect();
    for (int i = 0; i < 600 && topping.state != MachineStates::Working; ++i)
        f.Step();
    // One of the 3 s passes first, so about 2 s are left when CompleteWork cuts the remaining time
    // down to COMPLETE_REMAIN.
    f.Run(1);
    topping.CompleteWork();
    EXPECT_EQ(f.a->currentAnim, "Idle");
    EXPECT_FLOAT_EQ(topping.timeRemain, ToppingMachine::COMPLETE_REMAIN);
    // One step more than the remaining 0.1 s, so that rounding in the summed steps can't leave the
    // job just short of its end.
    f.Run(0.1 + f.step);
    EXPECT_TRUE(topping.isWorkDone);
    EXPECT_EQ(f.Held(0), kCreamCake);

    // The assistant still holds the cream cake in hand 0 from the first half, which is why the
    // latte is expected in hand 1.
    auto& kebab = f.Make<KebabMachine>(kCoffeeMachine, "grill");
    kebab.itemId = kLatte;
    f.StartLevel(kebab);
    kebab.OnSelect();
    for (int i = 0; i < 600 && kebab.state != MachineStates::Working; ++i)
        f.Step();
    // Five steps are a small part of the 4 s cycle, so an end on the next step can come only from
    // CompleteWork.
    f.Step(5);
    kebab.CompleteWork();
    f.Step();
    EXPECT_TRUE(kebab.isWorkDone) << "ended at the next step";
    EXPECT_EQ(f.Held(1), kLatte);
}

TEST(CheeseStation, TheSecondHandsRecipeWinsAndTheFirstHandKeepsItsItem) {
    Toppings f;
    // The two lists are matched by index: entry 0 turns 1120 into 1130 and entry 1 turns 1110 into
    // 1020. They must keep the same length and order.
    auto& s = f.Make<CheeseMachine>(kPantry, "cheese_station", [&f](CheeseMachine& c) {
        c.conditionItemId = {kCake, kCroissant};
        c.itemId = {kCreamCake, kFilledCroissant};
        c.smoke = f.Smoke(c.GetObject());
    });
    EXPECT_EQ(s.state, MachineStates::Working) << "as created";
    f.a->TakeItem(*f.Food(kCake));
    f.a->TakeItem(*f.Food(kCroissant));
    f.StartLevel(s);
    // This check also guards the wait below: a station still in its created Working state would
    // end that loop before the assistant had moved.
    EXPECT_EQ(s.state, MachineStates::Standby);

    s.OnSelect();
    for (int i = 0; i < 600 && s.state != MachineStates::Working; ++i)
        f.Step();
    ASSERT_EQ(s.state, MachineStates::Working);
    EXPECT_TRUE(s.smoke->activeSelf());
    EXPECT_EQ(f.StationState(s), "Work");
    // The croissant, in hand 1, matches entry 1 of conditionItemId, so the product is entry 1 of
    // itemId, the filled croissant. The cake in hand 0 would have given index 0.
    EXPECT_EQ(s.currentIndex, 1);
    const double start = f.engine.time().time;
    while (!s.isWorkDone && f.engine.time().time - start < 10)
        f.Step();
    EXPECT_NEAR(f.engine.time().time - start, 2, 2 * f.step);
    EXPECT_EQ(f.StationState(s), "Completed");
    EXPECT_FALSE(s.smoke->activeSelf());
    EXPECT_EQ(f.Held(0), kCake) << "the first hand's item stays";
    EXPECT_EQ(f.Held(1), kFilledCroissant);

    // A cheese station without an animation of its own works all the same.
    auto& plain = f.Make<CheeseMachine>(kPantry, "", [](CheeseMachine& c) {
        // Both hands are full at this point, with the cake and the filled croissant. The job still
        // goes ahead because the product replaces the accepted item and needs no free hand.
        c.conditionItemId = {kCake};
        c.itemId = {kCreamCake};
    });
    f.StartLevel(plain);
    EXPECT_NEAR(f.TapAndWork(plain), 2, 2 * f.step);
    EXPECT_EQ(f.Held(0), kCreamCake);
}

TEST(CheeseStation, WithNoneOfItsItemsTheAssistantShowsFullHands) {
    Toppings f;
    auto& s = f.Make<CheeseMachine>(kPantry, "cheese_station", [](CheeseMachine& c) {
        c.conditionItemId = {kCake, kCroissant};
        c.itemId = {kCreamCake, kFilledCroissant};
    });
    // One hand is free, yet the bubble is still FullHand: a cheese station shows it whenever no
    // held item is in its list, whereas a topping station names the missing item.
    f.a->TakeItem(*f.Food(kCoffee));
    f.StartLevel(s);
    f.ExpectRefusal(s, "FullHand");
    EXPECT_EQ(f.Held(0), kCoffee);
    EXPECT_EQ(f.Held(1), 0);
}

TEST(KebabStation, MakesItsItemIntoAFreeHand) {
    Toppings f;
    auto& s = f.Make<KebabMachine>(kCoffeeMachine, "grill", [&f](KebabMachine& k) {
        k.itemId = kLatte;
        k.smoke = f.Smoke(k.GetObject());
    });
    EXPECT_EQ(s.state, MachineStates::Working) << "as created";
    // The coffee takes hand 0, so the latte has to find the free hand 1 and leave the coffee
    // alone.
    f.a->TakeItem(*f.Food(kCoffee));
    f.StartLevel(s);
    EXPECT_NEAR(f.TapAndWork(s), 4, 2 * f.step);
    EXPECT_EQ(f.StationState(s), "Completed");
    EXPECT_FALSE(s.smoke->activeSelf());
    EXPECT_EQ(f.Held(0), kCoffee);
    EXPECT_EQ(f.Held(1), kLatte);

    f.Send(KMT::OnGameEnd);
    EXPECT_EQ(f.StationState(s), "Idle") << "the grill rests when the level ends";
}

TEST(KebabStation, WithBothHandsFullTheSmokeComesAndGoesAndNoItemIsMade) {
    Toppings f;
    auto& s = f.Make<KebabMachine>(kCoffeeMachine, "grill", [&f](KebabMachine& k) {
        k.itemId = kLatte;
        k.smoke = f.Smoke(k.GetObject());
    });
    f.a->TakeItem(*f.Food(kCoffee));
    f.a->TakeItem(*f.Food(kCake));
    f.StartLevel(s);
    // Here the smoke is passed along, because a kebab station shows it even for a job that it
    // refuses. The check after this call proves that it is hidden again once the second is over.
    f.ExpectRefusal(s, "FullHand", s.smoke.Get());
    EXPECT_FALSE(s.smoke->activeSelf()) << "hidden again after the refusal";
    EXPECT_EQ(f.Held(0), kCoffee);
    EXPECT_EQ(f.Held(1), kCake);
}

// The station templates with the staff and effect templates they include, read from the sources.
struct StationTemplates {
    // Declared before the library, so it is built first and destroyed last; the library is
    // constructed with it.
    engine::TypeRegistry types;
    std::unique_ptr<engine::SceneLibrary> library;
    StationTemplates() {
        engine::RegisterEngineComponents(types);
        RegisterSimulationComponents(types);
        types.Add<MecanimAnimationController>();
        // The library is made once the component classes are registered, and the template files
        // are read last, when the types they may name are known.
        library = std::make_unique<engine::SceneLibrary>(types);
        AddTemplateFolders(*library, {"floor", "staff", "fx"});
    }
};

TEST(StationTemplates, EachStationFromItsTemplateOpensAndMakesItsItem) {
    // The assets come before the floor, so they are destroyed after the engine that the library is
    // installed in.
    StationTemplates assets;
    Toppings f;
    ASSERT_TRUE(assets.library->Install(f.engine));
    auto* holder = f.floor->CreateRoot("Stations");
    // A missing template is reported by name and gives null, and the assertion in the loop then
    // stops the test before the result is used.
    auto make = [&](const char* name) {
        const engine::Object* t = assets.library->FindTemplate(name);
        EXPECT_NE(t, nullptr) << name;
        return t ? f.engine.Instantiate(*t, holder) : nullptr;
    };
    // A holding of 0 means that the assistant comes with empty hands, as the kebab station needs
    // no ingredient.
    struct Case {
        const char* name;
        int holding, made;
    } cases[] = {{"topping_station", kCake, kCreamCake},
                 {"cheese_station", kCroissant, kFilledCroissant},
                 {"kebab_station", 0, kLatte}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its product in hand 0. Clearing the hands puts the next
        // ingredient, or the latte, into hand 0, where the final check looks.
        f.a->RemoveAllItem();
        if (c.holding)
            f.a->TakeItem(*f.Food(c.holding));
        auto* o = make(c.name);
        ASSERT_NE(o, nullptr);
        o->transform.localPosition = {3, 1, 0};
        // The component found on the copy decides how it is set up. The ids and recipes match
        // those of the hand-built stations above, and s stays null if the template carries none of
        // the three classes.
        PatternMachine* s = nullptr;
        if (auto* t = o->GetComponent<ToppingMachine>()) {
            t->id = kCreamStation, t->conditionItemId = kCake, t->itemId = kCreamCake;
            s = t;
        } else if (auto* ch = o->GetComponent<CheeseMachine>()) {
            ch->id = kPantry, ch->conditionItemId = {kCake, kCroissant},
            ch->itemId = {kCreamCake, kFilledCroissant};
            s = ch;
        } else if (auto* k = o->GetComponent<KebabMachine>()) {
            k->id = kCoffeeMachine, k->itemId = kLatte;
            s = k;
        }
        ASSERT_NE(s, nullptr);
        s->character = f.a;
        ASSERT_TRUE(s->target && s->workClockNormal && s->workClockBoost && s->indexTag &&
                    s->upgradeEffectPrefab);
        EXPECT_NE(o->GetComponent<engine::Collider2D>(), nullptr) << "it can be tapped";
        // Only the topping station comes without an animation of its own; the other two must bring
        // a controller.
        EXPECT_EQ(s->animationController.Get() != nullptr, std::string(c.name) != "topping_station");
        f.StartLevel(*s);
        EXPECT_FALSE(o->children()[0]->activeSelf()) << "the locked look goes";
        EXPECT_TRUE(o->children()[1]->activeSelf());
        // The exact times are checked in the tests above. Here more than 1 s is enough to show
        // that a real work cycle ran, and the -1 of a job that never finished fails too.
        EXPECT_GT(f.TapAndWork(*s), 1);
        EXPECT_EQ(f.Held(0), c.made);
        f.engine.Destroy(o);
        // One step after Destroy lets the removal take effect before the next station is put on
        // the same spot.
        f.Step();
    }
}

} // namespace
} // namespace brellow::test
