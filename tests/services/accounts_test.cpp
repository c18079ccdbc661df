// Sign-in, the cloud copy and the account overlay, against a scripted backend and social login.
#include "engine/text/localization.h"
#include "foundation/save/save_file.h"
#include "services/account/account_links.h"
#include "services/account/account_transaction_controller.h"
#include "services/account/apple_sign_in_controller.h"
#include "services/account/facebook_controller.h"
#include "services/backend/firebase_service_controller.h"
#include "support.h"

using namespace brellow;
using namespace brellow::test;

namespace {

// A signed-out player with a loaded record, the backend started, and the account controllers.
struct Accounts : ::testing::Test {
    // Declared first, so destroyed last: the engine and its components outlive the backend, the
    // logins and the secrets below, which is why TearDown has to detach those beforehand.
    World w;
    CloudBackend backend;
    ScriptedSocialLogin social;
    ScriptedAppleSignIn apple;
    std::unique_ptr<platform::Secrets> secrets = platform::OpenMemorySecrets();
    platform::RecordingAnalytics analytics;
    std::vector<Pack> rewards;
    // Counts calls of showLobbySideUi. Closing the overlay is expected to lead either to a reward
    // or to one of these calls, so the tests check both.
    int reloads = 0;
    DataController* data = nullptr;

    void SetUp() override {
        engine::AllowError("no scene controller to load the splash screen");
        // The connection and the links are filled in before Boot and before any component is
        // added, so whatever starts below already finds the scripted services.
        FirebaseServiceController::Connect({&backend, &analytics, "device-1"});
        ResetAccountLinks();
        // The qualifier is needed: inside this struct, plain Accounts() names the fixture's own
        // type and would not call the function.
        auto& links = brellow::Accounts();
        links.social = &social;
        links.secrets = secrets.get();
        links.spawnReward = [this](const Pack& p) { rewards.push_back(p); };
        links.showLobbySideUi = [this] { ++reloads; };
        data = &w.Boot();
        auto* scene = w.engine.activeScene();
        scene->CreateRoot("Backend")->AddComponent<FirebaseServiceController>();
        auto* overlay = scene->CreateRoot("Overlay");
        overlay->AddComponent<AccountTransactionController>()->panel =
            engine::Ref(scene->CreateRoot("Panel"));
        scene->CreateRoot("Social")->AddComponent<FacebookController>();
        w.Frames(0.1);
        // A fatal failure in SetUp skips the test body, so no test runs against a backend that
        // never started; TearDown still runs.
        ASSERT_NE(Backend().firebaseAuth, nullptr);
    }
    void TearDown() override {
        // The service was given raw pointers to members of this fixture, and the links hold some
        // too, along with lambdas that capture it. Both are cleared here because TearDown runs
        // before the members are destroyed.
        FirebaseServiceController::Connect({});
        ResetAccountLinks();
    }
    FirebaseServiceController& Backend() { return *FirebaseServiceController::Instance(); }
    AccountTransactionController& Overlay() { return *AccountTransactionController::Instance(); }
    // Starts the social login, then runs 0.2 s of frames so that the replies of the login and the
    // backend have arrived when the caller checks the outcome.
    void SignIn() {
        FacebookController::Instance()->LoginWithFaceBook();
        w.Frames(0.2);
    }
    // A record of the cloud with `done` levels done in the first hotel.
    std::string CloudRecord(int done, int gems) {
        // Works on a copy of the local record, so the local one stays as it is. Every hotel is set
        // to zero before the first gets its count: CloudRecord(8, 1) has 8 levels done in all,
        // whatever the local progress.
        GameData cloud = data->gameData();
        cloud.levelsDoneByHotel.assign(cloud.levelsDoneByHotel.size(), 0);
        cloud.levelsDoneByHotel[0] = done;
        cloud.gem = gems;
        return GameDataJson(cloud);
    }
    // Press and release go into separate frames, so a tap lasts 2/60 s. Two calls in a row are
    // about 0.03 s apart, well inside the 0.25 s of a double tap.
    void Tap() {
        w.engine.input().Push(engine::PointerEvent{engine::PointerEvent::Kind::Down, 0, {10, 10}, {}});
        w.engine.Frame(1.0 / 60);
        w.engine.input().Push(engine::PointerEvent{engine::PointerEvent::Kind::Up, 0, {10, 10}, {}});
        w.engine.Frame(1.0 / 60);
    }
};

TEST_F(Accounts, FirstLoginUploadsTheRecordAndGivesTwentyGemsOnce) {
    // The backend has no node for this user yet, which is what makes this a first login; the 4
    // levels give the upload something to carry.
    data->gameData().levelsDoneByHotel[0] = 4;
    SignIn();
    ASSERT_EQ(backend.writes.size(), 1u);
    EXPECT_EQ(backend.writes[0].first, "user-1");
    EXPECT_EQ(backend.writes[0].second, GameDataJson(data->gameData()));
    EXPECT_EQ(backend.credentials.at(0).token, "social-token");
    EXPECT_EQ(Overlay().title, "Logged in successful");
    EXPECT_EQ(Overlay().detail,
              std::string("Data has saved") + AccountTransactionController::DOUBLE_TAP_HINT);
    EXPECT_TRUE(Overlay().isFirstTimeLoggedIn);

    // The gems come when the overlay is closed, not at sign-in. This close gives the reward and
    // leaves reloads at 0; the one after the failed login does the opposite.
    Overlay().CloseOverlay();
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].id, "login_reward");
    EXPECT_EQ(rewards[0].gem, 20);
    EXPECT_EQ(reloads, 0);

    // A later login that fails must not pay again.
    engine::AllowError("SignInWithCredentialAsync encountered an error");
    backend.signInError = "the server said no";
    SignIn();
    EXPECT_EQ(Overlay().title, FacebookController::LOGIN_FAILED);
    // If the first-login state of the earlier sign-in were still in force here, this close would
    // pay another 20 gems.
    Overlay().CloseOverlay();
    EXPECT_EQ(rewards.size(), 1u);
    EXPECT_EQ(reloads, 1);
}

