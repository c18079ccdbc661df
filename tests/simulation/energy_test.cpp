/*
 * Exercises the energy buff from served orders to the end of the effect. Sizing the bar is checked
 * on plain level data; the other tests run a small hotel scene in which an order message launches
 * a spark, the landing spark adds energy, and a full bar starts the buff. Time moves only through
 * Frames, so the waits between checks decide which stage is seen. The active flag and the
 * EnergyBuff value are static on the controller, so they are shared by all the worlds built here.
 */
#include "simulation/energy/energy_buff_controller.h"
#include "support.h"

#include "engine/render/sprite_renderer.h"

using namespace brellow;
using namespace brellow::test;
using K = KivMessageType;

namespace {

TEST(EnergyBuff, ThreeTenthsOfTheLevelsWaitsFillTheBarHalvesToEven) {
    struct Case {
        std::vector<int> ordersPerGuest;
        int max;
    } cases[] = {{{3}, 2}, {{3, 3, 3}, 4}, {{3, 3, 3, 3, 3}, 8}, {{0}, 1}};
    // A guest with 3 orders counts 5 waits. One guest gives 0.3 * 5 = 1.5, rounded to 2; three
    // give 4.5, rounded down to 4, where rounding halves up would give 5; five give 7.5, rounded
    // to 8. The guest without orders still yields 1, so the bar never has a maximum of zero here.
    for (auto& c : cases) {
        LevelData level;
        for (int orders : c.ordersPerGuest) {
            CustomerData guest;
            guest.totalOrder = orders;
            level.customers.push_back(guest);
        }
        EXPECT_EQ(EnergyBuffController::MaxEnergyFor(level), c.max) << c.ordersPerGuest.size() << " guests";
    }
    LevelData mixed;
    // Together the two guests have 7 + 3 = 10 waits, and three tenths of that is exactly 3, so
    // rounding plays no part.
    mixed.customers.push_back(CustomerData{1, 1010, 1, 1, 1, 1, 1, 1}); // 5 + 2 waits
    mixed.customers.push_back(CustomerData{1, 1010, 0, 0, 1});          // 1 + 2
    EXPECT_EQ(EnergyBuffController::MaxEnergyFor(mixed), 3);
}

// The in-level screen with its energy bar, over the hotel's camera.
struct Bar : FloorWorld {
    // Borrowed pointers into the scene built by the constructor; Bar never deletes them.
    EnergyBuffController* buff = nullptr;
    engine::Object* playState = nullptr;
    engine::ui::RectTransform* mask = nullptr;
    engine::Camera* camera = nullptr;
    engine::ui::Image* glow = nullptr;

