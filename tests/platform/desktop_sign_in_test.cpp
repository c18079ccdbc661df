// The desktop's social and Apple sign-in over the local server's test accounts, with a scripted server
// and a chooser that picks as the test says.
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "platform/desktop_sign_in.h"
#include "platform/preferences.h"

#include <deque>
#include <gtest/gtest.h>
#include <map>

namespace {

// Answers by method and path; a path without an answer fails as an unreachable server would.
class ScriptedServer final : public platform::HttpClient {
public:
    std::map<std::string, platform::HttpResponse> answers; // "POST /v1/social/login"
    std::vector<platform::HttpRequest> sent;
    engine::Future<platform::HttpResponse> Send(platform::HttpRequest request) override {
        // Recorded before the lookup, so that requests without an answer are in the list too.
        sent.push_back(request);
        const std::string key = request.method + " " + request.url.substr(request.url.find("/v1/"));
        auto it = answers.find(key);
        engine::Completer<platform::HttpResponse> c;
        // Completed before the future is handed out, so the reply never waits for a frame. Status
        // 0 with an error text stands for no connection.
        c.Complete(it != answers.end() ? it->second : platform::HttpResponse{0, "", "no connection"});
        return c.GetFuture();
    }
};

class PickingChooser final : public platform::AccountChooser {
public:
    // Empty means the player closed the sheet without picking.
    std::optional<std::string> pick;
    std::vector<platform::TestAccount> offered;
    engine::Future<std::optional<std::string>> Choose(std::string,
                                                      std::vector<platform::TestAccount> accounts) override {
        // Kept so that a test can check what the sheet was given to show.
        offered = std::move(accounts);
        engine::Completer<std::optional<std::string>> c;
        c.Complete(pick);
        return c.GetFuture();
    }
};

// The server, chooser and preferences last for the whole test, so a second login object made
// within it finds what the first one stored, as after a restart.
struct DesktopSignIn : ::testing::Test {
    engine::Engine engine{engine::Engine::Config{}};
    ScriptedServer server;
    PickingChooser chooser;
    platform::MemoryPreferences prefs;
    std::vector<bool> shown;

    void SetUp() override {
        engine::ResetErrorCounts();
        engine.RegisterScene("Scene", [](engine::Scene& s) { s.CreateRoot("Root"); });
        engine.LoadScene("Scene");
        Frames(2);
        server.answers["GET /v1/social/accounts"] = {
            200,
            R"({"accounts":[{"id":"acct-a","displayName":"Tester A"},{"id":"acct-b","displayName":"Tester B"}]})",
            ""};
        server.answers["POST /v1/social/login"] = {
            200, R"({"accessToken":"tok-123","accountId":"acct-b","displayName":"Tester B"})", ""};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60);
    }
    std::unique_ptr<platform::SocialLogin> Social() {
        return platform::OpenDesktopSocialLogin(server, prefs, "http://127.0.0.1:9", chooser);
    }
    template <class T>
    T Await(engine::Future<T> f) {
        // Runs up to 20 frames while the future is pending, so one that never completes fails the
        // test instead of hanging it.
        for (int i = 0; i < 20 && !f.Ready(); ++i)
            Frames(1);
        EXPECT_TRUE(f.Ready());
        // The value is read only from a ready future; otherwise a default T lets the test carry on
        // to its other checks.
        return f.Ready() ? f.Value() : T{};
    }
};