// The cloud copy replaces the local record only when it has more levels done; it is migrated to the
// tables (items of the tables present again) and the local record is saved.
TEST_F(Accounts, ACloudCopyAheadIsAdoptedMigratedAndSavedAndOneBehindIsLeft) {
    data->gameData().levelsDoneByHotel[0] = 5;
    // A copy taken at 5 levels and raised to 9, so the cloud is ahead by 4. The 77 gems mark which
    // record is in use afterwards.
    GameData ahead = data->gameData();
    ahead.levelsDoneByHotel[0] = 9;
    ahead.gem = 77;
    ahead.items.resize(2); // an older record: most items missing
    backend.nodes["user-1"] = GameDataJson(ahead);
    std::vector<MissionProgress>* missions = nullptr;
    std::vector<EventProgress>* events = nullptr;
    // Both callbacks keep the address of the list they are handed. Compared with the lists in the
    // live record below, it shows that missions and events were not started on a temporary record
    // that is gone after the sign-in.
    Services().startMissions = [&](std::vector<MissionProgress>& list) { missions = &list; };
    Services().startEvents = [&](std::vector<EventProgress>& list) { events = &list; };
    SignIn();
    EXPECT_EQ(missions, &data->gameData().missionProgresses) << "the missions keep the new record's list";
    EXPECT_EQ(events, &data->gameData().eventProgresses);
    EXPECT_EQ(data->gameData().gem, 77);
    EXPECT_EQ(data->gameData().GetTotalLevel(), 9);
    EXPECT_GT(data->gameData().items.size(), 2u) << "the adopted record is brought in line with the tables";
    GameData saved;
    std::string error;
    // Decodes the save file itself, since the checks above would also pass if the adopted record
    // were only in memory.
    ASSERT_TRUE(DecodeSaveFile(w.ReadSave(), data->KEY, saved, error)) << error;
    EXPECT_EQ(saved.gem, 77);
    EXPECT_EQ(Overlay().title, "Welcome back");
    EXPECT_FALSE(Overlay().isFirstTimeLoggedIn);
    // Adopting the cloud copy doesn't send it back to the cloud.
    EXPECT_TRUE(backend.writes.empty());
    Overlay().CloseOverlay();
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(rewards.empty());
}

