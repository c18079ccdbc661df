#pragma once
// What the account controllers reach the device and the screens through. The app connects them before
// the first scene loads; tests connect their scripted forms. An empty one does nothing.
#include "foundation/tables/pack.h"
#include "platform/apple_sign_in.h"
#include "platform/secrets.h"
#include "platform/social_login.h"

#include <functional>

namespace brellow {

struct AccountLinks {
    platform::SocialLogin* social = nullptr;
    platform::AppleSignIn* apple = nullptr; // none where Sign in with Apple isn't offered
    platform::Secrets* secrets = nullptr;
    // Opens the reward panel on `pack`, played, claimed, without a video.
    std::function<void(const Pack& pack)> spawnReward;
    // Shows the lobby's side interface on the active lobby screen.
    std::function<void()> showLobbySideUi;
};
AccountLinks& Accounts();
void ResetAccountLinks();

} // namespace brellow
