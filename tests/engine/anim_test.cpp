/*
 * Exercises the skeletal animation code from XML text up to the vertices it draws. Small rig, skin
 * and clip documents are parsed into shared data, which is checked directly and also put into the
 * current AnimationLibrary under the name "arm". Figures made in a test scene then look that name
 * up, play clips on numbered tracks and advance when frames are run, after which their bones,
 * drawn slots and events are read back. Animator tests drive the same tracks through states, flags
 * and triggers, or move plain child objects with no skeleton. The last test loads the person files
 * from the assets folder and is skipped where they are absent.
 */
#include "engine/anim/animation_library.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/tween/ease.h"
#include "testpaths/test_paths.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// A power of two is exact in binary, so frames add up without rounding: 4 of them make exactly
// 0.25 s and 8 make 0.5 s. The tests count on this to land on key times and clip ends, not just
// short of them.
constexpr double kStep = 1.0 / 16;

// A small arm on a body: root at the feet, shoulder above, elbow and hand along +x.
constexpr const char* kRig = R"(<rig name="arm">
  <bone name="root"/>
  <bone name="shoulder" parent="root" x="0" y="100"/>
  <bone name="elbow" parent="shoulder" x="50" y="0"/>
  <bone name="hand" parent="elbow" x="40" y="0"/>
  <bone name="leg" parent="root" x="10" y="0"/>
  <slot name="body" bone="root"/>
  <slot name="upper" bone="shoulder"/>
  <slot name="lower" bone="elbow"/>
  <slot name="held" bone="hand"/>
  <slot name="face" bone="root"/>
</rig>)";

// "kid" is written before its base, which is itself built on "base".
constexpr const char* kSkins = R"(<skins rig="arm">
  <skin name="base">
    <attach slot="body" sprite="s/body"/>
    <attach slot="upper" sprite="s/upper"/>
    <attach slot="lower" sprite="s/lower" x="5" y="0" rot="90"/>
    <attach slot="face" sprite="s/face_a" x="0" y="120"/>
  </skin>
  <skin name="kid" base="fancy">
    <attach slot="face" sprite="s/face_kid" x="0" y="108"/>
  </skin>
  <skin name="fancy" base="base">
    <attach slot="upper" sprite="s/upper_gold"/>
    <attach slot="lower" sprite=""/>
  </skin>
</skins>)";

constexpr const char* kClips = R"(<clips rig="arm">
  <clip name="Wave" length="1" loop="true">
    <bone name="shoulder">
      <rot t="0" v="0" ease="in"/>
      <rot t="0.5" v="90" ease="inout"/>
      <rot t="1" v="0"/>
    </bone>
    <bone name="elbow">
      <x t="0" v="0" ease="step"/>
      <x t="0.5" v="10"/>
      <x t="1" v="0"/>
    </bone>
    <slot name="face">
      <sprite t="0" v="s/face_a"/>
      <sprite t="0.25" v="s/face_b"/>
      <sprite t="0.75" v=""/>
      <sprite t="1" v="s/face_a"/>
    </slot>
  </clip>
  <clip name="Nod" length="0.5">
    <bone name="leg"><sy t="0" v="1"/><sy t="0.5" v="2"/></bone>
  </clip>
  <clip name="Reach" length="1" loop="true">
    <bone name="elbow"><rot t="0" v="45"/><rot t="1" v="45"/></bone>
    <slot name="held"><sprite t="0" v="s/cup"/><alpha t="0" v="0.5"/><alpha t="1" v="0.5"/></slot>
  </clip>
</clips>)";

// The rig has to be parsed first, because skins and clips are resolved against it: their slot and
// bone names become indices into d->rig. A failed parse is recorded as a test failure with the
// parser's message, but the data is still returned.
std::shared_ptr<SkeletonData> MakeArm() {
    auto d = std::make_shared<SkeletonData>();
    std::string error;
    d->name = "arm";
    // These match the file names handed to the parsers below, and they are the prefixes the sprite
    // report is expected to carry.
    d->skinsFile = "arm.skins.xml";
    d->clipsFile = "arm.clips.xml";
    EXPECT_TRUE(ParseRig(kRig, "arm.rig.xml", d->rig, error)) << error;
    EXPECT_TRUE(ParseSkins(kSkins, "arm.skins.xml", d->rig, d->skins, error)) << error;
    EXPECT_TRUE(ParseClips(kClips, "arm.clips.xml", &d->rig, d->clips, error)) << error;
    return d;
}

// A bone's joint is the origin of its own space, so placing (0, 0) gives the joint's position in
// world units.
glm::vec2 Joint(const WorldPlacement& w) {
    return w.Apply({0, 0});
}

