#include "monetization/ads/inhouse/inhouse_services.h"

namespace brellow {

InhouseServices& Inhouse() {
    static InhouseServices services;
    return services;
}

void ResetInhouseServices() {
    Inhouse() = InhouseServices{};
}

} // namespace brellow
