// The tutorial: which tutorial a message starts and what the list of shown tutorials keeps; the four
// steps' taps, waits and hold on time; the one-shot triggers; and the two ways a tutorial could leave
// the game frozen (ended from outside while it holds time at 0, or a step's wait ending after it
// stopped being current).
#include "../foundation/support.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message_manager.h"
#include "simulation/stations/kitchen.h"
#include "tutorial/game_events.h"
#include "tutorial/prepare_level.h"
#include "tutorial/tutorial_buttons.h"
#include "tutorial/tutorial_controller.h"
#include "tutorial/tutorial_steps.h"
#include "tutorial/tutorial_time.h"

#include <algorithm>

namespace brellow::test {
namespace {

void Send(KivMessageType type, std::vector<std::any> values = {}) {
    MessageManager::Instance()->SendMessage(values.empty() ? Message(type)
                                                           : Message(type, std::move(values)));
}

bool Seen(int id) {
    const auto& seen = DataController::Required().gameData().tutorialsData;
    return std::count(seen.begin(), seen.end(), id) > 0;
}

// A scene with one tutorial machine; each holder is added with its steps.
struct TutorialWorld {
    World world;
    TutorialController* controller = nullptr;
    engine::Object* root = nullptr;
    engine::Object* labelTemplate = nullptr;

    TutorialWorld() {
        world.Boot();
        world.engine.RegisterScene("Hotel_1", [this](engine::Scene& scene) {
            root = scene.CreateRoot("Tutorials");
            root->SetActive(false); // filled by the test, woken by Wake()
            auto* templates = scene.CreateRoot("Templates");
            templates->SetActive(false);
            labelTemplate = templates->AddChild("Label");
            labelTemplate->AddComponent<InTutorialText>();
            controller = root->AddComponent<TutorialController>();
            controller->tutorialText = labelTemplate;
            root->AddChild("Idle");
        });
        world.engine.LoadScene("Hotel_1");
    }
    double& timeScale() { return world.engine.time().timeScale; }

    // A holder with a Steps machine; `steps` adds the steps to it.
    TutorialHolder& Holder(const std::string& name, KivMessageType on, int id, bool repeat = true) {
        engine::Object* o = root->AddChild(name);
        auto* h = o->AddComponent<TutorialHolder>();
        h->activationCondition = on;
        h->id = id;
        h->shouldRepeat = repeat;
        auto* steps = o->AddChild("Steps");
        steps->AddComponent<engine::ui::StateMachine>();
        return *h;
    }
    template <class Step>
    Step& AddStep(TutorialHolder& holder, const std::string& name) {
        engine::Object* steps =
            holder.Steps() ? &holder.Steps()->GetObject() : holder.GetObject().children()[0].get();
        engine::Object* o = steps->AddChild(name);
        return *o->AddComponent<Step>();
    }
    void Wake() {
        root->SetActive(true);
        world.Frames(0.1);
    }
    engine::Object* CurrentStep(TutorialHolder& holder) {
        auto* steps = holder.Steps();
        return steps ? steps->CurrentState() : nullptr;
    }
    size_t Labels() { return world.engine.FindObjectsOfType<InTutorialText>().size(); }
};

TEST(TutorialController, TheFirstFittingHolderDecidesAndTheShownListRemembersIt) {
    TutorialWorld w;
    auto& once = w.Holder("Once", KivMessageType::OnGamePlay, 901, false);
    w.AddStep<DelayTutorialState>(once, "Wait").messageType = KivMessageType::OnWinGame;
    auto& shadowed = w.Holder("Shadowed", KivMessageType::OnGamePlay, 902);
    w.AddStep<DelayTutorialState>(shadowed, "Wait").messageType = KivMessageType::OnWinGame;
    auto& again = w.Holder("Again", KivMessageType::OnReceiveHappy, 903);
    w.AddStep<DelayTutorialState>(again, "Wait").messageType = KivMessageType::OnWinGame;
    w.Wake();
    ASSERT_EQ(w.controller->CurrentIndex(), 0);
    EXPECT_EQ(w.controller->subscribedTypes.size(), 2u) << "one subscription per distinct message";

    Send(KivMessageType::OnGamePlay);
    EXPECT_EQ(w.controller->Running(), &once);
    EXPECT_TRUE(Seen(901));
    EXPECT_EQ(w.Labels(), 1u);

    // Shown once and not repeating: the same message starts nothing, and never the holder after it.
    Send(KivMessageType::OnGamePlay);
    EXPECT_EQ(w.controller->CurrentIndex(), 0);
    EXPECT_FALSE(Seen(902));

    // A repeating one starts again without a second entry in the list.
    Send(KivMessageType::OnReceiveHappy);
    Send(KivMessageType::OnReceiveHappy);
    EXPECT_EQ(w.controller->Running(), &again);
    const auto& seen = DataController::Required().gameData().tutorialsData;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 903), 1);
    EXPECT_EQ(w.Labels(), 3u) << "each start makes one more label";

