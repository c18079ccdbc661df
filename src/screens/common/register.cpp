/*
 * Makes the shared currency, reward, queue and popup components known to the type registry, one
 * Add per class, so a new one that scene files name needs its own line here; PendingRewardsKeeper
 * is not among them, as its Get adds it in code.
 */
#include "screens/common/register.h"

#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/popups/no_coin_panel.h"
#include "screens/common/popups/popups.h"
#include "screens/common/reward/reward_box_element.h"
#include "screens/common/reward/reward_panel.h"

namespace brellow {

void RegisterCommonScreenComponents(engine::TypeRegistry& types) {
    types.Add<CurrencyState>();
    types.Add<RewardElement>();
    types.Add<RewardPanel>();
    types.Add<RewardBoxElement>();
    types.Add<MessagePopup>();
    types.Add<ConfirmPanelController>();
    types.Add<RatePanel>();
    types.Add<SimplePanel>();
    types.Add<QueuePopupController>();
    types.Add<QueuePopup>();
    types.Add<PopupHolder>();
    types.Add<PopupAnimation>();
    types.Add<NoCoinPanel>();
}

} // namespace brellow
