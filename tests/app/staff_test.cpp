// The staff's templates as the game loads them: the assistant in its three skins with its trails,
// hands, bubbles and task numbers, the clerk, and the station's upgrade pop, on a floor drawn headless.
#include "app/game.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/nav/navigation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "foundation/audio/audio_controller.h"
#include "platform/audio.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/characters/hand_item_slot.h"
#include "testpaths/test_paths.h"
#include "testscenes/test_scenes.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using brellow::AssistantCharacter;
using brellow::BubbleType;

// Templates by the name of their root object.
engine::Object* Copy(engine::Engine& e, const std::string& name, engine::Object* parent, glm::vec3 at) {
    // Looks the template up by name and places the copy relative to `parent`. A missing template
    // fails the test with its name, and the caller gets nullptr.
    engine::Object* t = e.templates().FindRoot(name);
    EXPECT_NE(t, nullptr) << "no template " << name;
    if (!t)
        return nullptr;
    engine::Object* o = e.Instantiate(*t, parent);
    o->transform.localPosition = at;
    return o;
}

// Stands in for a served dish: a bare object with a sprite. The sprite name matters, because the
// hand slot on the HUD is later expected to show the same one.
engine::Object* Item(engine::Object& parent, const std::string& sprite) {
    auto* o = parent.AddChild("Item");
    o->AddComponent<engine::SpriteRenderer>()->sprite = sprite;
    o->transform.localScale = {0.55f, 0.55f, 1};
    return o;
}

