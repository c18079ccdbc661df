#pragma once
// Sign in with Apple, where it is offered. At registration a stored Apple user whose credential still
// holds signs the backend in silently; a revoked or unknown one is forgotten. The interactive and quick
// logins store the new credential (the user id in the preferences, the token, code and nonce as
// secrets), sign the backend in and compare the cloud copy, reporting on the account overlay.
#include "foundation/util/registered_controller.h"
#include "platform/apple_sign_in.h"

#include <string>

namespace brellow {

class AppleSignInController : public RegisteredController<AppleSignInController> {
    COMPONENT(AppleSignInController, RegisteredController<AppleSignInController>)
public:
    static constexpr const char* APPLE_USER_ID = "apple_user_id";     // preferences
    static constexpr const char* APPLE_TOKEN = "apple_token";         // secrets
    static constexpr const char* APPLE_AUTH_CODE = "apple_auth_code"; // secrets
    static constexpr const char* APPLE_RAW_NONCE = "apple_raw_nonce"; // secrets
    static constexpr int NONCE_LENGTH = 32;
    static constexpr const char* LOGIN_FAILED = "Failed to log in using Apple ID . Try again later";
    static constexpr const char* COMPARE_FAILED = "Failed to log in using Apple ID. Try again later";

    static bool IsLoggedIn();
    static void LogOut();

    void CheckCredentialStatusForUserId(std::string appleUserId);
    void LoginWithAppleIdAndFirebase();
    void QuickLoginWithFirebase();

    void Update() override;

protected:
    void Register() override;

private:
    engine::Async<> AwaitState(engine::Future<platform::AppleCredentialStateResult> state);
    engine::Async<> AwaitLogin(engine::Future<platform::AppleLoginResult> login, std::string rawNonce,
                               bool quick);
    void SignInAndCompare(const platform::AppleIdCredential& credential, const std::string& rawNonce,
                          bool quick);
};

} // namespace brellow
