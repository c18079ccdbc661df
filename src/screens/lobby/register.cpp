/*
 * Adds the lobby's component types to the registry passed in, so that scene files can name them.
 * It creates no components and keeps no state of its own.
 */
#include "screens/lobby/register.h"

#include "screens/common/popup/popup_animation.h"
#include "screens/lobby/feature_panels/feature_panels.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/select_hotel_state.h"
#include "screens/lobby/subscribe/subscribe_state.h"
#include "screens/lobby/upgrade_complete/upgrade_complete_panel.h"
#include "screens/lobby/upgrades/upgrade_panel_state.h"

namespace brellow {

void RegisterLobbyComponents(engine::TypeRegistry& types) {
    types.Add<LobbyState>();
    types.Add<LobbyEffect>();
    types.Add<SpriteHotelController>();
    types.Add<UpgradeElement>();
    types.Add<UpgradePanelState>();
    types.Add<UpgradeCompletePanel>();
    types.Add<UpgradeCompleteItem>();
    types.Add<LockFeaturePanel>();
    types.Add<UnlockFeaturePanel>();
    types.Add<UnlockFeatureItem>();
    types.Add<OpenPlayPanel>();
    types.Add<SelectHotelState>();
    types.Add<SelectHotelElement>();
    // NewHotelState and ComingSoonState are added as concrete types; their shared base,
    // QueuedNoticeState, has no entry here, so a new notice derived from it needs its own.
    types.Add<NewHotelState>();
    types.Add<ComingSoonState>();
    types.Add<AutoChangeWorld>();
    types.Add<SubscribeState>();
    types.Add<ATTController>();
}

} // namespace brellow
