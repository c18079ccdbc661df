/*
 * Checks the engine core from outside: hook order, copying of templates, weak references, routines
 * and async work, tree searches, the calendar and world placements. Most tests share a fixture
 * that owns an engine with one empty loaded scene and advance it by whole frames, because
 * starting, waiting and destruction move on as frames pass. Components write into a global log or
 * their own trace, and the tests compare that text with the expected order. The searches and
 * placements, which the engine keeps between calls, are instead compared with answers worked out
 * afresh after each change.
 */
#include "engine/core/engine.h"
#include "engine/core/local_matrix.h"
#include "engine/core/log.h"

#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace engine;

namespace {

// The hooks' common journal. It is global so that it outlives the objects that write to it, which
// lets a test read OnDestroy entries afterwards.
std::vector<std::string> gLog;

class Probe : public Component {
    COMPONENT(Probe, Component)
public:
    std::string label = "p";
    bool hideInAwake = false;
    FIELDS(label, hideInAwake)
    void Awake() override {
        gLog.push_back(label + ".Awake");
        // Hiding comes after the log entry, so Awake itself is on record and whatever follows it
        // shows what hiding held back.
        if (hideInAwake)
            GetObject().SetActive(false);
    }
    void OnEnable() override { gLog.push_back(label + ".OnEnable"); }
    void Start() override { gLog.push_back(label + ".Start"); }
    void Update() override { gLog.push_back(label + ".Update"); }
    void OnDisable() override { gLog.push_back(label + ".OnDisable"); }
    void OnDestroy() override { gLog.push_back(label + ".OnDestroy"); }
};

// Has no hooks and so leaves no trace in gLog; it serves as a target for references and as a class
// for searches to look for.
class Quiet : public Component {
    COMPONENT(Quiet, Component)
};

struct EngineTest : ::testing::Test {
    Engine engine{Engine::Config{}};
    Scene* scene = nullptr;
    // The log and the error counts live outside the engine, so whatever the previous test left in
    // them has to be cleared before this one's scene is loaded.
    void SetUp() override {
        gLog.clear();
        ResetErrorCounts();
        engine.RegisterScene("Test", [](Scene&) {});
        scene = engine.LoadScene("Test");
    }
    // At the default step, Frames(10) advances the engine by about 0.167 seconds, which is what
    // the waits in the routine tests are measured against.
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
    // The label is set after AddComponent returns. On a shown object of the loaded scene Awake has
    // already run by then and logged under the default "p"; on a hidden object or a template it
    // has not.
    Probe* MakeProbe(Object* o, std::string label) {
        auto* p = o->AddComponent<Probe>();
        p->label = std::move(label);
        return p;
    }
};

// A scene's objects are built before any hook; hooks then run parents first, and every Awake and
// OnEnable of the scene comes before any Start.
TEST_F(EngineTest, HooksRunInSceneOrderParentsFirst) {
    // Labels can be set after AddComponent here because no hook runs until the builder has
    // returned.
    engine.RegisterScene("Order", [](Scene& s) {
        auto* a = s.CreateRoot("A");
        a->AddComponent<Probe>()->label = "a";
        auto* b = a->AddChild("B");
        b->AddComponent<Probe>()->label = "b";
        s.CreateRoot("C")->AddComponent<Probe>()->label = "c";
    });
    gLog.clear();
    engine.LoadScene("Order");
    Frames(1);
    std::vector<std::string> want = {"a.Awake", "a.OnEnable", "b.Awake",  "b.OnEnable",
                                     "c.Awake", "c.OnEnable", "a.Start",  "b.Start",
                                     "c.Start", "a.Update",   "b.Update", "c.Update"};
    EXPECT_EQ(gLog, want);
}

TEST_F(EngineTest, ObjectHiddenInAwakeGetsNoFurtherHookUntilShown) {
    auto* root = scene->CreateRoot("R");
    // Hidden first, so that both probes are in place and hideInAwake is set before any Awake runs.
    root->SetActive(false);
    auto* p = MakeProbe(root, "p");
    p->hideInAwake = true;
    MakeProbe(root, "q");
    // p wakes first and hides the root, which must hold back p's own OnEnable and all of q's
    // hooks, including its Awake.
    root->SetActive(true);
    Frames(2);
    EXPECT_EQ(gLog, (std::vector<std::string>{"p.Awake"}));
    gLog.clear();
    p->hideInAwake = false;
    // p has already been woken and goes straight to OnEnable, while q gets its first Awake now.
    // Both start only after both are enabled.
    root->SetActive(true);
    Frames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"p.OnEnable", "q.Awake", "q.OnEnable", "p.Start", "q.Start",
                                              "p.Update", "q.Update"}));
}

