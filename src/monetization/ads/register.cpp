#include "monetization/ads/register.h"

namespace brellow {

void RegisterAdsComponents(engine::TypeRegistry& types) {
    (void)types;
}

} // namespace brellow
