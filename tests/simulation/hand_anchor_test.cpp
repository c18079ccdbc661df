/*
 * Checks that a hand anchor lands on the named bone of whichever skeleton it currently points at.
 * Two small rigs are parsed from text and put in the animation library under the names the figures
 * use to refer to them. The test then changes the anchor's skeleton and bone in turn, so each
 * expectation builds on the state left by the one before.
 */
#include "simulation/characters/hand_anchor.h"

#include "engine/anim/animation_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

using namespace brellow;

namespace {

// Two figures whose hands sit on different bones of their rigs, at different heights.
std::shared_ptr<const engine::SkeletonData> MakeRig(const char* name, const char* rig) {
    auto d = std::make_shared<engine::SkeletonData>();
    std::string error;
    d->name = name;
    EXPECT_TRUE(engine::ParseRig(rig, std::string(name) + ".rig.xml", d->rig, error)) << error;
    return d;
}

constexpr const char* kShort = R"(<rig name="short">
  <bone name="root"/>
  <bone name="hand_f" parent="root" x="0" y="50"/>
  <bone name="hand_b" parent="root" x="0" y="70"/>
</rig>)";

// The hands come in the opposite order here and hang from the spine, so offsets add up: hand_f is
// at 100 + 60 = 160. The second bone is hand_f in the short rig but spine here, so a reused index
// would give a height of 1.0, not 1.6.
constexpr const char* kTall = R"(<rig name="tall">
  <bone name="root"/>
  <bone name="spine" parent="root" x="0" y="100"/>
  <bone name="hand_b" parent="spine" x="0" y="30"/>
  <bone name="hand_f" parent="spine" x="0" y="60"/>
</rig>)";

struct HandAnchorTest : ::testing::Test {
    engine::Engine engine{engine::Engine::Config{}};
    engine::Scene* scene = nullptr;
    void SetUp() override {
        engine::ResetErrorCounts();
        engine::AnimationLibrary::Current().Add("short", MakeRig("short", kShort));
        engine::AnimationLibrary::Current().Add("tall", MakeRig("tall", kTall));
        engine.RegisterScene("Test", [](engine::Scene&) {});
        scene = engine.LoadScene("Test");
    }
    // A logged unexpected error fails the test even when every position matches, including during
    // the unknown bone step.
    void TearDown() override { EXPECT_EQ(engine::UnexpectedErrorCount(), 0); }
    engine::SkeletonAnimation* Figure(const char* skeleton, float x) {
        engine::Object* o = scene->CreateRoot(skeleton);
        // Kept inactive until skeleton, skin and position are set, so the component first becomes
        // active fully configured.
        o->SetActive(false);
        auto* s = o->AddComponent<engine::SkeletonAnimation>();
        s->skeleton = skeleton;
        s->skin = "";
        o->transform.localPosition = {x, 0, 0};
        o->SetActive(true);
        return s;
    }
};

} // namespace

TEST_F(HandAnchorTest, FollowsTheBoneOfTheSkeletonItIsGivenNowAfterEitherChanges) {
    auto* small = Figure("short", 0);
    auto* tall = Figure("tall", 5);
    auto* anchor = scene->CreateRoot("Hand")->AddComponent<HandAnchor>();
    anchor->skeleton = small;
    auto at = [&] {
        anchor->Follow();
        return glm::vec2(anchor->GetObject().Position());
    };
    // No bone has been assigned yet, so this also pins the default, hand_f: 50 rig units make 0.5
    // world units.
    EXPECT_LT(glm::distance(at(), glm::vec2(0, 0.5f)), 1e-5f);
    // hand_f is another bone of another rig: found again, not taken from the first rig's order.
    anchor->skeleton = tall;
    EXPECT_LT(glm::distance(at(), glm::vec2(5, 1.6f)), 1e-5f);
    anchor->bone = "hand_b";
    EXPECT_LT(glm::distance(at(), glm::vec2(5, 1.3f)), 1e-5f);
    anchor->skeleton = small;
    EXPECT_LT(glm::distance(at(), glm::vec2(0, 0.7f)), 1e-5f);
    // An unknown bone leaves the hand where it was.
    anchor->bone = "tail";
    EXPECT_LT(glm::distance(at(), glm::vec2(0, 0.7f)), 1e-5f);
}