    // The end of a tutorial takes every label away.
    Send(KivMessageType::OnCompleteTutorial);
    w.world.Frames(0.1);
    EXPECT_EQ(w.Labels(), 0u);
}

TEST(TutorialController, AHolderOfAnExistingLevelStartsOnlyAtThatLevel) {
    TutorialWorld w;
    auto& paris2 = w.Holder("Paris2", KivMessageType::OnGameStart, 911);
    paris2.hotel = 1;
    paris2.level = 2;
    w.AddStep<DelayTutorialState>(paris2, "Wait").messageType = KivMessageType::OnWinGame;
    auto& anywhere = w.Holder("Anywhere", KivMessageType::OnGameStart, 912);
    w.AddStep<DelayTutorialState>(anywhere, "Wait").messageType = KivMessageType::OnWinGame;
    w.Wake();
    auto& levels = *LevelDataController::Instance();
    levels.currentLevel = levels.GetLevelData(1, 1);
    Send(KivMessageType::OnGameStart);
    EXPECT_EQ(w.controller->Running(), &anywhere);
    levels.currentLevel = levels.GetLevelData(1, 2);
    Send(KivMessageType::OnGameStart);
    EXPECT_EQ(w.controller->Running(), &paris2);
}

TEST(TutorialSteps, PlayInOrderAndTheLastLeavesNoStepCurrent) {
    TutorialWorld w;
    auto& holder = w.Holder("Tour", KivMessageType::OnGamePlay, 921);
    auto& greeting = w.AddStep<GreetingTutorialState>(holder, "Hello");
    greeting.delay = 0.5f;
    auto* shown = greeting.GetObject().AddChild("Dialog");
    greeting.childs = {shown};
    auto& wait = w.AddStep<DelayTutorialState>(holder, "Wait");
    wait.messageType = KivMessageType::OnCustomerCheckin;
    wait.delay = 0.9999f;
    auto& bubble = w.AddStep<BubbleTutorialState>(holder, "Bubble");
    bubble.delay = 1;
    w.Wake();
    Send(KivMessageType::OnGamePlay);
    ASSERT_EQ(w.CurrentStep(holder), &greeting.GetObject());
    EXPECT_EQ(w.timeScale(), 0) << "a greeting stops the game";
    EXPECT_TRUE(shown->activeSelf());

    greeting.OnClickChangeState();
    greeting.OnClickChangeState(); // a double tap ends it once
    EXPECT_EQ(w.timeScale(), 1);
    EXPECT_FALSE(shown->activeSelf());
    w.world.Frames(0.4);
    EXPECT_EQ(w.CurrentStep(holder), &greeting.GetObject()) << "its delay is still running";
    w.world.Frames(0.2);
    ASSERT_EQ(w.CurrentStep(holder), &wait.GetObject());

    Send(KivMessageType::OnCustomerCheckin);
    Send(KivMessageType::OnCustomerCheckin); // heard once: it has left the bus
    w.world.Frames(0.95, 0.01);
    EXPECT_EQ(w.CurrentStep(holder), &wait.GetObject()) << "0.9999 s is 999 ms";
    w.world.Frames(0.1, 0.01);
    ASSERT_EQ(w.CurrentStep(holder), &bubble.GetObject());
    EXPECT_EQ(w.timeScale(), 1) << "a bubble doesn't stop the game";

    w.world.Frames(1.1);
    EXPECT_EQ(w.CurrentStep(holder), nullptr);
    EXPECT_EQ(w.controller->Running(), nullptr);
    EXPECT_TRUE(holder.GetObject().activeSelf()) << "the holder stays entered";
}

