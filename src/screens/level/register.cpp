#include "screens/level/register.h"

#include "screens/level/pause_state.h"
#include "screens/level/second_chance_state.h"
#include "screens/level/target_state.h"
#include "screens/level/win_state.h"

namespace brellow {

void RegisterLevelScreenComponents(engine::TypeRegistry& types) {
    types.Add<TargetState>();
    types.Add<ViolatePanelState>();
    types.Add<PauseBoostToggle>();
    types.Add<PauseState>();
    types.Add<QuitState>();
    types.Add<SecondChanceState>();
    types.Add<WinState>();
    types.Add<LoseState>();
}

} // namespace brellow