// Gives every test a fresh engine with one empty scene and the arm skeleton registered. Tests that
// provoke an error on purpose must announce it with AllowError, since any other error fails them
// in TearDown.
struct AnimTest : ::testing::Test {
    Engine engine{Engine::Config{}};
    Scene* scene = nullptr;
    void SetUp() override {
        // Errors counted during an earlier test would otherwise be charged to this one.
        ResetErrorCounts();
        // The skeleton is registered before any figure exists, because a figure refers to it by
        // name and looks it up when it wakes.
        AnimationLibrary::Current().Add("arm", std::shared_ptr<const SkeletonData>(MakeArm()));
        engine.RegisterScene("Test", [](Scene&) {});
        scene = engine.LoadScene("Test");
    }
    void TearDown() override { EXPECT_EQ(UnexpectedErrorCount(), 0); }
    // Runs whole engine frames, so time scale, queued clips, triggers and destruction take effect
    // as they do in play. With the default step, n frames last n/16 s.
    void Frames(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
    // The figure stands at the world origin unless the test moves it, and its skeleton data is
    // ready on return because the object has been activated.
    SkeletonAnimation* MakeFigure(const char* name = "Figure", const char* skin = "base") {
        Object* o = scene->CreateRoot(name);
        o->SetActive(false); // fields first, then Awake
        auto* s = o->AddComponent<SkeletonAnimation>();
        s->skeleton = "arm";
        s->skin = skin;
        o->SetActive(true);
        return s;
    }
    // The first column of a bone matrix is where the bone's x axis points, so its angle is the
    // rotation summed over the bone and its parents: a shoulder at 90 with an elbow at 45 gives
    // 135 for the elbow. The result lies between -180 and 180 degrees. The bone must be in the
    // rig, as the index is used unchecked.
    static float BoneRotation(const SkeletonAnimation& s, const char* bone) {
        const glm::mat3& m = s.boneMatrices()[size_t(s.data()->rig.FindBone(bone))];
        return glm::degrees(std::atan2(m[0].y, m[0].x));
    }
    // Looks the slot up among those the figure would draw now. An empty result covers both a slot
    // with no attachment and one hidden by a clip, since neither is collected.
    static std::string Drawn(const SkeletonAnimation& s, const char* slot) {
        std::vector<SkeletonAnimation::DrawnSlot> drawn;
        s.CollectDrawn(drawn);
        const int index = s.data()->rig.FindSlot(slot);
        for (auto& d : drawn)
            if (d.slot == index)
                return *d.sprite;
        return "";
    }
};

TEST(Curve, SamplesKeysWithTheirEases) {
    Curve c;
    // A key's ease shapes the stretch from that key to the next one. The last key gives none, as
    // nothing follows it.
    c.keys = {
        {0, 0, KeyEase::Linear}, {1, 10, KeyEase::In}, {2, 20, KeyEase::Step}, {3, 30, KeyEase::Out}, {4, 0}};
    // Times before the first key and after the last take the end values. Between keys the value is
    // start + difference * eased fraction: at 1.5 the fraction is 0.5 on the way from 10 to 20,
    // shaped by the ease of the key at 1.
    const struct {
        float t, v;
    } cases[] = {
        {-1, 0},
        {0.5f, 5},
        {1.5f, 10 + 10 * ApplyEase(Ease::EaseIn, 0.5f)},
        {2, 20},
        {2.99f, 20}, // a step holds until the next key
        {3, 30},
        {3.5f, 30 - 30 * ApplyEase(Ease::EaseOut, 0.5f)},
        {4, 0},
        {9, 0},
    };
    for (auto& k : cases)
        EXPECT_NEAR(c.Sample(k.t), k.v, 1e-4f) << "t=" << k.t;

    // Sprite keys are not blended: the latest key at or before the time counts, so 0.99 still
    // gives "a" and 1 gives "b". Before the first key the first one is used. An empty name is a
    // real key, which is how a clip hides a slot.
    std::vector<SpriteKey> sprites{{0, "a"}, {1, "b"}, {2, ""}};
    EXPECT_EQ(SampleSprites(sprites, -1)->sprite, "a");
    EXPECT_EQ(SampleSprites(sprites, 0.99f)->sprite, "a");
    EXPECT_EQ(SampleSprites(sprites, 1)->sprite, "b");
    EXPECT_EQ(SampleSprites(sprites, 5)->sprite, "");
}

TEST(ClipData, LoopsWrapAndOthersHold) {
    auto d = MakeArm();
    const Clip* wave = d->FindClip("Wave");
    const Clip* nod = d->FindClip("Nod");
    ASSERT_TRUE(wave && nod);
    EXPECT_TRUE(wave->loop);
    EXPECT_FALSE(nod->loop);
    // A looping clip takes the remainder: 2.25 s into a 1 s clip is 0.25, and exactly 1 is already
    // the start of the next play. Nod does not loop, so 2.25 stays at its length of 0.5.
    EXPECT_FLOAT_EQ(wave->LocalTime(2.25f), 0.25f);
    EXPECT_FLOAT_EQ(wave->LocalTime(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(nod->LocalTime(2.25f), 0.5f);
    // The source is the file name passed to the parser plus the line of the clip element, which
    // lets later messages point at it.
    EXPECT_EQ(wave->source, "arm.clips.xml:2");
    // Track order follows the file, and each bone name was resolved to its rig index during
    // parsing.
    EXPECT_EQ(wave->bones[0].index, d->rig.FindBone("shoulder"));
}

TEST(ClipData, SkinsInheritFromTheirBase) {
    auto d = MakeArm();
    const Skin* kid = d->FindSkin("kid");
    ASSERT_NE(kid, nullptr);
    // Attachments are stored by slot index, one optional per rig slot. The return type is spelled
    // out so that the lambda hands back a reference and not a copy of the optional.
    auto at = [&](const char* slot) -> const std::optional<Attachment>& {
        return kid->attachments[size_t(d->rig.FindSlot(slot))];
    };
    EXPECT_EQ(at("face")->sprite, "s/face_kid");
    EXPECT_EQ(at("face")->offset, glm::vec2(0, 108));
    EXPECT_EQ(at("upper")->sprite, "s/upper_gold") << "from its base";
    EXPECT_FALSE(at("lower").has_value()) << "cleared by its base";
    EXPECT_EQ(at("body")->sprite, "s/body") << "from its base's base";
    EXPECT_FALSE(at("held").has_value());
    // Index 2 is "lower", the third slot of the rig. The skin "fancy" clears that slot for itself
    // and its heirs, while "base" keeps its attachment.
    EXPECT_EQ(d->FindSkin("base")->attachments[2]->rot, 90);
}

TEST(ClipData, ErrorsNameTheFileAndLine) {
    // Left without its closing tag, which is added when it is parsed below. The result is rig "r"
    // with one bone and one slot, against which the skins and clips cases are checked.
    const std::string rigHead = "<rig name=\"r\">\n<bone name=\"root\"/>\n<slot name=\"s\" bone=\"root\"/>\n";
    struct Case {
        const char* what; // rig, skins or clips
        std::string xml;
        const char* expected;
    };
    // Expected texts are prefixes. The malformed document is compared by file and line alone,
    // while the others also state the rule that was broken.
    const Case cases[] = {
        {"rig", "<rig name=\"r\">\n<bone name=\"a\"/>\n<bone name=\"b\" parent=\"c\"/>\n</rig>",
         "f.xml:3: parent \"c\" is not a bone defined above"},
        {"rig", "<rig name=\"r\">\n<bone name=\"a\" x=\"1O\"/>\n</rig>", "f.xml:2: x=\"1O\" is not a number"},
        {"rig", "<rig name=\"r\">\n<bone name=\"a\"/>\n<bone name=\"a\"/></rig>",
         "f.xml:3: bone \"a\" is defined twice"},
        {"rig", "<rig name=\"r\">\n<bone name=\"a\">\n</rig>", "f.xml:3: "}, // malformed
        {"rig", "<rig name=\"r\">\n<bone name=\"a\" scale=\"2\"/>\n</rig>",
         "f.xml:2: <bone> has no attribute \"scale\""},
        {"skins", "<skins>\n<skin name=\"a\" base=\"b\"/>\n<skin name=\"b\" base=\"a\"/>\n</skins>",
         "f.xml:2: skin \"a\" is its own base"},
        {"skins", "<skins>\n<skin name=\"a\" base=\"zz\"/>\n</skins>", "f.xml:2: no base skin \"zz\""},
        {"skins", "<skins>\n<skin name=\"a\">\n<attach slot=\"nope\" sprite=\"x\"/>\n</skin>\n</skins>",
         "f.xml:3: no slot \"nope\" in rig \"r\""},
        {"skins", "<skins rig=\"other\">\n</skins>", "f.xml:1: skins for rig \"other\""},
        {"clips", "<clips>\n<clip name=\"A\" length=\"1\">\n<bone name=\"arm\"/>\n</clip>\n</clips>",
         "f.xml:3: no bone \"arm\" in rig \"r\""},
        {"clips",
         "<clips>\n<clip name=\"A\" length=\"1\">\n<bone name=\"root\">\n<rot t=\"2\" "
         "v=\"0\"/>\n</bone></clip></clips>",
         "f.xml:4: key time 2.000000 is outside the clip"},
        {"clips",
         "<clips>\n<clip name=\"A\" length=\"1\" loop=\"true\">\n<bone name=\"root\">\n<rot t=\"0\" "
         "v=\"0\"/><rot "
         "t=\"1\" v=\"5\"/>\n</bone></clip></clips>",
         "f.xml:3: looping clip \"A\": the last rot key must equal the first"},
        {"clips",
         "<clips>\n<clip name=\"A\" length=\"1\">\n<bone name=\"root\">\n<rot t=\"0\" v=\"0\" "
         "ease=\"fast\"/>\n</bone></clip></clips>",
         "f.xml:4: unknown ease \"fast\""},
        {"clips",
         "<clips>\n<clip name=\"A\" length=\"1\">\n<bone name=\"root\">\n<spin t=\"0\" "
         "v=\"0\"/>\n</bone></clip></clips>",
         "f.xml:4: unknown bone key <spin>"},
        {"clips",
         "<clips>\n<clip name=\"A\" length=\"1\">\n<slot name=\"s\">\n<sprite "
         "t=\"0\"/>\n</slot></clip></clips>",
         "f.xml:4: <sprite> needs v="},
        {"clips", "<clips>\n<clip name=\"A\" length=\"0\"/>\n</clips>",
         "f.xml:2: clip \"A\" needs a length above 0"},
        {"clips", "<clips>\n<clip name=\"A\" length=\"1\" loop=\"yes\"/>\n</clips>",
         "f.xml:2: loop=\"yes\" is not true"},
        {"clips", "<clips>\n<clip name=\"A\" length=\"1\"/>\n<clip name=\"A\" length=\"1\"/>\n</clips>",
         "f.xml:3: clip \"A\" is defined twice"},
    };
    // This rig must parse, or the skins and clips cases would fail for the wrong reason, hence the
    // ASSERT.
    Rig rig;
    std::string error;
    ASSERT_TRUE(ParseRig(rigHead + "</rig>", "r.xml", rig, error)) << error;
    for (auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // Without this, a parser that failed silently could pass on the message left by the case
        // before.
        error.clear();
        bool ok = true;
        if (std::string_view(c.what) == "rig") {
            // A new rig for each case keeps bones from one document from counting as duplicates or
            // parents in the next.
            Rig r;
            ok = ParseRig(c.xml, "f.xml", r, error);
        } else if (std::string_view(c.what) == "skins") {
            std::vector<Skin> skins;
            ok = ParseSkins(c.xml, "f.xml", rig, skins, error);
        } else {
            ClipSet clips;
            ok = ParseClips(c.xml, "f.xml", &rig, clips, error);
        }
        EXPECT_FALSE(ok);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test, and text after the expected part is free.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
    // A missing file names itself.
    SkeletonData data;
    EXPECT_FALSE(LoadSkeleton("/nonexistent", "person", data, error));
    EXPECT_EQ(error, "/nonexistent/person.rig.xml: can't be read");
}

TEST(ClipData, UnknownSpritesAreReportedWhereTheyAreNamed) {
    auto d = MakeArm();
    std::string error;
    // The predicate rejects one sprite named in the skins and one named in the clips. Both must be
    // reported, skins first, one per line, so the check may not stop at the first unknown name.
    EXPECT_FALSE(CheckSprites(
        *d, [](const std::string& id) { return id != "s/face_b" && id != "s/upper"; }, error));
    EXPECT_EQ(error,
              "arm.skins.xml:4: unknown sprite \"s/upper\"\narm.clips.xml:15: unknown sprite \"s/face_b\"");
}

// A bone asked for alone poses only its own chain: one asked for next, off that chain, is posed
// through its own and lands where the whole pose puts it.
TEST_F(AnimTest, EachBoneAskedForIsPosedThroughItsOwnChain) {
    auto* s = MakeFigure();
    s->SetAnimation(0, "Wave", true);
    // At 0.5 s the shoulder is turned to 90 degrees and the elbow is pushed out by 10 px.
    Frames(8);
    const int hand = s->BoneIndex("hand");
    ASSERT_GE(hand, 0);
    // An unknown name gives -1, and asking for the bone at -1 gives no placement, so the two calls
    // can be chained.
    EXPECT_EQ(s->BoneIndex("tail"), -1);
    EXPECT_FALSE(s->BoneAt(-1).has_value());
    // The leg hangs from the root on a branch of its own. Asking for it first leaves part of the
    // pose computed with the hand's chain still missing, which is the state the next read has to
    // cope with.
    ASSERT_TRUE(s->FindBone("leg").has_value());
    // Read before boneMatrices, so that the whole pose has not been asked for yet when the hand is
    // placed.
    const glm::vec2 alone = Joint(*s->BoneAt(hand));
    // Bone matrices are in pixels relative to the figure. The third column is the joint's
    // position, divided by 100 to get world units, and the 1 makes it a point so that the object's
    // own position is added.
    const glm::vec2 whole = glm::vec2(s->GetObject().World().matrix *
                                      glm::vec3(glm::vec2(s->boneMatrices()[size_t(hand)][2]) / 100.0f, 1));
    EXPECT_LT(glm::distance(alone, whole), 1e-5f);
    // With the arm straight up the heights add: the shoulder at 100 px, the elbow 50 + 10 further
    // and the hand 40 more, 200 px or 2 units.
    EXPECT_NEAR(alone.y, (100 + 60 + 40) / 100.0f, 1e-4f);
}

TEST_F(AnimTest, BonesComposeThroughTheHierarchyAndMirrorWithYaw) {
    auto* s = MakeFigure();
    s->GetObject().transform.localPosition = {2, 1, 0};
    ASSERT_NE(s->data(), nullptr);
    // Rest pose: the hand is 90 px out along x and 100 px up.
    glm::vec2 hand = Joint(*s->FindBone("hand"));
    // The figure stands at (2, 1), so the hand is at 2 + (50 + 40) / 100 = 2.9 and 1 + 100 / 100 =
    // 2.
    EXPECT_NEAR(hand.x, 2.9f, 1e-5f);
    EXPECT_NEAR(hand.y, 2.0f, 1e-5f);
    EXPECT_FALSE(s->FindBone("tail").has_value());

    // Half way through Wave the shoulder points up and the elbow is pushed out by 10 px.
    s->SetAnimation(0, "Wave", true);
    Frames(8);
    EXPECT_NEAR(BoneRotation(*s, "shoulder"), 90, 1e-3f);
    hand = Joint(*s->FindBone("hand"));
    // The raised arm is vertical, so the hand stands straight above the figure's own x.
    EXPECT_NEAR(hand.x, 2.0f, 1e-4f);
    EXPECT_NEAR(hand.y, 1 + (100 + 60 + 40) / 100.0f, 1e-4f);
    // A quarter in: eased in towards 90, and the elbow's step key still holds 0.
    s->SetAnimation(0, "Wave", true);
    // Setting the clip that is already playing starts it over, so four frames reach 0.25 s, half
    // way through the first rot segment.
    Frames(4);
    EXPECT_NEAR(BoneRotation(*s, "shoulder"), 90 * ApplyEase(Ease::EaseIn, 0.5f), 1e-3f);
    // Index 2 is the elbow, the third bone in the rig.
    const glm::mat3& elbow = s->boneMatrices()[2];
    // The distance from the shoulder joint at (0, 100) does not depend on the shoulder's angle, so
    // it isolates the x key. A step key leaves it at 50, where a linear one would already give 55.
    EXPECT_NEAR(glm::length(glm::vec2(elbow[2]) - glm::vec2(0, 100)), 50, 1e-3f);

    // Facing right mirrors the figure about its origin.
    s->ClearTrack(0);
    // Clearing the track has brought back the rest pose, so the hand that was 0.9 to one side is
    // now 0.9 to the other, at 1.1, with its height unchanged.
    s->FaceRight(true);
    EXPECT_TRUE(s->facingRight());
    hand = Joint(*s->FindBone("hand"));
    EXPECT_NEAR(hand.x, 2 - 0.9f, 1e-5f);
    EXPECT_NEAR(hand.y, 2.0f, 1e-5f);
}

// A bone read on its own (a hand followed each frame) is posed with only the bones it hangs from; it
// must stand exactly where the whole pose puts it, whichever is read first, layers included.
TEST_F(AnimTest, ABoneReadAloneStandsWhereTheWholePosePutsIt) {
    // The two figures differ in name alone and stand in the same place, so their world matrices
    // can be compared directly.
    auto* alone = MakeFigure("Alone");
    auto* whole = MakeFigure("Whole");
    for (auto* s : {alone, whole}) {
        s->SetAnimation(0, "Wave", true);
        s->SetAnimation(1, "Reach", true);
    }
    // The reads fall at 3/16, 8/16 and 9/16 s. Repeating them after more frames also shows that a
    // pose computed earlier is not reused once time has moved.
    for (int frames : {3, 5, 1}) {
        Frames(frames);
        // One figure computes its whole pose first and the other its single bone first. The
        // results are copied, because the lines below ask both figures again the other way round.
        const glm::mat3 wholeHand = whole->boneMatrices()[size_t(whole->data()->rig.FindBone("hand"))];
        const glm::mat3 aloneHand = alone->FindBone("hand")->matrix;
        // Compared without tolerance: both ways of posing must give the very same numbers, or a
        // followed hand could jitter depending on who read first.
        EXPECT_EQ(whole->FindBone("hand")->matrix, aloneHand);
        EXPECT_EQ(alone->boneMatrices()[size_t(alone->data()->rig.FindBone("hand"))], wholeHand);
        EXPECT_EQ(alone->boneMatrices(), whole->boneMatrices());
    }
}

TEST_F(AnimTest, SlotsDrawTheSkinAndClipSprites) {
    auto* s = MakeFigure("Kid", "kid");
    // Before any clip is set the skin alone decides: "kid" has its own face and inherits the
    // cleared lower slot from "fancy".
    EXPECT_EQ(Drawn(*s, "face"), "s/face_kid");
    EXPECT_EQ(Drawn(*s, "lower"), "");
    s->SetAnimation(0, "Wave", true);
    Frames(5); // 0.3125 s: the face key at 0.25
    EXPECT_EQ(Drawn(*s, "face"), "s/face_b");
    Frames(8); // 0.8125 s: hidden
    // The empty key at 0.75 hides the face although the skin has a sprite for it.
    EXPECT_EQ(Drawn(*s, "face"), "");
    // A sprite set by code wins over skin and clip until cleared.
    s->SetAttachment("face", "s/face_mad");
    // The skin has nothing in "held", so a sprite set by code can also fill an empty slot.
    s->SetAttachment("held", "s/towel");
    EXPECT_EQ(Drawn(*s, "face"), "s/face_mad");
    EXPECT_EQ(Drawn(*s, "held"), "s/towel");
    s->ClearAttachment("face");
    // 17 frames have run since the clip was set, 1.0625 s. The clip's key at 0 applies again, and
    // it wins over the skin's s/face_kid.
    Frames(4); // wrapped to 0.0625 s
    EXPECT_EQ(Drawn(*s, "face"), "s/face_a");
    // Changing the skin keeps the clip going.
    EXPECT_TRUE(s->SetSkin("base"));
    EXPECT_EQ(Drawn(*s, "lower"), "s/lower");
    EXPECT_EQ(s->CurrentClip(0)->name, "Wave");
    // The refused skin logs an error, which has to be announced here for TearDown to still count
    // none.
    AllowError("no skin \"nobody\"");
    EXPECT_FALSE(s->SetSkin("nobody"));
}

TEST_F(AnimTest, LayerOverridesOnlyWhatItKeys) {
    auto* s = MakeFigure();
    s->SetAnimation(0, "Wave", true);
    s->SetAnimation(1, "Reach", true);
    Frames(8);
    EXPECT_NEAR(BoneRotation(*s, "shoulder"), 90, 1e-3f) << "the body's clip still moves the shoulder";
    // Layers combine per property, not per bone: Reach keys the elbow's rotation, so that comes
    // from track 1, and it adds to the 90 degrees inherited from the shoulder.
    EXPECT_NEAR(BoneRotation(*s, "elbow"), 90 + 45, 1e-3f) << "the layer turns the elbow";
    // First index the elbow bone, second the column holding its position. The height is 100 + 50 +
    // 10 px, the last 10 from Wave's x key.
    const glm::vec2 elbow(s->boneMatrices()[2][2]);
    EXPECT_NEAR(elbow.y, 160, 1e-3f) << "the elbow's x offset comes from the body's clip";
    EXPECT_EQ(Drawn(*s, "held"), "s/cup") << "a slot the skin leaves empty";
    std::vector<SkeletonAnimation::DrawnSlot> drawn;
    s->CollectDrawn(drawn);
    for (auto& d : drawn)
        EXPECT_FLOAT_EQ(d.alpha, *d.sprite == "s/cup" ? 0.5f : 1.0f) << *d.sprite;
    // With the layer gone, its rotation, sprite and alpha stop counting at once, without a frame
    // in between, and the elbow is back at the shoulder's 90.
    s->ClearTrack(1);
    EXPECT_NEAR(BoneRotation(*s, "elbow"), 90, 1e-3f);
    EXPECT_EQ(Drawn(*s, "held"), "");
}

TEST_F(AnimTest, QueueAndCompletionEvents) {
    auto* s = MakeFigure();
    std::vector<std::string> events;
    s->onComplete.AddListener([&](const std::string& clip) { events.push_back(clip); });
    s->SetAnimation(0, "Nod", false);
    // The delay counts from the end of the clip before it: Nod ends at 0.5 s, so Wave starts at
    // 0.75 s.
    s->AddAnimation(0, "Wave", true, 0.25f);
    Frames(8); // 0.5 s: Nod ends
    EXPECT_EQ(events, std::vector<std::string>{"Nod"});
    // Completion and handover are separate moments. A clip that has ended stays current, holding
    // its last pose, until the queued one starts.
    EXPECT_EQ(s->CurrentClip()->name, "Nod");
    Frames(4); // 0.75 s: Wave starts
    EXPECT_EQ(s->CurrentClip()->name, "Wave");
    EXPECT_FLOAT_EQ(s->Current(0)->time, 0);
    // 32 frames are 2 s, two full plays of Wave, and a looping clip reports the end of each play.
    Frames(32);
    EXPECT_EQ(events, (std::vector<std::string>{"Nod", "Wave", "Wave"}));
    // A looping clip hands over at the end of its current play.
    s->AddAnimation(0, "Nod", false);
    // A quarter into the third play the queued clip still waits. The 12 frames after that finish
    // the play, and Nod takes over exactly there.
    Frames(4);
    EXPECT_EQ(s->CurrentClip()->name, "Wave");
    Frames(12);
    EXPECT_EQ(s->CurrentClip()->name, "Nod");
    // Both failing calls below log this message, and the one announcement covers them.
    AllowError("no clip \"Dance\"");
    EXPECT_FALSE(s->SetAnimation(0, "Dance", true));
    EXPECT_FALSE(s->AddAnimation(0, "Dance", true));
}

TEST_F(AnimTest, CompletionHandlerMayDestroyOrReplay) {
    auto* a = MakeFigure("A");
    auto* b = MakeFigure("B");
    int calls = 0;
    // The handler destroys the very object whose event is being raised, so the component must not
    // rely on being alive or on its track after calling listeners.
    a->onComplete.AddListener([&](const std::string&) {
        ++calls;
        Engine::Get().Destroy(&a->GetObject());
    });
    b->onComplete.AddListener([&](const std::string& clip) {
        // Wave would raise the same event at its own end, and the name check keeps that from
        // starting it over.
        if (clip == "Nod")
            b->SetAnimation(0, "Wave", true);
    });
    a->SetAnimation(0, "Nod", false);
    b->SetAnimation(0, "Nod", false);
    // Half a second ends both Nods in the same frame. The clip set by the handler must survive the
    // rest of that update and not be overwritten by the ended one.
    Frames(8);
    EXPECT_EQ(b->CurrentClip()->name, "Wave");
    // Further frames show that the destroyed figure raises nothing more: its count stays at 1.
    Frames(8);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->FindRoot("A"), nullptr);
}

TEST_F(AnimTest, UnscaledTimeAndTimeScale) {
    auto* game = MakeFigure("Game");
    auto* ui = MakeFigure("Panel");
    ui->useUnscaledTime = true;
    game->SetAnimation(0, "Wave", true);
    ui->SetAnimation(0, "Wave", true);
    // With game time stopped, the figure on scaled time stays at 0 while the one on unscaled time
    // advances by 4/16.
    engine.time().timeScale = 0;
    Frames(4);
    EXPECT_FLOAT_EQ(game->Current(0)->time, 0);
    EXPECT_FLOAT_EQ(ui->Current(0)->time, 0.25f);
    engine.time().timeScale = 1;
    // The component's own scale multiplies the engine's: 4 frames of 1/16 at twice the pace give
    // 0.5.
    game->timeScale = 2;
    Frames(4);
    EXPECT_FLOAT_EQ(game->Current(0)->time, 0.5f);

    // A clip's own speed multiplies the skeleton's and goes with it: the clip queued after it plays at 1.
    ui->SetAnimation(0, "Nod", false);
    ui->SetTrackSpeed(0, 2);
    ui->AddAnimation(0, "Wave", true);
    Frames(4); // Nod's 0.5 s take 0.25 s
    EXPECT_EQ(ui->CurrentClip()->name, "Wave");
    // The queued clip starts at 0 in the frame where Nod ends.
    EXPECT_FLOAT_EQ(ui->Current(0)->time, 0);
    // Two frames add 0.125. If the track speed of 2 had outlived Nod, this would be 0.25.
    Frames(2);
    EXPECT_FLOAT_EQ(ui->Current(0)->time, 0.125f);
}

TEST_F(AnimTest, AnimatorStatesFlagsAndLengths) {
    Object* o = scene->CreateRoot("Guest");
    o->SetActive(false);
    // The object is still inactive, so the name is set before the skeleton is looked up on waking.
    o->AddComponent<SkeletonAnimation>()->skeleton = "arm";
    auto* animator = o->AddComponent<Animator>();
    animator->defaultState = "Wave";
    o->SetActive(true);
    auto* s = o->GetComponent<SkeletonAnimation>();
    // Activation alone starts the default state, with no frame run and no call to Play.
    EXPECT_EQ(animator->currentState(), "Wave");
    EXPECT_EQ(s->CurrentClip()->name, "Wave");
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 1);
    s->timeScale = 2;
    // Lengths are in real playing time, so Nod's 0.5 s at scale 2 counts as 0.25.
    EXPECT_FLOAT_EQ(animator->StateLength("Nod"), 0.25f) << "at the skeleton's pace";
    s->timeScale = 1;

    // A flag named like a clip layers it while true.
    animator->SetBool("Reach", true);
    Frames(1);
    // The difference is taken because Wave is turning the shoulder meanwhile, and the elbow
    // inherits that turn.
    EXPECT_NEAR(BoneRotation(*s, "elbow") - BoneRotation(*s, "shoulder"), 45, 1e-3f);
    EXPECT_TRUE(animator->GetBool("Reach"));
    animator->SetBool("Reach", false);
    // Lowering the flag removes the layer at once, before another frame runs, and leaves track 1
    // empty.
    EXPECT_NEAR(BoneRotation(*s, "elbow"), BoneRotation(*s, "shoulder"), 1e-3f);
    EXPECT_EQ(s->Current(1), nullptr);

    // Playing the current state again goes on; a state that ends moves on to its next.
    Frames(3);
    animator->Play("Wave");
    EXPECT_FLOAT_EQ(s->Current(0)->time, 0.25f);
    // Hello plays Nod once and names Wave as its next state. Gone has an empty clip name, a state
    // that plays nothing.
    animator->AddState("Hello", "Nod", false, "Wave");
    animator->AddState("Gone", "", false);
    animator->AddTransition("bye", "Gone", "Wave");
    EXPECT_TRUE(animator->Play("Hello"));
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 0.5f);
    // Nod's 0.5 s are over on the eighth frame, and the next state begins in that same frame at
    // time 0.
    Frames(8);
    EXPECT_EQ(animator->currentState(), "Wave");
    EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 0);

