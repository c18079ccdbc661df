/*
 * Steps the enabled animators and skeletons from one callback in the animation phase. The first
 * Add creates the shared lists and registers that callback and the shutdown one; Step and the
 * Remove functions do nothing while there are no lists. Step walks copies and checks each
 * component again just before stepping it.
 */
#include "engine/anim/animation_system.h"

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine::animation_system {
namespace {
struct Lists {
    std::vector<Ref<Animator>> animators;
    std::vector<Ref<SkeletonAnimation>> skeletons;
    // What a step walks: the lists as they stood when it began, so that steps may add and remove.
    std::vector<Ref<Animator>> steppedAnimators;
    std::vector<Ref<SkeletonAnimation>> steppedSkeletons;
};
std::unique_ptr<Lists> gLists;

float DeltaFor(bool unscaled) {
    const auto& t = Engine::Get().time();
    return float(unscaled ? t.unscaledDeltaTime : t.deltaTime);
}

void Step() {
    if (!gLists)
        return;
    // Animators first: a state they start is posed by its skeleton in the same frame.
    auto& animators = gLists->steppedAnimators;
    animators.assign(gLists->animators.begin(), gLists->animators.end());
    for (auto& ref : animators) {
        Animator* a = ref.Get();
        // A component destroyed or disabled earlier in this step is still in the copy and is
        // passed over here.
        if (!a || !a->IsActiveAndEnabled())
            continue;
        Engine::Guard(a, "animator", [&] { a->Step(DeltaFor(a->useUnscaledTime)); });
    }
    auto& skeletons = gLists->steppedSkeletons;
    // Copied only after the animators have run, so a skeleton they add is stepped in this frame,
    // while an animator they add waits for the next.
    skeletons.assign(gLists->skeletons.begin(), gLists->skeletons.end());
    for (auto& ref : skeletons) {
        SkeletonAnimation* s = ref.Get();
        if (!s || !s->IsActiveAndEnabled())
            continue;
        Engine::Guard(s, "skeleton animation", [&] { s->Step(DeltaFor(s->useUnscaledTime)); });
    }
}

Lists& Get() {
    if (!gLists) {
        gLists = std::make_unique<Lists>();
        InstallTweens(); // tweens step before animation
        Engine::Get().OnPhase(Phase::Animation, [] { Step(); });
        Engine::Get().AtShutdown([] { gLists.reset(); });
    }
    return *gLists;
}

template <class T>
void Erase(std::vector<Ref<T>>& list, T& item) {
    // Also sweeps out entries whose component is gone.
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.Get() == &item; });
}
} // namespace

void Add(Animator& animator) {
    Get().animators.emplace_back(&animator);
}
void Remove(Animator& animator) {
    // Tests gLists instead of calling Get, which would build the lists and register the callbacks
    // again after shutdown.
    if (gLists)
        Erase(gLists->animators, animator);
}
void Add(SkeletonAnimation& skeleton) {
    Get().skeletons.emplace_back(&skeleton);
}
void Remove(SkeletonAnimation& skeleton) {
    if (gLists)
        Erase(gLists->skeletons, skeleton);
}

} // namespace engine::animation_system
