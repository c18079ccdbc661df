/*
 * Plays whole launches of the game against a backend the test controls, checking when the splash
 * scene loads, from when remote values count and what each reader falls back to. SetUp puts
 * preferences and text assets into the shared services, Boot builds an engine with its scenes and
 * connects the backend, and Run moves real time on. Between runs a test completes the backend's
 * pending answers, so the order of completions and Run calls is the scenario. TearDown also fails
 * a test that logged an error it had not allowed beforehand.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/scene/load_scene_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/util/services.h"
#include "platform/analytics.h"
#include "platform/backend.h"
#include "platform/preferences.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace brellow;
using platform::DependencyStatus;

namespace {

// A backend whose every answer the test gives, when it wants.
class ScriptedBackend final : public platform::Backend {
public:
    // Each request hands out the future of one of these completers, so the controller waits until
    // the test completes it. A test that leaves one alone plays a server that never answers.
    engine::Completer<DependencyStatus> dependencies;
    engine::Completer<platform::FetchResult> fetch;
    std::map<std::string, std::string> values;  // active
    std::map<std::string, std::string> fetched; // made active by Activate
    int defaultsReplaced = 0, fetches = 0, activations = 0, signOuts = 0;
    // Starts at a value no test expects, so that a check for 0 proves the controller really passed
    // 0.
    double lastCacheAge = -1;
    std::optional<platform::BackendUser> user;

    engine::Future<DependencyStatus> CheckAndFixDependencies() override { return dependencies.GetFuture(); }
    // The given map is dropped and only the call counted: a test learns that the defaults were
    // replaced, not by what. The future is already complete, so the caller is not held up.
    engine::Future<> SetDefaults(std::map<std::string, std::string>) override {
        ++defaultsReplaced;
        engine::Completer<> c;
        c.Complete();
        return c.GetFuture();
    }
    engine::Future<platform::FetchResult> Fetch(double maxCacheAge) override {
        ++fetches;
        lastCacheAge = maxCacheAge;
        return fetch.GetFuture();
    }
    // Merges rather than replaces: a key already active and absent from `fetched` keeps its value.
    // The answer is true even when nothing was fetched.
    engine::Future<bool> Activate() override {
        ++activations;
        for (auto& [k, v] : fetched)
            values[k] = v;
        engine::Completer<bool> c;
        c.Complete(true);
        return c.GetFuture();
    }
    // A missing key gives nullopt and a key with empty text gives an empty string, a difference
    // the reader test needs.
    std::optional<std::string> GetString(std::string_view key) const override {
        auto it = values.find(std::string(key));
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        keys.reserve(values.size());
        for (auto& [k, v] : values)
            keys.push_back(k);
        return keys;
    }
    std::optional<platform::BackendUser> CurrentUser() const override { return user; }
    // No test here completes these three, so a sign-in or a node access would stay pending.
    engine::Completer<platform::SignInResult> signIn;
    engine::Completer<platform::NodeRead> read;
    engine::Completer<std::string> write;
    engine::Future<platform::SignInResult> SignIn(platform::BackendCredential) override {
        return signIn.GetFuture();
    }
    void SignOut() override { ++signOuts; }
    engine::Future<platform::NodeRead> ReadNode(std::string) override { return read.GetFuture(); }
    engine::Future<std::string> WriteNode(std::string, std::string) override { return write.GetFuture(); }
};

class MapAssets final : public TextAssets {
public:
    // The transparent comparer lets Load look up a string_view without first building a string.
    std::map<std::string, std::string, std::less<>> files;
    std::optional<std::string> Load(std::string_view name) const override {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::vector<std::string> List(std::string_view) const override { return {}; }
};

// Global because the engine creates the marker from a scene and the tests hold no pointer to it.
// SetUp zeroes it, so each test counts its own splash loads.
int gSplashLoads = 0;
struct SplashMarker : engine::Component {
    COMPONENT(SplashMarker, engine::Component)
public:
    void Awake() override { ++gSplashLoads; }
};

// The engine is declared after the objects its components use, so it would be destroyed before
// them even without TearDown.
struct StartUp : ::testing::Test {
    platform::MemoryPreferences prefs;
    MapAssets assets;
    ScriptedBackend scripted;
    platform::RecordingAnalytics analytics;
    std::unique_ptr<engine::Engine> engine;
    double now = 0;

    void SetUp() override {
        engine::ResetErrorCounts();
        gSplashLoads = 0;
        assets.files["build_version"] = "1.2.3b45";
        assets.files["skin_data"] = R"({"built":"in"})";
        assets.files["LevelsData/level_1_1"] = "built-in level";
        // The shared services keep pointers into this fixture, which is a new object for each
        // test; TearDown must therefore clear them.
        Services().preferences = &prefs;
        Services().assets = &assets;
    }
    // The engine goes first, while the backend and services its components may still use are
    // connected. The error count is read last, so errors logged during shutdown count too.
    void TearDown() override {
        engine.reset();
        FirebaseServiceController::Connect({});
        ResetServices();
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
    }
    // A fresh run of the game up to its first frame.
    FirebaseServiceController& Boot(platform::Backend& backend, std::string deviceId = "device-7",
                                    bool offline = false) {
        // Destroying the old engine before building the new one keeps the two from existing
        // together; the assignment below alone would build the second while the first still lived.
        engine.reset();
        engine = std::make_unique<engine::Engine>(engine::Engine::Config{});
        now = 0;
        // Must come before the Boot scene loads: the scene creates the controller without
        // arguments, so the connection has to be in place by then.
        FirebaseServiceController::Connect({&backend, &analytics, std::move(deviceId), offline});
        // The scene controller is created ahead of the Firebase controller, which needs it to load
        // the splash.
        engine->RegisterScene("Boot", [](engine::Scene& s) {
            s.CreateRoot("SceneController")->AddComponent<SceneController>();
            s.CreateRoot("Backend")->AddComponent<FirebaseServiceController>();
        });
        engine->RegisterScene("Loading", [](engine::Scene& s) {
            s.CreateRoot("Loading")->AddComponent<LoadSceneController>();
        });
        engine->RegisterScene("Splash",
                              [](engine::Scene& s) { s.CreateRoot("Title")->AddComponent<SplashMarker>(); });
        engine->LoadScene("Boot");
        Run(0.02);
        // The reference points into the current engine, so the next Boot or a reset of the engine
        // ends its life.
        return *FirebaseServiceController::Instance();
    }
    // Runs real time in steps of 20 ms; the game is paused, so only real time counts.
    void Run(double seconds) {
        engine->time().timeScale = 0;
        // The small subtraction keeps rounding from adding a frame. From 0, Run(0.02) ends just
        // below 0.02 and gives one frame, and Run(0.1) gives five. `now` carries over between
        // calls, so successive runs add up until Boot sets it back to 0.
        for (double end = now + seconds - 1e-9; now < end; now += 0.02)
            engine->Frame(0.02);
    }
    // False also when there is no scene controller yet.
    bool Switching() const { return SceneController::Instance() && SceneController::Instance()->switching(); }
};

// Without a backend the splash screen is asked for at once, no remote value ever counts, and the
// 4-second fallback finds the request already made.
TEST_F(StartUp, WithoutABackendTheSplashLoadsAtOnceOnBuiltInTables) {
    // Without this the expected error line would fail the test in TearDown.
    engine::AllowError("Could not resolve all Firebase dependencies: UnavailableMissing");
    platform::UnavailableBackend none;
    auto& c = Boot(none);
    EXPECT_TRUE(c.hasLoadSplash);
    EXPECT_TRUE(Switching());
    EXPECT_EQ(c.firebaseAuth, nullptr);
    // Six seconds reach past the 4-second fallback, so a count of one shows that it did not load
    // the splash again.
    Run(6);
    EXPECT_EQ(gSplashLoads, 1);
    EXPECT_NE(engine->FindScene("Splash"), nullptr);
    EXPECT_FALSE(c.hasCompleteInitFirebase);
    EXPECT_EQ(c.GetSkinData(), R"({"built":"in"})");
    EXPECT_FALSE(BackendRemoteValues().Value("skin_data"));
}

// The failed check is an error on a device whose backend can't run, but only news in a run that is
// offline by choice: the same line either way, and the splash loads at once in both.
TEST_F(StartUp, AFailedDependencyCheckIsAnErrorUnlessTheRunIsOffline) {
    const std::string line = "Could not resolve all Firebase dependencies: UnavailableMissing";
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "a device without the backend");
        std::vector<std::pair<engine::LogLevel, std::string>> lines;
        // Cleared in each pass, or the error of the first would be counted in the second.
        engine::ResetErrorCounts();
        engine::SetLogSink([&lines](engine::LogLevel l, const std::string& m) { lines.emplace_back(l, m); });
        platform::UnavailableBackend none;
        auto& c = Boot(none, "device-7", offline);
        // The sink refers to `lines`, which ends with this pass, so it has to be removed before
        // then.
        engine::SetLogSink({});
        EXPECT_TRUE(c.hasLoadSplash);
        const auto said = std::find_if(lines.begin(), lines.end(), [&](auto& l) { return l.second == line; });
        // Stops here when the line was never logged, since the next check reads through `said`.
        ASSERT_NE(said, lines.end());
        EXPECT_EQ(said->first, offline ? engine::LogLevel::Info : engine::LogLevel::Error);
        EXPECT_EQ(engine::UnexpectedErrorCount(), offline ? 0 : 1);
    }
    engine::ResetErrorCounts(); // the error above was this test's own
}

// A fetch that ends after 4 s: the splash loads at 4 s and not again; remote values count from the
// moment the fetch ends without error, and the test-device check runs half a second later.
TEST_F(StartUp, ALateFetchFindsTheSplashAlreadyLoadingAndCountsFromThen) {
    // These stay invisible to readers until Activate copies them. "device-7" is Boot's default
    // device id, so the list names this device.
    scripted.fetched = {{"skin_data", R"({"remote":1})"}, {"test_ids", R"({"ids":["device-7"]})"}};
    auto& c = Boot(scripted);
    scripted.dependencies.Complete(DependencyStatus::Available);
    Run(0.1);
    EXPECT_EQ(scripted.fetches, 1);
    EXPECT_EQ(scripted.lastCacheAge, 0);
    EXPECT_EQ(c.firebaseAuth, &scripted);
    // Boot's frame, 0.1 and 3.8 make 3.92 s, just short of the fallback; the next 0.2 takes it to
    // 4.12 s.
    Run(3.8);
    EXPECT_FALSE(c.hasLoadSplash);
    Run(0.2);
    EXPECT_TRUE(c.hasLoadSplash) << "the fallback at 4 s";
    EXPECT_EQ(c.GetSkinData(), R"({"built":"in"})");

    Run(1);
    // An empty result carries no error, which makes this a successful fetch, at about 5.1 s.
    scripted.fetch.Complete({});
    Run(0.1);
    EXPECT_TRUE(c.hasCompleteInitFirebase);
    EXPECT_EQ(scripted.activations, 1);
    EXPECT_EQ(c.GetSkinData(), R"({"remote":1})");
    EXPECT_EQ(BackendRemoteValues().Value("skin_data"), R"({"remote":1})");
    EXPECT_FALSE(FirebaseServiceController::isTester) << "the check waits 0.5 s";
    // Together with the 0.1 s above this is 0.6 s after the fetch, past the half-second wait.
    Run(0.5);
    EXPECT_TRUE(FirebaseServiceController::isTester);
    EXPECT_TRUE(FirebaseServiceController::IsTestDevice());
    // Leaves time for a second splash load to show up, had the end of the fetch asked for one.
    Run(4);
    EXPECT_EQ(gSplashLoads, 1);
}

TEST_F(StartUp, AFailedFetchLoadsTheSplashAndRunsOnBuiltInTables) {
    engine::AllowError("cant fetch remote config");
    engine::AllowError("server unreachable");
    // Put straight into the active values, as if an earlier run had activated them. The id list
    // names this device, so the test-device check would set isTester if it ran.
    scripted.values = {{"skin_data", "stale"}, {"test_ids", R"({"ids":["device-7"]})"}};
    auto& c = Boot(scripted);
    scripted.dependencies.Complete(DependencyStatus::Available);
    Run(0.5);
    scripted.fetch.Complete({"server unreachable"});
    // Only about 0.6 s have passed since Boot, so the splash comes from the failure and not from
    // the 4-second fallback.
    Run(0.1);
    EXPECT_TRUE(c.hasLoadSplash);
    EXPECT_FALSE(c.hasCompleteInitFirebase);
    EXPECT_EQ(c.GetSkinData(), R"({"built":"in"})") << "values of an earlier run don't count";
    Run(1);
    EXPECT_FALSE(FirebaseServiceController::isTester) << "no test-device check";
    EXPECT_EQ(scripted.activations, 0);
}

// The in-app defaults are emptied once per build: a second start with the same build text leaves them.
TEST_F(StartUp, ANewBuildEmptiesTheDefaultsOnce) {
    for (int run = 0; run < 2; ++run) {
        // A new backend starts its counter at 0 in each pass, while `prefs` belongs to the fixture
        // and carries the stored build text into the second.
        ScriptedBackend backend;
        Boot(backend);
        backend.dependencies.Complete(DependencyStatus::Available);
        Run(0.1);
        EXPECT_EQ(backend.defaultsReplaced, run == 0 ? 1 : 0) << "run " << run;
        // The whole text is stored, with the part from the "b" on, so a change in that part alone
        // also makes a new build.
        EXPECT_EQ(prefs.GetString("firebase_cache_ver"), "1.2.3b45");
        // The controller uses `backend`, which ends with this pass, so the engine has to go first.
        engine.reset();
    }
}

TEST_F(StartUp, ReadersAndTheirFallbacks) {
    scripted.fetched = {{"skin_data", ""},       {"inhouse_unlock", "2_5"},  {"gd_ids", "{}"},
                        {"rate_us", "true"},     {"test_energy_ratio", "3"}, {"level_1_1", "remote level"},
                        {"level_1_2", "another"}};
    auto& c = Boot(scripted);
    // The version ends before the "b", so "1.2.3b45" gives "1.2.3"; a text without one is returned
    // whole. The asset is read anew on each call, which is why the edits below take effect at
    // once.
    EXPECT_EQ(c.GetVersion(), "1.2.3");
    assets.files["build_version"] = "1.2.3";
    EXPECT_EQ(c.GetVersion(), "1.2.3");
    assets.files["build_version"] = "\"4.5b6\"\n"; // the table folder holds it as a JSON string
    EXPECT_EQ(c.GetVersion(), "4.5");
    // No remote value counts yet, so this is the built-in fallback; after the fetch the same call
    // gives "2_5".
    EXPECT_EQ(c.GetAdsInhouseUnlockData(), "1_10");
    EXPECT_EQ(c.UserId(), "Not_Logged_In_Device");

    scripted.dependencies.Complete(DependencyStatus::Available);
    Run(0.1);
    scripted.fetch.Complete({});
    Run(0.1);
    EXPECT_EQ(c.GetSkinData(), R"({"built":"in"})") << "an empty value counts as absent";
    EXPECT_EQ(c.GetAdsInhouseUnlockData(), "2_5");
    EXPECT_EQ(c.GetLevelData("level_1_1"), "remote level");
    EXPECT_TRUE(c.GetGameDesignerIds().empty()) << "4 characters or fewer hold no ids";
    EXPECT_TRUE(c.ShouldShowGoodRate());
    // The remote text is a code and not the ratio itself: "3" stands for "2/5".
    EXPECT_EQ(c.GetTestEnergyBuffRatio(), "2/5");
    EXPECT_FALSE(c.GetMarketData()) << "no asset, no value";
    // Only remote keys are searched: level_1_1 and level_1_2 match, and the second counts though
    // no asset exists for it.
    EXPECT_EQ(BackendRemoteValues().ValuesWithKeyContaining("level_").size(), 2u);

    // Set directly, with no sign-in, to show that UserId follows this field.
    c.firebaseUser = platform::BackendUser{"u-42", "Ana"};
    EXPECT_EQ(c.UserId(), "u-42");
    c.SignOutAuth();
    EXPECT_EQ(scripted.signOuts, 1);
}

// An id list that doesn't parse stops the check there: "test_ids" is read first.
TEST_F(StartUp, ABrokenIdListStopsTheTestDeviceCheck) {
    // At 17 characters the second text is too long for the rule that short lists hold no ids, so
    // it reaches the parser.
    scripted.fetched = {{"test_ids", R"({"ids":["device-7"]})"}, {"gd_ids", "not a list at all"}};
    Boot(scripted);
    scripted.dependencies.Complete(DependencyStatus::Available);
    scripted.fetch.Complete({});
    Run(1);
    // What the first list set stays set when the second fails.
    EXPECT_TRUE(FirebaseServiceController::isTester);
    EXPECT_FALSE(FirebaseServiceController::isGD);
}

// Currency reports need a source (an empty one is sent) and stay off test devices.
TEST_F(StartUp, CurrencyReportsAndTheirGate) {
    Boot(scripted);
    // An amount of 0 is still reported.
    FirebaseServiceController::LogGoldEarn("level", 0);
    FirebaseServiceController::LogGemSpend("", 5);
    // No source at all, unlike the empty one above, so nothing is sent: four calls give three
    // events.
    FirebaseServiceController::LogGoldSpend(std::nullopt, 9);
    FirebaseServiceController::LogFirstIAP("shop", "1_4");
    ASSERT_EQ(analytics.events().size(), 3u);
    const auto& earn = analytics.events()[0];
    EXPECT_EQ(earn.name, "earn_virtual_currency");
    ASSERT_EQ(earn.parameters.size(), 3u);
    EXPECT_EQ(earn.parameters[0],
              (platform::AnalyticsParameter{"virtual_currency_name", std::string("gold")}));
    // The amount has to be a 64-bit integer; the comparison covers the type as well as the number.
    EXPECT_EQ(earn.parameters[1], (platform::AnalyticsParameter{"value", int64_t(0)}));
    EXPECT_EQ(earn.parameters[2], (platform::AnalyticsParameter{"item_name", std::string("level")}));
    const auto& spend = analytics.events()[1];
    EXPECT_EQ(spend.name, "spend_virtual_currency");
    EXPECT_EQ(spend.Text("virtual_currency_name"), "gem");
    // Presence is checked apart from the text, to prove that the empty source is really sent.
    EXPECT_TRUE(spend.Has("item_name"));
    EXPECT_EQ(spend.Text("item_name"), "");
    EXPECT_EQ(analytics.events()[2].name, "first_inapp");
    EXPECT_EQ(analytics.events()[2].Text("level_name"), "1_4");

    // One of the two flags is enough to stop the report, so the count stays at three.
    FirebaseServiceController::isGD = true;
    FirebaseServiceController::LogGemEarn("IAP", 100);
    EXPECT_EQ(analytics.events().size(), 3u);
}

} // namespace
