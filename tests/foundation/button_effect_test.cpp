#include "engine/ui/selectable.h"
#include "foundation/view/button_effect.h"
#include "ui_support.h"

using namespace brellow;
using engine::PointerEvent;

namespace {

struct ButtonEffectTest : test::UiFixture {
    engine::Object* object = nullptr;
    engine::ui::Button* button = nullptr;
    engine::ui::Image* image = nullptr;
    ButtonEffect* effect = nullptr;
    int clicks = 0;

    // A button with an image and an effect whose looks are the image's own, a pressed sprite and grey.
    void MakeButton(bool enabled = true) {
        object = Node("Play", {0, 0}, {400, 140});
        object->SetActive(false);
        image = object->AddComponent<engine::ui::Image>();
        image->sprite = "ui/button_green";
        button = object->AddComponent<engine::ui::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        effect = object->AddComponent<ButtonEffect>();
        effect->isEnable = enabled;
        effect->effects = {{}, {"ui/button_green_pressed", false}, {"", true}};
        object->SetActive(true);
        Run(0.04); // Start registers the handlers
    }
    glm::vec2 At() { return Centre(object); }
};

// Held: shrunk and pressed; released: full size and normal, from any scale it had. A click locks the
// button for a second of real time, so a second tap 0.3 s later does nothing, even with the game paused.
TEST_F(ButtonEffectTest, PressLooksAndTheOneSecondLock) {
    MakeButton();
    engine.time().timeScale = 0;
    EXPECT_EQ(button->transition, engine::ui::Transition::None) << "only the effect's looks show";
    object->transform.localScale = {1.2f, 1.2f, 1};
    Pointer(PointerEvent::Kind::Down, At());
    EXPECT_EQ(object->transform.localScale, glm::vec3(0.9f, 0.9f, 1));
    EXPECT_EQ(image->sprite, "ui/button_green_pressed");
    Pointer(PointerEvent::Kind::Up, At());
    EXPECT_EQ(object->transform.localScale, glm::vec3(1, 1, 1));
    EXPECT_EQ(image->sprite, "ui/button_green");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->interactable) << "locked at the end of the click's frame";

    Run(0.3);
    Tap(At());
    EXPECT_EQ(clicks, 1);
    Run(0.7);
    EXPECT_TRUE(button->interactable);
    Tap(At());
    EXPECT_EQ(clicks, 2);

    effect->ShowLook(ButtonEffect::LOCKED);
    EXPECT_TRUE(image->greyed);
    EXPECT_EQ(image->sprite, "ui/button_green");
}

TEST_F(ButtonEffectTest, DraggingOffRestoresTheButtonWithoutAClick) {
    MakeButton();
    Pointer(PointerEvent::Kind::Down, At());
    Pointer(PointerEvent::Kind::Move, At() + glm::vec2(0, 400));
    EXPECT_EQ(object->transform.localScale, glm::vec3(1, 1, 1));
    EXPECT_EQ(image->sprite, "ui/button_green");
    Pointer(PointerEvent::Kind::Up, At() + glm::vec2(0, 400));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->interactable);
}

TEST_F(ButtonEffectTest, SwitchedOffItNeitherShrinksNorLocksButStillFires) {
    MakeButton(false);
    Pointer(PointerEvent::Kind::Down, At());
    EXPECT_EQ(object->transform.localScale, glm::vec3(1, 1, 1));
    EXPECT_EQ(image->sprite, "ui/button_green");
    Pointer(PointerEvent::Kind::Up, At());
    Run(0.3);
    Tap(At());
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(button->interactable);
}

// Hidden during its lock, the button comes back usable.
TEST_F(ButtonEffectTest, HidingEndsTheLock) {
    MakeButton();
    Tap(At());
    EXPECT_FALSE(button->interactable);
    object->SetActive(false);
    EXPECT_TRUE(button->interactable);
    object->SetActive(true);
    Run(0.04);
    Tap(At());
    EXPECT_EQ(clicks, 2);
}

// On an image inside a button it shrinks that image, and the button still takes its taps.
TEST_F(ButtonEffectTest, OnAnImageInsideAButton) {
    engine::Object* holder = Node("Holder", {0, 0}, {400, 140});
    auto* b = holder->AddComponent<engine::ui::Button>();
    b->onClick.AddListener([this] { ++clicks; });
    engine::Object* icon = Node("Icon", {0, 0}, {200, 100}, holder);
    icon->SetActive(false);
    icon->AddComponent<engine::ui::Image>();
    auto* e = icon->AddComponent<ButtonEffect>();
    e->hasCustomMaterial = false;
    icon->SetActive(true);
    Run(0.04);
    Pointer(PointerEvent::Kind::Down, Centre(icon));
    EXPECT_EQ(icon->transform.localScale, glm::vec3(0.9f, 0.9f, 1));
    EXPECT_EQ(holder->transform.localScale, glm::vec3(1, 1, 1));
    Pointer(PointerEvent::Kind::Up, Centre(icon));
    EXPECT_EQ(clicks, 1);
    Run(0.3);
    Tap(Centre(icon));
    EXPECT_EQ(clicks, 1);
}

// A wrong set-up stops the component with an error that ends with the object's name.
TEST_F(ButtonEffectTest, SetUpMistakesAreNamed) {
    std::vector<std::string> errors;
    engine::SetLogSink([&](engine::LogLevel level, const std::string& m) {
        if (level == engine::LogLevel::Error)
            errors.push_back(m);
    });
    engine::AllowError("Exception occurs in: ");
    engine::Object* few = Node("FewLooks", {0, 0}, {10, 10});
    few->SetActive(false);
    few->AddComponent<engine::ui::Image>();
    few->AddComponent<engine::ui::Button>();
    few->AddComponent<ButtonEffect>()->effects = {{}};
    few->SetActive(true);
    engine::Object* loose = Node("Loose", {0, 0}, {10, 10});
    loose->SetActive(false);
    loose->AddComponent<ButtonEffect>()->hasCustomMaterial = false;
    loose->SetActive(true);
    engine::SetLogSink({});
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(
        errors[0].find("MUST FILL effects WITH AT LEAST 2 MATERIAL TO USE CUSTOMATERIAL. \n Exception occurs "
                       "in: FewLooks"),
        std::string::npos);
    EXPECT_NE(
        errors[1].find("THIS SCRIPT MUST BE ADD TO A BUTTON OR A CHILD OF A BUTTON. \n Exception occurs in: "
                       "Loose"),
        std::string::npos);
}

} // namespace
