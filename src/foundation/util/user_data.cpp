/*
 * Keeps one flag as the integer 1 or 0 in the preferences store; both methods throw when none is
 * connected.
 */
#include "foundation/util/user_data.h"

#include "foundation/util/services.h"

namespace brellow {
namespace {
constexpr std::string_view kKey = "HaveUnlockInstandUpgrade";
} // namespace

bool UserData::HaveUnlockInstandUpgrade() {
    return Preferences().GetInt(kKey, 0) == 1;
}

void UserData::SetHaveUnlockInstandUpgrade(bool value) {
    Preferences().SetInt(kKey, value ? 1 : 0);
}

} // namespace brellow
