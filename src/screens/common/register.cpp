#include "screens/common/register.h"

#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/common/popup/queue_popup.h"

namespace brellow {

void RegisterCommonScreenComponents(engine::TypeRegistry& types) {
    types.Add<CurrencyState>();
    types.Add<QueuePopupController>();
    types.Add<QueuePopup>();
    types.Add<PopupHolder>();
    types.Add<PopupAnimation>();
}

} // namespace brellow