    // A trigger fires its transition once, at the next step.
    animator->SetTrigger("bye");
    // Setting a trigger changes no state by itself. It stays raised until the next frame takes the
    // transition and lowers it.
    EXPECT_TRUE(animator->GetTrigger("bye"));
    Frames(1);
    EXPECT_EQ(animator->currentState(), "Gone");
    // Entering a state with no clip empties the track, and its length is 0.
    EXPECT_EQ(s->CurrentClip(), nullptr);
    EXPECT_FALSE(animator->GetTrigger("bye"));
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 0);

    animator->SetInt("mood", 3);
    animator->SetFloat("speed", 1.5f);
    EXPECT_EQ(animator->GetInt("mood"), 3);
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 1.5f);
    // Parameters of different kinds do not mix: an int set to 3 does not read as a true flag.
    EXPECT_FALSE(animator->GetBool("mood"));
    AllowError("no animation state \"Fly\"");
    EXPECT_FALSE(animator->Play("Fly"));
}

// Fields and flags set before the object wakes, the animator listed before its skeleton.
TEST_F(AnimTest, AnimatorSetUpBeforeItsSkeletonWakes) {
    Object* o = scene->CreateRoot("Porter");
    o->SetActive(false);
    auto* animator = o->AddComponent<Animator>();
    animator->defaultState = "Wave";
    auto* s = o->AddComponent<SkeletonAnimation>();
    s->skeleton = "arm";
    // The flag is raised while the skeleton has no data yet, so it has to be kept and applied once
    // the figure wakes.
    animator->SetBool("Reach", true);
    o->SetActive(true);
    ASSERT_NE(s->CurrentClip(0), nullptr);
    EXPECT_EQ(s->CurrentClip(0)->name, "Wave");
    // The default state's clip takes track 0, and the flag's layer goes to track 1 above it.
    ASSERT_NE(s->CurrentClip(1), nullptr);
    EXPECT_EQ(s->CurrentClip(1)->name, "Reach");
}

