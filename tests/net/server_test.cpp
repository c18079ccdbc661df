// The local server over real HTTP on loopback.
#include "net_fixture.h"
#include "server/store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <thread>

using Json = nlohmann::json;
using net_test::WriteText;

namespace {

// Sends real HTTP requests to a local server started afresh for each test, and checks both the
// replies and what the server leaves on disk. Tests set the server up by writing files into its
// folder, mostly while it is already running, and then post to it through the shared blocking
// client. PostJson checks the status and reads the reply, and SignIn chains the two calls that
// turn an account into a user id and an idToken. DatabaseBytes, Rows and the fixture's log show
// what was stored or logged, which the replies alone can't tell.
struct Server : ::testing::Test {
    net_test::ServerFixture fixture{"server"};
    // Declared after `fixture` because members are initialised in order and the port is known only
    // once the server has started.
    httplib::Client client{"127.0.0.1", fixture.server->port()};

    httplib::Result Post(const std::string& path, const std::string& body, const httplib::Headers& h = {}) {
        return client.Post(path.c_str(), h, body, "application/json");
    }
    // For calls whose reply matters. A wrong status is recorded but the body is still returned, so
    // error replies can be read too; without a connection the result is a null Json.
    Json PostJson(const std::string& path, const Json& body, int expectStatus = 200) {
        auto res = Post(path, body.dump());
        EXPECT_TRUE(res);
        if (!res)
            return {};
        EXPECT_EQ(res->status, expectStatus) << path << ": " << res->body;
        // The last argument turns exceptions off: a body that isn't JSON gives a discarded value,
        // and the test fails in its own comparison.
        return Json::parse(res->body, nullptr, false);
    }
    // A social sign-in of `account`: its user id and idToken.
    std::pair<std::string, std::string> SignIn(const std::string& account) {
        // The login gives an access token that is good only for signing in. The second call trades
        // it for the idToken that opens the user's node.
        const Json login = PostJson("/v1/social/login", {{"account", account}});
        const Json user = PostJson("/v1/auth/signin", {{"kind", "social"}, {"token", login["accessToken"]}});
        return {user["userId"].get<std::string>(), user["idToken"].get<std::string>()};
    }
    static httplib::Headers Bearer(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }
    // The database's files as they are on disk.
    std::string DatabaseBytes() {
        std::string bytes;
        // With write-ahead logging SQLite keeps recent commits in the -wal file until a
        // checkpoint, so searching the main file alone could miss the newest rows.
        for (const char* file : {"server.sqlite", "server.sqlite-wal"}) {
            std::ifstream db(fixture.folder / file, std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(db), {});
        }
        return bytes;
    }
    // The rows of `sql` in the server's database, each as one text.
    std::vector<std::string> Rows(const char* sql) {
        sqlite3* db = nullptr;
        std::vector<std::string> rows;
        // A second connection beside the server's own, read-only so that looking can't change what
        // is tested.
        sqlite3_open_v2((fixture.folder / "server.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // sqlite3_exec takes a plain function pointer, so the lambda captures nothing and receives
        // `rows` through the void pointer.
        sqlite3_exec(
            db, sql,
            [](void* out, int n, char** values, char**) {
                std::string row;
                for (int i = 0; i < n; ++i)
                    row += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
                static_cast<std::vector<std::string>*>(out)->push_back(row);
                // Zero tells SQLite to go on to the next row; another value would stop the query.
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        return rows;
    }
};

// The key is the file name without its extension, and a file with no extension counts too. The
// line end after a value is dropped, \n as well as \r\n, and a name that begins with a dot is
// skipped.
TEST_F(Server, RemoteValuesAreTheFilesOfItsRemoteFolder) {
    WriteText(fixture.folder / "remote" / "hotel_2.json", "{\"hotel\": 2}\n");
    WriteText(fixture.folder / "remote" / "rate_us.txt", "true\r\n");
    WriteText(fixture.folder / "remote" / "inhouse_unlock", "2_5");
    WriteText(fixture.folder / "remote" / ".hidden", "no");
    auto res = client.Get("/v1/config");
    ASSERT_TRUE(res);
    EXPECT_EQ(
        Json::parse(res->body),
        (Json{{"values", {{"hotel_2", "{\"hotel\": 2}"}, {"rate_us", "true"}, {"inhouse_unlock", "2_5"}}}}));
}

// A node is read and written only with its own user's idToken.
TEST_F(Server, ACloudNodeBelongsToItsUserAlone) {
    auto [alice, aliceToken] = SignIn("tester-a");
    auto [bob, bobToken] = SignIn("tester-b");
    ASSERT_NE(alice, bob);
    EXPECT_EQ(SignIn("tester-a").first, alice) << "the same account is the same user";

    // Nothing has been written yet, so the reply is 204 without a body, not an error.
    auto empty = client.Get(("/v1/db/" + alice).c_str(), Bearer(aliceToken));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 204);
    auto put =
        client.Put(("/v1/db/" + alice).c_str(), Bearer(aliceToken), R"({"gem":7})", "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 204);
    auto read = client.Get(("/v1/db/" + alice).c_str(), Bearer(aliceToken));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);
    EXPECT_EQ(read->body, R"({"gem":7})");

    // 403 means the server knows the caller but the node is someone else's; 401 means it got no
    // idToken it can accept. A social access token falls under 401 because it isn't an idToken,
    // and so does a valid idToken sent without the word Bearer.
    struct Case {
        const char* what;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"another user's token", Bearer(bobToken), 403},
        {"no token", {}, 401},
        {"a made-up token", Bearer(std::string(64, 'a')), 401},
        {"a social access token",
         Bearer(PostJson("/v1/social/login", {{"account", "tester-a"}})["accessToken"]), 401},
        {"not a bearer", {{"Authorization", aliceToken}}, 401},
    };
    for (auto& c : cases) {
        auto r = client.Get(("/v1/db/" + alice).c_str(), c.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << "read with " << c.what;
        // A refusal must not carry a piece of the record either.
        EXPECT_EQ(r->body.find("gem"), std::string::npos) << c.what;
        // Writes 0 where the stored record has 7, so that a write which got through would show in
        // the last read.
        auto w = client.Put(("/v1/db/" + alice).c_str(), c.headers, R"({"gem":0})", "application/json");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->status, c.status) << "write with " << c.what;
    }
    read = client.Get(("/v1/db/" + alice).c_str(), Bearer(aliceToken));
    EXPECT_EQ(read->body, R"({"gem":7})") << "no refused write got through";
}

// Progress is the sum over the hotels. [30,6] makes 36, so [35,0] with 35 is refused although its
// first hotel is further on. A second record with 36 replaces the first, and [31,6] with 37
// replaces that.
TEST_F(Server, ACloudCopyFurtherOnIsNeverReplacedByOneBehind) {
    auto [user, token] = SignIn("tester-c");
    auto put = [&](const char* record) {
        auto r = client.Put(("/v1/db/" + user).c_str(), Bearer(token), record, "application/json");
        // 0 stands for no reply, which matches none of the expected statuses.
        return r ? r->status : 0;
    };
    EXPECT_EQ(put(R"({"levelsDoneByHotel":[30,6],"gem":1})"), 204);
    EXPECT_EQ(put(R"({"levelsDoneByHotel":[35,0],"gem":2})"), 409) << "35 levels done is behind 36";
    // After the 409 the node still holds the whole first record, gem included; the two are not
    // merged.
    EXPECT_EQ(client.Get(("/v1/db/" + user).c_str(), Bearer(token))->body,
              R"({"levelsDoneByHotel":[30,6],"gem":1})");
    EXPECT_EQ(put(R"({"levelsDoneByHotel":[30,6],"gem":3})"), 204) << "as far on";
    EXPECT_EQ(put(R"({"levelsDoneByHotel":[31,6],"gem":4})"), 204);
}

TEST_F(Server, RequestsThatCantBeReadGet400) {
    auto [user, token] = SignIn("tester-c");
    // The rows cover text that isn't JSON, a value of the wrong type, an unknown kind, an array in
    // place of an object, a nonce that is too short, an event without a name, and missing fields.
    const std::pair<const char*, const char*> bad[] = {
        {"/v1/social/login", "{not json"},
        {"/v1/social/login", R"({"account": 5})"},
        {"/v1/auth/signin", R"({"kind": "magic"})"},
        {"/v1/auth/signin", "[]"},
        {"/v1/apple/login", R"({"account": "tester-a", "nonce": "short"})"},
        {"/v1/analytics", R"({"deviceId": "d", "events": [{"params": {}}]})"},
        {"/v1/analytics", R"({"events": []})"},
        {"/api/user/event", "rubbish"},
        {"/api/giftcodev2/check", R"({"appId": "a"})"},
    };
    for (auto& [path, body] : bad) {
        auto res = Post(path, body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << path << " " << body;
        // The refusal is itself JSON with an `error` field, so a client can read it like other
        // replies.
        EXPECT_TRUE(Json::parse(res->body, nullptr, false).contains("error")) << path;
    }
    auto put = client.Put(("/v1/db/" + user).c_str(), Bearer(token), "{cut", "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 400);
    // 204 means there is still no node: the cut-off record was refused before it was stored.
    EXPECT_EQ(client.Get(("/v1/db/" + user).c_str(), Bearer(token))->status, 204);
}

// These bodies are well formed, so the answer is 401 for an unknown token or account, not the 400
// of a request that can't be read.
TEST_F(Server, SignInRefusesCredentialsItDidNotIssue) {
    EXPECT_EQ(Post("/v1/auth/signin", R"({"kind": "social", "token": "guess"})")->status, 401);
    EXPECT_EQ(Post("/v1/social/login", R"({"account": "nobody"})")->status, 401);
}

// The identity token binds the nonce's digest: only its raw nonce signs in, and only once.
TEST_F(Server, AppleSignInChecksTheNonceAndIsUsedOnce) {
    const std::string rawNonce = "a raw nonce of the device";
    // Only the SHA-256 digest of the nonce goes out at login; the raw text is first shown at
    // sign-in, where the server can hash it and compare.
    const Json apple = PostJson("/v1/apple/login",
                                {{"account", "tester-d"}, {"nonce", brellow_server::Sha256Hex(rawNonce)}});
    // Keeps the identity token fixed and varies nonce and code, so each call tests one of them.
    auto signIn = [&](const std::string& nonce, const std::string& code) {
        return Post("/v1/auth/signin", Json{{"kind", "apple"},
                                            {"identityToken", apple["identityToken"]},
                                            {"authorizationCode", code},
                                            {"rawNonce", nonce}}
                                           .dump())
            ->status;
    };
    // The two refused attempts must not use up the credential, or the correct one after them would
    // fail as well.
    EXPECT_EQ(signIn("another nonce", apple["authorizationCode"]), 401);
    EXPECT_EQ(signIn(rawNonce, "a made-up code"), 401);
    EXPECT_EQ(signIn(rawNonce, apple["authorizationCode"]), 200);
    EXPECT_EQ(signIn(rawNonce, apple["authorizationCode"]), 401) << "used once";

    // The state is asked for by the user id from the Apple login, not by the account name.
    EXPECT_EQ(PostJson("/v1/apple/state", {{"userId", apple["userId"]}})["state"], "Authorized");
    EXPECT_EQ(PostJson("/v1/apple/state", {{"userId", "someone else"}})["state"], "NotFound");
}

TEST_F(Server, AccountsAreTheBuiltInTestersAndThoseOfItsFile) {
    // Written after the server has started, and still found by the request below, so the file
    // isn't read only at start.
    WriteText(fixture.folder / "accounts.json",
              R"({"accounts": [{"id": "qa-7", "displayName": "QA Seven", "appleState": "Revoked"}]})");
    const Json accounts = Json::parse(client.Get("/v1/social/accounts")->body)["accounts"];
    // Four built-in testers plus the one from the file, which comes last. Its appleState doesn't
    // appear in this list but decides the answer to the state request below.
    ASSERT_EQ(accounts.size(), 5u);
    EXPECT_EQ(accounts[0], (Json{{"id", "tester-a"}, {"displayName", "Tester A"}}));
    EXPECT_EQ(accounts[4], (Json{{"id", "qa-7"}, {"displayName", "QA Seven"}}));
    const Json apple = PostJson("/v1/apple/login", {{"account", "qa-7"}, {"nonce", std::string(64, '0')}});
    EXPECT_EQ(PostJson("/v1/apple/state", {{"userId", apple["userId"]}})["state"], "Revoked");
}

// A code is the name of its file in the giftcodes folder. In the replies, code 0 means granted and
// 1 refused, both with status 200, so a refusal is an ordinary answer and not an HTTP error.
TEST_F(Server, GiftCodes) {
    WriteText(
        fixture.folder / "giftcodes" / "WELCOME.json",
        R"({"gift": {"id": "welcome", "gem": 50}, "giftType": 0, "message": "Enjoy!", "oncePerDevice": true})");
    WriteText(fixture.folder / "giftcodes" / "FEW.json",
              R"({"gift": {"id": "few"}, "giftType": 2, "maxUses": 1})");
    WriteText(fixture.folder / "giftcodes" / "BROKEN.json", R"({"gift": )");
    auto check = [&](const std::string& code, const std::string& device, int status = 200) {
        return PostJson("/api/giftcodev2/check",
                        {{"appId", "x"}, {"deviceId", device}, {"os", "2"}, {"code", code}}, status);
    };
    // The whole reply is compared, so it also shows that oncePerDevice stays on the server.
    EXPECT_EQ(check("WELCOME", "d1"),
              (Json{{"code", 0},
                    {"result",
                     {{"gift", {{"id", "welcome"}, {"gem", 50}}}, {"giftType", 0}, {"message", "Enjoy!"}}}}));
    EXPECT_EQ(check("WELCOME", "d1")["code"], 1) << "once per device";
    // The limit is per device: d1's use leaves the code open to d2.
    EXPECT_EQ(check("WELCOME", "d2")["code"], 0);
    // maxUses counts over all devices, so d1's single use closes FEW to d2.
    EXPECT_EQ(check("FEW", "d1")["code"], 0);
    EXPECT_EQ(check("FEW", "d2")["code"], 1) << "used up";
    // A path that leads out of the folder and a code with the file's extension get the same answer
    // as a code that doesn't exist, so the reply tells nothing about the files.
    for (const char* unknown : {"NOPE", "../accounts", "WELCOME.json", ""}) {
        const Json reply = check(unknown, "d1");
        EXPECT_EQ(reply["code"], 1) << unknown;
        EXPECT_EQ(reply["result"]["message"], "This gift code does not exist.") << unknown;
    }
    // A damaged file gives 500 and not `does not exist`, so whoever wrote it can tell a slip in
    // the file from a mistyped code.
    EXPECT_TRUE(check("BROKEN", "d1", 500).contains("error")) << "a file that can't be read";
    EXPECT_EQ(DatabaseBytes().find("WELCOME"), std::string::npos) << "codes are kept as digests";
    const std::string log = fixture.AllLog();
    for (const char* code : {"WELCOME", "FEW", "BROKEN"})
        EXPECT_EQ(log.find(code), std::string::npos) << code << " in the log";
}

// A code's file may hold its answer back (a slow server to try the game against); the field is not
// sent back, and stopping the server cuts a held answer short, so that quitting never waits on it.
TEST_F(Server, AGiftCodeMayHoldItsAnswerBackUntilTheServerStops) {
    WriteText(
        fixture.folder / "giftcodes" / "SLOW.json",
        R"({"gift": {"id": "slow", "coin": 5}, "giftType": 0, "message": "", "replyDelaySeconds": 0.4})");
    WriteText(fixture.folder / "giftcodes" / "STUCK.json",
              R"({"gift": {"id": "stuck"}, "giftType": 0, "message": "", "replyDelaySeconds": 100})");
    // `os` is a number here and a string in the test above; the server takes both.
    const Json ask = {{"appId", "x"}, {"deviceId", "d1"}, {"os", 2}, {"code", "SLOW"}};
    auto start = std::chrono::steady_clock::now();
    const Json reply = PostJson("/api/giftcodev2/check", ask);
    // Slightly less than the file's 0.4 s, to leave room for the timer's slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
    EXPECT_EQ(reply["code"], 0);
    EXPECT_FALSE(reply["result"].contains("replyDelaySeconds"));

    // Needs its own thread and client, since the call blocks until the server answers or stops.
    std::thread waiting([port = fixture.server->port()] {
        httplib::Client other("127.0.0.1", port);
        // Far longer than the 5 s allowed to Stop, so the client's own time-out can't be what ends
        // the wait.
        other.set_read_timeout(30, 0);
        other.Post("/api/giftcodev2/check", R"({"deviceId": "d1", "code": "STUCK"})", "application/json");
    });
    // Time for the request to arrive and be held; if Stop came sooner, there might be no held
    // answer to cut short.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    start = std::chrono::steady_clock::now();
    fixture.server->Stop();
    // The held answer had 100 s to run, so staying under 5 s shows that Stop didn't wait it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    waiting.join();
}

// Analytics and tracked events are kept as rows, and no token is kept or logged as it was issued.
TEST_F(Server, KeepsEventsAndOnlyTheDigestsOfTokens) {
    auto res =
        Post("/v1/analytics",
             R"({"deviceId": "dev-1", "events": [{"name": "level_start", "params": {"level_name": "1_2"}},
                                                        {"name": "tutorial_complete"}]})");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
    EXPECT_EQ(PostJson("/api/user/event", {{"appId", "a"}, {"name", "1_2"}, {"value", "start"}}),
              (Json{{"code", 0}}));
    // The second event was sent without params and is stored with an empty object, so readers of
    // the column find JSON in both rows.
    EXPECT_EQ(Rows("SELECT device_id, name, params FROM analytics ORDER BY id"),
              (std::vector<std::string>{R"(dev-1|level_start|{"level_name":"1_2"})",
                                        "dev-1|tutorial_complete|{}"}));
    EXPECT_EQ(fixture.server->AnalyticsEvents(),
              (std::vector<std::string>{R"(dev-1 level_start {"level_name":"1_2"})",
                                        "dev-1 tutorial_complete {}"}));
    EXPECT_EQ(fixture.server->UserEvents(),
              (std::vector<std::string>{R"({"appId":"a","name":"1_2","value":"start"})"}));

    const Json login = PostJson("/v1/social/login", {{"account", "tester-a"}});
    const Json user = PostJson("/v1/auth/signin", {{"kind", "social"}, {"token", login["accessToken"]}});
    const std::string secrets[] = {login["accessToken"], user["idToken"]};
    // Read after the sign-in, so that both tokens have already passed through the database.
    const std::string bytes = DatabaseBytes();
    // With no bytes at all, the searches for what must be absent would pass without proving
    // anything.
    ASSERT_FALSE(bytes.empty());
    const std::string log = fixture.AllLog();
    for (auto& secret : secrets) {
        EXPECT_EQ(bytes.find(secret), std::string::npos);
        // Finding the digest shows that the token's record is in these bytes, which gives the
        // failed search for the token itself its meaning.
        EXPECT_NE(bytes.find(brellow_server::Sha256Hex(secret)), std::string::npos);
        EXPECT_EQ(log.find(secret), std::string::npos);
    }
}

} // namespace

namespace {

// A campaign is a JSON file, its id is the file's name, and its creatives lie in a folder of the
// same name. `os` and `apps` narrow who sees it; a campaign without one of them isn't narrowed in
// that respect.
TEST_F(Server, CampaignsAreTheFilesOfItsCampaignFolder) {
    WriteText(fixture.folder / "campaigns/sister.json",
              R"({"pknId": "com.example.sister", "targetUrl": "https://sister.example", "time": 77,
                  "apps": ["brellow-hotels"],
                  "creatives": [{"type": "1", "file": "icon.png"}, {"type": 7, "file": "clip.mp4"}]})");
    WriteText(fixture.folder / "campaigns/sister/icon.png", "icon bytes");
    WriteText(fixture.folder / "campaigns/android-only.json", R"({"os": [1], "creatives": []})");
    WriteText(fixture.folder / "campaigns/broken.json", "not json");
    // Lies in the server's folder but outside the campaigns, as a target for the paths tried at
    // the end.
    WriteText(fixture.folder / "secret.txt", "not for the game");

