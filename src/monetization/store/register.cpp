/*
 * Adds the four purchase components to the caller's registry and keeps no state of its own; run it
 * before loading a scene that names one.
 */
#include "monetization/store/register.h"

#include "monetization/store/iap_silent_processer.h"
#include "monetization/store/iap_transaction_status.h"
#include "monetization/store/kiv_iap_button.h"
#include "monetization/store/store_sheet.h"

namespace brellow {

void RegisterStoreComponents(engine::TypeRegistry& types) {
    types.Add<KivIAPButton>();
    types.Add<IAPTransactionStatus>();
    types.Add<IAPSilentProcesser>();
    types.Add<StoreSheet>();
}

} // namespace brellow
