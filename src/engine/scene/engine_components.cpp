/*
 * Registers the engine's component classes with a TypeRegistry, then passes the same registry on
 * for the UI components. Scene loading looks up a component element's name in that registry, so a
 * class that was not added there is reported as an unknown component.
 */
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/render/radial_fill_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/type_registry.h"
#include "engine/text/world_text.h"
#include "engine/ui/register_ui.h"

namespace engine {

// Every engine component that scene files may add is listed here.
void RegisterEngineComponents(TypeRegistry& types) {
    types.Add<Collider2D>();
    types.Add<NavSurface>();
    types.Add<NavObstacle>();
    types.Add<NavAgent>();
    types.Add<SkeletonAnimation>();
    types.Add<Animator>();
    types.Add<SkeletonRenderer>();
    types.Add<Camera>();
    types.Add<SpriteRenderer>();
    types.Add<RadialFillRenderer>();
    types.Add<WorldText>();
    ui::RegisterUiComponents(types);
}

} // namespace engine