TEST_F(Accounts, ACloudCopyBehindOrEqualLeavesTheLocalRecord) {
    // 3 is behind the local 5 and 5 is a tie, which also keeps the local record. The gems tell the
    // two apart: 12 locally, 99 in the cloud. The local values are set again on each pass so that
    // the passes don't depend on each other.
    for (int cloudDone : {3, 5}) {
        data->gameData().levelsDoneByHotel[0] = 5;
        data->gameData().gem = 12;
        backend.nodes["user-1"] = CloudRecord(cloudDone, 99);
        SignIn();
        EXPECT_EQ(data->gameData().gem, 12) << cloudDone;
        EXPECT_EQ(Overlay().title, "Welcome back");
        EXPECT_TRUE(backend.writes.empty()) << "not rewritten at sign-in";
    }
}

TEST_F(Accounts, ACloudTextThatIsNotARecordFailsTheComparisonWithItsStatus) {
    engine::AllowError("the cloud copy of the player's record can't be read");
    data->gameData().gem = 12;
    // An array that is never closed, so it fails as JSON before any field of a record could be
    // looked for.
    backend.nodes["user-1"] = "[1, 2, \"rubbish\"";
    SignIn();
    EXPECT_EQ(data->gameData().gem, 12);
    EXPECT_EQ(Overlay().title, FacebookController::LOGIN_FAILED);
    EXPECT_NE(Overlay().detail.find(FirebaseServiceController::CLOUD_NOT_A_RECORD), std::string::npos);
    // Only about 0.2 s have passed since the sign-in began, so a failure makes the overlay
    // closable at once, without the 15 s wait.
    EXPECT_TRUE(Overlay().closer.autoClose);
    EXPECT_FALSE(Overlay().isFirstTimeLoggedIn);
}

// The upload of the 5 s step reads the node first: a record with more levels done stays, any other is
// replaced; an unreadable node is not written.
TEST_F(Accounts, AnUploadNeverOverwritesACloudRecordThatIsAhead) {
    // The signed-in state is set directly instead of through SignIn, whose own comparison and
    // upload would mix with the PostData calls under test.
    social.loggedIn = true;
    Backend().firebaseUser = backend.account;
    data->gameData().levelsDoneByHotel[0] = 5;
    // With 5 levels done locally, a cloud record of 8 stays, one of 5 is replaced and an empty
    // node is filled. A tie is therefore written here, although a sign-in with equal records
    // writes nothing.
    struct Case {
        std::optional<std::string> cloud;
        bool written;
    } cases[] = {{CloudRecord(8, 1), false}, {CloudRecord(5, 1), true}, {std::nullopt, true}};
    for (auto& c : cases) {
        backend.writes.clear();
        // Nodes are emptied as well as writes, so the last case really starts without a record.
        backend.nodes.clear();
        if (c.cloud)
            backend.nodes["user-1"] = *c.cloud;
        Backend().PostData();
        w.Frames(0.1);
        EXPECT_EQ(!backend.writes.empty(), c.written) << c.cloud.value_or("empty");
    }
    backend.writes.clear();
    // When the read fails there is no telling which record is ahead, so nothing may be written.
    backend.readError = "no connection";
    Backend().PostData();
    w.Frames(0.1);
    EXPECT_TRUE(backend.writes.empty());
}

// Not closable for 15 s, whatever the taps; then two taps within 0.25 s close it, and two further apart
// do not. Each opening starts its own 15 s.
TEST_F(Accounts, TheOverlayClosesOnADoubleTapOnlyOnceClosableAndEachOpeningWaitsAfresh) {
    auto& o = Overlay();
    o.OpenTransactionOverlay();
    w.Frames(1);
    Tap();
    Tap();
    EXPECT_TRUE(o.isOverlayActive) << "a double tap before the overlay may close does nothing";
    // The first second, the two taps and these 14.2 s add up to about 15.3 s, just past the mark.
    w.Frames(14.2);
    EXPECT_TRUE(o.closer.autoClose);
    Tap();
    w.Frames(0.4);
    Tap();
    EXPECT_TRUE(o.isOverlayActive) << "taps 0.4 s apart are not a double tap";
    // This tap pairs with the one just before it. A tap that came too late for its predecessor
    // still counts as the first of a new pair.
    Tap();
    EXPECT_FALSE(o.isOverlayActive);

    // The wait of an earlier opening doesn't make a later one closable early.
    o.OpenTransactionOverlay();
    w.Frames(10);
    o.CloseOverlay();
    o.OpenTransactionOverlay();
    // The second opening began 20 s ago, so its 15 s mark has passed by now. If that wait were
    // still running, it would have made this third opening closable.
    w.Frames(10);
    EXPECT_FALSE(o.closer.autoClose) << "10 s into the third opening";
    w.Frames(5.2);
    EXPECT_TRUE(o.closer.autoClose);
}

