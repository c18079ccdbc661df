/*
 * Signs the player in with Facebook and passes the access token on to the backend. Registration
 * initializes the social login if needed, then renews an existing session silently, without
 * callbacks or overlay. The interactive login opens the overlay first, and AuthCallback carries
 * its result through the backend's sign-in and the comparison with the cloud copy, each failure
 * ending in a status on the overlay. Callbacks that may outlive their object hold a Ref and check
 * it.
 */
#include "services/account/facebook_controller.h"

#include "engine/core/log.h"
#include "services/account/account_links.h"
#include "services/account/account_transaction_controller.h"
#include "services/backend/firebase_service_controller.h"

namespace brellow {
namespace {
platform::SocialLogin* Social() {
    return Accounts().social;
}

void Status(const std::string& title, const std::string& detail) {
    if (auto* overlay = AccountTransactionController::Instance())
        overlay->ShowStatus(title, detail);
}
} // namespace

void FacebookController::Register() {
    auto* social = Social();
    if (!social)
        return; // no social login on this device
    // When initialization is still needed, activation and the silent sign-in are left to
    // InitCallback, so they run once on either path.
    if (!social->IsInitialized()) {
        engine::Ref<FacebookController> self(this);
        social->Init(
            [self] {
                if (auto* c = self.Get())
                    c->InitCallback();
            },
            [self](bool shown) {
                if (auto* c = self.Get())
                    c->OnHideUnity(shown);
            });
        return;
    }
    social->ActivateApp();
    SignInSilently();
}

void FacebookController::InitCallback() {
    auto* social = Social();
    // The callback alone doesn't prove success, so the state is checked again before the app is
    // activated.
    if (!social || !social->IsInitialized()) {
        engine::LogError("Failed to Initialize the Facebook SDK");
        return;
    }
    social->ActivateApp();
    SignInSilently();
}

void FacebookController::SignInSilently() {
    auto* social = Social();
    // Only a session kept from earlier is renewed; a player without one sees no login prompt here.
    if (social && social->IsLoggedIn())
        StartAsync(SignInWhenReady());
}

// The backend may still be starting at registration: the silent sign-in waits for it a while.
engine::Async<> FacebookController::SignInWhenReady() {
    co_await FirebaseServiceController::WaitForAuth(FirebaseServiceController::SILENT_SIGN_IN_WAIT);
    // Looked up again after the wait, because the player may have logged out or the backend may
    // still be absent.
    auto* social = Social();
    auto* backend = FirebaseServiceController::Instance();
    if (social && social->IsLoggedIn() && backend)
        backend->SignInWithFBToken(social->AccessToken(), nullptr, nullptr);
}

void FacebookController::OnHideUnity(bool isGameShown) {
    // A scale of 0 halts scaled game time while the game is hidden, and 1 lets it run again.
    engine::GameTime().timeScale = isGameShown ? 1.0f : 0.0f;
}

void FacebookController::LoginWithFaceBook() {
    if (auto* overlay = AccountTransactionController::Instance())
        overlay->OpenTransactionOverlay();
    auto* social = Social();
    if (!social) {
        Status(LOGIN_FAILED, "");
        return;
    }
    // Asks for the public profile only; the answer reaches AuthCallback through AwaitLogin.
    StartAsync(AwaitLogin(social->LogIn({"public_profile"})));
}

engine::Async<> FacebookController::AwaitLogin(engine::Future<platform::SocialLoginResult> login) {
    const platform::SocialLoginResult result = co_await login;
    AuthCallback(result);
}

void FacebookController::AuthCallback(const platform::SocialLoginResult& result) {
    auto* social = Social();
    // The session is checked as well as the result, since the token below is read from the
    // session. A failure without an error text isn't logged but still shows the status.
    if (!result.ok() || !social || !social->IsLoggedIn()) {
        if (!result.error.empty())
            engine::LogWarningF("the social login did not work: {}", result.error);
        Status(LOGIN_FAILED, "");
        return;
    }
    auto* backend = FirebaseServiceController::Instance();
    if (!backend) {
        Status(LOGIN_FAILED, FirebaseServiceController::SIGN_IN_ERROR);
        return;
    }
    engine::Ref<FirebaseServiceController> firebase(backend);
    backend->SignInWithFBToken(
        social->AccessToken(),
        [firebase](const std::string&) {
            auto* b = firebase.Get();
            if (!b)
                return;
            // Started only once the sign-in has succeeded, and skipped if the backend controller
            // has gone meanwhile.
            b->SaveDataToDatabase(
                [](const std::string& text, bool isFirstTime) {
                    Status(isFirstTime ? FIRST_LOGIN : WELCOME_BACK, text);
                    // CloseOverlay reads this flag to choose between the reward and reloading the
                    // hotel, so it is set along with the status that makes the overlay closable.
                    if (auto* overlay = AccountTransactionController::Instance())
                        overlay->isFirstTimeLoggedIn = isFirstTime;
                },
                [](const std::string& error) { Status(LOGIN_FAILED, error); });
        },
        [](const std::string& error) { Status(LOGIN_FAILED, error); });
}

void FacebookController::LogOutFacebook() {
    if (auto* social = Social())
        social->LogOut();
    // Ends the backend's session too, which the social logout alone doesn't touch.
    if (auto* backend = FirebaseServiceController::Instance())
        backend->SignOutAuth();
}

} // namespace brellow
