// A state machine of child objects: one shown at a time.
#include "engine/ui/state_machine.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Writes its object's showing and hiding to a log shared with the other states, so a test can
// check the order across objects. Without a log it stays silent.
class Witness : public Component {
    COMPONENT(Witness, Component)
public:
    std::vector<std::string>* log = nullptr;
    void OnEnable() override {
        if (log)
            log->push_back("show " + GetObject().name);
    }
    void OnDisable() override {
        if (log)
            log->push_back("hide " + GetObject().name);
    }
};

struct MachineTest : UiTest {
    std::vector<std::string> log;
    StateMachine* MakeMachine(const std::vector<std::string>& states, std::string initial = "") {
        Object* root = scene->CreateRoot("Popups");
        // The root stays inactive while the states, the initial name and the listener are put in
        // place. Activating it last lets the machine choose a state before any child is enabled;
        // otherwise each Witness could log a "show" of its own.
        root->SetActive(false);
        auto* m = root->AddComponent<StateMachine>();
        m->initialState = std::move(initial);
        for (auto& s : states)
            root->AddChild(s)->AddComponent<Witness>()->log = &log;
        m->onStateChanged.AddListener([this](const std::string& s) { log.push_back("entered " + s); });
        root->SetActive(true);
        return m;
    }
};

TEST_F(MachineTest, EnteringAStateShowsItAndHidesTheLast) {
    StateMachine* m = MakeMachine({"None", "Settings", "Shop"});
    // The listener was already attached, so the missing "entered None" shows that the initial
    // state raises no onStateChanged. An empty initial name gives the first child.
    EXPECT_EQ(log, std::vector<std::string>{"show None"}) << "the others are hidden before they wake";
    EXPECT_EQ(m->CurrentStateName(), "None");
    log.clear();

    EXPECT_TRUE(m->EnterState("Shop"));
    // The old state is hidden before the new one is shown, and listeners hear of it last, when the
    // switch is complete.
    EXPECT_EQ(log, (std::vector<std::string>{"hide None", "show Shop", "entered Shop"}));
    EXPECT_EQ(m->CurrentIndex(), 2);
    EXPECT_FALSE(m->State(1)->activeSelf());
    log.clear();

    m->EnterState("Shop");
    EXPECT_TRUE(log.empty()) << "entering the current state changes nothing";
    m->EnterState(0); // the empty state closes every panel
    EXPECT_EQ(log, (std::vector<std::string>{"hide Shop", "show None", "entered None"}));
    EXPECT_EQ(m->CurrentState(), m->State(0));
}

TEST_F(MachineTest, UnknownStatesAreErrorsThatChangeNothing) {
    // Marks the expected message as allowed, so the refusals below leave the unexpected count
    // where it was.
    AllowError("no state");
    StateMachine* m = MakeMachine({"Lobby", "Level"}, "Level");
    EXPECT_EQ(m->CurrentStateName(), "Level");
    const int before = UnexpectedErrorCount();
    std::vector<std::string> errors;
    // The sink holds a reference to the local vector, so it has to be cleared before the test
    // returns.
    SetLogSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error)
            errors.push_back(text);
    });
    log.clear();
    EXPECT_FALSE(m->EnterState("Map"));
    // With two states the valid indices are 0 and 1, so 2 and -1 test just past either end.
    EXPECT_FALSE(m->EnterState(2));
    EXPECT_FALSE(m->EnterState(-1));
    SetLogSink({});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m->CurrentStateName(), "Level");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Popups"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Map"), std::string::npos) << errors[0];
    EXPECT_EQ(UnexpectedErrorCount(), before);
}

// Scene files bind buttons to the machine by operation name.
TEST_F(MachineTest, OperationsCanBeBound) {
    // Arguments arrive as text, so the index form has to turn "0" into a number. Starting in Lobby
    // makes both calls real changes of state.
    StateMachine* m = MakeMachine({"Lobby", "Level"});
    std::string error;
    const std::string level = "Level", zero = "0";
    EXPECT_TRUE(InvokeOperation(*m, "EnterStateByName", &level, error)) << error;
    EXPECT_EQ(m->CurrentStateName(), "Level");
    EXPECT_TRUE(InvokeOperation(*m, "EnterStateByIndex", &zero, error)) << error;
    EXPECT_EQ(m->CurrentStateName(), "Lobby");
}

} // namespace
} // namespace uitest
