/*
 * Holds the one AccountLinks object that the account controllers share.
 */
#include "services/account/account_links.h"

namespace brellow {
namespace {
AccountLinks gLinks;
}

AccountLinks& Accounts() {
    return gLinks;
}

void ResetAccountLinks() {
    gLinks = {};
}

} // namespace brellow
