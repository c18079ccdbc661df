/*
 * Two components pass a caller's animation requests on to engine parts held in references. Awake
 * fills a reference left empty from the component's own object, and later calls reach the part
 * through Follow, which throws when it is required and absent. The first component drives an
 * animator and treats its skeleton as optional while pausing; the second drives a skeleton alone,
 * and its play methods funnel into PlayAnimationDuplicatable, which records the name and sets the
 * clip.
 */
#include "foundation/anim/animation_controllers.h"

#include "engine/core/log.h"

#include <charconv>
#include <string>

namespace brellow {
namespace {
// Turns an unset or dead reference into a ScriptError carrying the owner's path, so callers can
// use the result without a null check.
template <class T>
T& Follow(const engine::Ref<T>& ref, const engine::Component& owner, const char* what) {
    if (T* t = ref.Get())
        return *t;
    throw engine::ScriptError(owner.GetObject().Path() + " has no " + what);
}
} // namespace

// --- MecanimAnimationController

void MecanimAnimationController::Awake() {
    if (!animator)
        animator = GetComponent<engine::Animator>();
    if (!skeletonMecanim)
        skeletonMecanim = GetComponent<engine::SkeletonAnimation>();
}

void MecanimAnimationController::PlayAnimation(const std::string& anim) {
    currentAnim = anim;
    Follow(animator, *this, "animator").Play(anim);
}

void MecanimAnimationController::SetMachineSkin(const std::string& skinName) {
    auto& skeleton = Follow(skeletonMecanim, *this, "skeleton");
    // A station's looks are named after its levels. A level past its last look keeps the last one, as
    // a station drawn from a list of sprites does: the top upgrade of some stations has no look of its own.
    std::string name = skinName;
    // Only a name that is wholly a number steps down: with skins "1" to "3", "5" tries "5", "4"
    // and stops at "3". "2b" leaves characters over and is passed on as it stands. The search ends
    // at "1" without asking whether that skin exists.
    int level = 0;
    const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), level);
    if (failed == std::errc() && end == name.data() + name.size())
        while (level > 1 && !skeleton.HasSkin(name))
            name = std::to_string(--level);
    if (skeleton.SetSkin(name))
        skeleton.Pose();
}

// The skeleton steps its own clips, so it stops with the animator that drives it.
void MecanimAnimationController::Pause() {
    Follow(animator, *this, "animator").SetEnabled(false);
    // A station without a skeleton can still pause, while a missing animator throws.
    if (auto* skeleton = skeletonMecanim.Get())
        skeleton->SetEnabled(false);
}

void MecanimAnimationController::Resume() {
    Follow(animator, *this, "animator").SetEnabled(true);
    if (auto* skeleton = skeletonMecanim.Get())
        skeleton->SetEnabled(true);
}

// --- SpineGraphicAnimationController

void SpineGraphicAnimationController::Awake() {
    if (!skeletonGraphic)
        skeletonGraphic = GetComponent<engine::SkeletonAnimation>();
}

engine::SkeletonAnimation& SpineGraphicAnimationController::Skeleton() const {
    return Follow(skeletonGraphic, *this, "skeleton");
}

void SpineGraphicAnimationController::PlayAnimation(const std::string& anim, bool isLoop) {
    if (anim == currentAnim)
        return;
    PlayAnimationDuplicatable(anim, isLoop);
}

void SpineGraphicAnimationController::PlayAnimationDuplicatable(const std::string& anim, bool isLoop) {
    currentAnim = anim;
    Skeleton().SetAnimation(0, anim, isLoop);
}

void SpineGraphicAnimationController::PlayAnimationNonBlend(const std::string& anim, bool isLoop) {
    Skeleton().ClearTrack(0);
    PlayAnimationDuplicatable(anim, isLoop);
}

void SpineGraphicAnimationController::PlayAnimation(const std::string& anim, bool isLoop, float timeScale) {
    PlayAnimationDuplicatable(anim, isLoop);
    Skeleton().SetTrackSpeed(0, timeScale);
}

void SpineGraphicAnimationController::AddAnimation(const std::string& anim, bool isLoop, float delay) {
    Skeleton().AddAnimation(0, anim, isLoop, delay);
}

void SpineGraphicAnimationController::SetMachineSkin(const std::string& skinName) {
    Skeleton().SetSkin(skinName);
}

void SpineGraphicAnimationController::Pause() {
    auto& skeleton = Skeleton();
    // The speed must be read before it is zeroed, as Resume has no other source for it.
    originTimeScale = skeleton.timeScale;
    skeleton.timeScale = 0;
    paused_ = true;
}

void SpineGraphicAnimationController::Resume() {
    // originTimeScale starts at 0, so restoring it with no Pause before would freeze the figure.
    if (paused_)
        Skeleton().timeScale = originTimeScale;
}

} // namespace brellow