TEST(TutorialSteps, AnEventDialogIgnoresTapsForHalfASecondThenHoldsTheGameUntilTapped) {
    TutorialWorld w;
    auto& holder = w.Holder("Event", KivMessageType::OnGamePlay, 931);
    auto& event = w.AddStep<EventTutorialState>(holder, "Full");
    event.messageType = KivMessageType::OnFullHand;
    auto* dialog = event.GetObject().AddChild("Dialog");
    event.childs = {dialog};
    w.Wake();
    Send(KivMessageType::OnGamePlay);
    EXPECT_FALSE(dialog->activeSelf()) << "hidden until its message comes";
    Send(KivMessageType::OnFullHand);
    EXPECT_TRUE(dialog->activeSelf());
    w.world.Frames(0.3);
    event.OnClickChangeState();
    EXPECT_TRUE(dialog->activeSelf()) << "a tap within 500 ms is ignored";
    EXPECT_EQ(w.timeScale(), 1);
    w.world.Frames(0.3);
    EXPECT_EQ(w.timeScale(), 0);
    event.OnClickChangeState();
    EXPECT_EQ(w.timeScale(), 1);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(w.CurrentStep(holder), nullptr);
}

// A greeting with a text of one character or none shows no dialog, and still holds the game until its
// tap. Characters, not bytes: "…" is one.
TEST(TutorialSteps, AGreetingOfOneCharacterOrNoneShowsNoDialogButHoldsTheGame) {
    struct Case {
        const char* text;
        bool dialogShown;
    };
    for (const Case& c : {Case{"", false}, Case{"a", false}, Case{"\u2026", false}, Case{"\u00a1s", true}}) {
        SCOPED_TRACE(c.text);
        TutorialWorld w;
        auto& holder = w.Holder("Hello", KivMessageType::OnGamePlay, 925);
        auto& greeting = w.AddStep<GreetingTutorialState>(holder, "Hello");
        greeting.key = c.text; // no tables: the key itself is the text
        auto* dialog = greeting.GetObject().AddChild("Dialog");
        greeting.dialog = dialog->AddComponent<engine::ui::Label>();
        w.Wake();
        Send(KivMessageType::OnGamePlay);
        EXPECT_EQ(dialog->activeSelf(), c.dialogShown);
        EXPECT_EQ(w.timeScale(), 0);
        greeting.OnClickChangeState();
        EXPECT_EQ(w.timeScale(), 1);
    }
}

// The two mends: a tutorial ended from outside gives time back, and a step's wait that ends after
// the tutorial was left stops nothing and moves nothing on.
TEST(TutorialSteps, ATutorialEndedFromOutsideNeverLeavesTheGameFrozen) {
    TutorialWorld w;
    auto& greet = w.Holder("Greet", KivMessageType::OnGamePlay, 941);
    w.AddStep<GreetingTutorialState>(greet, "Hello");
    auto& event = w.Holder("Event", KivMessageType::OnReceiveHappy, 942);
    auto& step = w.AddStep<EventTutorialState>(event, "Full");
    step.messageType = KivMessageType::OnFullHand;
    auto& wait = w.AddStep<DelayTutorialState>(event, "After");
    wait.messageType = KivMessageType::OnWinGame;
    w.Wake();

    Send(KivMessageType::OnGamePlay);
    ASSERT_EQ(w.timeScale(), 0);
    // Another message heard by the machine ends the greeting while it holds the game.
    Send(KivMessageType::OnReceiveHappy);
    EXPECT_EQ(w.timeScale(), 1);
    EXPECT_EQ(w.controller->Running(), &event);

    // The event step's message comes, then its tutorial is left within the 500 ms.
    Send(KivMessageType::OnFullHand);
    w.controller->Enter(0);
    w.world.Frames(0.8);
    EXPECT_EQ(w.timeScale(), 1) << "a step that is no longer current doesn't stop the game";
    EXPECT_FALSE(wait.GetObject().activeSelf()) << "nor moves its old tutorial on";

    // The level ending under a running tutorial ends it as a finished one: time back, label gone.
    Send(KivMessageType::OnGamePlay);
    ASSERT_EQ(w.timeScale(), 0);
    ASSERT_GT(w.Labels(), 0u);
    Send(KivMessageType::OnGameEnd);
    w.world.Frames(0.1);
    EXPECT_EQ(w.timeScale(), 1);
    EXPECT_EQ(w.controller->Running(), nullptr);
    EXPECT_EQ(w.Labels(), 0u);

    // A scene going away with a dialog up gives the time back too.
    Send(KivMessageType::OnGamePlay);
    Send(KivMessageType::OnGamePlay); // repeating: started again
    ASSERT_EQ(w.timeScale(), 0);
    w.world.engine.Destroy(w.root);
    w.world.Frames(0.1);
    EXPECT_EQ(w.timeScale(), 1);
    EXPECT_EQ(TutorialTime::Holders(), 0);
}

