/*
 * Checks how an event reaches its targets, either through calls bound by component and operation
 * name or through listeners added from code. Target records the operations that run, Clicker owns
 * the signals, and the fixture gives each test a new engine with one loaded scene. Tests fill
 * persistent, call Invoke and compare the recorded strings. Destruction takes effect when Frame
 * runs, not when Destroy is called.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/signal.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Target : Component {
    COMPONENT(Target, Component)
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("ping"); }
    void Load(const std::string& scene) { calls.push_back("load " + scene); }
    void Count(int n) { calls.push_back("count " + std::to_string(n)); }
    void Follow(float v) { calls.push_back("follow " + std::to_string(static_cast<int>(v))); }
    OPERATIONS(Ping, Load, Count, Follow)
};

struct Clicker : Component {
    COMPONENT(Clicker, Component)
public:
    Event onClick;
    Signal<float> onValue;
    FIELDS(onClick, onValue)
};

struct SignalTest : ::testing::Test {
    Engine engine{Engine::Config{}};
    Scene* scene = nullptr;
    void SetUp() override {
        ResetErrorCounts();
        engine.RegisterScene("S", [](Scene&) {});
        scene = engine.LoadScene("S");
    }
};

TEST_F(SignalTest, BoundCallsRunWithFixedOrEventArgumentsAndBadOnesAreReported) {
    auto* t = scene->CreateRoot("T")->AddComponent<Target>();
    auto* c = scene->CreateRoot("C")->AddComponent<Clicker>();
    // The flag at the end picks the argument: true converts the fixed string, false passes on what
    // the event carries. "x" can't become an int, so Count is never entered, yet the listener
    // still runs.
    c->onClick.persistent = {{t, "Ping", "", false},
                             {t, "Load", "Hotel_1", true},
                             {t, "Count", "x", true},
                             {t, "Missing", "", false}};
    int listened = 0;
    c->onClick.AddListener([&] { ++listened; });
    AllowError("not a valid int");
    AllowError("no operation Missing");
    c->onClick.Invoke();
    EXPECT_EQ(t->calls, (std::vector<std::string>{"ping", "load Hotel_1"}));
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(UnexpectedErrorCount(), 0);

    t->calls.clear();
    // Follow receives the event's 250; Ping has no parameter, so the value is dropped for it.
    c->onValue.persistent = {{t, "Follow", "", false}, {t, "Ping", "", false}};
    c->onValue.Invoke(250.0f);
    EXPECT_EQ(t->calls, (std::vector<std::string>{"follow 250", "ping"}));
}

TEST_F(SignalTest, CopiesRetargetBoundCallsButNotCodeListeners) {
    auto* tmpl = engine.templates().CreateRoot("Button");
    auto* t = tmpl->AddComponent<Target>();
    auto* c = tmpl->AddComponent<Clicker>();
    // t belongs to the template. In the copy this binding has to lead to the copy's own Target, or
    // a click on one instance would ping the template.
    c->onClick.persistent = {{t, "Ping", "", false}};
    int listened = 0;
    c->onClick.AddListener([&] { ++listened; });
    Object* copy = engine.Instantiate(*tmpl);
    copy->GetComponent<Clicker>()->onClick.Invoke();
    EXPECT_EQ(copy->GetComponent<Target>()->calls.size(), 1u);
    EXPECT_TRUE(t->calls.empty());
    EXPECT_EQ(listened, 0);
}

TEST_F(SignalTest, CallToADestroyedTargetIsSkipped) {
    auto* t = scene->CreateRoot("T")->AddComponent<Target>();
    auto* c = scene->CreateRoot("C")->AddComponent<Clicker>();
    c->onClick.persistent = {{t, "Ping", "", false}};
    engine.Destroy(&t->GetObject());
    // Destroy has only queued the object; this frame removes it, leaving a binding that outlives
    // its target.
    engine.Frame(0.016);
    c->onClick.Invoke();
    EXPECT_EQ(UnexpectedErrorCount(), 0);
}

} // namespace

namespace {
TEST_F(SignalTest, ListenerThatDestroysItsOwnObjectMidEventIsSafe) {
    auto* c = scene->CreateRoot("Button")->AddComponent<Clicker>();
    auto* t = c->GetObject().AddComponent<Target>();
    // The Ref notices the destruction, which the raw pointer c can't.
    engine::Ref<Clicker> ref(c);
    int after = 0;
    c->onClick.persistent = {{t, "Ping", "", false}};
    c->onClick.AddListener([&] { Engine::Get().Destroy(&ref->GetObject()); });
    c->onClick.AddListener([&] { ++after; });
    c->onClick.Invoke();
    EXPECT_EQ(after, 1) << "the rest of the event still runs; destruction waits for the frame's end";
    engine.Frame(0.016);
    EXPECT_FALSE(ref);
}
} // namespace
