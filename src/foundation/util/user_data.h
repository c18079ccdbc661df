#pragma once
// An older home of the instant-upgrade flag, kept in the preferences store. The game reads the flag of
// the player's record instead (DataController::HaveUnlockInstantUpgrade); this one stays for devices
// that stored it.
#include "engine/core/object.h"

namespace brellow {

class UserData : public engine::Component {
    COMPONENT(UserData, engine::Component)
public:
    // True only when the stored integer is 1; a missing key reads as 0.
    static bool HaveUnlockInstandUpgrade();
    static void SetHaveUnlockInstandUpgrade(bool value);
};

} // namespace brellow