    Bar() {
        CustomerData guest;
        guest.totalOrder = 3; // 5 waits: 2 served orders fill the bar
        level.customers = {guest};
        Open();
        auto& scene = *engine.FindScene("Hotel");
        auto* cam = scene.CreateRoot("Main Camera");
        cam->transform.localPosition = {0, 0, -10};
        camera = cam->AddComponent<engine::Camera>();
        playState = scene.CreateRoot("PlayState");
        auto* root = scene.CreateRoot("EnergyBuff");
        // Kept inactive until the controller's fields are assigned below, so that activation finds
        // the whole bar wired.
        root->SetActive(false);
        buff = root->AddComponent<EnergyBuffController>();
        auto* barObject = root->AddChild("Bar");
        mask = barObject->AddChild("Mask")->AddComponent<engine::ui::RectTransform>();
        // The width here is the full bar: with a maximum of 2, one landed spark shows 200 of 400.
        mask->sizeDelta = {400, 40};
        auto* highlight = barObject->AddChild("Highlight");
        highlight->transform.localPosition = {6, 4, 0};
        highlight->SetActive(false);
        auto* spark = root->AddChild("Spark");
        spark->SetActive(false);
        spark->AddComponent<engine::SpriteRenderer>();
        glow = root->AddChild("Glow")->AddComponent<engine::ui::Image>();
        glow->GetObject().SetActive(false);
        buff->energyBuffProgressMask = mask;
        buff->energyBuffBarHighlight = highlight;
        buff->energyBuffProp = spark;
        buff->energyBuffBar = barObject;
        buff->fxEnergy = glow;
        buff->PlayState = playState;
        buff->energyBuffClip = "energy";
        buff->duration = 0.5f;
        buff->magnitude = 1;
        root->SetActive(true);
        // Clears the static buff state an earlier test may have left and takes the bar's maximum
        // from the level, so the level must be filled in first.
        buff->ResetEnergyBuff();
        Frames(0.15);
    }
    // The position travels as the message's only argument and is where the spark starts.
    void Served(glm::vec3 at = {2, 1, 0}) {
        MessageManager::Instance()->SendMessage(
            Message(K::OnCompleteOrder, std::vector<std::any>{std::any(at)}));
    }
    // Lists the first argument of each buff message in the order heard: 1 for a start, 0 for a
    // natural end.
    std::vector<int> BuffMessages() const {
        std::vector<int> out;
        for (auto& m : bus->heard)
            if (m.type == K::OnActivateEnergyBuff)
                out.push_back(*m.Get<int>(0));
        return out;
    }
    // Root objects in all scenes: a spark has no parent.
    size_t Roots() {
        size_t n = 0;
        for (auto& scene : engine.scenes())
            n += scene->roots().size();
        return n;
    }
};

TEST(EnergyBuff, TwoServedOrdersFillTheBarAndTheBuffRunsTenSecondsOfGameTime) {
    Bar w;
    EXPECT_EQ(w.buff->maxEnergyBuff, 2);
    EXPECT_EQ(w.mask->sizeDelta, glm::vec2(0, 40)) << "empty, at its own height";
    const size_t roots = w.Roots();
    w.Served();
    EXPECT_EQ(w.Roots(), roots + 1) << "a spark flies from the served clock";
    // The two waits bracket the flight: still in the air after 0.3 s, landed by 0.55 s. Energy
    // counts on landing, not on serving.
    w.Frames(0.3);
    EXPECT_EQ(w.buff->currentEnergyBuff, 0);
    w.Frames(0.25);
    EXPECT_EQ(w.buff->currentEnergyBuff, 1);
    EXPECT_FLOAT_EQ(w.mask->sizeDelta.x, 200);
    EXPECT_EQ(w.Roots(), roots) << "the spark goes when it lands";
    EXPECT_FLOAT_EQ(EnergyBuffController::EnergyBuff, 1);

    w.Served();
    w.Frames(0.55);
    EXPECT_TRUE(EnergyBuffController::IsEnergyBuffActive);
    // The value is 1 in normal play and 0 while the buff runs.
    EXPECT_FLOAT_EQ(EnergyBuffController::EnergyBuff, 0);
    EXPECT_TRUE(w.buff->energyBuffBarHighlight->activeSelf());
    EXPECT_EQ(w.BuffMessages(), std::vector<int>{1});
    EXPECT_EQ(w.seams.sounds, std::vector<std::string>{"energy"});
    w.Served();
    EXPECT_EQ(w.Roots(), roots) << "orders served during the buff send nothing";
    w.Frames(0.4);
    EXPECT_LT(w.camera->size, 5.4f) << "the camera comes closer";
    EXPECT_TRUE(w.glow->GetObject().activeSelf());

    engine::GameTime().timeScale = 0; // a pause stops the buff's ten seconds
    // Longer than the buff's ten seconds, so a buff timed by real time would have ended here.
    w.Frames(12);
    EXPECT_TRUE(EnergyBuffController::IsEnergyBuffActive);
    EXPECT_FLOAT_EQ(w.camera->size, 5.4f) << "while the camera's own effect, in real time, has ended";
    EXPECT_EQ(w.camera->GetObject().Position(), glm::vec3(0, 0, -10));
    engine::GameTime().timeScale = 1;
    w.Frames(4);
    EXPECT_TRUE(EnergyBuffController::IsEnergyBuffActive);
    // At least 4.4 s of game time have run since the start, so a steady drain leaves at most 224
    // of 400, below the limit of 240.
    EXPECT_LT(w.mask->sizeDelta.x, 400 * 0.6f) << "the bar drains";
    w.Frames(6);
    EXPECT_FALSE(EnergyBuffController::IsEnergyBuffActive);
    EXPECT_FLOAT_EQ(EnergyBuffController::EnergyBuff, 1);
    EXPECT_EQ(w.buff->currentEnergyBuff, 0);
    EXPECT_EQ(w.mask->sizeDelta.x, 0);
    EXPECT_EQ(w.BuffMessages(), (std::vector<int>{1, 0}));
    w.Frames(0.6);
    EXPECT_FALSE(w.glow->GetObject().activeSelf()) << "the glow fades out";
}

TEST(EnergyBuff, SparksInFlightStillLandButStartNoSecondBuff) {
    Bar w;
    // All three are sent before any lands, so the buff is not yet active and none is refused.
    for (int i = 0; i < 3; ++i)
        w.Served();
    w.Frames(0.55);
    // Energy may pass the maximum of 2; the third landing is counted without a second start
    // message.
    EXPECT_EQ(w.buff->currentEnergyBuff, 3);
    EXPECT_EQ(w.BuffMessages(), std::vector<int>{1});
    w.Frames(0.05);
    // Drawn from the energy count, 3 of 2 would be 600 wide.
    EXPECT_LE(w.mask->sizeDelta.x, 400) << "the running buff draws the draining bar";
    w.Frames(10);
    EXPECT_EQ(w.BuffMessages(), (std::vector<int>{1, 0}));
    EXPECT_EQ(w.buff->currentEnergyBuff, 0);
}

TEST(EnergyBuff, ALevelStartEndsABuffStillRunningFromTheLastLevel) {
    Bar w;
    w.Served();
    w.Served();
    w.Frames(0.8);
    ASSERT_TRUE(EnergyBuffController::IsEnergyBuffActive);
    w.buff->ResetEnergyBuff();
    EXPECT_FALSE(EnergyBuffController::IsEnergyBuffActive);
    EXPECT_FLOAT_EQ(EnergyBuffController::EnergyBuff, 1) << "the new level's stations work at their pace";
    EXPECT_FLOAT_EQ(w.camera->size, 5.4f);
    EXPECT_EQ(w.camera->GetObject().Position(), glm::vec3(0, 0, -10));
    // Outlasts the old buff's ten seconds. The list stays at a lone 1: a reset sends no end
    // message, and the cancelled buff does not send one later.
    w.Frames(12);
    EXPECT_EQ(w.BuffMessages(), std::vector<int>{1});
    w.Served();
    w.Served();
    w.Frames(0.6);
    EXPECT_TRUE(EnergyBuffController::IsEnergyBuffActive) << "the bar fills afresh";
}

TEST(EnergyBuff, TheBarShowsOnlyWithThePlayScreen) {
    Bar w;
    EXPECT_TRUE(w.buff->energyBuffBar->activeSelf());
    w.playState->SetActive(false);
    // Visibility follows the play screen during a frame, not at the SetActive call. The controller
    // sits on the bar's parent, so hiding the bar leaves it active to show the bar again.
    w.Frames(0.05);
    EXPECT_FALSE(w.buff->energyBuffBar->activeSelf());
    w.playState->SetActive(true);
    w.Frames(0.05);
    EXPECT_TRUE(w.buff->energyBuffBar->activeSelf());
}

} // namespace
