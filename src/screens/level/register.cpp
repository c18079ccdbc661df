/*
 * Makes the start panel, its outfit selector, the HUD and the boost buttons known to the type
 * registry.
 */
#include "screens/level/register.h"

#include "screens/level/play_panel_state.h"
#include "screens/level/play_state.h"
#include "screens/level/skin_controller.h"

namespace brellow {

void RegisterLevelScreenComponents(engine::TypeRegistry& types) {
    types.Add<PlayPanelState>();
    types.Add<SkinController>();
    types.Add<PlayState>();
    types.Add<BoostInGameScript>();
    types.Add<BoostScript>();
}

} // namespace brellow
