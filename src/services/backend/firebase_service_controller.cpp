/*
 * Brings the hosted backend up and then serves as the game's gateway to it for sign-in, the cloud
 * copy of the player's record, remote values and analytics. Start launches a splash timer and the
 * dependency check side by side; a passed check sets firebaseAuth, which sign-in and the cloud
 * copy need, and a good fetch sets hasCompleteInitFirebase, which opens RemoteValue. A sign-in
 * stores firebaseUser, whose id names the node that SaveDataToDatabase compares and PostData
 * writes. The connections are shared file-wide, so Connect must run before Start.
 */
#include "services/backend/firebase_service_controller.h"

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/save/data_controller.h"
#include "foundation/save/save_file.h"
#include "foundation/scene/scene_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace brellow {
namespace {
BackendConnections gConnections;
constexpr size_t kShortestIdList = 4; // "{}" and the like hold no ids

} // namespace

// The built-in "build_version" text: a JSON string in the table folder ("1.0.0b1"), or plain text.
std::string FirebaseServiceController::BuiltInBuildVersion() {
    const std::string text = Assets().Load("build_version").value_or("");
    // Parsing is told not to throw, so plain text such as 1.0.0b1 comes back as a discarded value,
    // which is no string. A bare 1.2 parses as a number and also falls through to the trimmed
    // text; a text of blanks alone gives an empty string.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_string())
        return json.get<std::string>();
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
void FirebaseServiceController::Connect(BackendConnections connections) {
    gConnections = std::move(connections);
}

const BackendConnections& FirebaseServiceController::Connections() {
    return gConnections;
}

platform::Backend* FirebaseServiceController::Backend() const {
    return gConnections.backend;
}

void FirebaseServiceController::Register() {
    // The test flags are class-wide: a new run starts without them.
    engine::Engine::Get().AtShutdown([] { isTester = isGD = false; });
}

void FirebaseServiceController::Start() {
    if (Instance() != this)
        return; // a later copy, on its way out
    hasCompleteInitFirebase = false;
    // The timer doesn't depend on the backend, so a check or fetch that hangs still lets the game
    // move on to the splash screen.
    StartRoutine(SplashFallback());
    StartAsync(StartBackend());
}

// Called from the timer, the failed check and the end of the fetch; the flag lets only the first
// caller through. It is set before the scene controller is looked up, so a missing one is logged
// once and not tried again.
void FirebaseServiceController::LoadSplash() {
    if (hasLoadSplash)
        return;
    hasLoadSplash = true;
    if (auto* scenes = SceneController::Instance())
        scenes->LoadScene(SPLASH_SCENE, false, false, true);
    else
        engine::LogError("no scene controller to load the splash screen");
}

engine::Routine FirebaseServiceController::SplashFallback() {
    co_await engine::RealSeconds(SPLASH_FALLBACK);
    LoadSplash();
}

engine::Async<> FirebaseServiceController::StartBackend() {
    platform::Backend* backend = Backend();
    // Without a backend this starting value sends the run down the same path as a failed check.
    platform::DependencyStatus status = platform::DependencyStatus::UnavailableMissing;
    if (backend)
        status = co_await backend->CheckAndFixDependencies();
    if (status != platform::DependencyStatus::Available) {
        const std::string line = DEPENDENCY_ERROR + std::string(engine::EnumName(status));
        if (gConnections.offline)
            engine::LogInfo(line);
        else
            engine::LogError(line);
        LoadSplash();
        // Leaving here keeps firebaseAuth null and hasCompleteInitFirebase false: sign-in calls
        // its failure callback, and RemoteOr falls back to the built-in assets.
        co_return;
    }

    // A new build drops the defaults that an earlier one set.
    const std::string buildVersion = BuiltInBuildVersion();
    auto& prefs = Preferences();
    // The "null" default differs from a real version, so the first run on a device clears the
    // defaults too. The next start with the same build finds the stored version and skips this.
    if (buildVersion != prefs.GetString(FIREBASE_CACHE, "null")) {
        backend->SetDefaults({});
        prefs.SetString(FIREBASE_CACHE, buildVersion);
    }
    StartAsync(AwaitFetch(backend->Fetch(0)));
    firebaseAuth = backend;
}

engine::Async<> FirebaseServiceController::AwaitFetch(engine::Future<platform::FetchResult> fetch) {
    const platform::FetchResult result = co_await fetch;
    if (!result.ok()) {
        engine::LogError("cant fetch remote config");
        engine::LogError(result.error);
    } else {
        // Activation comes before the flag, because RemoteValue reads the backend's values as soon
        // as the flag is set.
        Backend()->Activate();
        hasCompleteInitFirebase = true;
        StartAsync(CheckTestDevice());
    }
    // Reached on both outcomes. After a good fetch the flag is already set, so the splash screen
    // can read remote values; after a failed one RemoteValue keeps returning nothing. If the timer
    // came first, this does nothing.
    LoadSplash();
}

engine::Async<> FirebaseServiceController::CheckTestDevice() {
    co_await engine::RealSeconds(TEST_DEVICE_DELAY);
    const std::string device = gConnections.deviceId;
    auto listed = [&device](const std::vector<std::string>& ids) {
        return std::find(ids.begin(), ids.end(), device) != ids.end();
    };
    bool valid = true;
    // A malformed list ends the check and leaves the flags not yet reached unchanged: a bad
    // "test_ids" leaves both as they were, a bad "gd_ids" only isGD. An empty text is a valid
    // empty list and clears its flag.
    const auto testers = ReadIds("test_ids", valid);
    if (!valid)
        co_return;
    isTester = listed(testers);
    const auto designers = ReadIds("gd_ids", valid);
    if (!valid)
        co_return;
    isGD = listed(designers);
}

std::string FirebaseServiceController::UserId() const {
    return firebaseUser ? firebaseUser->userId : NOT_SIGNED_IN;
}

void FirebaseServiceController::SignOutAuth() {
    if (firebaseAuth)
        firebaseAuth->SignOut();
}

// --- sign-in and the cloud copy

namespace {
// Calling an empty std::function throws, so optional text callbacks go through this check.
void Call(const FirebaseServiceController::TextCallback& callback, const std::string& text) {
    if (callback)
        callback(text);
}
} // namespace

// Polls every 0.1 s and counts its steps rather than measuring time. The controller is looked up
// anew on each pass because it may appear or go away during a wait. The test comes before the time
// limit, so 0 seconds still gives one look; 0.25 looks at 0, 0.1, 0.2 and 0.3, then returns false.
engine::Async<bool> FirebaseServiceController::WaitForAuth(double seconds) {
    constexpr double kStep = 0.1;
    for (double waited = 0;; waited += kStep) {
        auto* backend = Instance();
        if (backend && backend->firebaseAuth)
            co_return true;
        if (waited >= seconds)
            co_return false;
        co_await engine::RealSeconds(kStep);
    }
}

void FirebaseServiceController::SignInWithFBToken(std::string token, TextCallback successCallback,
                                                  TextCallback failCallback) {
    platform::BackendCredential credential;
    credential.kind = platform::BackendCredential::Kind::SocialToken;
    credential.token = std::move(token);
    SignIn(std::move(credential), false, std::move(successCallback), std::move(failCallback));
}

void FirebaseServiceController::SignInWithAppleId(std::string identityToken, std::string authorizationCode,
                                                  std::string rawNonce, TextCallback successCallback,
                                                  TextCallback failCallback) {
    platform::BackendCredential credential;
    credential.kind = platform::BackendCredential::Kind::Apple;
    credential.token = std::move(identityToken);
    credential.authorizationCode = std::move(authorizationCode);
    credential.rawNonce = std::move(rawNonce);
    SignIn(std::move(credential), true, std::move(successCallback), std::move(failCallback));
}

// Both kinds of sign-in end here; `apple` only chooses the log wording later on. With no backend
// the failure callback runs inside this call, otherwise the result arrives from AwaitSignIn.
void FirebaseServiceController::SignIn(platform::BackendCredential credential, bool apple,
                                       TextCallback successCallback, TextCallback failCallback) {
    if (!firebaseAuth) {
        engine::LogWarning("the backend can't sign in: it did not start on this device");
        Call(failCallback, SIGN_IN_ERROR);
        return;
    }
    StartAsync(AwaitSignIn(firebaseAuth->SignIn(std::move(credential)), apple, std::move(successCallback),
                           std::move(failCallback)));
}

engine::Async<> FirebaseServiceController::AwaitSignIn(engine::Future<platform::SignInResult> signIn,
                                                       bool apple, TextCallback successCallback,
                                                       TextCallback failCallback) {
    const platform::SignInResult result = co_await signIn;
    using Outcome = platform::SignInResult::Outcome;
    switch (result.outcome) {
    case Outcome::Cancelled:
        engine::LogError(apple ? "Firebase auth was canceled" : SIGN_IN_CANCELLED);
        Call(failCallback, SIGN_IN_CANCELLED);
        break;
    case Outcome::Failed:
        engine::LogError(apple ? std::string("Firebase auth failed")
                               : std::string(SIGN_IN_ERROR) + " " + result.error);
        Call(failCallback, std::string(SIGN_IN_ERROR) + " " + result.error);
        break;
    case Outcome::Succeeded:
        // Stored before the callback runs, so that the callback can go straight on to
        // SaveDataToDatabase, which refuses without a user.
        firebaseUser = result.user;
        if (apple)
            engine::LogInfo("Firebase auth completed | User ID:" + result.user.userId);
        else
            engine::LogInfoF("User signed in successfully: {} ({})", result.user.displayName,
                             result.user.userId);
        Call(successCallback, "Logged in successfully");
        break;
    }
}

void FirebaseServiceController::SaveDataToDatabase(
    std::function<void(const std::string&, bool)> successCallback, TextCallback failCallback) {
    if (!firebaseUser || !firebaseAuth) {
        Call(failCallback, NO_DATABASE);
        return;
    }
    StartAsync(CompareWithCloud(firebaseUser->userId, std::move(successCallback), std::move(failCallback)));
}

engine::Async<>
FirebaseServiceController::CompareWithCloud(std::string userId,
                                            std::function<void(const std::string&, bool)> successCallback,
                                            TextCallback failCallback) {
    const platform::NodeRead read = co_await firebaseAuth->ReadNode(userId);
    if (!read.ok()) {
        Call(failCallback, DATABASE_ERROR + read.error);
        co_return;
    }
    // Looked up only after the read, since the player's record may load or the controller go away
    // while the coroutine waits.
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData()) {
        engine::LogError("the cloud copy can't be compared before the player's record has loaded");
        Call(failCallback, NO_DATABASE);
        co_return;
    }
    const bool wasEmpty = !read.value.has_value();
    if (wasEmpty) {
        // PostData starts the upload and returns, so the success callback below doesn't wait for
        // the write to finish.
        PostData();
    } else {
        GameData cloud;
        std::string error;
        if (!engine::ParseJson(*read.value, cloud, error)) {
            // Not a record: nothing is replaced, and nothing overwrites it unasked.
            engine::LogErrorF("the cloud copy of the player's record can't be read: {}", error);
            Call(failCallback, CLOUD_NOT_A_RECORD);
            co_return;
        }
        // Only a strict lead of the cloud replaces the local record: 40 levels here against 55
        // there adopts the cloud, while 40 against 40, or 55 against 40, leaves both copies as
        // they are.
        if (data->gameData().GetTotalLevel() < cloud.GetTotalLevel())
            data->AdoptRecord(std::move(cloud));
    }
    if (successCallback)
        successCallback(DATA_SAVED, wasEmpty);
}