// The account picked signs in; its id is remembered, its token is not, and the next start signs in
// afresh with the id before it reports itself ready.
TEST_F(DesktopSignIn, TheSocialLoginRemembersTheAccountNotTheTokenAndSignsInAgainAtStart) {
    chooser.pick = "acct-b";
    {
        auto social = Social();
        bool ready = false;
        // The second callback collects each state reported: false while nobody is signed in, then
        // true after the login, which gives the {false, true} checked below.
        social->Init([&] { ready = true; }, [&](bool s) { shown.push_back(s); });
        EXPECT_TRUE(ready) << "nothing remembered: ready at once";
        auto result = Await(social->LogIn({"public_profile"}));
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_TRUE(social->IsLoggedIn());
        EXPECT_EQ(social->AccessToken(), "tok-123");
        EXPECT_EQ(social->UserId(), "acct-b");
        EXPECT_EQ(chooser.offered.size(), 2u);
        EXPECT_EQ(shown, (std::vector<bool>{false, true}));
        // The account list is fetched first, so the last request is the login itself, carrying the
        // picked id.
        EXPECT_EQ(engine::Json::parse(server.sent.back().body)["account"], "acct-b");
    }
    EXPECT_EQ(prefs.GetString(platform::kSocialAccountKey), "acct-b");
    // The whole store is searched as text, so the token would be found under any key.
    EXPECT_EQ(prefs.ToJson().dump().find("tok-123"), std::string::npos);

    // Cleared so that the count below covers only the second start's requests.
    server.sent.clear();
    // A different token tells a fresh sign-in from one that was stored.
    server.answers["POST /v1/social/login"].body = R"({"accessToken":"tok-456","accountId":"acct-b"})";
    auto again = Social();
    bool ready = false;
    again->Init([&] { ready = true; }, nullptr);
    Frames(3);
    EXPECT_TRUE(ready);
    EXPECT_EQ(again->AccessToken(), "tok-456");
    // A single request means the remembered id went straight to the login, without listing
    // accounts for the sheet again.
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_EQ(server.sent[0].url, "http://127.0.0.1:9/v1/social/login");

    // Logging out also forgets the id, so a later start has no account to sign in with.
    again->LogOut();
    EXPECT_FALSE(again->IsLoggedIn());
    EXPECT_FALSE(prefs.HasKey(platform::kSocialAccountKey));
}

// Three failures run in turn on one login object: a closed sheet, no connection, and a reply that
// can't be read. The checks at the end show that none of them left a session or a remembered id.
TEST_F(DesktopSignIn, ACancelledSheetOrAnUnreachableServerSignsNobodyIn) {
    auto social = Social();
    social->Init(nullptr, nullptr);
    chooser.pick.reset();
    auto cancelled = Await(social->LogIn({}));
    EXPECT_TRUE(cancelled.cancelled);
    // Without its answer the list request gets status 0. An account is picked next, so the failure
    // can't come from a cancelled sheet.
    server.answers.erase("GET /v1/social/accounts");
    chooser.pick = "acct-a";
    auto down = Await(social->LogIn({}));
    EXPECT_FALSE(down.ok());
    EXPECT_FALSE(down.error.empty());
    // Status 200 alone isn't enough: the body has to parse as well.
    server.answers["GET /v1/social/accounts"] = {200, "<html>", ""};
    EXPECT_FALSE(Await(social->LogIn({})).ok()) << "a reply that isn't an account list";
    EXPECT_FALSE(social->IsLoggedIn());
    EXPECT_FALSE(prefs.HasKey(platform::kSocialAccountKey));
}

TEST_F(DesktopSignIn, AppleSendsTheNonceDigestAndReadsTheCredentialAndItsState) {
    auto apple = platform::OpenDesktopAppleSignIn(server, "http://127.0.0.1:9", chooser);
    chooser.pick = "acct-a";
    server.answers["POST /v1/apple/login"] = {
        200, R"({"userId":"apple-1","identityToken":"id-tok","authorizationCode":"code"})", ""};
    auto login = Await(apple->LogIn("ab12"));
    ASSERT_TRUE(login.credential);
    EXPECT_EQ(login.credential->identityToken, "id-tok");
    // The string given to LogIn goes out unchanged as the nonce.
    EXPECT_EQ(engine::Json::parse(server.sent.back().body)["nonce"], "ab12");

    chooser.pick.reset();
    // Here a closed sheet comes back as an error with the Canceled code, where the social login
    // sets a cancelled flag.
    auto cancelled = Await(apple->LogIn("ab12"));
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code, platform::AppleAuthorizationError::Canceled);

    // Each reply is paired with the state it should give; an unknown word such as "maybe" gives
    // none.
    for (auto [reply, state] :
         {std::pair{R"({"state":"Revoked"})", std::optional(platform::AppleCredentialState::Revoked)},
          std::pair{R"({"state":"Authorized"})", std::optional(platform::AppleCredentialState::Authorized)},
          std::pair{R"({"state":"maybe"})", std::optional<platform::AppleCredentialState>()}}) {
        server.answers["POST /v1/apple/state"] = {200, reply, ""};
        auto result = Await(apple->GetCredentialState("apple-1"));
        EXPECT_EQ(result.state, state) << reply;
        // Exactly one of state and error is set.
        EXPECT_EQ(result.error.has_value(), !state.has_value()) << reply;
    }
    EXPECT_TRUE(Await(apple->QuickLogIn("ab12")).error) << "the desktop remembers no login outside the sheet";
}

} // namespace