// A miss (time up, a broken rule, the second chance) stops the level: its running hint hides without
// ending, comes back as play goes on, and still ends with the level.
TEST(TutorialController, AHintHidesWhileTheLevelStandsStillAndKeepsItsStep) {
    TutorialWorld w;
    auto& level = w.Holder("Level", KivMessageType::OnGameStart, 943);
    auto& wait = w.AddStep<DelayTutorialState>(level, "CheckIn");
    wait.messageType = KivMessageType::OnCustomerCheckin;
    w.Wake();
    auto alpha = [&w] {
        auto* group = w.root->GetComponent<engine::ui::CanvasGroup>();
        return group ? group->alpha : 1.0f;
    };
    // The "Tutorial" tag, a copy apart from the machine, hides with the hint.
    auto tag = [&w] {
        auto labels = w.world.engine.FindObjectsOfType<InTutorialText>();
        auto* group = labels.size() == 1 ? labels[0]->GetComponent<engine::ui::CanvasGroup>() : nullptr;
        return labels.size() != 1 ? -1.0f : group ? group->alpha : 1.0f;
    };

    Send(KivMessageType::OnGamePause); // nothing runs: nothing to hide
    EXPECT_FALSE(w.controller->Hidden());
    Send(KivMessageType::OnGameStart);
    ASSERT_EQ(TutorialController::AnyRunning(), &level);

    EXPECT_EQ(tag(), 1.0f);

    Send(KivMessageType::OnGamePause);
    EXPECT_TRUE(w.controller->Hidden());
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_EQ(tag(), 0.0f);
    EXPECT_EQ(TutorialController::AnyRunning(), nullptr) << "a hidden hint leads no one";
    EXPECT_TRUE(TutorialController::HiddenAt(wait.GetObject()));
    EXPECT_EQ(w.controller->Running(), &level);
    EXPECT_EQ(w.CurrentStep(level), &wait.GetObject());

    Send(KivMessageType::OnGamePlay); // the second chance taken
    EXPECT_FALSE(w.controller->Hidden());
    EXPECT_EQ(alpha(), 1.0f);
    EXPECT_EQ(tag(), 1.0f);
    EXPECT_EQ(TutorialController::AnyRunning(), &level);
    EXPECT_EQ(w.CurrentStep(level), &wait.GetObject());

    Send(KivMessageType::OnGamePause);
    Send(KivMessageType::OnGameEnd); // given up: the tutorial ends, and the next one will show
    EXPECT_EQ(w.controller->Running(), nullptr);
    EXPECT_FALSE(w.controller->Hidden());
    EXPECT_EQ(alpha(), 1.0f);
}

TEST(TutorialSteps, TwoDialogsAtOnceKeepTheGameStoppedUntilBothAreTapped) {
    TutorialWorld w;
    auto& a = w.Holder("A", KivMessageType::OnGamePlay, 951);
    auto& first = w.AddStep<GreetingTutorialState>(a, "Hello");
    w.Wake();
    Send(KivMessageType::OnGamePlay);
    auto* other = w.root->AddChild("Other");
    other->AddComponent<engine::ui::StateMachine>();
    auto* second = other->AddChild("Tip")->AddComponent<GreetingTutorialState>();
    w.world.Frames(0.1);
    first.OnClickChangeState();
    EXPECT_EQ(w.timeScale(), 0);
    second->OnClickChangeState();
    EXPECT_EQ(w.timeScale(), 1);

    // The game stopped by a screen before a dialog stays stopped when the dialog goes.
    w.timeScale() = 0;
    Send(KivMessageType::OnGamePlay);
    first.OnClickChangeState();
    EXPECT_EQ(w.timeScale(), 0);
}

// --- the one-shot triggers