void FirebaseServiceController::PostData() {
    if (!firebaseUser || firebaseUser->userId.empty() || !firebaseAuth) {
        engine::LogWarning("firebaseUser or firebaseUser.UserId is null");
        return;
    }
    // One upload runs at a time. A save that comes meanwhile only sets the flag, so three saves
    // during one pass ask for one further pass, not three.
    if (uploading_) {
        uploadAgain_ = true;
        return;
    }
    StartAsync(Upload(firebaseUser->userId));
}

// Reads the node before writing it, so that a device that is behind (an older device signed in
// silently, or after a failed comparison) never overwrites progress made elsewhere.
engine::Async<> FirebaseServiceController::Upload(std::string userId) {
    uploading_ = true;
    do {
        // Cleared before the read, so a save arriving during the read or the write sets it again
        // and asks for another pass with the newer record.
        uploadAgain_ = false;
        const platform::NodeRead read = co_await firebaseAuth->ReadNode(userId);
        auto* data = DataController::Instance();
        if (!read.ok()) {
            engine::LogWarningF("the cloud copy is not written: it can't be read first ({})", read.error);
            break;
        }
        if (!data || !data->HasGameData())
            break;
        if (read.value) {
            GameData cloud;
            std::string error;
            // A tie goes on to the write, so changes that finish no level can still reach the
            // cloud: 12 there against 12 here is written over, 13 against 12 is kept.
            if (engine::ParseJson(*read.value, cloud, error) &&
                cloud.GetTotalLevel() > data->gameData().GetTotalLevel()) {
                engine::LogWarningF("the cloud copy has more levels done ({} against {}); it is kept",
                                    cloud.GetTotalLevel(), data->gameData().GetTotalLevel());
                break;
            }
        }
        if (!firebaseUser || firebaseUser->userId != userId)
            break; // signed out, or another account, while reading
        // The record is turned into JSON here, after the read, so it includes what changed while
        // the read was on its way. A failed write is logged, and tried again only if another save
        // has come.
        const std::string error = co_await firebaseAuth->WriteNode(userId, GameDataJson(data->gameData()));
        if (!error.empty())
            engine::LogWarningF("the cloud copy could not be written: {}", error);
    } while (uploadAgain_);
    // The exits above break rather than return so that they reach this line; with the flag left
    // set, PostData would start no further upload. A leftover uploadAgain_ is cleared by the next
    // upload's first pass.
    uploading_ = false;
}

