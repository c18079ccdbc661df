#pragma once
// The one controller through which the game talks to the hosted backend. It lives in the boot scene
// and starts the backend: the dependency check, the remote-configuration fetch and its activation, the
// test-device check, and the one load of the splash screen: right after the fetch ends, or the
// dependency check fails, or 4 s of real time after start-up, whichever comes first. It reads the
// remote values (each with its built-in fallback) and sends the game's shared analytics reports.
#include "engine/core/routine.h"
#include "foundation/util/registered_controller.h"
#include "foundation/util/services.h"
#include "platform/analytics.h"
#include "platform/backend.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brellow {

// What the controller talks through. The app connects the platform's; tests their scripted forms.
struct BackendConnections {
    platform::Backend* backend = nullptr;
    platform::Analytics* analytics = nullptr;
    std::string deviceId; // the device's unique identifier, for the test-device check
    // The run plays offline (as asked, or after a warning that its server could not start): its failed
    // dependency check is what such a run expects, so the log says it as news, not as an error.
    bool offline = false;
};

// The device ids of the remote "test_ids" and "gd_ids" values.
struct TestIdCollection {
    std::vector<std::string> ids;
    RECORD(TestIdCollection, ids)
};

class FirebaseServiceController : public RegisteredController<FirebaseServiceController> {
    COMPONENT(FirebaseServiceController, RegisteredController<FirebaseServiceController>)
public:
    static constexpr const char* FIREBASE_CACHE = "firebase_cache_ver";
    static constexpr const char* SPLASH_SCENE = "Splash";
    static constexpr double SPLASH_FALLBACK = 4;     // seconds of real time
    static constexpr double TEST_DEVICE_DELAY = 0.5; // seconds after the fetch
    static constexpr const char* NOT_SIGNED_IN = "Not_Logged_In_Device";
    // What the log says when the dependency check fails, before the status's name: an error, or
    // information only in a run that plays offline.
    static constexpr const char* DEPENDENCY_ERROR = "Could not resolve all Firebase dependencies: ";

    static void Connect(BackendConnections connections);
    static const BackendConnections& Connections();

    // Class-wide: false until the test-device check has run.
    static inline bool isTester = false;
    static inline bool isGD = false;
    static bool IsTestDevice() { return isTester || isGD; }
    static bool IsTester() { return isTester; }
    static bool IsGameDesigner() { return isGD; }

    std::optional<platform::BackendUser> firebaseUser; // set by sign-in
    platform::Backend* firebaseAuth = nullptr;         // once the dependency check has passed
    bool hasCompleteInitFirebase = false;              // a fetch has ended without error in this run
    bool hasLoadSplash = false;                        // the splash screen has been asked for

    // The start-up, once.
    void Start() override;

    std::string UserId() const;
    void SignOutAuth();

    // --- sign-in and the cloud copy. A callback may be empty; an empty one is skipped.
    using TextCallback = std::function<void(const std::string&)>;
    // Given to the failure callbacks (sign-in, comparison).
    static constexpr const char* SIGN_IN_ERROR = "SignInWithCredentialAsync encountered an error:";
    static constexpr const char* SIGN_IN_CANCELLED = "SignInWithCredentialAsync was canceled.";
    static constexpr const char* NO_DATABASE = "Can't connect to database.";
    static constexpr const char* DATABASE_ERROR = "Can't connect to database: ";
    static constexpr const char* CLOUD_NOT_A_RECORD = "The saved progress online can't be read.";
    static constexpr const char* DATA_SAVED = "Data has saved";
    static constexpr double SILENT_SIGN_IN_WAIT = 10; // real seconds a silent sign-in waits for the backend

    // Signs the backend in with a social login's access token.
    void SignInWithFBToken(std::string token, TextCallback successCallback, TextCallback failCallback);
    // Signs the backend in with a Sign in with Apple credential.
    void SignInWithAppleId(std::string identityToken, std::string authorizationCode, std::string rawNonce,
                           TextCallback successCallback, TextCallback failCallback);
    // The comparison after an interactive sign-in: a cloud copy with more levels done replaces the local
    // record; no cloud copy gets the local one. `successCallback` learns whether there was none.
    void SaveDataToDatabase(std::function<void(const std::string&, bool wasEmpty)> successCallback,
                            TextCallback failCallback);
    // Writes the local record to the player's node, unless the node holds a record with more levels done.
    void PostData();
    // Waits (real time, at most `seconds`) until the backend has passed its dependency check; whether it has.
    static engine::Async<bool> WaitForAuth(double seconds);
    // Whether an upload is on its way.
    bool uploading() const { return uploading_; }

