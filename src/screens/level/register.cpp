#include "screens/level/register.h"

#include "screens/level/pause_state.h"
#include "screens/level/play_panel_state.h"
#include "screens/level/play_state.h"
#include "screens/level/second_chance_state.h"
#include "screens/level/skin_controller.h"
#include "screens/level/target_state.h"
#include "screens/level/win_state.h"

namespace brellow {

void RegisterLevelScreenComponents(engine::TypeRegistry& types) {
    types.Add<TargetState>();
    types.Add<ViolatePanelState>();
    types.Add<PauseState>();
    types.Add<QuitState>();
    types.Add<SecondChanceState>();
    types.Add<WinState>();
    types.Add<LoseState>();
    types.Add<PlayPanelState>();
    types.Add<SkinController>();
    types.Add<PlayState>();
    types.Add<BoostInGameScript>();
    types.Add<BoostScript>();
}

} // namespace brellow
