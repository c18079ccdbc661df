/*
 * One function-local static, built on first use, backs both functions; a reset assigns over it, so
 * references handed out earlier stay valid.
 */
#include "monetization/store/store_services.h"

namespace brellow {
namespace {
StoreServices& Holder() {
    static StoreServices services;
    return services;
}
} // namespace

StoreServices& StoreLinks() {
    return Holder();
}
void ResetStoreServices() {
    Holder() = {};
}

} // namespace brellow
