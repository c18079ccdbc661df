#pragma once
// Things the player presses: a shared base (interactable, the press look) and buttons and toggles.
#include "engine/core/signal.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"

#include <cstdint>
#include <vector>

namespace engine::ui {

class CanvasGroup;

// How a Selectable shows normal, highlighted (pointer over), pressed and disabled.
enum class Transition { None, ColorTint, SpriteSwap };
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// Listens to the PointerEvents on its object (adding one) and shows its state on `targetGraphic`
// (the Graphic on its own object when unset): a colour tint that fades over `fadeDuration` real
// seconds, or a sprite swap on an Image (an empty sprite keeps the normal one).
class Selectable : public Component {
    COMPONENT(Selectable, Component)
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;
    std::string pressedSprite;
    std::string disabledSprite;
    FIELDS(interactable, transition, targetGraphic, normalColor, highlightedColor, pressedColor,
           disabledColor, fadeDuration, pressedSprite, disabledSprite)

    void SetInteractable(bool on) { interactable = on; }
    OPERATIONS(SetInteractable)

    // Interactable, shown and enabled, and every CanvasGroup above allows it.
    bool IsInteractable() const;
    SelectionState state() const;
    bool pressed() const { return pressed_; }
    Graphic* target() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

protected:
    // Hooks for the kinds of Selectable.
    virtual void OnPress(const PointerData&) {}
    virtual void OnClick(const PointerData&) {}
    PointerEvents* events() const { return events_.Get(); }

private:
    void ApplyState(bool instant);
    // Whether every enabled CanvasGroup from here up allows interaction, as GroupsAllowInteraction
    // tells, asked at every frame: the groups above are kept while no group and no selectable has
    // come, gone, moved, been shown or hidden since they were found.
    bool GroupsAllow();
    Ref<PointerEvents> events_;
    std::vector<CanvasGroup*> groupsAbove_;
    uint64_t groupsFoundAt_ = 0;
    bool groupsKnown_ = false;
    std::vector<std::pair<Signal<const PointerData&>*, int>> listeners_;
    bool pressed_ = false, hovered_ = false;
    SelectionState shown_ = SelectionState::Normal;
    bool shownValid_ = false;
    Color tintFrom_ = Color::White(), tintTo_ = Color::White();
    float fadeElapsed_ = 0;
    std::string normalSprite_;
    bool normalSpriteKnown_ = false;
};

class Button : public Selectable {
    COMPONENT(Button, Selectable)
public:
    Event onClick;
    FIELDS(onClick)

protected:
    void OnClick(const PointerData&) override;
};

class Toggle;

// Keeps at most one of its toggles on; with allowSwitchOff false, also at least one.
class ToggleGroup : public Component {
    COMPONENT(ToggleGroup, Component)
public:
    bool allowSwitchOff = false;
    FIELDS(allowSwitchOff)

    void Start() override;
    std::vector<Toggle*> Toggles() const;
    Toggle* FirstOn() const;
    bool AnyOn() const { return FirstOn() != nullptr; }
    void SetAllTogglesOff();
    OPERATIONS(SetAllTogglesOff)

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    void TurnedOn(Toggle* toggle);
    std::vector<Ref<Toggle>> toggles_;
};

// On or off; a click flips it. `graphic` is shown while on, `offGraphic` while off.
class Toggle : public Selectable {
    COMPONENT(Toggle, Selectable)
public:
    bool isOn = false;
    Ref<Graphic> graphic;
    Ref<Graphic> offGraphic;
    Ref<ToggleGroup> group;
    Signal<bool> onValueChanged;
    FIELDS(isOn, graphic, offGraphic, group, onValueChanged)

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void Flip() { SetIsOn(!isOn); }
    OPERATIONS(SetIsOn, Flip)

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void SetGroup(ToggleGroup* g);

protected:
    void OnClick(const PointerData&) override;

private:
    void Set(bool on, bool notify);
    void ShowGraphics();
    Ref<ToggleGroup> registeredWith_;
};

} // namespace engine::ui

ENUM_NAMES(engine::ui::Transition, None, ColorTint, SpriteSwap)
