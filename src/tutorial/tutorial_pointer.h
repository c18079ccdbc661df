#pragma once
// The pointing hand and the light on what a tutorial step wants tapped. The pointer sits on an
// overlay canvas and follows its target every frame, whether that is a UI node (a lobby button) or
// something on the floor (the desk's line, a room, a station). TutorialTap marks the control a step
// waits for (a dialog's tap area), so that whoever drives the game can find it.
#include "engine/core/object.h"

#include <glm/glm.hpp>
#include <string>

namespace brellow {

class TutorialPointer : public engine::Component {
    COMPONENT(TutorialPointer, engine::Component)
public:
    engine::Ref<engine::Object> target; // what the hand points at
    std::string targetName;             // or, when no target is set, the first shown object of this name
    glm::vec2 offset{0, 0};             // canvas units from the target's centre
    // The second tap of a two-tap action: while `thenWhen` shows (active, and its picture drawn), the
    // hand points at `thenTarget` instead (the room once the desk's guest is picked, the room once an
    // item is in hand).
    engine::Ref<engine::Object> thenTarget, thenWhen;
    // Without a target, or while the target doesn't show (hidden, or a UI node whose own picture is
    // off), the pointer's pictures hide; a lit copy of a button that must stay tappable
    // turns this off and waits in the middle of the screen instead.
    bool hideWithoutTarget = true;
    FIELDS(target, targetName, offset, thenTarget, thenWhen, hideWithoutTarget)

    // The target now (the second one while its sign shows; the set one; else the one found by name),
    // or nullptr.
    engine::Object* Target() const;
    // Whether the target was found showing and the pointer placed over it in the last update.
    bool OnTarget() const { return onTarget_; }

    void OnEnable() override;
    void Update() override;

private:
    void Follow();
    bool onTarget_ = false;
};

class TutorialTap : public engine::Component {
    COMPONENT(TutorialTap, engine::Component)
};

} // namespace brellow