struct TriggerWorld {
    World world;
    EventManager* manager = nullptr;
    GamePlayConditionTutorial* condition = nullptr;
    GamePlayOrderTutorial* order = nullptr;
    GamePlayOneTimeTutorial* hands = nullptr;
    explicit TriggerWorld(const std::filesystem::path& folder = {}) : world(851212345.25, folder) {
        world.engine.RegisterScene("Triggers", [this](engine::Scene& scene) {
            auto* root = scene.CreateRoot("EventManager");
            auto* templates = root->AddChild("Templates");
            templates->SetActive(false);
            auto* tip = templates->AddChild("Tip");
            condition = root->AddChild("Condition")->AddComponent<GamePlayConditionTutorial>();
            condition->id = 961;
            condition->condition = 1;
            order = root->AddChild("Order")->AddComponent<GamePlayOrderTutorial>();
            order->id = 962;
            order->messageType = KivMessageType::OnCustomerOrder;
            hands = root->AddChild("Hands")->AddComponent<GamePlayOneTimeTutorial>();
            hands->id = 401001; // shared with a level's tutorial
            hands->messageType = KivMessageType::OnFullHand;
            for (GameEvent* t : std::initializer_list<GameEvent*>{condition, order, hands})
                t->tutorialPrefab = tip;
            manager = root->AddComponent<EventManager>();
            manager->registerEvents = {condition, order, hands};
        });
        world.engine.LoadScene("Triggers");
        world.Boot();
    }
    size_t Copies() {
        size_t n = 0;
        for (auto& s : world.engine.scenes())
            for (auto& r : s->roots())
                n += r->name == "Tip";
        return n;
    }
};

TEST(GameEvents, EachTriggerFiresOnceAtTheFirstFittingMessageAndStaysQuietAfterARestart) {
    platform::test::TempFolder folder;
    {
        TriggerWorld w(folder.path);
        Send(KivMessageType::OnGameStart, {std::vector<int>{1}});
        EXPECT_EQ(w.Copies(), 0u) << "nothing listens before InitiateGameEvent";
        w.manager->InitiateGameEvent();
        Send(KivMessageType::OnGameStart, {std::vector<int>{0, 2}});
        Send(KivMessageType::OnCustomerOrder, {std::vector<int>{1110}});
        EXPECT_EQ(w.Copies(), 0u) << "no fit: condition 1 and order 1100 weren't in the lists";
        Send(KivMessageType::OnGameStart, {std::vector<int>{2, 1}});
        Send(KivMessageType::OnCustomerOrder, {std::vector<int>{1120, 1100}});
        Send(KivMessageType::OnGameStart, {std::vector<int>{1}});
        EXPECT_EQ(w.Copies(), 2u);
        EXPECT_TRUE(Seen(961) && Seen(962));

        // An id the player has already seen shown another way: quiet, and recorded as fired.
        DataController::Required().gameData().tutorialsData.push_back(401001);
        Send(KivMessageType::OnFullHand);
        EXPECT_EQ(w.Copies(), 2u);
        EXPECT_TRUE(w.hands->isCompleted);

        w.manager->ResetData(); // only ids never recorded would listen again
        w.manager->hasInit = false;
        Send(KivMessageType::OnGameStart, {std::vector<int>{1}});
        EXPECT_EQ(w.Copies(), 2u);
    }
    TriggerWorld again(folder.path);
    again.manager->InitiateGameEvent();
    again.manager->InitiateGameEvent(); // the second call of a run does nothing
    Send(KivMessageType::OnGameStart, {std::vector<int>{1}});
    Send(KivMessageType::OnCustomerOrder, {std::vector<int>{1100}});
    EXPECT_EQ(again.Copies(), 0u);
    EXPECT_EQ(MessageManager::Instance()->SubscriberCount(KivMessageType::OnCustomerOrder), 0u);
}

TEST(GameEvents, TheFirstRunClearsTheFlagsOnce) {
    TriggerWorld w;
    EXPECT_EQ(w.world.prefs.GetInt(EventManager::FIRST_TIME_KEY), 1);
    w.condition->isCompleted = true;
    w.manager->Awake(); // a later wake of the manager: the flag is set, nothing is cleared
    EXPECT_TRUE(w.condition->isCompleted);
}

// --- the scripted set-up and the lobby overlay's buttons

