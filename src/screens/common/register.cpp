#include "screens/common/register.h"

#include "screens/common/currency/currency_state.h"

namespace brellow {

void RegisterCommonScreenComponents(engine::TypeRegistry& types) {
    types.Add<CurrencyState>();
}

} // namespace brellow