    auto res = client.Get("/api/camp/get?appId=brellow-hotels&os=2");
    ASSERT_TRUE(res);
    const Json reply = Json::parse(res->body);
    EXPECT_EQ(reply["code"], 0);
    // Only `sister` is left: android-only.json names another platform and broken.json is skipped,
    // with a line in the log, without spoiling the list.
    ASSERT_EQ(reply["result"].size(), 1u) << res->body;
    const Json& c = reply["result"][0];
    EXPECT_EQ(c["id"], "sister");
    EXPECT_EQ(c["pknId"], "com.example.sister");
    EXPECT_EQ(c["time"], 77);
    ASSERT_EQ(c["arrImages"].size(), 2u);
    EXPECT_EQ(c["arrImages"][0]["name"], "icon.png");
    // The file has the number 7 here and the string "1" for the first creative; the reply gives
    // the type as a string.
    EXPECT_EQ(c["arrImages"][1]["type"], "7");
    const std::string url = c["arrImages"][0]["url"];
    EXPECT_EQ(url, fixture.Address() + "/api/camp/file/sister/icon.png");
    // The reply's address is absolute while the client takes a path on its own host, so the
    // address in front is cut off.
    auto file = client.Get(url.substr(fixture.Address().size()).c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, "icon bytes");
    EXPECT_EQ(file->get_header_value("Content-Type"), "image/png");
    EXPECT_NE(fixture.AllLog().find("broken.json is not a JSON object"), std::string::npos);

