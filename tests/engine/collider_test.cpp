/*
 * Drives small scenes to pin down when trigger contacts are told and which points a collider
 * contains. The trigger tests step a TriggerSystem, through the engine's Fixed phase or by hand,
 * and it calls OnTriggerEnter on components that record what they hear. The last test needs no
 * stepping and asks a collider directly.
 */
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct Watcher : Component {
    COMPONENT(Watcher, Component)
public:
    std::vector<std::string> entered;
    void OnTriggerEnter(Object& other) override { entered.push_back(other.tag); }
};

TEST(Triggers, EntryIsReportedOnceToBothSidesUntilTheyPartAgain) {
    Engine engine{Engine::Config{}};
    engine.RegisterScene("S", [](Scene&) {});
    Scene* s = engine.LoadScene("S");
    TriggerSystem triggers(engine);
    // The lambda holds triggers by reference, so triggers has to exist for as long as frames are
    // run.
    engine.OnPhase(Phase::Fixed, [&] { triggers.Step(); });

    auto* zone = s->CreateRoot("Zone");
    zone->tag = "WaitPointIn";
    auto* zc = zone->AddComponent<Collider2D>();
    zc->isTrigger = true;
    zc->size = {1, 1};
    auto* zoneWatch = zone->AddComponent<Watcher>();

    auto* guest = s->CreateRoot("Guest");
    guest->tag = "Guest";
    auto* gc = guest->AddComponent<Collider2D>();
    gc->shape = ColliderShape::Circle;
    gc->radius = 0.2f;
    guest->transform.localPosition = {3, 0, 0};
    auto* guestWatch = guest->AddComponent<Watcher>();

    for (int i = 0; i < 5; ++i)
        engine.Frame(0.02);
    EXPECT_TRUE(guestWatch->entered.empty());
    // The zone ends at x 0.5, so its nearest point is (0.5, 0.3), 0.1 from the circle's centre and
    // within the radius of 0.2.
    guest->transform.localPosition = {0.6f, 0.3f, 5}; // z doesn't matter
    for (int i = 0; i < 5; ++i)
        engine.Frame(0.02);
    EXPECT_EQ(guestWatch->entered, (std::vector<std::string>{"WaitPointIn"}));
    EXPECT_EQ(zoneWatch->entered, (std::vector<std::string>{"Guest"}));
    guest->transform.localPosition = {3, 0, 0};
    engine.Frame(0.02);
    guest->transform.localPosition = {0, 0, 0};
    engine.Frame(0.02);
    EXPECT_EQ(guestWatch->entered.size(), 2u);
}

// Shared by the Loggers, so the order of calls across objects shows.
std::vector<std::string> gEntries;

struct Logger : Component {
    COMPONENT(Logger, Component)
public:
    void OnTriggerEnter(Object& other) override { gEntries.push_back(GetObject().name + "<" + other.name); }
};

// Every pair with a trigger in it is told, in tree order, each pair to both sides; two plain colliders
// never are, however they lie among the triggers.
TEST(Triggers, PairsWithATriggerAreToldInTreeOrder) {
    Engine engine{Engine::Config{}};
    engine.RegisterScene("S", [](Scene&) {});
    Scene* s = engine.LoadScene("S");
    TriggerSystem triggers(engine);
    gEntries.clear();
    // All five overlap at the origin, which makes ten pairs. The three among N1, N2 and N3 have no
    // trigger; the other seven, told to both sides, give fourteen entries.
    for (const char* name : {"N1", "T1", "N2", "T2", "N3"}) {
        auto* o = s->CreateRoot(name);
        o->AddComponent<Collider2D>()->isTrigger = name[0] == 'T';
        o->AddComponent<Logger>();
    }
    triggers.Step();
    EXPECT_EQ(gEntries,
              (std::vector<std::string>{"N1<T1", "T1<N1", "N1<T2", "T2<N1", "T1<N2", "N2<T1", "T1<T2",
                                        "T2<T1", "T1<N3", "N3<T1", "N2<T2", "T2<N2", "T2<N3", "N3<T2"}));
    gEntries.clear();
    triggers.Step();
    EXPECT_TRUE(gEntries.empty()); // still touching: nothing new
}

TEST(Colliders, ContainsFollowsShapeScaleAndOffset) {
    Engine engine{Engine::Config{}};
    engine.RegisterScene("S", [](Scene&) {});
    Scene* s = engine.LoadScene("S");
    auto* o = s->CreateRoot("O");
    o->transform.localPosition = {1, 1, 0};
    o->transform.localScale = {2, 2, 1};
    auto* c = o->AddComponent<Collider2D>();
    // Scale 2 makes the box 2 by 1 and its offset 0.5 up, so it spans x 0 to 2 and y 1 to 2.
    c->size = {1, 0.5f};
    c->offset = {0, 0.25f};
    struct Case {
        glm::vec2 p;
        bool inside;
    } cases[] = {{{1, 1.5f}, true}, {{1.9f, 1.9f}, true}, {{1, 0.9f}, false}, {{2.1f, 1.5f}, false}};
    for (auto& k : cases)
        EXPECT_EQ(c->Contains(k.p), k.inside) << k.p.x << "," << k.p.y;
}
} // namespace
