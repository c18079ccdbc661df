#pragma once
// Small fixtures shared by the foundation's tests: an engine with a scene, and a tiny skeleton.
#include "engine/anim/animation_library.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <memory>

namespace brellow::test {

// Two doors on a frame: "close" slides them together, "open" apart; skins "1" and "2" colour them.
inline std::shared_ptr<engine::SkeletonData> MakeDoors() {
    auto d = std::make_shared<engine::SkeletonData>();
    std::string error;
    d->name = "doors";
    EXPECT_TRUE(engine::ParseRig(R"(<rig name="doors">
  <bone name="root"/>
  <bone name="left" parent="root" x="-100"/>
  <bone name="right" parent="root" x="100"/>
  <slot name="left" bone="left"/>
  <slot name="right" bone="right"/>
</rig>)",
                                 "doors.rig.xml", d->rig, error))
        << error;
    EXPECT_TRUE(engine::ParseSkins(R"(<skins rig="doors">
  <skin name="base"><attach slot="left" sprite="d/left"/><attach slot="right" sprite="d/right"/></skin>
  <skin name="1" base="base"/>
  <skin name="2" base="base"><attach slot="left" sprite="d/left_gold"/></skin>
</skins>)",
                                   "doors.skins.xml", d->rig, d->skins, error))
        << error;
    EXPECT_TRUE(engine::ParseClips(R"(<clips rig="doors">
  <clip name="close" length="0.5">
    <bone name="left"><x t="0" v="-200"/><x t="0.5" v="0"/></bone>
    <bone name="right"><x t="0" v="200"/><x t="0.5" v="0"/></bone>
  </clip>
  <clip name="open" length="1">
    <bone name="left"><x t="0" v="0"/><x t="1" v="-200"/></bone>
    <bone name="right"><x t="0" v="0"/><x t="1" v="200"/></bone>
  </clip>
  <clip name="idle" length="1" loop="true">
    <bone name="left"><rot t="0" v="0"/><rot t="0.5" v="5"/><rot t="1" v="0"/></bone>
  </clip>
</clips>)",
                                   "doors.clips.xml", &d->rig, d->clips, error))
        << error;
    return d;
}

// An engine with one loaded scene, "Test"; every error must be expected.
struct EngineFixture : ::testing::Test {
    engine::Engine engine{engine::Engine::Config{}};
    engine::Scene* scene = nullptr;
    void SetUp() override {
        engine::ResetErrorCounts();
        engine::AnimationLibrary::Current().Add("doors",
                                                std::shared_ptr<const engine::SkeletonData>(MakeDoors()));
        engine.RegisterScene("Test", [](engine::Scene&) {});
        scene = engine.LoadScene("Test");
    }
    void TearDown() override { EXPECT_EQ(engine::UnexpectedErrorCount(), 0); }
    // Runs frames of `dt` real seconds until `seconds` have passed.
    void Run(double seconds, double dt = 1.0 / 50) {
        for (double t = 0; t < seconds - 1e-9; t += dt)
            engine.Frame(dt);
    }
    // A new root object, inactive while `setUp` adds and sets its components, then shown.
    template <class F>
    engine::Object* Make(const char* name, F setUp) {
        engine::Object* o = scene->CreateRoot(name);
        o->SetActive(false);
        setUp(*o);
        o->SetActive(true);
        return o;
    }
};

} // namespace brellow::test