// --- remote values

std::optional<std::string> FirebaseServiceController::RemoteValue(std::string_view key) const {
    // The flag holds back what the backend may have before this run's fetch succeeds. An empty
    // text also counts as no value, so RemoteOr uses the built-in table in both cases.
    if (!hasCompleteInitFirebase || !Backend())
        return std::nullopt;
    auto value = Backend()->GetString(key);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

std::vector<std::pair<std::string, std::string>>
FirebaseServiceController::RemoteValuesWithKeyContaining(std::string_view part) const {
    std::vector<std::pair<std::string, std::string>> out;
    platform::Backend* backend = Backend();
    if (!backend)
        return out;
    // Unlike RemoteValue, this passes on empty values too, and an empty `part` matches every key.
    for (const std::string& key : backend->Keys())
        if (key.find(part) != std::string::npos)
            if (auto value = backend->GetString(key))
                out.emplace_back(key, *value);
    return out;
}

std::optional<std::string> FirebaseServiceController::RemoteOr(std::string_view key,
                                                               std::string_view asset) const {
    if (auto remote = RemoteValue(key))
        return remote;
    return Assets().Load(asset);
}

// A table missing in both places is logged and gives an empty string, where RemoteOr gives nullopt
// and leaves the matter to its caller.
std::string FirebaseServiceController::RemoteOrRequired(std::string_view key, std::string_view asset) const {
    if (auto text = RemoteOr(key, asset))
        return *text;
    engine::LogErrorF("the built-in table \"{}\" is missing", asset);
    return {};
}

std::optional<std::string> FirebaseServiceController::GetHotelData(const std::string& key) const {
    return RemoteOr(key, "HotelsData/" + key);
}
std::optional<std::string> FirebaseServiceController::GetBoostsData(const std::string& key) const {
    return RemoteOr(key, key);
}
std::optional<std::string> FirebaseServiceController::GetLuckyWheelPacks() const {
    return RemoteOr("spin_packs", "spin_packs");
}
std::optional<std::string> FirebaseServiceController::GetSkinData() const {
    return RemoteOr("skin_data", "skin_data");
}
std::optional<std::string> FirebaseServiceController::GetGiftBoxData() const {
    return RemoteOr("gift_box_data", "gift_box_data");
}
std::optional<std::string> FirebaseServiceController::GetMarketData() const {
    return RemoteOr("market_data", "market_data");
}
// The remote key has no folder, the asset has one: level "2_15" is looked up remotely as "2_15",
// then built in as "LevelsData/2_15".
std::string FirebaseServiceController::GetLevelData(const std::string& key) const {
    return RemoteOrRequired(key, "LevelsData/" + key);
}
std::string FirebaseServiceController::GetPlayerClassifyData() const {
    return RemoteOrRequired("player_classify_data", "player_classify_data");
}
std::optional<std::string> FirebaseServiceController::GetPassHelperData(const std::string& key) const {
    return RemoteOr(key, key);
}

std::string FirebaseServiceController::GetVersion() const {
    if (auto remote = RemoteValue("build_version"))
        return *remote;
    const std::string builtIn = BuiltInBuildVersion();
    // "1.0.0b1" has its b at index 5, which leaves "1.0.0"; without a b, find gives npos and
    // substr keeps the whole text.
    return builtIn.substr(0, builtIn.find('b'));
}

std::string FirebaseServiceController::GetAdsInhouseUnlockData() const {
    return RemoteValue("inhouse_unlock").value_or("1_10");
}
std::string FirebaseServiceController::GetAdRewardsData() const {
    return RemoteOrRequired("ad_rewards", "ad_rewards");
}
std::string FirebaseServiceController::GetMissionTargetConfigs() const {
    return RemoteOrRequired("mission_targets", "mission_targets");
}
std::string FirebaseServiceController::GetLuckyWheelRatios() const {
    return RemoteOrRequired("lucky_wheel_ratio", "lucky_wheel_ratio");
}

// A text too short to hold an id is an empty list; a longer one that isn't an id list is refused.
std::vector<std::string> FirebaseServiceController::ReadIds(std::string_view key, bool& valid) const {
    valid = true;
    const std::string text = Backend() ? Backend()->GetString(key).value_or("") : "";
    if (text.size() <= kShortestIdList)
        return {};
    TestIdCollection collection;
    std::string error;
    if (!engine::ParseJson(text, collection, error)) {
        engine::LogWarningF("the remote value \"{}\" is not a list of device ids: {}", key, error);
        valid = false;
        return {};
    }
    return collection.ids;
}

std::vector<std::string> FirebaseServiceController::GetPlayTestIds() const {
    // The flag is dropped, so to the caller a malformed list looks the same as an empty one.
    bool valid = true;
    return ReadIds("test_ids", valid);
}

std::vector<std::string> FirebaseServiceController::GetGameDesignerIds() const {
    bool valid = true;
    return ReadIds("gd_ids", valid);
}

bool FirebaseServiceController::ShouldShowGoodRate() const {
    // Asks the backend whatever the fetch's state; without a backend the answer is false.
    return Backend() && Backend()->GetBoolean("rate_us");
}

std::string FirebaseServiceController::GetTestEnergyBuffRatio() const {
    const std::string text = Backend() ? Backend()->GetString("test_energy_ratio").value_or("") : "";
    // A slash is the one thing checked: "3/7" passes, while "0.4" or an empty text gives "2/5".
    return !text.empty() && text.find('/') != std::string::npos ? text : "2/5";
}

// --- analytics

void FirebaseServiceController::LogCurrency(std::string_view event, std::string_view currency,
                                            std::optional<std::string> source, int amount) {
    // A missing source stops the report; an empty string doesn't.
    if (!source || IsTestDevice() || !gConnections.analytics)
        return;
    namespace a = platform::analytics;
    gConnections.analytics->LogEvent({std::string(event),
                                      {{std::string(a::kVirtualCurrencyName), std::string(currency)},
                                       {std::string(a::kValue), int64_t(amount)},
                                       {std::string(a::kItemName), std::move(*source)}}});
}

void FirebaseServiceController::LogGoldEarn(std::optional<std::string> source, int amount) {
    LogCurrency(platform::analytics::kEarnVirtualCurrency, "gold", std::move(source), amount);
}
void FirebaseServiceController::LogGoldSpend(std::optional<std::string> source, int amount) {
    LogCurrency(platform::analytics::kSpendVirtualCurrency, "gold", std::move(source), amount);
}
void FirebaseServiceController::LogGemEarn(std::optional<std::string> source, int amount) {
    LogCurrency(platform::analytics::kEarnVirtualCurrency, "gem", std::move(source), amount);
}
void FirebaseServiceController::LogGemSpend(std::optional<std::string> source, int amount) {
    LogCurrency(platform::analytics::kSpendVirtualCurrency, "gem", std::move(source), amount);
}

void FirebaseServiceController::LogFirstIAP(std::optional<std::string> source, std::string level) {
    if (!source || IsTestDevice() || !gConnections.analytics)
        return;
    gConnections.analytics->LogEvent(
        {"first_inapp",
         {{std::string(platform::analytics::kLevelName), std::move(level)}, {"source", std::move(*source)}}});
}

// --- remote values for the tables

std::optional<std::string> BackendRemoteValues::Value(std::string_view key) const {
    // The controller is looked up on each call, so this object holds no pointer that could outlive
    // it, and the tables can ask before it exists.
    auto* c = FirebaseServiceController::Instance();
    return c ? c->RemoteValue(key) : std::nullopt;
}

std::vector<std::pair<std::string, std::string>>
BackendRemoteValues::ValuesWithKeyContaining(std::string_view part) const {
    auto* c = FirebaseServiceController::Instance();
    return c ? c->RemoteValuesWithKeyContaining(part) : std::vector<std::pair<std::string, std::string>>{};
}

} // namespace brellow