// A figure written in a scene file: skeleton fields, animator states and transitions as child records,
// and a completion event bound to an operation.
TEST_F(AnimTest, FigureFromASceneFile) {
    TypeRegistry types;
    // Component types must be registered before the library can turn element names in the scene
    // text into components.
    RegisterEngineComponents(types);
    SceneLibrary library(types);
    // The nested states and transitions elements do for the animator what AddState and
    // AddTransition do in code. The onComplete value names a target object, a component and an
    // operation to call with the event's argument.
    library.AddScene("assets/scenes/Lobby.xml", R"xml(<scene name="Lobby">
  <object name="Guest" position="2 1">
    <SkeletonAnimation skeleton="arm" skin="kid" timeScale="2" onComplete="Twin/SkeletonAnimation.Play"/>
    <Animator defaultState="Hello">
      <states name="Hello" clip="Nod" loop="false" next="Wave"/>
      <states name="Away" clip=""/>
      <transitions trigger="leave" to="Away"/>
    </Animator>
  </object>
  <object name="Twin"><SkeletonAnimation skeleton="arm"/></object>
</scene>)xml");
    ASSERT_TRUE(library.Install(engine));
    Scene* lobby = engine.LoadScene("Lobby");
    ASSERT_NE(lobby, nullptr);
    auto* s = lobby->Find("Guest")->GetComponent<SkeletonAnimation>();
    auto* animator = lobby->Find("Guest")->GetComponent<Animator>();
    auto* twin = lobby->Find("Twin")->GetComponent<SkeletonAnimation>();
    EXPECT_EQ(Drawn(*s, "face"), "s/face_kid");
    EXPECT_EQ(animator->currentState(), "Hello");
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 0.25f) << "Nod at twice the pace";
    // 4 frames at scale 2 are 0.5 s of clip time, so Nod ends here, the animator moves on to Wave
    // and the bound event fires.
    Frames(4);
    EXPECT_EQ(animator->currentState(), "Wave");
    ASSERT_NE(twin->CurrentClip(), nullptr);
    EXPECT_EQ(twin->CurrentClip()->name, "Nod") << "the bound call played the clip that ended";
    animator->SetTrigger("leave");
    // The transition names no state to leave from, and it is taken from Wave.
    Frames(1);
    EXPECT_EQ(animator->currentState(), "Away");
}

