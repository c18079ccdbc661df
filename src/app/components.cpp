#include "app/components.h"

#include "app/showcase/patrol.h"
#include "app/showcase/showcase_panel.h"
#include "foundation/anim/animation_controllers.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/bus/message_manager.h"
#include "foundation/camera/camera_zoom_controller.h"
#include "foundation/scene/load_scene_controller.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "foundation/view/view_effects.h"

namespace app {

void RegisterComponents(engine::TypeRegistry& types) {
    engine::RegisterEngineComponents(types);
    types.Add<brellow::MessageManager>();
    // foundation
    types.Add<brellow::AudioController>();
    types.Add<brellow::PlayMusicOnStart>();
    types.Add<brellow::ButtonClickAudio>();
    types.Add<brellow::CameraZoomController>();
    types.Add<brellow::MecanimAnimationController>();
    types.Add<brellow::SpineGraphicAnimationController>();
    types.Add<brellow::LoadSceneController>();
    types.Add<brellow::ButtonEffect>();
    types.Add<brellow::SkeletonGraphic>();
    types.Add<brellow::TweenScale>();
    types.Add<brellow::CanvasDynamicAdjust>();
    types.Add<brellow::TapToDestroy>();
    types.Add<brellow::IslandFollow>();
    types.Add<brellow::BirdController>();
    types.Add<brellow::MoveObject>();
    types.Add<brellow::TrackingObject>();
    types.Add<brellow::InterfaceCollection>();
    types.Add<Patrol>();
    types.Add<ShowcasePanel>();
}

} // namespace app
