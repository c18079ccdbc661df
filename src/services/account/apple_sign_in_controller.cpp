/*
 * Signs the player in with Apple and passes the credential on to the backend. Three paths lead
 * there: a silent check of the stored user at registration, the interactive login and the quick
 * login, which turns into the interactive one when it fails. Both logins end in SignInAndCompare,
 * which stores the credential, signs the backend in and then compares the cloud copy, each step
 * started from the callback of the one before. The stored user id is the signed-in state, and the
 * stored secrets are what the silent path uses at a later start.
 */
#include "services/account/apple_sign_in_controller.h"

#include "engine/core/log.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "services/account/account_links.h"
#include "services/account/account_transaction_controller.h"
#include "services/account/facebook_controller.h"
#include "services/backend/firebase_service_controller.h"

namespace brellow {
namespace {
platform::AppleSignIn* Apple() {
    return Accounts().apple;
}

void Status(const std::string& title, const std::string& detail) {
    if (auto* overlay = AccountTransactionController::Instance())
        overlay->ShowStatus(title, detail);
}

std::string AppleErrorText(const platform::AppleError& error) {
    return std::string(engine::EnumName(error.code)) + " " + error.text;
}
} // namespace

// Signed in means that a user id is stored; Apple isn't asked. The check for preferences lets this
// be called before they are connected.
bool AppleSignInController::IsLoggedIn() {
    return Services().preferences && Preferences().HasKey(APPLE_USER_ID);
}

void AppleSignInController::LogOut() {
    Preferences().DeleteKey(APPLE_USER_ID);
    if (auto* backend = FirebaseServiceController::Instance())
        backend->SignOutAuth();
}

void AppleSignInController::Register() {
    if (!Apple())
        return;
    // Needs the id of an earlier login, so a player who never used Apple causes no request.
    if (IsLoggedIn())
        CheckCredentialStatusForUserId(Preferences().GetString(APPLE_USER_ID));
}

void AppleSignInController::Update() {
    if (auto* apple = Apple())
        apple->Update();
}

void AppleSignInController::CheckCredentialStatusForUserId(std::string appleUserId) {
    if (auto* apple = Apple())
        StartAsync(AwaitState(apple->GetCredentialState(std::move(appleUserId))));
}

engine::Async<>
AppleSignInController::AwaitState(engine::Future<platform::AppleCredentialStateResult> state) {
    const platform::AppleCredentialStateResult result = co_await state;
    // A failed check leaves the stored user in place, so a passing error doesn't sign the player
    // out. A result with neither error nor state is logged with a default error.
    if (result.error || !result.state) {
        const platform::AppleError error = result.error.value_or(platform::AppleError{});
        engine::LogWarning("Error while trying to get credential state " + AppleErrorText(error));
        co_return;
    }
    switch (*result.state) {
    case platform::AppleCredentialState::Authorized: {
        // The backend may still be starting when the credential state arrives. The secrets and the
        // backend are looked up only after this wait.
        co_await FirebaseServiceController::WaitForAuth(FirebaseServiceController::SILENT_SIGN_IN_WAIT);
        auto* secrets = Accounts().secrets;
        auto* backend = FirebaseServiceController::Instance();
        if (!secrets || !backend)
            break;
        // No callbacks are passed: a silent sign-in reports nothing on the overlay, whether it
        // works or fails.
        backend->SignInWithAppleId(secrets->Get(APPLE_TOKEN).value_or(""),
                                   secrets->Get(APPLE_AUTH_CODE).value_or(""),
                                   secrets->Get(APPLE_RAW_NONCE).value_or(""), nullptr, nullptr);
        break;
    }
    case platform::AppleCredentialState::Revoked:
    // Deleting the id is enough to sign out here, as IsLoggedIn looks at nothing else; the overlay
    // controller's next Update notices the change and announces it.
    case platform::AppleCredentialState::NotFound: Preferences().DeleteKey(APPLE_USER_ID); break;
    case platform::AppleCredentialState::Transferred: break;
    }
}

void AppleSignInController::LoginWithAppleIdAndFirebase() {
    // Opened before the check below, so that the failure status appears on a visible panel.
    if (auto* overlay = AccountTransactionController::Instance())
        overlay->OpenTransactionOverlay();
    auto* apple = Apple();
    if (!apple) {
        Status(LOGIN_FAILED, "Sign in with Apple isn't offered on this device.");
        return;
    }
    std::string rawNonce = Utils::GenerateRandomString(NONCE_LENGTH);
    // Apple receives only the digest, while the backend later gets the raw nonce and can match it
    // with the digest inside the identity token. The digest has to be computed before rawNonce is
    // moved into AwaitLogin.
    const std::string digest = Utils::GenerateSHA256NonceFromRawNonce(rawNonce);
    StartAsync(AwaitLogin(apple->LogIn(digest), std::move(rawNonce), false));
}

// Opens no overlay, and simply does nothing where Apple's login isn't available.
void AppleSignInController::QuickLoginWithFirebase() {
    auto* apple = Apple();
    if (!apple)
        return;
    std::string rawNonce = Utils::GenerateRandomString(NONCE_LENGTH);
    const std::string digest = Utils::GenerateSHA256NonceFromRawNonce(rawNonce);
    StartAsync(AwaitLogin(apple->QuickLogIn(digest), std::move(rawNonce), true));
}

engine::Async<> AppleSignInController::AwaitLogin(engine::Future<platform::AppleLoginResult> login,
                                                  std::string rawNonce, bool quick) {
    const platform::AppleLoginResult result = co_await login;
    if (result.error) {
        // The interactive login makes a fresh nonce and passes quick as false, so a second failure
        // ends in a status instead of another attempt.
        if (quick)
            LoginWithAppleIdAndFirebase();
        else
            Status(LOGIN_FAILED, AppleErrorText(*result.error));
        co_return;
    }
    if (result.credential)
        SignInAndCompare(*result.credential, rawNonce, quick);
}

void AppleSignInController::SignInAndCompare(const platform::AppleIdCredential& credential,
                                             const std::string& rawNonce, bool quick) {
    // Stored before the backend's sign-in, so a failed one still leaves the Apple user known.
    Preferences().SetString(APPLE_USER_ID, credential.userId);
    // The token, code and nonce belong to one login and are replaced together; AwaitState reads
    // all three back for the silent sign-in.
    if (auto* secrets = Accounts().secrets) {
        secrets->Set(APPLE_TOKEN, credential.identityToken);
        secrets->Set(APPLE_AUTH_CODE, credential.authorizationCode);
        secrets->Set(APPLE_RAW_NONCE, rawNonce);
    } else {
        engine::LogWarning("no secret store: the Apple credential is kept for this run only");
    }
    auto* backend = FirebaseServiceController::Instance();
    if (!backend) {
        Status(LOGIN_FAILED, FirebaseServiceController::SIGN_IN_ERROR);
        return;
    }
    // The sign-in answers later, when the controller may be gone, so the callback holds a Ref and
    // checks it.
    engine::Ref<FirebaseServiceController> firebase(backend);
    backend->SignInWithAppleId(
        credential.identityToken, credential.authorizationCode, rawNonce,
        [firebase, quick](const std::string&) {
            auto* b = firebase.Get();
            if (!b)
                return;
            // Runs only after a successful sign-in. Its two outcomes have separate messages, so a
            // failed comparison gets a different title from a failed sign-in.
            b->SaveDataToDatabase(
                [quick](const std::string& text, bool isFirstTime) {
                    // Both wordings lead to the same translation key in the overlay's table.
                    const char* first = quick ? "Logged in successfull" : FacebookController::FIRST_LOGIN;
                    Status(isFirstTime ? first : FacebookController::WELCOME_BACK, text);
                    // Decides what closing the overlay does: true gives the reward, false reloads
                    // the latest hotel.
                    if (auto* overlay = AccountTransactionController::Instance())
                        overlay->isFirstTimeLoggedIn = isFirstTime;
                },
                [](const std::string& error) { Status(COMPARE_FAILED, error); });
        },
        [](const std::string& error) { Status(LOGIN_FAILED, error); });
}

} // namespace brellow