TEST_F(AnimTest, AnimatorMovesChildObjectsWithoutASkeleton) {
    auto clips = std::make_shared<ClipSet>();
    std::string error;
    // Without a rig, passed as null, bone names are not checked while parsing. They stand for
    // child objects by name, and "." stands for the animator's own object.
    ASSERT_TRUE(ParseClips(R"(<clips>
      <clip name="Open" length="0.5">
        <bone name="Lid"><rot t="0" v="0"/><rot t="0.5" v="-80"/></bone>
        <bone name="."><y t="0" v="0"/><y t="0.25" v="10"/><y t="0.5" v="0"/></bone>
      </clip>
      <clip name="Shut" length="0.5"/>
    </clips>)",
                           "station.clips.xml", nullptr, *clips, error))
        << error;
    AnimationLibrary::Current().Add("station", std::shared_ptr<const ClipSet>(clips));
    Object* station = scene->CreateRoot("Station");
    station->SetActive(false);
    // The station's position and the lid's rotation form the rest pose. Values in the clip are
    // added to it, so they are deliberately not 0 here.
    station->transform.localPosition = {3, 0, 0};
    Object* lid = station->AddChild("Lid");
    lid->transform.localRotation = 10;
    auto* animator = station->AddComponent<Animator>();
    animator->clips = "station";
    station->SetActive(true);

    animator->Play("Open");
    Frames(4);
    // Keys are in pixels at 100 to a unit, so the 10 at 0.25 s lifts the station by 0.1 and leaves
    // its unkeyed x at 3.
    EXPECT_FLOAT_EQ(station->transform.localPosition.y, 0.1f) << "10 px up, from rest";
    EXPECT_FLOAT_EQ(station->transform.localPosition.x, 3);
    Frames(4);
    EXPECT_FLOAT_EQ(lid->transform.localRotation, 10 - 80);
    Frames(4);
    EXPECT_FLOAT_EQ(lid->transform.localRotation, 10 - 80) << "held at the end";
    animator->Play("Shut");
    // Shut keys nothing, so what Open had moved must be put back to rest, and this happens within
    // Play itself.
    EXPECT_FLOAT_EQ(lid->transform.localRotation, 10) << "back to rest";
    EXPECT_FLOAT_EQ(animator->StateLength("Open"), 0.5f);

    // Played again once the lid is gone, the clip still moves what is left.
    Engine::Get().Destroy(lid);
    // The frame lets the destruction go through before the clip is played again with its target
    // missing.
    Frames(1);
    animator->Play("Open", true);
    Frames(4);
    EXPECT_FLOAT_EQ(station->transform.localPosition.y, 0.1f);
}

