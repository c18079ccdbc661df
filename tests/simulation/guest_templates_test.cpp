// The guest looks from their templates: each has its own look id and skin and everything the guest
// refers to, plays every state it is asked for and shows every effect; and one guest drawn in a few of
// its states from the baked art. Set BRELLOW_SNAPSHOT_DIR to keep the picture.
#include "engine/anim/animation_library.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/physics/collider.h"
#include "engine/text/font_library.h"
#include "engine/text/world_text.h"
#include "offscreen.h"
#include "simulation/floor/level_floor_links.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "support.h"

#include <cstdlib>
#include <set>

using namespace brellow;
using namespace brellow::test;

namespace {

// Every state that the floor plays on a guest.
const char* const kStates[] = {"Idle", "Run",   "SitLoop", "Read", "Eat",   "Drink",
                               "Call", "Bored", "Mad",     "Like", "Leave", "Talk"};

struct GuestAssets : FloorWorld {
    LevelFloorLinks links;
    GuestAssets() {
        AddTemplateFolders(*library, {"guests"});
        Open();
        InstallTemplates();
        ConnectFloorLinks(&links);
    }
    ~GuestAssets() { ConnectFloorLinks(nullptr); }
    void SendToBus(KivMessageType type) { MessageManager::Instance()->SendMessage(Message(type)); }