TEST(PrepareLevelForTutorial, MakesTheNextUseOfItsBoostFree) {
    World world;
    auto& data = world.Boot();
    auto* boost = data.gameData().GetBoost(static_cast<int>(BoostType::Magic));
    ASSERT_NE(boost, nullptr);
    boost->firstTime = false;
    world.engine.RegisterScene("Level", [](engine::Scene& scene) {
        auto* setUp = scene.CreateRoot("SetUp")->AddComponent<PrepareLevelForTutorial>();
        setUp->isBoostTutorial = true;
        setUp->boostType = BoostType::Magic;
    });
    world.engine.LoadScene("Level");
    world.Frames(0.05);
    EXPECT_FALSE(boost->firstTime) << "the set-up waits 0.1 s of game time";
    world.Frames(0.2);
    EXPECT_TRUE(boost->firstTime);
    const int before = boost->quantity;
    data.UseBoost(BoostType::Magic);
    EXPECT_EQ(boost->quantity, before);
}

// A tutorial's station works at its ratio until the tutorial ends, through a pause (after which the
// station counts its work time anew), and is back at its own pace however the tutorial ends.
TEST(PrepareLevelForTutorial, AStationKeepsTheTutorialsPaceUntilItEndsThenItsOwn) {
    World world;
    world.Boot();
    Kitchen* oven = nullptr;
    PrepareLevelForTutorial* setUp = nullptr;
    world.engine.RegisterScene("Level", [&](engine::Scene& scene) {
        oven = scene.CreateRoot("Oven")->AddComponent<Kitchen>();
        oven->isMachineUnlocked = true;
        oven->workDurationBase = 4;
        auto* o = scene.CreateRoot("SetUp");
        o->SetActive(false);
        setUp = o->AddComponent<PrepareLevelForTutorial>();
        setUp->machine = oven;
        setUp->workTimeRatio = 0.5f;
    });
    world.engine.LoadScene("Level");
    oven->RecomputeWorkDuration();
    ASSERT_FLOAT_EQ(oven->workDuration, 4);
    oven->timeRemain = 3; // a cycle under way

    setUp->GetObject().SetActive(true);
    world.Frames(0.2);
    EXPECT_FLOAT_EQ(oven->workDuration, 2);
    EXPECT_FLOAT_EQ(oven->timeRemain, 1.5f);
    Send(KivMessageType::OnGamePause);
    Send(KivMessageType::OnGamePlay);
    EXPECT_FLOAT_EQ(oven->workDuration, 2) << "a pause doesn't end the tutorial's pace";
    Send(KivMessageType::OnCompleteTutorial);
    EXPECT_FLOAT_EQ(oven->workDuration, 4);
    EXPECT_FLOAT_EQ(oven->timeRemain, 1.5f) << "the running cycle keeps its scaled time";

    // Left from outside (the level lost): its end comes after the set-up has gone.
    setUp->GetObject().SetActive(false);
    setUp->GetObject().SetActive(true);
    world.Frames(0.2);
    ASSERT_FLOAT_EQ(oven->workDuration, 2);
    setUp->GetObject().SetActive(false);
    EXPECT_FLOAT_EQ(oven->workDuration, 4);
    Send(KivMessageType::OnCompleteTutorial);
    Send(KivMessageType::OnGamePlay);
    EXPECT_FLOAT_EQ(oven->workDuration, 4) << "and the next count keeps its own pace";
}

TEST(TutorialClickButton, FliesItsPropOnceAndLogsAMissingRewardPanel) {
    World world;
    world.Boot();
    TutorialClickButton* button = nullptr;
    world.engine.RegisterScene("Overlay", [&](engine::Scene& scene) {
        auto* root = scene.CreateRoot("Overlay");
        root->AddComponent<engine::ui::Canvas>();
        auto* props = root->AddChild("Props");
        props->SetActive(false);
        auto* prop = props->AddChild("Prop");
        prop->AddComponent<engine::ui::RectTransform>();
        auto* o = root->AddChild("Button");
        o->AddComponent<engine::ui::RectTransform>();
        button = o->AddComponent<TutorialClickButton>();
        button->_prop = prop;
    });
    world.engine.LoadScene("Overlay");
    world.Frames(0.1);
    auto flying = [&] {
        size_t n = 0;
        for (auto& child : world.engine.FindObject("Overlay")->children())
            n += child->name == "Prop";
        return n;
    };
    button->SpawnPropAndMove();
    button->SpawnPropAndMove();
    EXPECT_EQ(flying(), 1u);
    world.Frames(1.2);
    EXPECT_EQ(flying(), 0u) << "gone once it lands";

    engine::AllowError("no reward panel");
    button->OnClaimReward();
}

} // namespace
} // namespace brellow::test