TEST_F(Accounts, WithoutATapTheOverlayClosesSixtySecondsAfterItsLastStatus) {
    auto& o = Overlay();
    o.OpenTransactionOverlay();
    w.Frames(5);
    o.ShowStatus("Welcome back", "Data has saved");
    w.Frames(14);
    EXPECT_TRUE(o.isOverlayActive);
    // Now 66 s after opening. Sixty seconds from the status at 5 s would have ended at 65 s, but
    // counted from the 15 s mark they end at 75 s, so the overlay is still open; the next step
    // reaches 80 s.
    w.Frames(47); // the 15 s mark restarted the clock
    EXPECT_TRUE(o.isOverlayActive);
    w.Frames(14);
    EXPECT_FALSE(o.isOverlayActive);
}

// The overlay's own messages show in the player's language, a service's words after them as they come.
TEST_F(Accounts, TheOverlaysMessagesShowInThePlayersLanguage) {
    engine::AllowError("SignInWithCredentialAsync encountered an error");
    engine::Localization words;
    std::vector<std::string> problems;
    ASSERT_TRUE(words.LoadFolder((SourceDir() / "assets" / "text").string(), problems));
    ASSERT_TRUE(words.SetLanguage("French"));
    // The current language is a pointer to this local object, so it must be reset before the test
    // returns. From here on there are only EXPECT checks, which don't leave the test early.
    engine::Localization::SetCurrent(&words);
    struct Case {
        std::optional<std::string> signInError, readError;
        std::string detail;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "Progression enregistrée"},
        {std::nullopt, "offline", "Impossible de joindre la base de données : offline"},
        {"refused", std::nullopt, "La connexion au serveur a échoué : refused"},
    };
    for (const Case& c : cases) {
        // Without a node the pass with no errors uploads the record and shows the saved message; a
        // node left by an earlier pass would make it a returning login instead.
        backend.nodes.clear();
        backend.signInError = c.signInError;
        backend.readError = c.readError;
        SignIn();
        EXPECT_EQ(Overlay().detail, c.detail + DoubleTapHint()) << c.detail;
        // The overlay isn't closed between passes, so the flag is cleared by hand to keep one pass
        // from affecting the next.
        Overlay().isFirstTimeLoggedIn = false;
    }
    engine::Localization::SetCurrent(nullptr);
}

TEST_F(Accounts, LogOutEndsTheSocialLoginAndTheBackendUser) {
    SignIn();
    ASSERT_TRUE(AccountTransactionController::IsLoggedIn());
    AccountTransactionController::LogOut();
    EXPECT_FALSE(AccountTransactionController::IsLoggedIn());
    // Without a user the id is this fixed text, not an empty string.
    EXPECT_EQ(Backend().UserId(), "Not_Logged_In_Device");
    EXPECT_EQ(backend.signOuts, 1);
}

// --- Sign in with Apple

struct AppleAccounts : Accounts {
    void SetUp() override {
        // The base goes first because it resets the account links, which would drop the Apple
        // login set after it.
        Accounts::SetUp();
        brellow::Accounts().apple = &apple;
    }
    // Kept out of SetUp because the controller looks at the stored user when it starts: a test
    // first stores the id, the secrets or the credential state it needs.
    void StartApple() {
        w.engine.activeScene()->CreateRoot("Apple")->AddComponent<AppleSignInController>();
        w.Frames(0.1);
    }
};

TEST_F(AppleAccounts, AStoredUserWhoseCredentialIsRevokedOrUnknownIsForgotten) {
    for (auto state : {platform::AppleCredentialState::Revoked, platform::AppleCredentialState::NotFound}) {
        // Stored again on each pass, since the pass before is expected to have forgotten it.
        w.prefs.SetString(AppleSignInController::APPLE_USER_ID, "apple-1");
        apple.state = state;
        if (auto* old = AppleSignInController::Instance())
            w.engine.Destroy(&old->GetObject());
        // Lets the destruction of the old controller take effect before a new one is created, so
        // the second state is also met by a fresh start.
        w.Frames(0.05);
        StartApple();
        EXPECT_FALSE(AppleSignInController::IsLoggedIn()) << engine::EnumName(state);
        EXPECT_FALSE(AccountTransactionController::IsLoggedIn());
    }
}

