#include "engine/scene/type_registry.h"

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"

namespace engine {

// Every engine component that scene files may add is listed here.
void RegisterEngineComponents(TypeRegistry& types) {
    types.Add<SkeletonAnimation>();
    types.Add<Animator>();
}

} // namespace engine
