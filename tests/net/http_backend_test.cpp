// The HTTP backend against the local server: remote values, sign-in and cloud nodes, analytics, and the
// backend client's readers taking what the server holds.
#include "foundation/scene/load_scene_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/util/services.h"
#include "net_fixture.h"
#include "platform/files.h"
#include "platform/http_backend.h"
#include "platform/preferences.h"
#include "services/backend/firebase_service_controller.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;
using net_test::WriteText;
using platform::BackendCredential;
using platform::DependencyStatus;
using platform::SignInResult;

namespace {

// Runs the HTTP backend over real requests to a local server, pumping engine frames by hand until
// each Future completes. The fixture gives each test its own server, client and player folder.
// Open builds backends over them, so a second backend in the same test finds what an earlier one
// activated, as the next run of the game would. Remote changes what the server hands out, and
// SignIn fetches a social token from the server before giving it to the backend. The last tests go
// beyond the backend itself, to batched analytics and to the service controller's readers of
// hotels, levels and test devices.
struct HttpBackendTest : net_test::EngineFixture {
    std::unique_ptr<net_test::ServerFixture> server;
    std::unique_ptr<platform::HttpClient> http;
    std::filesystem::path player;

    void SetUp() override {
        EngineFixture::SetUp();
        server = std::make_unique<net_test::ServerFixture>("backend");
        http = platform::OpenHttpClient();
        player = net_test::FreshFolder("player");
    }
    void TearDown() override {
        // The client goes first: destroying it abandons requests still running, so none outlives
        // the engine whose frames complete its Future, or the server it talks to.
        http.reset();
        EngineFixture::TearDown();
        server.reset();
        std::filesystem::remove_all(player);
    }
    // An empty `url` means the fixture's own server. Each backend has its own signed-in user, but
    // all share one remote.json in the player folder.
    std::unique_ptr<platform::HttpBackend> Open(const std::string& url = {}) {
        return std::make_unique<platform::HttpBackend>(
            *http,
            platform::HttpBackendOptions{url.empty() ? server->Address() : url, player / "remote.json", 2});
    }
    // The file name without its extension becomes the key and the text its value: rate_us.txt is
    // read as rate_us. Writing the same name again replaces the value, which is how a test changes
    // the server between two fetches.
    void Remote(const std::string& file, const std::string& text) {
        WriteText(server->folder / "remote" / file, text);
    }
    template <class T>
    T Await(engine::Future<T> f) {
        // On a time-out this records a failure and the line below gives a default T, so the test
        // still reaches its clean-up instead of reading a value that isn't there.
        EXPECT_TRUE(Pump(f));
        return f.Ready() ? f.Value() : T{};
    }
    // A social access token of `account` from the server's sign-in sheet.
    std::string AccessToken(const std::string& account) {
        // A blocking client of its own, so fetching the token needs no frames and doesn't depend
        // on the client under test.
        httplib::Client c("127.0.0.1", server->server->port());
        auto res = c.Post("/v1/social/login", Json{{"account", account}}.dump(), "application/json");
        return Json::parse(res->body)["accessToken"];
    }
    // Trades a fresh access token for a sign-in; `backend` stays signed in as that user
    // afterwards, which the node calls rely on.
    platform::BackendUser SignIn(platform::Backend& backend, const std::string& account) {
        auto result =
            Await(backend.SignIn({BackendCredential::Kind::SocialToken, AccessToken(account), {}, {}}));
        EXPECT_EQ(result.outcome, SignInResult::Outcome::Succeeded) << result.error;
        return result.user;
    }
};

// The server's loopback address is accepted, plain HTTP to another host is reported as invalid,
// and options without an address as missing.
TEST_F(HttpBackendTest, NeedsAnAllowedAddress) {
    EXPECT_EQ(Await(Open()->CheckAndFixDependencies()), DependencyStatus::Available);
    EXPECT_EQ(Await(Open("http://example.com")->CheckAndFixDependencies()),
              DependencyStatus::UnavailableInvalid);
    platform::HttpBackend none(*http, {});
    EXPECT_EQ(Await(none.CheckAndFixDependencies()), DependencyStatus::UnavailableMissing);
}

// Fetched values are read only once activated; the next run reads them until its own activation.
TEST_F(HttpBackendTest, RemoteValuesAreFetchedActivatedAndKeptForTheNextRun) {
    Remote("skin_data.json", R"({"v":1})");
    Remote("rate_us.txt", "yes\n");
    {
        // The block ends the first run. Its backend is destroyed there, so `next` can know the old
        // values only through the player folder.
        auto backend = Open();
        EXPECT_TRUE(Pump(backend->SetDefaults({{"inhouse_unlock", "3_4"}})));
        EXPECT_TRUE(Await(backend->Fetch(0)).ok());
        EXPECT_EQ(backend->GetString("skin_data"), std::nullopt) << "not yet activated";
        EXPECT_TRUE(Await(backend->Activate()));
        // Activate tells whether it put new values in place; without another fetch in between, the
        // second call has none.
        EXPECT_FALSE(Await(backend->Activate())) << "nothing new";
        EXPECT_EQ(backend->GetString("skin_data"), R"({"v":1})");
        EXPECT_TRUE(backend->GetBoolean("rate_us"));
        EXPECT_EQ(backend->GetString("inhouse_unlock"), "3_4")
            << "a default stands for a key the server lacks";
        // Keys joins defaults and fetched values in sorted order: inhouse_unlock comes from the
        // defaults alone, the other two from the server.
        EXPECT_EQ(backend->Keys(), (std::vector<std::string>{"inhouse_unlock", "rate_us", "skin_data"}));
    }
    // The server now holds 2 while the player folder holds 1. `next` reads 1 from the folder,
    // still 1 after its fetch, and 2 only after Activate.
    Remote("skin_data.json", R"({"v":2})");
    auto next = Open();
    EXPECT_EQ(next->GetString("skin_data"), R"({"v":1})") << "the last run's activation";
    EXPECT_TRUE(Await(next->Fetch(0)).ok());
    EXPECT_EQ(next->GetString("skin_data"), R"({"v":1})");
    Await(next->Activate());
    EXPECT_EQ(next->GetString("skin_data"), R"({"v":2})");
}

// A server that is down or answers rubbish fails the fetch and keeps the values already held.
TEST_F(HttpBackendTest, AFailedFetchKeepsWhatIsActive) {
    Remote("skin_data.json", "kept");
    {
        auto backend = Open();
        Await(backend->Fetch(0));
        Await(backend->Activate());
    }
    httplib::Server rubbish;
    rubbish.Get("/v1/config", [](const httplib::Request&, httplib::Response& res) {
        // The reply has status 200 but its JSON is cut off, so the failure has to come from
        // reading the body, not from the status.
        res.set_content("{\"values\": [1, 2", "application/json");
    });
    rubbish.set_keep_alive_max_count(1);
    // Binding on this thread makes the port known before the accepting thread starts.
    const int port = rubbish.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { rubbish.listen_after_bind(); });
    const std::string rubbishUrl = "http://127.0.0.1:" + std::to_string(port);
    const std::string downUrl = server->Address();
    server->server->Stop();
    for (const std::string& url : {downUrl, rubbishUrl}) {
        auto backend = Open(url);
        auto result = Await(backend->Fetch(0));
        EXPECT_FALSE(result.ok()) << url;
        // A failed fetch must leave nothing to activate; true here would mean that part of a bad
        // reply was about to replace the kept value.
        EXPECT_FALSE(Await(backend->Activate())) << url;
        EXPECT_EQ(backend->GetString("skin_data"), "kept") << url;
    }
    // listen_after_bind returns only once the server is stopped, so join has to come second.
    rubbish.stop();
    thread.join();
    EXPECT_LT(longestFrame, 0.05);
}