TEST(Staff, TemplatesLoadAndDressTheFloor) {
    // The error count is shared by the whole process, so it is cleared here for the check at the
    // end to cover this test alone.
    engine::ResetErrorCounts();
    app::GameOptions o;
    o.headless = true;
    o.assetsDir = testpaths::BakedAssets();
    // A folder of its own, so that runs side by side don't share files.
    o.dataDir = fs::temp_directory_path() / ("brellow-staff-" + std::to_string(::getpid()));
    fs::remove_all(o.dataDir);
    o.firstScene = "Showcase";
    testscenes::AddTo(o);
    o.width = 1920;
    o.height = 1080;
    app::Game game(o);
    auto started = game.Start();
    ASSERT_TRUE(started) << started.error();
    auto& e = game.engine();
    // Checked together before any copy is made, so a missing template is reported by name first.
    for (auto name :
         {"Assistant", "Clerk", "TaskTag", "UpgradePop", "FullHands", "Busy", "NoRoom", "NoRoomPair"})
        EXPECT_NE(e.templates().FindRoot(name), nullptr) << name;

    // Hide the showcase's runner; stand the staff on its floor, with the game's sound.
    e.FindObject("Runner")->SetActive(false);
    auto* root = e.activeScene()->CreateRoot("Staff");
    // The sound controller has to be in the scene before an item is thrown away, or the throw
    // checked below would have nothing to play it.
    root->AddComponent<brellow::AudioController>();
    std::vector<AssistantCharacter*> crew;
    for (int skin = 0; skin < 3; ++skin) {
        // The three stand 2.2 units apart, at x = -6.0, -3.8 and -1.6.
        auto* a = Copy(e, "Assistant", root, {-6.0f + 2.2f * skin, -2.6f, 0});
        crew.push_back(a->GetComponent<AssistantCharacter>());
        // The skin names come from the character's own list, so the test does not repeat them; the
        // index picks a different one for each copy.
        a->Find("Figure")->GetComponent<engine::SkeletonAnimation>()->SetSkin(crew.back()->skins[skin]);
    }
    auto* clerk = Copy(e, "Clerk", root, {4.2f, -2.6f, 0})->GetComponent<AssistantCharacter>();
    EXPECT_TRUE(clerk->IsClerk());
    EXPECT_EQ(clerk->spineTransform->GetComponent<engine::SkeletonAnimation>()->skin, "clerk");

    // The HUD's two hand slots, tied to the first assistant before they wake.
    auto* canvas = e.FindObject("Canvas");
    auto* holder = canvas->AddChild("HandSlots");
    // Children of an inactive holder do not wake. That leaves time to set each slot's index and
    // assistant, and both slots wake with them in place when the holder is switched on below.
    holder->SetActive(false);
    std::vector<brellow::HandItemSlot*> slots;
    for (int hand = 0; hand < 2; ++hand) {
        auto* slot = Copy(e, "HandSlot", holder, {0, 0, 0});
        // The slots sit side by side, at x = 110 and 280.
        slot->GetComponent<engine::ui::RectTransform>()->anchoredPosition = {110.0f + 170 * hand, 110};
        slots.push_back(slot->GetComponent<brellow::HandItemSlot>());
        slots.back()->itemIndex = hand;
        slots.back()->assistant = crew[0];
    }
    holder->SetActive(true);
    // Items fill the hands in order: the coffee goes to hand 0 and the cake to hand 1. The checks
    // on index 1 below depend on the cake being taken second.
    crew[0]->TakeItem(*Item(*root, "items/coffee"));
    crew[0]->TakeItem(*Item(*root, "items/cake_strawberry"));
    // From here each character gets a different mix of animation, trail and bubble, so that one
    // short run and one picture cover many of the templates' parts.
    crew[0]->PlayAnimation("Run", false);
    crew[0]->FxBoostSpeed->SetActive(true);
    crew[1]->PlayAnimation("Work", true);
    crew[1]->fxEnergySpeed->SetActive(true);
    crew[1]->ThrowBubble(BubbleType::FULLHAND, 0);
    crew[2]->ThrowBubble(BubbleType::WORKING, 0);
    clerk->ThrowBubble(BubbleType::NOROOM, 1021);
    clerk->PlayAnimation("Greet", false);
    auto* second = Copy(e, "Clerk", root, {7.0f, -2.6f, 0})->GetComponent<AssistantCharacter>();
    second->ThrowBubble(BubbleType::NOROOM, 1020);

    auto* kitchen = e.FindObject("Kitchen");
    auto* tag = Copy(e, "TaskTag", kitchen, {1.1f, 1.6f, -0.1f})->GetComponent<brellow::CommandIndexTag>();
    // This tag is given two numbers in a row, while the one on the coffee gets a single number.
    tag->ShowTag(1);
    tag->ShowTag(3);
    auto* single = Copy(e, "TaskTag", e.FindObject("Coffee"), {0.9f, 1.6f, -0.1f})
                       ->GetComponent<brellow::CommandIndexTag>();
    single->ShowTag(2);
    Copy(e, "UpgradePop", root, {-4.5f, 0.4f, 0})->SetActive(true);

    // Under a quarter of a second at 60 frames a second, enough for the slots and the animator to
    // pick up what the hands hold.
    for (int i = 0; i < 14; ++i)
        game.Step();
    // The same item is checked in four places: its parent is the hand object, the animator knows
    // the right hand is full, and the slot shows the item's sprite with its renderer on.
    EXPECT_EQ(crew[0]->HandItem(1)->parent(), crew[0]->hands[1].Get());
    EXPECT_TRUE(crew[0]->characterAnimator->GetBool("RightHand"));
    EXPECT_EQ(slots[1]->itemImage->sprite, "items/cake_strawberry");
    EXPECT_TRUE(slots[1]->spriteRenderer->enabled());
    // A tap on a hand's slot throws its item away, and the player hears it go.
    auto& audio = static_cast<platform::RecordingAudio&>(game.audio());
    // Forget the sounds made so far, so that the count of one below can only be the throw.
    audio.Clear();
    // The button's handler is called directly, without a pointer event. Slot 1 was tied to hand 1
    // of the first assistant, so that hand must now be empty.
    slots[1]->spriteRenderer->GetComponent<engine::ui::Button>()->onClick.Invoke();
    EXPECT_EQ(crew[0]->HandItem(1), nullptr);
    // An ASSERT, because the next line reads the first entry and must not run on an empty list.
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_EQ(audio.played()[0].id, "sound/effects/throw");
    // Put a cake back and step once, so that the picture shows both hands full again.
    crew[0]->TakeItem(*Item(*root, "items/cake_strawberry"));
    game.Step();
    EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
    if (const char* dir = std::getenv("BRELLOW_SNAPSHOT_DIR")) {
        auto shot = game.Screenshot(fs::path(dir) / "staff.png");
        EXPECT_TRUE(shot) << shot.error();
    }
}

} // namespace
