#pragma once
// The press feedback of the game's buttons: the button shrinks while held, shows its pressed look, and
// locks itself for one second of real time after each click so that a quick second tap can't fire it
// twice. On a button, or on an image inside one.
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace brellow {

// One look of a button's image: a sprite (empty: the image's own, as the scene gave it) and whether it
// is drawn greyed (the locked look).
struct ButtonLook {
    std::string sprite;
    bool greyed = false;
    RECORD(ButtonLook, sprite, greyed)
};

class ButtonEffect : public engine::Component {
    COMPONENT(ButtonEffect, engine::Component)
public:
    static constexpr double CLICK_LOCK = 1; // seconds, real time
    static constexpr int NORMAL = 0, PRESSED = 1, LOCKED = 2;

    bool isEnable = true; // off: no shrink, no look swap, no click lock
    bool shouldShrink = true;
    glm::vec3 shrinkRatio{0.9f, 0.9f, 1};
    bool hasCustomMaterial = true;
    std::vector<ButtonLook> effects; // 0 normal, 1 pressed; screens also use 2, the locked look
    FIELDS(isEnable, shouldShrink, shrinkRatio, hasCustomMaterial, effects)

    bool IsEnable() const { return isEnable; }
    void SetIsEnable(bool on) { isEnable = on; }
    const std::vector<ButtonLook>& Effects() const { return effects; }
    // Gives the image look `index` of `effects` (screens: the normal or the locked look).
    void ShowLook(int index);
    OPERATIONS(SetIsEnable, ShowLook)

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void ButtonDown();
    void ButtonUp();
    void ButtonExit();
    void ButtonPress();

    engine::ui::Image* image() const { return image_.Get(); }
    engine::ui::Button* button() const { return button_.Get(); }

private:
    bool Ready() const;
    engine::Routine Listen();
    engine::Routine LockAfterClick();
    engine::Ref<engine::ui::Image> image_;
    engine::Ref<engine::ui::Button> button_;
    engine::Ref<engine::ui::PointerEvents> events_;
    std::vector<std::pair<engine::Signal<const engine::ui::PointerData&>*, int>> listeners_;
    std::string ownSprite_;
};

} // namespace brellow