TEST_F(AppleAccounts, AnAuthorizedStoredUserSignsTheBackendInSilentlyWithTheStoredSecrets) {
    w.prefs.SetString(AppleSignInController::APPLE_USER_ID, "apple-1");
    secrets->Set(AppleSignInController::APPLE_TOKEN, "id-token");
    secrets->Set(AppleSignInController::APPLE_AUTH_CODE, "auth-code");
    secrets->Set(AppleSignInController::APPLE_RAW_NONCE, "raw-nonce");
    StartApple();
    // No login method was called: the start of the controller alone sent this one credential, and
    // the overlay stayed closed.
    ASSERT_EQ(backend.credentials.size(), 1u);
    EXPECT_EQ(backend.credentials[0].kind, platform::BackendCredential::Kind::Apple);
    EXPECT_EQ(backend.credentials[0].token, "id-token");
    EXPECT_EQ(backend.credentials[0].rawNonce, "raw-nonce");
    EXPECT_TRUE(Backend().firebaseUser);
    EXPECT_FALSE(Overlay().isOverlayActive);
}

// Two logins use two nonces, each sent as its 64-digit digest; the secrets go to the secret store and
// never to the preferences; logging out forgets the user id only.
TEST_F(AppleAccounts, LoginsUseFreshNoncesAndKeepSecretsOutOfThePreferences) {
    StartApple();
    auto& c = *AppleSignInController::Instance();
    c.LoginWithAppleIdAndFirebase();
    w.Frames(0.1);
    // Read between the two logins because the second one stores its nonce under the same key.
    const std::string firstNonce = secrets->Get(AppleSignInController::APPLE_RAW_NONCE).value_or("");
    c.LoginWithAppleIdAndFirebase();
    w.Frames(0.1);
    const std::string secondNonce = secrets->Get(AppleSignInController::APPLE_RAW_NONCE).value_or("");
    ASSERT_EQ(apple.digests.size(), 2u);
    EXPECT_NE(apple.digests[0], apple.digests[1]);
    EXPECT_NE(firstNonce, secondNonce);
    EXPECT_EQ(firstNonce.size(), 32u);
    for (const auto& d : apple.digests) {
        // SHA-256 gives 32 bytes, written as 64 lowercase hex digits.
        EXPECT_EQ(d.size(), 64u);
        EXPECT_EQ(d.find_first_not_of("0123456789abcdef"), std::string::npos) << d;
    }
    // The login gets the digest and the backend the raw nonce. Both must come from the same stored
    // value, or the backend could not match the identity token to this login.
    EXPECT_EQ(apple.digests[1], Utils::GenerateSHA256NonceFromRawNonce(secondNonce));
    EXPECT_EQ(backend.credentials.back().rawNonce, secondNonce);
    EXPECT_EQ(backend.credentials.back().authorizationCode, "code-2");
    EXPECT_EQ(Overlay().title, "Welcome back") << "the first login's upload is there now";

    // The whole store is searched as text, so a secret would be found under any key.
    const std::string prefs = w.prefs.ToJson().dump();
    for (const std::string& secret : {secondNonce, std::string("identity-2"), std::string("code-2")})
        EXPECT_EQ(prefs.find(secret), std::string::npos) << secret;
    EXPECT_EQ(w.prefs.GetString(AppleSignInController::APPLE_USER_ID), "apple-1");

    AppleSignInController::LogOut();
    EXPECT_FALSE(AppleSignInController::IsLoggedIn());
    EXPECT_EQ(secrets->Get(AppleSignInController::APPLE_TOKEN), "identity-2");
}

TEST_F(AppleAccounts, AQuickLoginThatFailsFallsBackToTheInteractiveOne) {
    StartApple();
    AppleSignInController::Instance()->QuickLoginWithFirebase();
    w.Frames(0.1);
    // The quick attempt and the interactive one each send a digest, which makes two, while only
    // the interactive one counts in logins.
    EXPECT_EQ(apple.digests.size(), 2u);
    EXPECT_EQ(apple.logins, 1);
    EXPECT_TRUE(Overlay().isOverlayActive);
}

} // namespace
