#include "engine/anim/animation_library.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "foundation/anim/animation_controllers.h"
#include "foundation/save/save_file.h"
#include "foundation/scene/load_scene_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/scene/scene_loader.h"
#include "support.h"
#include "view_support.h"

using namespace brellow;

namespace {

constexpr double kStep = 0.02;

// The loading screen as its scene file builds it, reduced to what the switch drives: a bar behind a
// mask, one image, a label and the doors.
void BuildLoading(engine::Scene& s) {
    engine::Object* root = s.CreateRoot("LoadingCanvas");
    root->SetActive(false);
    auto* controller = root->AddComponent<LoadSceneController>();
    engine::Object* bar = root->AddChild("Bar");
    engine::Object* mask = bar->AddChild("Mask");
    mask->AddComponent<engine::ui::RectTransform>()->sizeDelta = {748, 44};
    auto* fill = mask->AddChild("Fill")->AddComponent<engine::ui::Image>();
    auto* label = bar->AddChild("Label")->AddComponent<engine::ui::Label>();
    engine::Object* doors = root->AddChild("Doors");
    auto* skeleton = doors->AddComponent<engine::SkeletonAnimation>();
    skeleton->skeleton = "doors";
    skeleton->animation = "close";
    skeleton->useUnscaledTime = true;
    controller->images = {engine::Ref<engine::ui::Image>(fill)};
    controller->mask = mask->GetComponent<engine::ui::RectTransform>();
    controller->loadingText = label;
    controller->animationController = doors->AddComponent<SpineGraphicAnimationController>();
    controller->loadingBar = bar;
    root->SetActive(true);
}

// The scenes of a run: the shell with the scene controller, the loading screen, and two places.
void AddScenes(engine::Engine& e) {
    engine::AnimationLibrary::Current().Add("doors",
                                            std::shared_ptr<const engine::SkeletonData>(test::MakeDoors()));
    e.RegisterScene("Shell",
                    [](engine::Scene& s) { s.CreateRoot("Scenes")->AddComponent<SceneController>(); });
    e.RegisterScene("Loading", BuildLoading);
    for (const char* name : {"From", "To", "Hotel_1"})
        e.RegisterScene(name, [](engine::Scene& s) { s.CreateRoot("Place"); });
}

// When each step of a switch happens, in real seconds from the call.
struct Timeline {
    double loadingShown = -1, fromGone = -1, toActive = -1, loadingGone = -1;
    float barAtToActive = -1, alphaAtReveal = -1;
    std::string clipAtEnd;
};

Timeline Watch(engine::Engine& e, double seconds) {
    Timeline t;
    for (double now = kStep; now <= seconds; now += kStep) {
        e.Frame(kStep);
        auto* loading = e.FindScene("Loading");
        if (loading && t.loadingShown < 0)
            t.loadingShown = now;
        if (!e.FindScene("From") && t.fromGone < 0)
            t.fromGone = now;
        auto* controller = e.FindObjectOfType<LoadSceneController>();
        if (controller && t.alphaAtReveal < 0 && now >= 1.0)
            t.alphaAtReveal = controller->images[0]->color.a;
        if (e.activeScene() && e.activeScene()->name() == "To" && t.toActive < 0) {
            t.toActive = now;
            t.barAtToActive = controller->mask->sizeDelta.x;
        }
        if (controller && t.toActive > 0)
            if (auto* clip = e.FindObjectOfType<engine::SkeletonAnimation>()->CurrentClip())
                t.clipAtEnd = clip->name;
        if (t.loadingShown > 0 && !loading && t.loadingGone < 0)
            t.loadingGone = now;
    }
    return t;
}

struct SceneSwitch : test::EngineFixture {
    void SetUp() override {
        EngineFixture::SetUp();
        AddScenes(engine);
        engine.LoadScene("Shell");
        engine.LoadScene("From");
        engine.SetActiveScene(engine.FindScene("From"));
    }
};

// Every wait of a switch counts real time: paused at time scale 0, it runs with the same timings. The
// old scene goes 1.66 s + 0.1 s in, the new one is active about 0.3 s later with the bar full, and the
// loading screen opens and goes 1.33 s after that.
TEST_F(SceneSwitch, RunsOnRealTimeWithItsTimings) {
    engine.time().timeScale = 0;
    SceneController::Instance()->LoadScene("To", false, false, false);
    EXPECT_TRUE(SceneController::Instance()->switching());
    const Timeline t = Watch(engine, 4);
    EXPECT_NEAR(t.loadingShown, 0.02, 1e-6);
    EXPECT_NEAR(t.fromGone, 1.78, 0.045);
    EXPECT_NEAR(t.toActive, 2.08, 0.045);
    EXPECT_NEAR(t.loadingGone, 3.42, 0.045);
    EXPECT_GT(t.toActive - t.loadingShown, 1.66 + 0.1 + 0.1 + 0.1);
    EXPECT_FLOAT_EQ(t.barAtToActive, 748) << "an unload done at once leaves the bar, the load fills it";
    EXPECT_FLOAT_EQ(t.alphaAtReveal, 1) << "faded in over 0.5 s";
    EXPECT_EQ(t.clipAtEnd, "open");
    EXPECT_EQ(engine.time().time, 0) << "no game time passed";
    EXPECT_FALSE(SceneController::Instance()->switching());
    EXPECT_EQ(engine.activeScene()->name(), "To");
}

// A switch asked for while one runs follows it once it has opened, through a loading screen of its
// own. Only the latest request waits, and one for the scene already on its way needs nothing more.
TEST_F(SceneSwitch, ASwitchAskedForDuringAnotherFollowsIt) {
    auto* scenes = SceneController::Instance();
    auto settle = [&](const char* running, const std::vector<const char*>& meanwhile) {
        scenes->LoadScene(running, false, false, false);
        Watch(engine, 0.5);
        for (const char* next : meanwhile)
            scenes->LoadScene(next, false, false, false);
        Watch(engine, 3.2);
    };
    settle("To", {"To", "Hotel_1"});
    EXPECT_TRUE(scenes->switching()) << "the later switch follows";
    Watch(engine, 4);
    EXPECT_FALSE(scenes->switching());
    EXPECT_EQ(engine.activeScene()->name(), "Hotel_1");
    for (const char* gone : {"From", "To", "Loading"})
        EXPECT_EQ(engine.FindScene(gone), nullptr) << gone;

    settle("From", {"To", "From"});
    EXPECT_FALSE(scenes->switching()) << "the latest request was the scene that loaded";
    EXPECT_EQ(engine.activeScene()->name(), "From");
    for (const char* gone : {"Hotel_1", "To", "Loading"})
        EXPECT_EQ(engine.FindScene(gone), nullptr) << gone;
}

// The save flag writes the record before the loading screen is even asked for; without it the file
// is left alone.
TEST(SceneSwitchSave, SavesFirstOnlyWhenAsked) {
    test::World world;
    AddScenes(world.engine);
    auto& data = world.Boot();
    world.engine.LoadScene("Shell");
    data.SaveData();
    const std::string before = world.ReadSave();

    data.gameData().coin = 77;
    SceneController::Instance()->LoadScene("To", false, false, false);
    EXPECT_EQ(world.ReadSave(), before);
    world.Frames(4);

    data.gameData().coin = 78;
    SceneController::Instance()->LoadScene("From", true, false, false);
    EXPECT_EQ(world.engine.FindScene("Loading"), nullptr) << "not shown yet";
    GameData saved;
    std::string error;
    ASSERT_TRUE(DecodeSaveFile(world.ReadSave(), data.KEY, saved, error)) << error;
    EXPECT_EQ(saved.coin, 78);
    world.Frames(4);
}

// The splash screen's play button waits for the record, then takes the current level's hotel and
// stops taking taps.
TEST(SplashPlay, WaitsForTheRecordThenLoadsTheCurrentHotelOnce) {
    test::World world;
    AddScenes(world.engine);
    world.engine.LoadScene("Shell");
    engine::Object* play = world.engine.activeScene()->CreateRoot("PlayButton");
    play->SetActive(false);
    auto* button = play->AddComponent<engine::ui::Button>();
    auto* loader = play->AddComponent<SceneLoader>();
    play->AddComponent<WaitForGameData>();
    play->SetActive(true);
    world.engine.Frame(kStep);
    EXPECT_FALSE(button->interactable) << "nothing can press Play before the record loads";
    EXPECT_EQ(play->transform.localScale.x, 0);

    world.Boot();
    world.Frames(0.5);
    EXPECT_TRUE(button->interactable);
    EXPECT_NEAR(play->transform.localScale.x, 1, 1e-4);
    ASSERT_EQ(LevelDataController::Instance()->currentLevel->chapter, 1);

    loader->OnClickSplashPlayBtn();
    EXPECT_FALSE(button->interactable);
    world.Frames(4);
    EXPECT_EQ(world.engine.activeScene()->name(), "Hotel_1");
}

} // namespace