// The renderers a clip fades are looked up once, and again whenever one comes or goes: a picture given
// to a target after its clip began fades with it, and one taken away is let be.
TEST_F(AnimTest, AnimatorFadesRenderersThatComeAndGoOnItsTargets) {
    auto clips = std::make_shared<ClipSet>();
    std::string error;
    ASSERT_TRUE(ParseClips(R"(<clips>
      <clip name="Glow" length="2">
        <slot name="Light"><alpha t="0" v="0"/><alpha t="2" v="1"/></slot>
        <slot name="Shade"><alpha t="0" v="1"/><alpha t="2" v="0"/></slot>
      </clip>
    </clips>)",
                           "lamp.clips.xml", nullptr, *clips, error))
        << error;
    AnimationLibrary::Current().Add("lamp", std::shared_ptr<const ClipSet>(clips));
    Object* lamp = scene->CreateRoot("Lamp");
    lamp->SetActive(false);
    Object* light = lamp->AddChild("Light");
    Object* shade = lamp->AddChild("Shade");
    auto* shadeRenderer = shade->AddComponent<SpriteRenderer>();
    auto* animator = lamp->AddComponent<Animator>();
    animator->clips = "lamp";
    lamp->SetActive(true);
    animator->Play("Glow");
    // 0.25 s into a 2 s fade is an eighth, so Shade is at 1 - 0.125. The Light target has nothing
    // to fade yet, which must not disturb the other.
    Frames(4);
    EXPECT_FLOAT_EQ(shadeRenderer->color.a, 0.875f);

    auto* lightRenderer = light->AddComponent<SpriteRenderer>();
    // At 0.5 s the fade is a quarter done: the late renderer joins at the clip's present value,
    // 0.25, and does not start a fade of its own.
    Frames(4);
    EXPECT_FLOAT_EQ(lightRenderer->color.a, 0.25f) << "a renderer added after the clip began";
    EXPECT_FLOAT_EQ(shadeRenderer->color.a, 0.75f);

    Engine::Get().Destroy(shadeRenderer);
    // A frame runs with no renderer on Shade, so the destroyed one must already be dropped from
    // those the clip writes to.
    Frames(1);
    auto* newShade = shade->AddComponent<SpriteRenderer>();
    // Differs from what the clip will write, so the check below shows that the alpha is replaced
    // and not left alone or multiplied.
    newShade->color.a = 0.25f;
    Frames(1);
    // Ten frames are 0.625 s, or 5/16 of the 2 s fade, which is 5 * kStep: 0.6875 for Shade and
    // 0.3125 for Light.
    EXPECT_FLOAT_EQ(newShade->color.a, 1 - 5 * float(kStep)) << "the renderer that took its place";
    EXPECT_FLOAT_EQ(lightRenderer->color.a, 5 * float(kStep));
}