// The idToken opens the user's own node only; signing out forgets it.
TEST_F(HttpBackendTest, CloudNodesAsTheSignedInUser) {
    auto alice = Open(), bob = Open();
    EXPECT_FALSE(Await(alice->ReadNode("anyone")).ok()) << "nobody signed in";
    const auto a = SignIn(*alice, "tester-a");
    const auto b = SignIn(*bob, "tester-b");
    EXPECT_EQ(alice->CurrentUser()->userId, a.userId);
    EXPECT_EQ(a.displayName, "Tester A");

    // A user without a node gets a successful read with no value, which a caller can tell from a
    // read that failed.
    auto empty = Await(alice->ReadNode(a.userId));
    EXPECT_TRUE(empty.ok()) << empty.error;
    EXPECT_EQ(empty.value, std::nullopt);
    EXPECT_EQ(Await(alice->WriteNode(a.userId, R"({"gem":20})")), "");
    EXPECT_EQ(Await(alice->ReadNode(a.userId)).value, R"({"gem":20})");

    // Bob's own sign-in is valid, so the refusal is about whose node it is. Alice's read below
    // shows that her record is unchanged.
    EXPECT_NE(Await(bob->WriteNode(a.userId, R"({"gem":0})")), "") << "another user's node";
    EXPECT_FALSE(Await(bob->ReadNode(a.userId)).ok());
    EXPECT_EQ(Await(alice->ReadNode(a.userId)).value, R"({"gem":20})");

    alice->SignOut();
    EXPECT_EQ(alice->CurrentUser(), std::nullopt);
    EXPECT_FALSE(Await(alice->ReadNode(a.userId)).ok());
    auto refused = Await(alice->SignIn({BackendCredential::Kind::SocialToken, "not a token", {}, {}}));
    EXPECT_EQ(refused.outcome, SignInResult::Outcome::Failed);
    EXPECT_EQ(alice->CurrentUser(), std::nullopt);
    (void)b;
}