TEST_F(EngineTest, CopyOfTemplateWakesBeforeReturningAndStartsLater) {
    auto* tmpl = engine.templates().CreateRoot("Guest");
    auto* p = MakeProbe(tmpl, "t");
    auto* child = tmpl->AddChild("Hat");
    child->AddComponent<Quiet>();
    EXPECT_TRUE(gLog.empty()); // templates are inert
    // The callback runs on the copy before its hooks do: the first entry already reads "c.Awake"
    // and not "t.Awake".
    Object* copy =
        engine.Instantiate(*tmpl, nullptr, [](Object& o) { o.GetComponent<Probe>()->label = "c"; });
    EXPECT_EQ(gLog, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    Frames(1);
    EXPECT_EQ(gLog.back(), "c.Update");
    EXPECT_EQ(p->label, "t"); // the template is untouched
    EXPECT_NE(copy->Child("Hat"), nullptr);
}

// A record that holds a reference, used to check that copying also looks inside records, alone and
// in a list.
struct Seat {
    Ref<Object> at;
    RECORD(Seat, at)
};

struct Linker : Component {
    COMPONENT(Linker, Component)
public:
    Ref<Object> target;
    std::vector<Ref<Component>> others;
    Seat seat;
    std::vector<Seat> seats;
    // The four fields cover the places a reference can sit: bare, in a list, in a record and in a
    // list of records.
    FIELDS(target, others, seat, seats)
};

TEST_F(EngineTest, CopyRemapsReferencesInsideTheTemplate) {
    auto* tmpl = engine.templates().CreateRoot("T");
    auto* inner = tmpl->AddChild("Inner");
    auto* q = inner->AddComponent<Quiet>();
    ASSERT_NE(q, nullptr);
    auto* outside = scene->CreateRoot("Outside");
    auto* l = tmpl->AddComponent<Linker>();
    l->target = inner;
    // One reference points inside the template and one outside. In the copy the first must lead to
    // the copy's own Quiet, while the second must still lead to the same outside object.
    l->others = {Ref<Component>(q), Ref<Component>(outside->AddComponent<Quiet>())};
    l->seat.at = inner;
    l->seats = {Seat{inner}, Seat{outside}};
    Object* copy = engine.Instantiate(*tmpl);
    auto* cl = copy->GetComponent<Linker>();
    EXPECT_EQ(cl->target.Get(), copy->Child("Inner"));
    EXPECT_EQ(cl->others[0].Get(), copy->Child("Inner")->GetComponent<Quiet>());
    EXPECT_EQ(cl->others[1].Get(), outside->GetComponent<Quiet>());
    // Refs inside records are remapped too.
    EXPECT_EQ(cl->seat.at.Get(), copy->Child("Inner"));
    ASSERT_EQ(cl->seats.size(), 2u);
    EXPECT_EQ(cl->seats[0].at.Get(), copy->Child("Inner"));
    EXPECT_EQ(cl->seats[1].at.Get(), outside);
}

TEST_F(EngineTest, SceneWhoseBuilderFailsIsNotLoaded) {
    // The builder fails after it has already made an object, so the test shows that a half-built
    // scene is dropped whole and its probe never wakes.
    engine.RegisterScene("Broken", [](Scene& s) {
        s.CreateRoot("Half")->AddComponent<Probe>();
        throw ScriptError("no such floor");
    });
    // Announces the error beforehand, so that it does not add to the unexpected errors counted at
    // the end.
    AllowError("no such floor");
    EXPECT_EQ(engine.LoadScene("Broken"), nullptr);
    EXPECT_EQ(engine.FindScene("Broken"), nullptr);
    EXPECT_TRUE(gLog.empty()); // nothing in it woke
    EXPECT_EQ(UnexpectedErrorCount(), 0);
}

TEST_F(EngineTest, WeakRefsGoEmptyAfterEndOfFrameDestructionAndReportWhenFollowed) {
    auto* o = scene->CreateRoot("Doomed");
    auto* p = MakeProbe(o, "d");
    // Taken before the destruction; the raw pointers o and p must not be followed once the frame
    // has ended.
    Ref<Object> ro(o);
    Ref<Probe> rp(p);
    engine.Destroy(o);
    EXPECT_TRUE(ro); // still there until the frame ends
    Frames(1);
    EXPECT_FALSE(ro);
    EXPECT_TRUE(rp == nullptr);
    // Following an empty reference throws instead of reading freed memory, and the engine can
    // report that as a script failure.
    EXPECT_THROW((void)rp->label, ScriptError);
    // A reused slot does not revive an old reference.
    auto* fresh = scene->CreateRoot("Fresh");
    EXPECT_FALSE(ro);
    EXPECT_NE(ro.Get(), fresh);
    EXPECT_EQ(gLog.back(), "d.OnDestroy");
}

struct Bad : Component {
    COMPONENT(Bad, Component)
public:
    Ref<Object> nothing;
    // The reference is never set, so following it throws a ScriptError on each Update.
    void Update() override { nothing->name = "x"; }
};

TEST_F(EngineTest, FailureInHookIsLoggedWithPathAndEndsOnlyThatHook) {
    auto* o = scene->CreateRoot("Parent")->AddChild("Broken");
    o->AddComponent<Bad>();
    // Added after Bad on the same object, so its Update comes later in the same frame and shows
    // that the failure did not stop the hooks behind it.
    MakeProbe(o, "after");
    std::string logged;
    SetLogSink([&](LogLevel l, const std::string& m) {
        if (l == LogLevel::Error)
            logged = m;
    });
    Frames(1);
    // The sink writes to a local variable, so it has to be taken out before the test returns.
    SetLogSink({});
    EXPECT_NE(logged.find("Parent/Broken"), std::string::npos);
    EXPECT_EQ(UnexpectedErrorCount(), 1);
    EXPECT_EQ(gLog.back(), "after.Update");
}

// --- routines

struct Runner : Component {
    COMPONENT(Runner, Component)
public:
    std::vector<std::string> trace;
    bool cleaned = false;
};

// Waits before each entry, so nothing is recorded until the first period has passed. It keeps a
// plain pointer and relies on being ended before its runner goes away.
Routine Ticker(Runner* self, double every, Clock clock, int times) {
    for (int i = 0; i < times; ++i) {
        co_await Seconds(every, clock);
        self->trace.push_back("tick");
    }
}

// Never ends by itself. The local Cleanup lives in the coroutine's frame, so its destructor runs
// when the engine drops the routine, and it checks the reference because the runner may be gone by
// then.
Routine Guarded(Ref<Runner> self) {
    struct Cleanup {
        Ref<Runner> r;
        ~Cleanup() {
            if (r)
                r->cleaned = true;
        }
    } cleanup{self};
    for (;;)
        co_await NextFrame();
}

TEST_F(EngineTest, RoutineStopsWhenObjectHiddenAndCleansUp) {
    auto* r = scene->CreateRoot("R")->AddComponent<Runner>();
    r->StartRoutine(Guarded(r));
    r->StartRoutine(Ticker(r, 0.05, Clock::Real, 100));
    // Ten frames come to about 0.167 seconds, well past the first wait of 0.05, so at least one
    // tick must be there.
    Frames(10);
    EXPECT_FALSE(r->trace.empty());
    size_t before = r->trace.size();
    r->GetObject().SetActive(false);
    Frames(1);
    EXPECT_TRUE(r->cleaned);
    r->GetObject().SetActive(true);
    // Twenty more frames are about 0.33 seconds, enough for several ticks if showing the object
    // had brought the routine back.
    Frames(20);
    EXPECT_EQ(r->trace.size(), before); // a hidden routine does not come back
    EXPECT_EQ(engine.scheduler().Count(), 0u);
}

TEST_F(EngineTest, GameWaitsStandStillAtTimeScaleZeroRealWaitsRun) {
    auto* r = scene->CreateRoot("R")->AddComponent<Runner>();
    engine.time().timeScale = 0;
    r->StartRoutine(Ticker(r, 0.1, Clock::Game, 1));
    // A full second of frames for a wait of 0.1: with the time scale at zero, none of it counts as
    // game time.
    Frames(60);
    EXPECT_TRUE(r->trace.empty());
    r->StartRoutine(Ticker(r, 0.1, Clock::Real, 1));
    // The real wait of 0.1 ends within these ten frames. Its routine ticks once and is over, so
    // the second tick expected below can come only from the game wait.
    Frames(10);
    EXPECT_EQ(r->trace.size(), 1u);
    engine.time().timeScale = 1;
    Frames(10);
    EXPECT_EQ(r->trace.size(), 2u);
}

Routine Child(Runner* self, std::string name) {
    // Its destructor logs when the coroutine's frame is destroyed, by finishing or by being
    // stopped, which makes the order of teardown visible.
    struct Mark {
        Runner* r;
        std::string n;
        ~Mark() { r->trace.push_back("end " + n); }
    } mark{self, name};
    co_await NextFrame();
    self->trace.push_back(name + " ran");
    // Far longer than the test runs, so the child is still waiting here when its parent is
    // stopped.
    co_await GameSeconds(100);
}

Routine Parent(Runner* self) {
    struct Mark {
        Runner* r;
        ~Mark() { r->trace.push_back("end parent"); }
    } mark{self};
    // The parent is suspended here for as long as the child runs. If it is stopped meanwhile,
    // "parent resumed" must never be logged.
    co_await Child(self, "child");
    self->trace.push_back("parent resumed");
}

TEST_F(EngineTest, StoppingANestedRoutineStopsTheChildFirst) {
    auto* r = scene->CreateRoot("R")->AddComponent<Runner>();
    auto id = r->StartRoutine(Parent(r));
    Frames(3);
    // Only the parent's id is known to the test; stopping it must also end the child it waits for,
    // the child's locals first.
    r->StopRoutine(id);
    Frames(1);
    EXPECT_EQ(r->trace, (std::vector<std::string>{"child ran", "end child", "end parent"}));
}

Routine SelfStopper(Runner* self) {
    self->trace.push_back("before");
    // Stopping cannot cut off code that is running, so the next line is still reached; the routine
    // ends at the co_await after it.
    self->StopAllRoutines();
    self->trace.push_back("still runs to its wait");
    co_await NextFrame();
    self->trace.push_back("never");
}

Routine SelfDestroyer(Runner* self) {
    co_await NextFrame();
    Engine::Get().Destroy(&self->GetObject());
    // Written to gLog and not to the runner's trace, because the runner no longer exists when the
    // test looks.
    gLog.push_back("after destroy");
    co_await NextFrame();
    gLog.push_back("never");
}

TEST_F(EngineTest, RoutineThatStopsOrDestroysItselfEndsAtItsNextWait) {
    auto* r = scene->CreateRoot("R")->AddComponent<Runner>();
    r->StartRoutine(SelfStopper(r));
    Frames(3);
    EXPECT_EQ(r->trace, (std::vector<std::string>{"before", "still runs to its wait"}));
    r->StartRoutine(SelfDestroyer(r));
    // Made while the runner still exists; afterwards the test may ask only this reference, since r
    // is left dangling.
    Ref<Runner> ref(r);
    Frames(3);
    EXPECT_EQ(gLog, (std::vector<std::string>{"after destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.scheduler().Count(), 0u);
}

// Waits for the value and passes on its double, so that a result has to travel through two nested
// awaits: 21 goes in and 42 comes out.
Async<int> Fetch(Future<int> f) {
    int v = co_await f;
    co_return v * 2;
}

Async<> UseFetch(Runner* self, Future<int> f) {
    int v = co_await Fetch(f);
    self->trace.push_back("got " + std::to_string(v));
}

TEST_F(EngineTest, AsyncGoesOnWhileHiddenAndIsDroppedWithItsOwner) {
    auto* r = scene->CreateRoot("R")->AddComponent<Runner>();
    Completer<int> c;
    r->StartAsync(UseFetch(r, c.GetFuture()));
    // Unlike a routine, async work is not ended by hiding its object: the value arrives while the
    // runner is hidden and must still get through.
    r->GetObject().SetActive(false);
    Frames(2);
    c.Complete(21);
    Frames(2);
    EXPECT_EQ(r->trace, (std::vector<std::string>{"got 42"}));

    // Left incomplete until the owner is destroyed, so the async work is certainly still waiting
    // at that moment.
    Completer<int> never;
    r->StartAsync(UseFetch(r, never.GetFuture()));
    EXPECT_EQ(engine.scheduler().Count(), 1u);
    engine.Destroy(&r->GetObject());
    Frames(1);
    EXPECT_EQ(engine.scheduler().Count(), 0u);
    // The completer outlives the work that waited on it, so completing it must not touch the
    // dropped coroutine.
    never.Complete(1); // nothing left to resume
    Frames(1);
}

TEST_F(EngineTest, SameSeedAndStepsGiveTheSameRun) {
    // Each call builds an engine of its own with the same seed and draws one number after each
    // frame, so a difference in any of the fifty draws shows up in the comparison.
    auto run = [] {
        Engine e(Engine::Config{.seed = 7});
        std::vector<int> out;
        for (int i = 0; i < 50; ++i) {
            e.Frame(1.0 / 60);
            out.push_back(e.random().Range(0, 1000));
        }
        return out;
    };
    auto a = run();
    auto b = run();
    EXPECT_EQ(a, b);
}

// A search of the tree answers as a fresh walk would after every kind of change, in tree order: a
// search kept from before the change must never be handed out.
TEST_F(EngineTest, FindObjectsOfTypeFollowsEveryChangeOfTheTree) {
    auto* a = scene->CreateRoot("A");
    auto* b = scene->CreateRoot("B");
    MakeProbe(a, "a");
    // Joins the labels in the order found, so one string checks both which probes were found and
    // their order.
    auto labels = [&](bool includeInactive = false) {
        std::string out;
        for (auto* p : engine.FindObjectsOfType<Probe>(includeInactive))
            out += p->label;
        return out;
    };
    EXPECT_EQ(labels(), "a");
    Probe* c = MakeProbe(a->AddChild("C"), "c");
    EXPECT_EQ(labels(), "ac");
    MakeProbe(b, "b");
    EXPECT_EQ(labels(), "acb");
    // C lies under A, so hiding A takes both "a" and "c" out of the search for shown objects.
    a->SetActive(false);
    EXPECT_EQ(labels(), "b");
    EXPECT_EQ(labels(true), "acb");
    a->SetActive(true);
    EXPECT_EQ(labels(), "acb");
    // C now follows B's own probe in tree order, which turns "acb" into "abc".
    c->GetObject().SetParent(b);
    EXPECT_EQ(labels(), "abc");
    b->SetSiblingIndex(0);
    EXPECT_EQ(labels(), "bca");
    engine.Destroy(c); // gone from searches at once, though it lives to the end of the frame
    EXPECT_EQ(labels(), "ba");
    // Destroys the object B along with C, which had been moved under it.
    engine.Destroy(b);
    Frames(1);
    EXPECT_EQ(labels(), "a");
    engine.RegisterScene("More", [](Scene& s) { s.CreateRoot("D")->AddComponent<Probe>()->label = "d"; });
    engine.LoadScene("More");
    EXPECT_EQ(labels(), "ad");
    engine.UnloadSceneAsync("More");
    Frames(1);
    EXPECT_EQ(labels(), "a");
    EXPECT_EQ(engine.FindObjectsOfType<Quiet>().size(), 0u);
}

class Shape : public Component {
    COMPONENT(Shape, Component)
};

// Derives from Shape, so a search for Shape must also return each Round; adding or removing a
// Round has to refresh the searches kept for both classes.
class Round : public Shape {
    COMPONENT(Round, Shape)
};

// Hides its object while it is being woken, so the tree changes in the middle of making a copy.
class Shy : public Component {
    COMPONENT(Shy, Component)
public:
    void Awake() override { GetObject().SetActive(false); }
};

// What a fresh walk of the loaded scenes finds, the persistent scene last.
template <class T>
std::vector<T*> WalkFor(Engine& engine, bool includeInactive) {
    // Collects straight from the tree and keeps nothing, so it can stand as the right answer.
    // Equality with a search then means the same components in the same order.
    std::vector<T*> out;
    std::vector<Scene*> order;
    // Scenes that are not loaded are skipped, as a search must not return anything from them.
    for (auto& s : engine.scenes())
        if (s->loaded())
            order.push_back(s.get());
    order.push_back(&engine.persistentScene());
    for (auto* s : order)
        for (auto& r : s->roots())
            r->GetComponentsInChildren<T>(out, includeInactive);
    return out;
}

// Searches are kept between changes; after each kind of change, every search (of a class, of its base,
// of a class nowhere near the change; shown only or all) must answer as a fresh walk does.
TEST_F(EngineTest, KeptSearchesAnswerAsAFreshWalkAfterEveryKindOfChange) {
    auto* a = scene->CreateRoot("A");
    a->AddComponent<Shape>();
    auto* a1 = a->AddChild("A1");
    a1->AddComponent<Round>();
    a1->AddComponent<Quiet>();
    auto* a11 = a1->AddChild("A11");
    auto* a11Shape = a11->AddComponent<Shape>();
    auto* a2 = a->AddChild("A2");
    a2->AddComponent<Round>();
    a2->SetActive(false);
    auto* b = scene->CreateRoot("B");
    b->AddComponent<Round>();
    auto* b1 = b->AddChild("B1");
    b1->AddComponent<Shape>();
    engine.RegisterScene("Other", [](Scene& s) {
        auto* c = s.CreateRoot("C");
        c->AddComponent<Shape>();
        c->AddComponent<Round>();
        c->AddChild("C1")->AddComponent<Round>();
    });
    engine.RegisterScene("More", [](Scene& s) {
        auto* d = s.CreateRoot("D");
        d->AddComponent<Round>();
        d->AddChild("D1")->AddComponent<Shape>();
    });
    Scene* other = engine.LoadScene("Other");
    auto* c = other->Find("C");
    auto* tmpl = engine.templates().CreateRoot("T");
    tmpl->AddComponent<Shape>();
    tmpl->AddChild("T1")->AddComponent<Round>();
    auto* shyTmpl = engine.templates().CreateRoot("ShyT");
    shyTmpl->AddComponent<Shy>();
    shyTmpl->AddComponent<Round>();
    Object* copy = nullptr;

    // The steps build on one another and cannot be reordered freely: each acts on the tree the one
    // before it left. For instance, copy is null until the step that copies the template, and two
    // later steps follow it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a child with a component under a shown object", [&] { a->AddChild("A3")->AddComponent<Round>(); }},
        {"a component on a hidden object", [&] { a2->AddComponent<Shape>(); }},
        {"an empty child", [&] { b->AddChild("B2"); }},
        {"a parent hidden", [&] { a->SetActive(false); }},
        {"a child shown under the hidden parent", [&] { a2->SetActive(true); }},
        {"the parent shown again", [&] { a->SetActive(true); }},
        {"a middle object hidden", [&] { a1->SetActive(false); }},
        {"a component queued for destruction", [&] { engine.Destroy(a11Shape); }},
        {"a frame ends", [&] { Frames(1); }},
        {"the middle object shown", [&] { a1->SetActive(true); }},
        {"a component disabled", [&] { b->GetComponent<Round>()->SetEnabled(false); }},
        {"moved within the scene", [&] { b1->SetParent(a); }},
        {"moved to a root", [&] { a1->SetParent(nullptr); }},
        {"moved under a hidden object",
         [&] {
             // a2 was shown by an earlier step, so a1 arrives under a shown parent and is then
             // hidden along with it.
             a1->SetParent(a2);
             a2->SetActive(false);
         }},
        {"moved out from under it", [&] { a1->SetParent(b); }},
        {"moved to another scene", [&] { b->SetParent(c); }},
        {"siblings reordered", [&] { c->Child("B")->SetSiblingIndex(0); }},
        {"roots reordered",
         [&] {
             scene->CreateRoot("E")->AddComponent<Shape>();
             // E was created last, so it is the scene's last root; moving it to the front changes
             // the order without changing what is found.
             scene->roots().back()->SetSiblingIndex(0);
         }},
        {"a template changed", [&] { tmpl->AddComponent<Round>(); }},
        {"a template copied", [&] { copy = engine.Instantiate(*tmpl, a); }},
        {"a hidden object copied", [&] { engine.Instantiate(*a2); }},
        {"a copy that hides itself as it wakes", [&] { engine.Instantiate(*shyTmpl, c); }},
        {"a copy kept across loads", [&] { engine.DontDestroyOnLoad(*copy); }},
        {"a scene loaded", [&] { engine.LoadScene("More"); }},
        {"an object queued for destruction", [&] { engine.Destroy(a); }},
        {"a frame ends", [&] { Frames(1); }},
        {"a scene unloaded",
         [&] {
             engine.UnloadSceneAsync("Other");
             // Unloading is finished as frames pass, so one is run before the searches are
             // compared.
             Frames(1);
         }},
        {"a component added to the persistent scene", [&] { copy->AddComponent<Shape>(); }},
        {"a scene loaded again", [&] { engine.LoadScene("Other"); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        // Searching after each change does two jobs: it checks the answer, and it leaves a fresh
        // kept answer that the next change could make stale.
        for (bool all : {false, true}) {
            EXPECT_EQ(engine.FindObjectsOfType<Shape>(all), WalkFor<Shape>(engine, all))
                << what << ", all " << all;
            EXPECT_EQ(engine.FindObjectsOfType<Round>(all), WalkFor<Round>(engine, all))
                << what << ", all " << all;
            EXPECT_EQ(engine.FindObjectsOfType<Quiet>(all), WalkFor<Quiet>(engine, all))
                << what << ", all " << all;
            // Component is the base of all the others, so this search must notice a change to any
            // class.
            EXPECT_EQ(engine.FindObjectsOfType<Component>(all), WalkFor<Component>(engine, all))
                << what << ", all " << all;
        }
    }
}

TEST(CalendarTest, DatesAndDayOfYear) {
    struct Case {
        LocalDate date;
        // Counts from 1. 2024 is a leap year and ends on day 366; 2 March 2026 is 31 + 28 + 2 =
        // 61; 2100 is not a leap year, so 1 March is 31 + 28 + 1 = 60.
        int dayOfYear;
    } cases[] = {
        {{2000, 1, 1}, 1},
        {{2024, 12, 31}, 366},
        {{2026, 3, 2, 10}, 61},
        {{2100, 3, 1}, 60},
    };
    for (auto& c : cases) {
        // Goes to seconds and back, so both directions must agree on the date and the hour.
        double s = Calendar::SecondsOf(c.date);
        LocalDate back = Calendar::DateOf(s);
        EXPECT_EQ(back.year, c.date.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
        EXPECT_EQ(back.hour, c.date.hour);
        EXPECT_EQ(back.dayOfYear, c.dayOfYear);
    }
    EXPECT_EQ(Calendar::DateOf(0).dayOfWeek, 6);
}

} // namespace

#include "engine/core/single_instance.h"

namespace {
// Registers itself on waking and keeps the answer, so the test can see which of two was accepted.
struct Director : SingleInstance<Director> {
    COMPONENT(Director, SingleInstance<Director>)
public:
    bool registered = false;
    void Awake() override { registered = RegisterInstance(); }
};

TEST_F(EngineTest, SingleInstanceKeepsTheFirstAndForgetsItWhenDestroyedOrWithTheEngine) {
    auto* a = scene->CreateRoot("A")->AddComponent<Director>();
    auto* b = scene->CreateRoot("B")->AddComponent<Director>();
    EXPECT_TRUE(a->registered);
    EXPECT_FALSE(b->registered);
    EXPECT_EQ(Director::Instance(), a);
    engine.Destroy(&a->GetObject());
    Frames(1);
    // The second one was turned away when it woke and does not move up when the first is
    // destroyed.
    EXPECT_EQ(Director::Instance(), nullptr);
}
} // namespace

// A path names each object from its root; a placement composes every parent's move, turn, flip and
// scale, whether or not an object is turned.
TEST_F(EngineTest, PathAndWorldPlacementComposeTheParents) {
    Object* hotel = scene->CreateRoot("Hotel");
    Object* floor = hotel->AddChild("Floor");
    Object* desk = floor->AddChild("Desk");
    EXPECT_EQ(hotel->Path(), "Hotel");
    EXPECT_EQ(desk->Path(), "Hotel/Floor/Desk");
    // An empty name still gets its separator, so the path ends in a slash.
    Object* unnamed = desk->AddChild("");
    EXPECT_EQ(unnamed->Path(), "Hotel/Floor/Desk/");

    hotel->transform.localPosition = {10, 0, 1};
    floor->transform.localRotation = 90;
    floor->transform.localScale = {2, 2, 1};
    // The desk's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by the
    // hotel's 10 to (10, 2). Depth is simply added: 1 + 0 + 0.5 = 1.5.
    desk->transform.localPosition = {1, 0, 0.5f};
    EXPECT_NEAR(desk->Position().x, 10, 1e-5);
    EXPECT_NEAR(desk->Position().y, 2, 1e-5);
    EXPECT_FLOAT_EQ(desk->Position().z, 1.5f);
    floor->transform.localRotation = 0;
    // The flip turns the scaled (2, 0) into (-2, 0), so x becomes 10 - 2 = 8.
    floor->transform.localYaw = 180; // flipped: x runs the other way
    EXPECT_NEAR(desk->Position().x, 8, 1e-5);
    EXPECT_NEAR(desk->Position().y, 0, 1e-5);
    floor->transform.localYaw = 0;
    EXPECT_EQ(desk->Position(), glm::vec3(12, 0, 1.5f));
}

namespace {
// The placement worked out from scratch, the parent's first.
WorldPlacement FreshPlacement(const Object& o) {
    const WorldPlacement above = o.parent() ? FreshPlacement(*o.parent()) : WorldPlacement{};
    const auto& t = o.transform;
    // Uses the engine's own LocalMatrix, and the parent's matrix goes on the left. Grouping the
    // products differently could round differently and fail a comparison bit for bit.
    const glm::mat3 local = LocalMatrix(t, glm::vec2(t.localPosition.x, t.localPosition.y));
    return {above.matrix * local, above.z + t.localPosition.z};
}

// Tells apart values that == calls equal, such as 0 and -0, whose sign bits differ.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

bool SameBits(const WorldPlacement& a, const WorldPlacement& b) {
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            if (Bits(a.matrix[col][row]) != Bits(b.matrix[col][row]))
                return false;
    return Bits(a.z) == Bits(b.z);
}
} // namespace

// Placements are kept between calls: whatever is moved, turned, scaled or moved elsewhere in the tree,
// and in whatever order placements are asked for, each answer is a fresh computation's, bit for bit.
TEST_F(EngineTest, WorldPlacementFollowsEveryChangeOfTheObjectAndItsAncestors) {
    Object* a = scene->CreateRoot("A");
    Object* b = a->AddChild("B");
    Object* c = b->AddChild("C");
    Object* d = c->AddChild("D");
    Object* e = scene->CreateRoot("E");
    Object* f = e->AddChild("F");
    const std::vector<Object*> all{a, b, c, d, e, f};
    // Equal values with different bits (0 and -0) are in the mix; scales never flatten an object.
    const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 0.5f, 90.0f, 180.0f, 33.0f};
    const float scales[] = {1.0f, -1.0f, 2.0f, -0.5f, 0.5f};
    // A fixed seed, so a failing step comes up again on the next run.
    std::mt19937 rng(17);
    // Gives an index from 0 to n - 1; n must not be zero.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto value = [&] { return values[pick(std::size(values))]; };
    // A failed ASSERT leaves only this lambda, not the test, so the steps after it still run. The
    // object's path and the step number say where it went wrong.
    auto check = [&](Object* o, int step) {
        const WorldPlacement fresh = FreshPlacement(*o);
        ASSERT_TRUE(SameBits(o->World(), fresh)) << o->Path() << " at step " << step;
        const glm::vec3 at = o->Position();
        // The matrix's third column holds the translation, so Position must give exactly its x and
        // y.
        ASSERT_EQ(Bits(at.x), Bits(fresh.matrix[2].x)) << o->Path() << " at step " << step;
        ASSERT_EQ(Bits(at.y), Bits(fresh.matrix[2].y)) << o->Path() << " at step " << step;
        ASSERT_EQ(Bits(at.z), Bits(fresh.z)) << o->Path() << " at step " << step;
    };
    for (int step = 0; step < 4000; ++step) {
        Object* o = all[pick(all.size())];
        auto& t = o->transform;
        switch (pick(7)) {
        case 0: t.localPosition = {value(), value(), value()}; break;
        case 1: t.localPosition[static_cast<int>(pick(3))] = value(); break;
        case 2: t.localRotation = value(); break;
        case 3: t.localYaw = value(); break;
        case 4: t.localScale[static_cast<int>(pick(2))] = scales[pick(std::size(scales))]; break;
        case 5: o->SetPosition({value(), value(), value()}); break;
        // One time in three the object becomes a root. Otherwise the parent is drawn from all six,
        // the object itself and its descendants included, so refused moves occur too and must
        // leave placements right.
        case 6: o->SetParent(pick(3) == 0 ? nullptr : all[pick(all.size())]); break; // refused under itself
        }
        // Ask for one placement, sometimes all of them: the kept ones are then at different ages.
        if (pick(4) == 0) {
            for (Object* x : all)
                check(x, step);
        } else {
            check(all[pick(all.size())], step);
        }
    }
}
