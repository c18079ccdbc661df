/*
 * Each component type needs its own Add here before scene files can name it; a new settings panel
 * joins this list.
 */
#include "screens/settings/register.h"

#include "screens/settings/cheat_button.h"
#include "screens/settings/setting_state.h"

namespace brellow {

void RegisterSettingsComponents(engine::TypeRegistry& types) {
    types.Add<SettingState>();
    types.Add<LanguagePanel>();
    types.Add<SaveProgressPanel>();
    types.Add<VersionText>();
    types.Add<CheatButton>();
}

} // namespace brellow
