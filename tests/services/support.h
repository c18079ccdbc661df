/*
 * Each double settles its future before returning it, so the code under test never waits for a
 * later completion. Tests steer a double by setting its public fields before a call and afterwards
 * read the counters and arguments it recorded. The backend and the social login also keep who is
 * signed in, so their answers depend on the calls made earlier.
 */
#pragma once
// Scripted forms of the online services for the services' tests: a backend with a cloud database of
// nodes, a social login, Sign in with Apple and an HTTP client, each answering as the test says.
#include "../foundation/support.h"
#include "platform/apple_sign_in.h"
#include "platform/backend.h"
#include "platform/http.h"
#include "platform/social_login.h"

#include <deque>
#include <map>

namespace brellow::test {

// The completer is local and gone on return; the future alone keeps the value, which is why it is
// completed first.
template <class T>
engine::Future<T> Ready(T value) {
    engine::Completer<T> c;
    c.Complete(std::move(value));
    return c.GetFuture();
}

// A backend that signs in as `account` and keeps the cloud nodes in a map.
class CloudBackend final : public platform::Backend {
public:
    platform::BackendUser account{"user-1", "Tester A"};
    std::optional<std::string> signInError; // the next sign-ins fail with it
    std::map<std::string, std::string> nodes;
    std::optional<std::string> readError;
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<platform::BackendCredential> credentials;
    std::optional<platform::BackendUser> user;
    int signOuts = 0;

    engine::Future<platform::DependencyStatus> CheckAndFixDependencies() override {
        return Ready(platform::DependencyStatus::Available);
    }
    engine::Future<> SetDefaults(std::map<std::string, std::string>) override {
        // Ready needs a value to deliver and this future has none, so it is completed by hand.
        engine::Completer<> c;
        c.Complete();
        return c.GetFuture();
    }
    engine::Future<platform::FetchResult> Fetch(double) override { return Ready(platform::FetchResult{}); }
    // False together with the empty GetString and Keys plays a backend that has no remote values.
    engine::Future<bool> Activate() override { return Ready(false); }
    std::optional<std::string> GetString(std::string_view) const override { return std::nullopt; }
    std::vector<std::string> Keys() const override { return {}; }
    std::optional<platform::BackendUser> CurrentUser() const override { return user; }
    engine::Future<platform::SignInResult> SignIn(platform::BackendCredential credential) override {
        // Recorded before the outcome is chosen, so refused attempts are listed too.
        credentials.push_back(credential);
        // The error is not used up: sign-ins go on failing until the test clears it, and a user
        // signed in earlier stays.
        if (signInError)
            return Ready(platform::SignInResult{platform::SignInResult::Outcome::Failed, *signInError, {}});
        user = account;
        return Ready(platform::SignInResult{platform::SignInResult::Outcome::Succeeded, "", account});
    }
    // Only the current user is cleared; `account` stays, so a later sign-in brings back the same
    // one.
    void SignOut() override {
        ++signOuts;
        user.reset();
    }
    engine::Future<platform::NodeRead> ReadNode(std::string key) override {
        // Affects reads only; writes still succeed while it is set.
        if (readError)
            return Ready(platform::NodeRead{*readError, std::nullopt});
        auto it = nodes.find(key);
        // A missing node is no failure: the error text is empty and the value absent.
        return Ready(platform::NodeRead{"", it == nodes.end() ? std::nullopt : std::optional(it->second)});
    }
    engine::Future<std::string> WriteNode(std::string key, std::string json) override {
        // The list keeps each write in order, repeats included, while the map holds only the
        // latest text for a key.
        writes.emplace_back(key, json);
        nodes[key] = json;
        return Ready(std::string());
    }
};

class ScriptedSocialLogin final : public platform::SocialLogin {
public:
    bool initialized = true, loggedIn = false, refuse = false;
    std::string token = "social-token", userId = "social-7";
    int logIns = 0, logOuts = 0, activations = 0;
    // The callback runs inside this call, before Init returns, and may be null. The second
    // callback is dropped.
    void Init(std::function<void()> onInitialized, std::function<void(bool)>) override {
        initialized = true;
        if (onInitialized)
            onInitialized();
    }
    bool IsInitialized() const override { return initialized; }
    void ActivateApp() override { ++activations; }
    bool IsLoggedIn() const override { return loggedIn; }
    // Token and user id are empty while logged out, whatever the fields hold.
    std::string AccessToken() const override { return loggedIn ? token : ""; }
    std::string UserId() const override { return loggedIn ? userId : ""; }
    engine::Future<platform::SocialLoginResult> LogIn(std::vector<std::string>) override {
        ++logIns;
        // A refused login also ends one that was already there.
        loggedIn = !refuse;
        return Ready(platform::SocialLoginResult{refuse, ""});
    }
    void LogOut() override {
        ++logOuts;
        loggedIn = false;
    }
};

class ScriptedAppleSignIn final : public platform::AppleSignIn {
public:
    platform::AppleCredentialState state = platform::AppleCredentialState::Authorized;
    std::vector<std::string> digests;
    int logins = 0;
    engine::Future<platform::AppleCredentialStateResult> GetCredentialState(std::string) override {
        return Ready(platform::AppleCredentialStateResult{state, std::nullopt});
    }
    engine::Future<platform::AppleLoginResult> LogIn(std::string digest) override {
        digests.push_back(digest);
        ++logins;
        // Tokens are numbered by login, so the first gives "identity-1" and "code-1" and the next
        // "identity-2" and "code-2". That tells a new credential from a reused one, while the user
        // stays "apple-1".
        platform::AppleIdCredential c{"apple-1", "identity-" + std::to_string(logins),
                                      "code-" + std::to_string(logins)};
        return Ready(platform::AppleLoginResult{c, std::nullopt});
    }
    // Fails whatever the state, so the caller has to turn to the full login. The digest is
    // recorded but `logins` does not rise.
    engine::Future<platform::AppleLoginResult> QuickLogIn(std::string digest) override {
        digests.push_back(digest);
        return Ready(platform::AppleLoginResult{std::nullopt, platform::AppleError{}});
    }
};

// Answers every request with the next scripted reply (a 200 with an empty body when none is left).
class ScriptedHttp final : public platform::HttpClient {
public:
    std::vector<platform::HttpRequest> sent;
    std::deque<platform::HttpResponse> replies;
    engine::Future<platform::HttpResponse> Send(platform::HttpRequest request) override {
        sent.push_back(std::move(request));
        platform::HttpResponse reply{200, "", ""};
        if (!replies.empty()) {
            // Copied out before the pop, which destroys the front element.
            reply = replies.front();
            replies.pop_front();
        }
        return Ready(reply);
    }
};

} // namespace brellow::test
