#pragma once
// The social-login service: an access token for the player's account, which the backend takes as a
// sign-in credential. The desktop's stand-in shows a sheet that picks a test account (and says so); it
// remembers the account's id, never the token, and signs in afresh at the next start.
#include "engine/core/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct SocialLoginResult {
    bool cancelled = false;
    std::string error; // empty when the login worked (and not cancelled)
    bool ok() const { return !cancelled && error.empty(); }
};

class SocialLogin {
public:
    virtual ~SocialLogin() = default;
    // Starts the service; `onInitialized` runs on the main thread once it is ready (or has failed:
    // IsInitialized() tells). `onVisibility` is called with false while the service's own sheet covers
    // the game and true when it uncovers it.
    virtual void Init(std::function<void()> onInitialized,
                      std::function<void(bool isGameShown)> onVisibility) = 0;
    virtual bool IsInitialized() const = 0;
    // Reports that the app has come to the front.
    virtual void ActivateApp() = 0;
    // Whether an account is signed in now, with a current access token.
    virtual bool IsLoggedIn() const = 0;
    // The current access token's text ("" when none). Never logged, never stored in a plain file.
    virtual std::string AccessToken() const = 0;
    // The signed-in account's id on the social service ("" when none).
    virtual std::string UserId() const = 0;
    // The interactive login, asking for `permissions`.
    virtual engine::Future<SocialLoginResult> LogIn(std::vector<std::string> permissions) = 0;
    virtual void LogOut() = 0;
};

} // namespace platform
