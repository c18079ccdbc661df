#pragma once
// Drives the social login: starts it at registration and signs the backend in silently when a login is
// remembered, and runs the interactive sign-in of the save-progress panel with its overlay, its cloud
// comparison and its status.
#include "foundation/util/registered_controller.h"
#include "platform/social_login.h"

#include <string>

namespace brellow {

class FacebookController : public RegisteredController<FacebookController> {
    COMPONENT(FacebookController, RegisteredController<FacebookController>)
public:
    static constexpr const char* LOGIN_FAILED = "Failed to log in Facebook. Try again later";
    static constexpr const char* FIRST_LOGIN = "Logged in successful";
    static constexpr const char* WELCOME_BACK = "Welcome back";

    void InitCallback();
    // The social login's own sheet covers the game while `isGameShown` is false: the game stands still.
    void OnHideUnity(bool isGameShown);
    void LoginWithFaceBook();
    void AuthCallback(const platform::SocialLoginResult& result);
    void LogOutFacebook();

protected:
    void Register() override;

private:
    void SignInSilently();
    engine::Async<> SignInWhenReady();
    engine::Async<> AwaitLogin(engine::Future<platform::SocialLoginResult> login);
};

} // namespace brellow