    // Another game's key sees none of it, Android also sees its own campaign, and a request
    // without the platform gets no list.
    EXPECT_EQ(Json::parse(client.Get("/api/camp/get?appId=other&os=2")->body)["result"].size(), 0u);
    // `sister` has no `os` and android-only.json has no `apps`, so both match this request.
    EXPECT_EQ(Json::parse(client.Get("/api/camp/get?appId=brellow-hotels&os=1")->body)["result"].size(), 2u);
    // Without `os` the reply has no `result` at all, which a reader can tell from an empty list.
    EXPECT_FALSE(Json::parse(client.Get("/api/camp/get?appId=brellow-hotels")->body).contains("result"));
    // Only the creatives' own files are served.
    for (auto path : {"/api/camp/file/sister/missing.png", "/api/camp/file/sister/..%2F..%2Fsecret.txt",
                      "/api/camp/file/..%2Fsecret.txt/x", "/api/camp/file/%2E%2E/secret.txt",
                      "/api/camp/file/sister/.hidden"})
        EXPECT_EQ(client.Get(path)->status, 404) << path;
}

TEST_F(Server, CampaignReportsAreStoredAsSent) {
    // The quotes and SQL text in these ids must reach the table as plain text. If they were pasted
    // into the statement, the insert would break or do something else.
    const Json report = {{"appId", "brellow-hotels"},
                         {"deviceId", "d'1"},
                         {"campId", "x'); DROP TABLE users;--"},
                         {"os", 2},
                         {"act", 2},
                         {"type", 5}};
    EXPECT_EQ(PostJson("/api/camp/update", report)["code"], 0);
    // The row holds both ids character for character, quotes included.
    EXPECT_EQ(Rows("SELECT app_id, device_id, campaign_id, os, act, type FROM campaign_reports"),
              std::vector<std::string>{"brellow-hotels|d'1|x'); DROP TABLE users;--|2|2|5"});
    EXPECT_EQ(fixture.server->CampaignReports().size(), 1u);
    // One report lacks most fields, one has `os` as a string, which the gift code request accepts
    // but this one doesn't, and one has an `act` of 3.
    for (const auto& bad :
         {Json{{"appId", "a"}},
          Json{{"appId", "a"}, {"deviceId", "d"}, {"campId", "c"}, {"os", "2"}, {"act", 1}, {"type", 1}},
          Json{{"appId", "a"}, {"deviceId", "d"}, {"campId", "c"}, {"os", 2}, {"act", 3}, {"type", 1}}})
        PostJson("/api/camp/update", bad, 400);
    EXPECT_EQ(Post("/api/camp/update", "[1,2]")->status, 400);
    // Still the one report from above, so none of the refused ones left a row.
    EXPECT_EQ(fixture.server->CampaignReports().size(), 1u);
}

} // namespace
