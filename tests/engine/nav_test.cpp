#include "engine/nav/navigation.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct NavTest : ::testing::Test {
    Engine engine{Engine::Config{}};
    NavigationSystem nav{engine};
    Scene* scene = nullptr;
    // The table comes before the floor in the scene, or after it.
    void Load(bool tableFirst) {
        engine.OnPhase(Phase::Navigation, [this] { nav.Step(); });
        engine.RegisterScene("Floor", [tableFirst](Scene& s) {
            const auto table = [&s] { s.CreateRoot("Table")->AddComponent<NavObstacle>()->size = {2, 4}; };
            if (tableFirst)
                table();
            auto* floor = s.CreateRoot("Floor");
            auto* surface = floor->AddComponent<NavSurface>();
            surface->size = {10, 6};
            if (!tableFirst)
                table();
        });
        scene = engine.LoadScene("Floor");
        engine.Frame(0);
    }
    void SetUp() override { Load(true); }
};

struct NavOrderTest : NavTest, ::testing::WithParamInterface<bool> {
    void SetUp() override { Load(GetParam()); }
};

// Furniture counts wherever the scene places it, before the floor or after it.
TEST_P(NavOrderTest, PathGoesRoundFurnitureAndStaysOffIt) {
    std::vector<glm::vec2> corners;
    ASSERT_TRUE(NavSurface::Current()->mesh().FindPath({-4, 0}, {4, 0}, corners));
    EXPECT_GT(corners.size(), 2u);
    for (size_t i = 1; i < corners.size(); ++i) {
        // No stretch of the path crosses the table.
        for (float t = 0; t <= 1; t += 0.05f) {
            const glm::vec2 p = corners[i - 1] + (corners[i] - corners[i - 1]) * t;
            EXPECT_FALSE(std::abs(p.x) < 1.0f && std::abs(p.y) < 2.0f) << p.x << "," << p.y;
        }
    }
    EXPECT_NEAR(corners.back().x, 4, 0.1);
}
INSTANTIATE_TEST_SUITE_P(TableBeforeOrAfterTheFloor, NavOrderTest, ::testing::Bool());

TEST_F(NavTest, NearestWalkablePointWithinARadius) {
    auto& mesh = NavSurface::Current()->mesh();
    auto inside = mesh.SamplePosition({0.5f, 0}, 4);
    ASSERT_TRUE(inside);
    EXPECT_GE(std::abs(inside->x), 1.0f);
    EXPECT_FALSE(mesh.SamplePosition({30, 0}, 4));
    // A point on the open floor is its own nearest; one past its edge comes back onto it.
    EXPECT_EQ(mesh.SamplePosition({3.5f, 1.25f}, 4), glm::vec2(3.5f, 1.25f));
    auto beyond = mesh.SamplePosition({7, 0}, 4);
    ASSERT_TRUE(beyond);
    EXPECT_LT(beyond->x, 5.0f);
    EXPECT_GT(beyond->x, 4.0f);
}

// Answers are remembered between asks, so a rebuild after the furniture moves must not give the old
// floor's answers.
TEST_F(NavTest, RebuildForgetsTheOldFloorsAnswers) {
    auto* surface = NavSurface::Current();
    const auto& mesh = surface->mesh();
    std::vector<glm::vec2> corners;
    for (int ask = 0; ask < 2; ++ask) {
        auto off = mesh.SamplePosition({0.5f, 0}, 4);
        ASSERT_TRUE(off);
        EXPECT_GE(std::abs(off->x), 1.0f);
        ASSERT_TRUE(mesh.FindPath({-4, 0}, {4, 0}, corners));
        EXPECT_GT(corners.size(), 2u);
    }
    engine.Destroy(scene->Find("Table"));
    engine.Frame(0);
    surface->Rebuild();
    EXPECT_EQ(mesh.SamplePosition({0.5f, 0}, 4), glm::vec2(0.5f, 0));
    ASSERT_TRUE(mesh.FindPath({-4, 0}, {4, 0}, corners));
    EXPECT_EQ(corners.size(), 2u);
    // Moved back: the table is in the way again.
    scene->CreateRoot("Table")->AddComponent<NavObstacle>()->size = {2, 4};
    surface->Rebuild();
    EXPECT_NE(mesh.SamplePosition({0.5f, 0}, 4), glm::vec2(0.5f, 0));
    ASSERT_TRUE(mesh.FindPath({-4, 0}, {4, 0}, corners));
    EXPECT_GT(corners.size(), 2u);
}

TEST_F(NavTest, AgentArrivesInTheSameGameTimeAtAnyFrameRate) {
    double arrivals[3];
    int i = 0;
    for (double fps : {20.0, 60.0, 144.0}) {
        auto* walker = scene->CreateRoot("Walker");
        walker->transform.localPosition = {-4, -2.8f, 0};
        auto* agent = walker->AddComponent<NavAgent>();
        agent->speed = 4;
        ASSERT_TRUE(agent->SetDestination({4, -2.8f}));
        double start = engine.time().time;
        while (agent->hasPath() && engine.time().time - start < 10)
            engine.Frame(1.0 / fps);
        arrivals[i++] = engine.time().time - start;
        EXPECT_NEAR(walker->Position().x, 4, 0.05);
        engine.Destroy(walker);
        engine.Frame(0);
    }
    EXPECT_NEAR(arrivals[0], arrivals[2], 0.06);
    EXPECT_NEAR(arrivals[1], 2.0, 0.1);
}

} // namespace

// Floors are kept by what they were built from: moving the table about, back to places it stood
// before and to more places than are kept, each rebuild's path goes round the table where it is now.
TEST_F(NavTest, EachRebuildFollowsTheFurnitureWhereverItWasBefore) {
    auto* surface = NavSurface::Current();
    auto* table = scene->Find("Table");
    std::vector<glm::vec2> corners;
    for (float x : {0.0f, 2.5f, 0.0f, -2.5f, 1.0f, -1.0f, 2.0f, 0.0f, 2.5f}) {
        table->SetPosition({x, 0, 0});
        surface->Rebuild();
        ASSERT_TRUE(surface->mesh().FindPath({-4.5f, 0}, {4.5f, 0}, corners)) << x;
        for (size_t i = 1; i < corners.size(); ++i)
            for (float t = 0; t <= 1; t += 0.05f) {
                const glm::vec2 p = corners[i - 1] + (corners[i] - corners[i - 1]) * t;
                EXPECT_FALSE(std::abs(p.x - x) < 1.0f && std::abs(p.y) < 2.0f) << "table at " << x;
            }
    }
}
