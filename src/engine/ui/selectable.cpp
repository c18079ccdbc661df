/*
 * Turns pointer events into a selection state, shows that state on a graphic, and builds buttons,
 * toggles and exclusive toggle groups on top. Pointer listeners set the pressed and hovered flags;
 * ApplyState combines them with interactability. It runs from the listeners and again from Update,
 * so a change in a field or a canvas group shows without a pointer event. Update then carries the
 * tint fade forward. A toggle belongs to its group's list while enabled, and the group turns the
 * others off when one comes on.
 */
#include "engine/ui/selectable.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>

namespace engine::ui {

// --- Selectable

Graphic* Selectable::target() const {
    if (Graphic* g = targetGraphic.Get())
        return g;
    return GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(GetObject());
}

namespace {
SelectionState StateOf(bool interactable, bool pressed, bool hovered) {
    if (!interactable)
        return SelectionState::Disabled;
    // A press whose pointer has moved off counts as neither pressed nor highlighted, and looks
    // pressed again if the pointer returns before release.
    if (pressed && hovered)
        return SelectionState::Pressed;
    if (hovered && !pressed)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}
} // namespace

SelectionState Selectable::state() const {
    return StateOf(IsInteractable(), pressed_, hovered_);
}

void Selectable::Awake() {
    PointerEvents& pe = PointerEvents::On(GetObject());
    events_ = &pe;
    auto listen = [this](Signal<const PointerData&>& signal, std::function<void(const PointerData&)> f) {
        listeners_.push_back({&signal, signal.AddListener(std::move(f))});
    };
    listen(pe.onPointerDown, [this](const PointerData& e) {
        if (!IsInteractable())
            return;
        pressed_ = true;
        // If a press arrives with no enter before it, StateOf would otherwise call it normal.
        hovered_ = true;
        ApplyState(false);
        OnPress(e);
    });
    listen(pe.onPointerUp, [this](const PointerData&) {
        // No interactable check here: a control switched off in mid-press must still drop its
        // flag.
        pressed_ = false;
        ApplyState(false);
    });
    listen(pe.onPointerEnter, [this](const PointerData&) {
        hovered_ = true;
        ApplyState(false);
    });
    listen(pe.onPointerExit, [this](const PointerData&) {
        hovered_ = false;
        ApplyState(false);
    });
    listen(pe.onPointerClick, [this](const PointerData& e) {
        if (IsInteractable())
            OnClick(e);
    });
}

void Selectable::OnEnable() {
    // Forces ApplyState past its nothing-changed check, so the look is set at once and without a
    // fade.
    shownValid_ = false;
    ApplyState(true);
}

void Selectable::OnDisable() {
    pressed_ = hovered_ = false;
    shownValid_ = false;
    ApplyState(true);
}

void Selectable::OnDestroy() {
    if (events_)
        for (auto& [signal, id] : listeners_)
            signal->RemoveListener(id);
    listeners_.clear();
}

bool Selectable::GroupsAllow() {
    // A group comes or goes, or moves, or this object or one above it moves: either the group's class
    // or this one's is marked in the tree.
    const uint64_t changed =
        std::max(CanvasGroup::StaticType().treeVersion, Selectable::StaticType().treeVersion);
    // Only the list of groups is cached. Their enabled and interactable flags are read afresh
    // below, so switching one shows at the next frame.
    if (!groupsKnown_ || changed > groupsFoundAt_) {
        groupsAbove_.clear();
        // A group queued for destruction still counts until it goes, and then it goes without a
        // mark: a list that holds one is not kept.
        bool keep = true;
        for (const Object* o = &GetObject(); o; o = o->parent())
            for (auto& c : o->components())
                if (c->Type().IsA(CanvasGroup::StaticType())) {
                    groupsAbove_.push_back(static_cast<CanvasGroup*>(c.get()));
                    keep = keep && !c->destroyQueued();
                }
        groupsKnown_ = keep;
        groupsFoundAt_ = TreeVersion();
    }
    return std::none_of(groupsAbove_.begin(), groupsAbove_.end(),
                        [](const CanvasGroup* g) { return g->enabled() && !g->interactable; });
}

void Selectable::ApplyState(bool instant) {
    // Asked at every frame: whether it is shown and enabled is looked up once.
    const SelectionState s = IsActiveAndEnabled() ? StateOf(interactable && GroupsAllow(), pressed_, hovered_)
                                                  : SelectionState::Normal;
    if (shownValid_ && s == shown_)
        return; // asked at every frame: most often nothing has changed
    shown_ = s;
    shownValid_ = true;
    Graphic* g = target();
    if (!g)
        return;
    if (transition == Transition::ColorTint) {
        Color to = normalColor;
        switch (s) {
        case SelectionState::Normal: to = normalColor; break;
        case SelectionState::Highlighted: to = highlightedColor; break;
        case SelectionState::Pressed: to = pressedColor; break;
        case SelectionState::Disabled: to = disabledColor; break;
        }
        // Starting from the tint now on show lets a new state interrupt a fade without a jump.
        tintFrom_ = g->tint();
        tintTo_ = to;
        fadeElapsed_ = 0;
        if (instant || fadeDuration <= 0) {
            g->SetTint(to);
            fadeElapsed_ = fadeDuration;
        }
    } else if (transition == Transition::SpriteSwap) {
        auto* image = dynamic_cast<Image*>(g);
        if (!image)
            return;
        // Taken once, before the first swap overwrites it; taken later, a pressed sprite could
        // pass for the normal one.
        if (!normalSpriteKnown_) {
            normalSprite_ = image->sprite;
            normalSpriteKnown_ = true;
        }
        const std::string* swap = &normalSprite_;
        if (s == SelectionState::Pressed && !pressedSprite.empty())
            swap = &pressedSprite;
        else if (s == SelectionState::Disabled && !disabledSprite.empty())
            swap = &disabledSprite;
        image->sprite = *swap;
    }
}

void Selectable::Update() {
    ApplyState(false);
    const bool tint = transition == Transition::ColorTint;
    // Also keeps a fadeDuration of 0 from reaching the division below.
    if (tint && !(fadeElapsed_ < fadeDuration))
        return; // a settled tint: nothing to look up
    Graphic* g = target();
    if (!g)
        return;
    if (!tint) {
        if (g->tint() != Color::White())
            g->SetTint(Color::White()); // the tint was switched off
        return;
    }
    // Real time: buttons answer while the game is paused.
    fadeElapsed_ += static_cast<float>(Engine::Get().time().unscaledDeltaTime);
    // After 0.05 of 0.1 seconds t is 0.5, half way between the two colours; the clamp holds a long
    // frame at the end colour.
    const float t = std::clamp(fadeElapsed_ / fadeDuration, 0.0f, 1.0f);
    g->SetTint(Lerp(tintFrom_, tintTo_, t));
}

// --- Button

void Button::OnClick(const PointerData&) {
    onClick.Invoke();
}

// --- ToggleGroup

void ToggleGroup::Register(Toggle* t) {
    for (auto& r : toggles_)
        if (r.Get() == t)
            return;
    toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return r.Get() == t || !r; });
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    // Callers loop over this copy, so listeners run by SetIsOn may register or unregister toggles
    // meanwhile.
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.Get())
            out.push_back(t);
    return out;
}