// Events go to the log at once and to the server in batches; the rows are what was logged.
TEST_F(HttpBackendTest, AnalyticsArePostedInBatches) {
    // Two events fill a batch and a part-filled one waits half a second. The first event is still
    // unsent after 0.2 s, the second fills the batch, and the third goes alone within the last 0.8
    // s.
    platform::HttpAnalytics analytics(*http, server->Address(), "device-9", 2, 0.5);
    auto rows = [&] { return server->server->AnalyticsEvents(); };
    analytics.LogEvent(
        {"earn_virtual_currency", {{"virtual_currency_name", std::string("gem")}, {"value", int64_t(20)}}});
    PumpFor(0.2);
    EXPECT_TRUE(rows().empty()) << "a batch of one waits";
    analytics.LogEvent({"level_start", {{"level_name", std::string("1_3")}}});
    PumpFor(0.3);
    analytics.LogEvent({"tutorial_complete", {}});
    PumpFor(0.8);
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          R"(device-9 earn_virtual_currency {"value":20,"virtual_currency_name":"gem"})",
                          R"(device-9 level_start {"level_name":"1_3"})",
                          "device-9 tutorial_complete {}",
                      }))
        << "a full batch at once, the rest after its time";
}

// Built-in texts held in memory, looked up by their whole name, folder included; an unknown name
// gives nullopt.
class MapAssets final : public brellow::TextAssets {
public:
    // std::less<> lets find take the string_view directly, without building a string.
    std::map<std::string, std::string, std::less<>> files;
    std::optional<std::string> Load(std::string_view name) const override {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::vector<std::string> List(std::string_view) const override { return {}; }
};

// What the server's remote folder holds reaches the game's readers: a hotel table, a level, test_ids.
TEST_F(HttpBackendTest, TheBackendClientReadsTheServersValues) {
    // hotel_2 and level_1_4 exist both built in and on the server, hotel_3 only built in. The
    // reads after the fetch thus show that the remote text wins and that the built-in one stands
    // in where the server has none.
    Remote("hotel_2.json", R"({"hotel": "remote"})");
    Remote("level_1_4.json", R"({"level": "remote"})");
    Remote("test_ids.json", R"({"ids": ["device 7/ä"]})");
    platform::MemoryPreferences prefs;
    MapAssets assets;
    assets.files["build_version"] = "1.0.0b1";
    assets.files["HotelsData/hotel_2"] = R"({"hotel": "built-in"})";
    assets.files["HotelsData/hotel_3"] = R"({"hotel": "built-in 3"})";
    assets.files["LevelsData/level_1_4"] = "built-in";
    brellow::Services().preferences = &prefs;
    brellow::Services().assets = &assets;
    auto backend = Open();
    brellow::FirebaseServiceController::Connect({backend.get(), nullptr, "device 7/ä"});
    engine->RegisterScene("Boot", [](engine::Scene& s) {
        s.CreateRoot("SceneController")->AddComponent<brellow::SceneController>();
        s.CreateRoot("Backend")->AddComponent<brellow::FirebaseServiceController>();
    });
    engine->RegisterScene("Loading", [](engine::Scene& s) {
        s.CreateRoot("Loading")->AddComponent<brellow::LoadSceneController>();
    });
    engine->RegisterScene("Splash", [](engine::Scene& s) { s.CreateRoot("Title"); });
    engine->LoadScene("Boot");
    engine->Frame(0.02);
    auto& c = *brellow::FirebaseServiceController::Instance();
    EXPECT_EQ(c.GetHotelData("hotel_2"), R"({"hotel": "built-in"})") << "before the fetch";
    // Replies arrive in real time while a frame counts 0.02 s of game time, hence the short sleep.
    // The limit of 500 frames turns a missing reply into a failed assertion instead of a hang.
    for (int i = 0; i < 500 && !c.hasCompleteInitFirebase; ++i) {
        engine->Frame(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(c.hasCompleteInitFirebase);
    EXPECT_EQ(c.GetHotelData("hotel_2"), R"({"hotel": "remote"})");
    EXPECT_EQ(c.GetHotelData("hotel_3"), R"({"hotel": "built-in 3"})");
    EXPECT_EQ(c.GetLevelData("level_1_4"), R"({"level": "remote"})");
    EXPECT_EQ(brellow::BackendRemoteValues().Value("hotel_2"), R"({"hotel": "remote"})");
    for (int i = 0; i < 40; ++i)
        engine->Frame(0.02); // the test-device check waits half a second
    EXPECT_TRUE(brellow::FirebaseServiceController::IsTester());
    // The engine goes first, while the backend and services its components use are still
    // connected. The services then drop their pointers to `prefs` and `assets`, which die with
    // this test.
    engine.reset();
    brellow::FirebaseServiceController::Connect({});
    brellow::ResetServices();
}

} // namespace