    // The looks: every guest template but the look-less one they share.
    static std::vector<std::string> Looks() {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(SourceDir() / "assets/templates/guests"))
            if (e.path().stem() != "guest")
                out.push_back(e.path().stem().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(GuestTemplates, EveryLookHasItsOwnIdAndSkinAndEverythingTheGuestRefersTo) {
    GuestAssets w;
    const auto looks = GuestAssets::Looks();
    EXPECT_GE(looks.size(), 8u);
    std::set<int> ids;
    std::set<std::string> skins;
    auto sound = [](const std::string& id) {
        return std::filesystem::exists(SourceDir() / "assets" / (id + ".sox"));
    };
    for (auto& name : looks) {
        SCOPED_TRACE(name);
        const engine::Object* t = w.library->FindTemplate(name);
        ASSERT_NE(t, nullptr);
        auto* c = t->GetComponent<CustomerController>();
        ASSERT_NE(c, nullptr);
        EXPECT_GT(c->id, 0);
        EXPECT_TRUE(ids.insert(c->id).second) << "look id " << c->id << " is worn twice";
        ASSERT_TRUE(c->characterAnimator);
        auto* figure = c->characterAnimator->GetObject().GetComponent<engine::SkeletonAnimation>();
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(skins.insert(figure->skin).second) << figure->skin << " is worn twice";
        auto person = engine::AnimationLibrary::Current().FindSkeleton("person");
        ASSERT_NE(person, nullptr);
        EXPECT_NE(person->FindSkin(figure->skin), nullptr) << figure->skin;
        EXPECT_GE(c->commandLength, 5) << "the longest route queues five commands at once";
        EXPECT_NE(t->GetComponent<engine::NavAgent>(), nullptr);
        EXPECT_NE(t->GetComponent<engine::Collider2D>(), nullptr) << "the line heads' triggers meet it";

        for (auto* clock : {c->clockFront.Get(), c->clockBack.Get()}) {
            ASSERT_NE(clock, nullptr);
            EXPECT_EQ(clock->clocks.size(), 3u);
        }
        EXPECT_NE(c->clockFront, c->clockBack);
        EXPECT_TRUE(c->happyStatus);
        ASSERT_TRUE(c->coinTextObj);
        EXPECT_NE(c->coinTextObj->GetComponent<engine::WorldText>(), nullptr);
        EXPECT_NE(c->coinTextObj->parent(), t) << "the number moves on a holder of its own";
        EXPECT_TRUE(c->coinBoost);
        engine::Color colour;
        EXPECT_TRUE(engine::Color::Parse(c->coinTextMatNormal, colour));
        EXPECT_TRUE(engine::Color::Parse(c->coinTextMatBoost, colour));
        for (auto& effect : {c->likeEffectPrefab, c->happyEffectPrefab, c->coinEffectPrefab,
                             c->thankEffectPrefab, c->clickEffectPrefab})
            EXPECT_TRUE(effect);
        ASSERT_EQ(c->targetProps.size(), 4u);
        for (auto& prop : c->targetProps)
            EXPECT_TRUE(prop);
        for (auto* clip : {&c->bubbleUpClip, &c->bubbleDownClip, &c->successOrderClip, &c->customerHappy,
                           &c->customerAngry, &c->coinGainClip})
            EXPECT_TRUE(sound(*clip)) << *clip;
    }
}

TEST(GuestTemplates, EveryLookPlaysEveryStateAndShowsEveryEffect) {
    GuestAssets w;
    w.Copy("paris_items");
    auto& level = w.level;
    level.objectiveId = static_cast<int>(ObjectiveKind::Likes);
    float x = -8;
    for (auto& name : GuestAssets::Looks()) {
        SCOPED_TRACE(name);
        engine::Object* guest = w.Copy(name.c_str());
        ASSERT_NE(guest, nullptr);
        guest->SetPosition({x, -2, 0});
        x += 0.8f;
        auto* c = guest->GetComponent<CustomerController>();
        EXPECT_FALSE(c->happyStatus->activeSelf());
        for (auto* state : kStates) {
            c->PlayAnimation(state, false);
            EXPECT_EQ(c->characterAnimator->currentState(), state);
            w.Frames(0.05);
        }
        c->SpawnProductById(1100);
        c->SpawnCoinEffect(5);
        c->SpawnLikeEffect();
        c->SpawnThankEffect();
        c->SpawnHappyEffect();
        EXPECT_EQ(w.engine.FindScene("Hotel")->roots().size() > 0, true);
        w.Frames(2.1);
    }
    // Every effect has gone by itself; what stays is the guests and the items.
    for (auto& root : w.engine.FindScene("Hotel")->roots())
        for (const char* effect : {"Like", "Happy", "Coins", "Thanks"})
            EXPECT_NE(root->name, effect);
}

// Every look side by side, and below them one guest several times: standing, walking, sitting, reading,
// bored under a red clock, mad, liking it, with the happy icon, the coin number (coins doubled) and the
// effects over it.
TEST(GuestTemplates, AGuestDrawsInItsStatesWithItsClockRequestAndEffects) {
    GuestAssets w;
    Offscreen screen(w.engine);
    ASSERT_TRUE(screen.ok());
    w.level.objectiveId = static_cast<int>(ObjectiveKind::HappyGuests);
    {
        auto& scene = *w.engine.FindScene("Hotel");
        screen.AddCamera(scene);
        w.Copy("paris_items");

        struct Pose {
            const char* look;
            const char* state;
            float yaw;
        } poses[] = {{"guest_07", "Idle", 0},   {"guest_07", "Run", 180}, {"guest_07", "SitLoop", 180},
                     {"guest_07", "Read", 180}, {"guest_07", "Bored", 0}, {"guest_07", "Mad", 0},
                     {"guest_07", "Like", 0},   {"guest_05", "Eat", 180}, {"guest_15", "Call", 0}};
        std::vector<CustomerController*> shown;
        float x = -8;
        for (auto& p : poses) {
            engine::Object* guest = w.Copy(p.look);
            guest->SetPosition({x, -3.6f, 0});
            x += 2;
            auto* c = guest->GetComponent<CustomerController>();
            // Held where it is (until a taxi would let it go), so that the idle rule keeps off its pose.
            c->AddCommand(std::make_shared<WaitConditionCommand>(*c));
            shown.push_back(c);
        }
        // Above them every look, side by side.
        float across = -8.55f;
        for (auto& look : GuestAssets::Looks()) {
            w.Copy(look.c_str())->SetPosition({across, 0.2f, 0});
            across += 0.9f;
        }
        // Standing at a line with its patience and request: green, yellow, red.
        const int faces[] = {0, 1, 2};
        for (int i = 0; i < 3; ++i) {
            auto* c = shown[static_cast<size_t>(i == 2 ? 4 : i)];
            c->ChangeClockType(true);
            w.links.SetClockFill(c->clock->GetObject(), 0.6f, faces[i]);
            c->SpawnProductById(i == 0 ? 1010 : i == 1 ? 1100 : 190);
        }
        w.Frames(0.1);
        for (size_t i = 0; i < shown.size(); ++i) {
            shown[i]->PlayAnimation(poses[i].state, false);
            shown[i]->SpineTransform()->transform.localYaw = poses[i].yaw;
        }
        shown[0]->UpdateHappyStatus(true);
        LevelDataController::Instance()->boosts = {BoostType::GoldEarn};
        w.SendToBus(KivMessageType::OnGamePlay);
        shown[6]->SpawnCoinEffect(12);
        shown[6]->SpawnLikeEffect();
        shown[5]->SpawnThankEffect();
        shown[8]->SpawnHappyEffect();
        // What flies to the objective icon, and the ring where it lands, in the empty top row.
        std::vector<engine::Ref<engine::Object>> flying = shown[0]->targetProps;
        flying.push_back(shown[0]->clickEffectPrefab);
        float propX = -3;
        for (auto& prop : flying) {
            engine::Object* copy = w.engine.Instantiate(*prop, scene.CreateRoot("Flying"));
            copy->SetActive(true);
            copy->SetPosition({propX, 3.5f, 0});
            propX += 1.5f;
        }
        w.Frames(0.45);
        engine::Image shot;
        ASSERT_TRUE(screen.Shoot(shot, "guests.png"));
        // Each figure puts colour where its body is, about a unit over its feet.
        const uint8_t floor[] = {0xf6, 0xe7, 0xd6};
        for (size_t i = 0; i < shown.size(); ++i) {
            const glm::ivec2 at(960 + (-8 + 2.0f * i) * 100, 540 + 3.6f * 100 - 100);
            int d = 0;
            for (int dy = -12; dy <= 12; dy += 4)
                for (int dx = -12; dx <= 12; dx += 4) {
                    const uint8_t* px = &shot.rgba[(size_t(at.y + dy) * shot.width + size_t(at.x + dx)) * 4];
                    for (int ch = 0; ch < 3; ++ch)
                        d = std::max(d, std::abs(px[ch] - floor[ch]));
                }
            EXPECT_GT(d, 60) << poses[i].state;
        }
        for (auto& root : scene.roots())
            w.engine.Destroy(root.get());
        w.engine.Frame(0.016);
    }
}

} // namespace