Toggle* ToggleGroup::FirstOn() const {
    for (Toggle* t : Toggles())
        if (t->isOn)
            return t;
    return nullptr;
}

void ToggleGroup::TurnedOn(Toggle* on) {
    // Turning a toggle off does not call back into the group, so this does not recurse.
    for (Toggle* t : Toggles())
        if (t != on && t->isOn)
            t->SetIsOn(false);
}

void ToggleGroup::Start() {
    const auto toggles = Toggles();
    // If several start on, the first registered keeps its place and the rest go off silently. If
    // none is on and one is required, the first is turned on and its listeners are told.
    Toggle* first = FirstOn();
    for (Toggle* t : toggles)
        if (t->isOn && t != first)
            t->SetIsOnWithoutNotify(false);
    if (!first && !allowSwitchOff && !toggles.empty())
        toggles.front()->SetIsOn(true);
}

void ToggleGroup::SetAllTogglesOff() {
    for (Toggle* t : Toggles())
        t->SetIsOn(false);
}

// --- Toggle

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // OnDisable left the group but kept the `group` field, so this rejoins it; a toggle that is
    // already on then turns the others off.
    SetGroup(group.Get());
    ShowGraphics();
}

void Toggle::Start() {
    ShowGraphics(); // graphics set by code after the toggle was added
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = registeredWith_.Get())
        g->Unregister(this);
    registeredWith_.Reset();
    Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = registeredWith_.Get(); old && old != g)
        old->Unregister(this);
    group = g;
    registeredWith_.Reset();
    // An inactive toggle only remembers the group and joins it from OnEnable.
    if (g && IsActiveAndEnabled()) {
        g->Register(this);
        registeredWith_ = g;
        if (isOn)
            g->TurnedOn(this);
    }
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (isOn == on) {
        ShowGraphics();
        return;
    }
    // isOn is set first, then the others go off and tell their listeners, and only then are this
    // one's told. The others tell theirs even when `notify` is false.
    isOn = on;
    if (on)
        if (ToggleGroup* g = registeredWith_.Get())
            g->TurnedOn(this);
    ShowGraphics();
    if (notify)
        onValueChanged.Invoke(on);
}

void Toggle::OnClick(const PointerData&) {
    ToggleGroup* g = registeredWith_.Get();
    // In an active group that needs one toggle on, the one that is on ignores the click, as
    // switching it off would leave none.
    if (isOn && g && g->IsActiveAndEnabled() && !g->allowSwitchOff)
        return;
    SetIsOn(!isOn);
}

void Toggle::ShowGraphics() {
    if (Graphic* g = graphic.Get())
        g->SetEnabled(isOn);
    if (Graphic* g = offGraphic.Get())
        g->SetEnabled(!isOn);
}

} // namespace engine::ui