// Stands in for loaded art with same-sized sprites. The finder hands out pointers into the map and
// captures this object, so the object must outlive the finder and the drawing that uses it.
struct FakeSprites {
    std::map<std::string, Sprite> sprites;
    FakeSprites() {
        for (const char* id :
             {"s/body", "s/upper", "s/lower", "s/face_a", "s/face_kid", "s/upper_gold", "s/cup"}) {
            Sprite sp;
            sp.id = id;
            // The handle alternates with the number already stored: body 2, upper 1, lower 2,
            // face_a 1. Neighbours in slot order thus differ in texture, which forces new batches
            // in the drawing test.
            sp.texture = TextureHandle{sprites.size() % 2 ? 1u : 2u};
            sp.size = {20, 10};
            sp.pivot = {0, 0.5f}; // left-middle: the joint
            sprites[id] = sp;
        }
    }
    // An id that is not in the map gives null, not an error.
    SpriteFinder Finder() const {
        return [this](const std::string& id) -> const Sprite* {
            auto it = sprites.find(id);
            return it == sprites.end() ? nullptr : &it->second;
        };
    }
};

TEST_F(AnimTest, DrawsEachSlotAtItsBoneInSlotOrder) {
    auto* s = MakeFigure();
    s->GetObject().transform.localPosition = {1, 0, 0};
    FakeSprites sprites;
    DrawList list;
    RenderContext ctx{list};
    // One world unit is 100 screen pixels, y flipped, the world origin at (0, 500).
    ctx.worldToScreen = glm::mat3(glm::vec3(100, 0, 0), glm::vec3(0, -100, 0), glm::vec3(0, 500, 1));
    DrawSkeleton(*s, Color{1, 1, 1, 0.5f}, ctx, sprites.Finder());
    // body, upper, lower, face; "held" has nothing.
    ASSERT_EQ(list.vertices().size(), 4u * 4);
    // The upper arm's quad starts at the shoulder: (1 unit, 100 px up) -> screen (100, 400).
    const auto& v = list.vertices();
    // Each slot adds four vertices, so index 4 is the top-left corner of the second quad, the
    // upper arm. Its y is 500 - 100 = 400 at the joint, less half the sprite's height of 10.
    EXPECT_NEAR(v[4].position.x, 100, 1e-3f);
    EXPECT_NEAR(v[4].position.y, 400 - 5, 1e-3f) << "top-left corner, half the sprite's height above";
    // The next corner is the top right, the sprite's width of 20 further along.
    EXPECT_NEAR(v[5].position.x, 120, 1e-3f);
    // The forearm is pushed 5 px along the bone and turned 90 degrees by its attachment, so its top-left
    // corner (the sprite's top edge, 5 px above the pivot) swings to the left of the pivot.
    EXPECT_NEAR(v[8].position.x, 100 + 50 + 5 - 5, 1e-3f);
    // The pivot is at (155, 400). The corner 5 px above it swings a quarter turn to (150, 400),
    // level with the pivot.
    EXPECT_NEAR(v[8].position.y, 400, 1e-3f);
    // The lowest byte of a packed colour is its alpha: 0.5 * 255 = 127.5, rounded up to 128, which
    // is 0x80.
    EXPECT_EQ(v[0].color & 0xff, 0x80u) << "tinted alpha";
    EXPECT_GE(list.commands().size(), 2u) << "a batch breaks where the texture changes";

    s->FaceRight(true);
    // Clearing drops the first figure's quads, so vertex indices count from this drawing again.
    list.Clear();
    list.SetBlend(BlendMode::Additive); // a glow drawn just before
    DrawSkeleton(*s, Color::White(), ctx, sprites.Finder());
    // The corner that was 20 px right of the figure's x of 100 is now 20 px left of it, at 80.
    EXPECT_NEAR(list.vertices()[5].position.x, 80, 1e-3f) << "mirrored about the feet";
    for (auto& c : list.commands())
        EXPECT_EQ(c.blend, BlendMode::Alpha) << "a figure is never drawn as light";
}

