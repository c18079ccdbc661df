#pragma once
// The thin layers through which the game plays animations: a station's animator states and upgrade
// skins, and the named clips of an animated figure on a screen. Both work on track 0.
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"

#include <string>

namespace brellow {

// Plays an animated station's animator states and dresses its skeleton in its upgrade level's skin.
class MecanimAnimationController : public engine::Component {
    COMPONENT(MecanimAnimationController, engine::Component)
public:
    engine::Ref<engine::Animator> animator;                 // the object's own when left empty
    engine::Ref<engine::SkeletonAnimation> skeletonMecanim; // the object's own when left empty
    std::string currentAnim;                                // the last state asked for
    FIELDS(animator, skeletonMecanim)

    void Awake() override;

    void PlayAnimation(const std::string& anim);
    // Stations name their skins by upgrade level as text ("1", "2", ...); the new skin shows at once.
    void SetMachineSkin(const std::string& skinName);
    // Freezes the station's animation, and lets it go on.
    void Pause();
    void Resume();
    OPERATIONS(PlayAnimation, SetMachineSkin, Pause, Resume)
};

// Plays named clips on the skeleton of a figure drawn on a screen (result screens, boost buttons, the
// loading screen's doors, the energy banner).
class SpineGraphicAnimationController : public engine::Component {
    COMPONENT(SpineGraphicAnimationController, engine::Component)
public:
    engine::Ref<engine::SkeletonAnimation> skeletonGraphic; // the object's own when left empty
    std::string currentAnim;                                // the last clip set through a play operation
    float originTimeScale = 0;                              // the speed Pause saved
    FIELDS(skeletonGraphic)

    void Awake() override;

    // Nothing when `anim` is the current one, even if it has ended; else it replaces what plays.
    void PlayAnimation(const std::string& anim, bool isLoop);
    // Starts `anim` again even when it is the current one.
    void PlayAnimationDuplicatable(const std::string& anim, bool isLoop);
    // Clears the track first, so nothing carries over from the clip before.
    void PlayAnimationNonBlend(const std::string& anim, bool isLoop);
    // As PlayAnimationDuplicatable, the new clip playing at `timeScale`.
    void PlayAnimation(const std::string& anim, bool isLoop, float timeScale);
    // Queues `anim` to follow the current clip after `delay` seconds; currentAnim stays.
    void AddAnimation(const std::string& anim, bool isLoop, float delay);
    void SetMachineSkin(const std::string& skinName);
    // Saves the figure's speed and stops it; Resume puts the saved speed back. Resume before any Pause
    // leaves the speed alone.
    void Pause();
    void Resume();
    OPERATIONS(SetMachineSkin, Pause, Resume)

private:
    engine::SkeletonAnimation& Skeleton() const;
    bool paused_ = false;
};

} // namespace brellow