    // --- remote values: a remote value counts when it is non-empty and a fetch has ended without error
    // The remote value of `key` when it counts.
    std::optional<std::string> RemoteValue(std::string_view key) const;
    // Every remote value now held whose key contains `part`, whatever the fetch's state.
    std::vector<std::pair<std::string, std::string>>
    RemoteValuesWithKeyContaining(std::string_view part) const;

    std::optional<std::string> GetHotelData(const std::string& key) const;
    std::optional<std::string> GetBoostsData(const std::string& key) const;
    std::optional<std::string> GetLuckyWheelPacks() const;
    std::optional<std::string> GetSkinData() const;
    std::optional<std::string> GetGiftBoxData() const;
    std::optional<std::string> GetMarketData() const;
    std::string GetLevelData(const std::string& key) const;
    std::string GetPlayerClassifyData() const;
    std::optional<std::string> GetPassHelperData(const std::string& key) const;
    // The built-in "build_version" text as it stands ("1.0.0b1"): a JSON string in the tables, or plain text.
    static std::string BuiltInBuildVersion();
    // The remote "build_version", else the built-in one up to its first "b" (1.2.3b45 gives 1.2.3).
    std::string GetVersion() const;
    std::string GetAdsInhouseUnlockData() const;
    std::string GetAdRewardsData() const;
    std::string GetMissionTargetConfigs() const;
    std::string GetLuckyWheelRatios() const;
    // These two read the remote text whenever it is longer than 4 characters, fetch or no fetch.
    std::vector<std::string> GetPlayTestIds() const;
    std::vector<std::string> GetGameDesignerIds() const;
    bool ShouldShowGoodRate() const;
    std::string GetTestEnergyBuffRatio() const;

    // --- analytics: a report is sent when it names a source and the device is not a test device
    static void LogGoldEarn(std::optional<std::string> source, int amount);
    static void LogGoldSpend(std::optional<std::string> source, int amount);
    static void LogGemEarn(std::optional<std::string> source, int amount);
    static void LogGemSpend(std::optional<std::string> source, int amount);
    static void LogFirstIAP(std::optional<std::string> source, std::string level);

protected:
    void Register() override;

private:
    platform::Backend* Backend() const;
    void LoadSplash();
    engine::Routine SplashFallback();
    engine::Async<> StartBackend();
    engine::Async<> AwaitFetch(engine::Future<platform::FetchResult> fetch);
    engine::Async<> CheckTestDevice();
    std::optional<std::string> RemoteOr(std::string_view key, std::string_view asset) const;
    std::string RemoteOrRequired(std::string_view key, std::string_view asset) const;
    std::vector<std::string> ReadIds(std::string_view key, bool& valid) const;
    // Signs in with the credential, unless the backend did not start here (logged, SIGN_IN_ERROR).
    void SignIn(platform::BackendCredential credential, bool apple, TextCallback successCallback,
                TextCallback failCallback);
    engine::Async<> AwaitSignIn(engine::Future<platform::SignInResult> signIn, bool apple,
                                TextCallback successCallback, TextCallback failCallback);
    engine::Async<> CompareWithCloud(std::string userId,
                                     std::function<void(const std::string&, bool)> successCallback,
                                     TextCallback failCallback);
    engine::Async<> Upload(std::string userId);

    bool uploading_ = false;
    bool uploadAgain_ = false; // a save came while an upload was on its way
    static void LogCurrency(std::string_view event, std::string_view currency,
                            std::optional<std::string> source, int amount);
};

// Remote values as the design tables read them, through the registered controller: none while there is
// no controller.
class BackendRemoteValues final : public RemoteValues {
public:
    std::optional<std::string> Value(std::string_view key) const override;
    std::vector<std::pair<std::string, std::string>>
    ValuesWithKeyContaining(std::string_view part) const override;
};

} // namespace brellow
