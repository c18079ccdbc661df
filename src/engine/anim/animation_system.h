#pragma once
// Steps animators, then skeletons, in Phase::Animation (after tweens). Components join while enabled.
namespace engine {

class Animator;
class SkeletonAnimation;

namespace animation_system {
void Add(Animator& animator);
void Remove(Animator& animator);
void Add(SkeletonAnimation& skeleton);
void Remove(SkeletonAnimation& skeleton);
} // namespace animation_system

} // namespace engine