// The people's rig, skins and clips in the game's assets: they load, and the clips the game plays are there.
TEST(PersonAssets, LoadWithEveryClipTheGamePlays) {
    const std::string folder = (testpaths::SourceDir() / "assets/animations").string();
    if (!std::filesystem::exists(folder + "/person.rig.xml"))
        GTEST_SKIP() << "no person rig in " << folder;
    SkeletonData data;
    std::string error;
    // Nothing below makes sense without the data, so a failed load ends the test here with the
    // loader's message.
    ASSERT_TRUE(LoadSkeleton(folder, "person", data, error)) << error;
    for (const char* clip :
         {"Idle", "Run",   "Greet", "Work", "Fail", "Win",  "Lose", "Checkout", "SitLoop",  "Talk",
          "Call", "Leave", "Bored", "Mad",  "Like", "Read", "Eat",  "Drink",    "LeftHand", "RightHand"})
        EXPECT_NE(data.FindClip(clip), nullptr) << clip;
    // FindBone gives a negative index for a missing bone, so 0, the first bone, still counts as
    // found.
    for (const char* bone : {"hand_f", "hand_b", "root"})
        EXPECT_GE(data.rig.FindBone(bone), 0) << bone;
    // The arm layers key only arm bones, so they leave the legs to the body's clip.
    for (const char* layer : {"LeftHand", "RightHand"})
        for (auto& track : data.FindClip(layer)->bones)
            EXPECT_TRUE(track.bone.find("arm") != std::string::npos ||
                        track.bone.find("hand") != std::string::npos)
                << layer << " keys " << track.bone;
    // Every sprite named is drawn in assets/art.
    const std::string art = (testpaths::SourceDir() / "assets/art").string() + "/";
    // A sprite id is a path below the art folder without its extension: "s/body" would be looked
    // for as s/body.svg. Each id without a file is listed in the error text.
    EXPECT_TRUE(CheckSprites(
        data, [&](const std::string& id) { return std::filesystem::exists(art + id + ".svg"); }, error))
        << error;
}

} // namespace
