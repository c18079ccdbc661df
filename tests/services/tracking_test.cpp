// The tracking server's records, posts and gift codes, and the local notification schedule.
#include "services/account/account_links.h"
#include "services/api/api_controller.h"
#include "services/backend/firebase_service_controller.h"
#include "services/notifications/push_notification_controller.h"
#include "support.h"

using namespace brellow;
using namespace brellow::test;

namespace {

// The world is declared first and so destroyed last, after the HTTP client and social login its
// components use. TearDown therefore cuts the connections while all of them still exist.
struct Tracking : ::testing::Test {
    World w;
    ScriptedHttp http;
    ScriptedSocialLogin social;
    DataController* data = nullptr;
    APIController* api = nullptr;

    void SetUp() override {
        ResetAccountLinks();
        brellow::Accounts().social = &social;
        // The device facts reappear in the posted bodies, and the 3 from the function comes back
        // there as "iapType".
        APIController::Connect(
            {&http, "https://track.example", {"dev 1", "Desktop (x86_64)", "linux", "1.0.0"}, [] {
                 return 3;
             }});
        // Booted before the API object is added. The returned data controller lets the gift-code
        // test see what a reply changed.
        data = &w.Boot();
        api = w.engine.activeScene()->CreateRoot("Api")->AddComponent<APIController>();
    }
    void TearDown() override {
        APIController::Connect({});
        ResetAccountLinks();
        // These flags are static and outlive the fixture; left on, they would silence the posts of
        // later tests.
        FirebaseServiceController::isTester = FirebaseServiceController::isGD = false;
    }
};

TEST_F(Tracking, LevelAndPurchaseBodiesHoldTheirKeysInOrder) {
    api->TrackLevel(APIController::MakeLevelTracking("2_15", "start", 0));
    api->TrackIAP(APIController::MakeIAPTracking("gems_pack_1", "iapsuccess", 0, FormatPriceN2(1234.5)));
    // Sending takes frames, so the requests are looked at only after a few have run.
    w.Frames(0.05);
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(http.sent[0].method, "POST");
    EXPECT_EQ(http.sent[0].url, "https://track.example/api/user/event");
    EXPECT_EQ(http.sent[0].headers,
              (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
    // Compared as text, which fixes the order of the keys and the types: "os" is a quoted "2"
    // here, and an account that is not signed in is the word "null" in quotes.
    EXPECT_EQ(http.sent[0].body,
              R"j({"appId":"9f1e5b7c2d4a6e8f0b3c5d71","deviceId":"dev 1","version":"1.0.0",)j"
              R"j("os":"2","deviceName":"Desktop (x86_64)","facebookId":"null",)j"
              R"j("firebaseId":"null","iapType":3,"name":"2_15","value":"start","num":0})j");
    // A purchase adds "numstr" at the end: 1234.5 is formatted with a thousands comma and two
    // decimals as "1,234.50".
    EXPECT_EQ(http.sent[1].body,
              R"j({"appId":"9f1e5b7c2d4a6e8f0b3c5d71","deviceId":"dev 1","version":"1.0.0",)j"
              R"j("os":"2","deviceName":"Desktop (x86_64)","facebookId":"null",)j"
              R"j("firebaseId":"null","iapType":3,"name":"gems_pack_1",)j"
              R"j("value":"iapsuccess","num":0,"numstr":"1,234.50"})j");
}

TEST_F(Tracking, ALevelRecordNamesTheSignedInAccountsAndAPurchaseRecordNever) {
    social.loggedIn = true;
    // With nothing connected the controller reports failed dependencies, and it finds no scene
    // controller for the splash; both error lines are expected and allowed below.
    FirebaseServiceController::Connect({});
    auto* backend = w.engine.activeScene()->CreateRoot("Backend")->AddComponent<FirebaseServiceController>();
    engine::AllowError("Could not resolve all Firebase dependencies");
    engine::AllowError("no scene controller to load the splash screen");
    backend->firebaseUser = platform::BackendUser{"user-9", "Tester"};
    const auto level = APIController::MakeLevelTracking("fw_1_3", "firstwin", 3);
    EXPECT_EQ(level.facebookId, "social-7");
    EXPECT_EQ(level.firebaseId, "user-9");
    // Both accounts are still signed in at this point, so the "null" texts come from the kind of
    // record and not from missing logins.
    const auto purchase = APIController::MakeIAPTracking("p", "iapstart", 0, "0");
    EXPECT_EQ(purchase.facebookId, "null");
    EXPECT_EQ(purchase.firebaseId, "null");
    EXPECT_EQ(PlatformNumber("Android"), "1");
}

TEST_F(Tracking, ATestDevicePostsNoEventsButStillRedeemsGiftCodes) {
    FirebaseServiceController::isGD = true;
    api->TrackLevel(APIController::MakeLevelTracking("1_1", "win", 0));
    api->TrackIAP(APIController::MakeIAPTracking("p", "iapstart", 0, "0"));
    w.Frames(0.05);
    EXPECT_TRUE(http.sent.empty());
    // With no reply scripted the answer is a 200 with an empty body, which counts as a failure, so
    // the null callbacks have to be tolerated.
    api->RedeemGiftCode("HELLO", nullptr, nullptr);
    w.Frames(0.05);
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].url, "https://track.example/api/giftcodev2/check");
    // Unlike in the event bodies, "os" is a bare number here.
    EXPECT_EQ(http.sent[0].body,
              R"j({"appId":"9f1e5b7c2d4a6e8f0b3c5d71","deviceId":"dev 1","os":2,"code":"HELLO"})j");
    // The answer may come well after the gift-code popup stops waiting for it (15 s).
    EXPECT_GT(http.sent[0].timeoutSeconds, 15);
}

TEST(GiftCodeRequest, NamesThePlatformAndKeepsTheCodeAsTyped) {
    struct Case {
        const char* os;
        int number;
    } cases[] = {{"android", 1}, {"Android", 1}, {"ANDROID", 1}, {"linux", 2}, {"iOS", 2}, {"", 2}};
    for (const auto& c : cases) {
        // No HTTP client is needed, since the request is only built and never sent. Connecting
        // anew in each pass changes the platform name.
        APIController::Connect({nullptr, "", {"dev", "model", c.os, "1.0"}, {}});
        const auto request = APIController::MakeGiftCodeRequest(" Code-1 ");
        EXPECT_EQ(request.os, c.number) << c.os;
        EXPECT_EQ(request.code, " Code-1 ") << "no trimming or change of case";
    }
    // The connection is static, so it is cleared for the tests that follow.
    APIController::Connect({});
}

TEST_F(Tracking, GiftCodeRepliesReachTheirCallbacks) {
    struct Case {
        const char* name;
        platform::HttpResponse reply;
        std::string error; // empty: success
        // Whether the reply turns the subscription on. In the third row it does so although the
        // code is refused: gift type 2 sets the flag while the error still reaches its callback.
        bool subscribes;
    } cases[] = {
        {"ok",
         {200, R"({"code":0,"result":{"gift":{"id":"g","gem":30},"giftType":0,"message":""}})", ""},
         "",
         false},
        {"refused",
         {200, R"({"code":1,"result":{"giftType":0,"message":"Used already"}})", ""},
         "Used already",
         false},
        {"subscription refused",
         {200, R"({"code":1,"result":{"giftType":2,"message":"Used already"}})", ""},
         "Used already",
         true},
        {"unreadable", {200, "<html>bad gateway</html>", ""}, "Server error!", false},
        {"wrong shape", {200, R"({"code":"zero"})", ""}, "Server error!", false},
        {"empty", {200, "", ""}, "Server error!", false},
        {"transport", {500, "", "HTTP 500"}, "HTTP 500", false},
    };
    for (auto& c : cases) {
        // Put back for each row, or a flag set by one would pass for the result of the next.
        data->gameData().hasSubscribe = false;
        http.replies = {c.reply};
        // Empty optionals show that a callback was not called, so each row can check that exactly
        // one of the two ran.
        std::optional<Pack> gift;
        std::optional<std::string> error;
        // The callbacks write to variables of this pass, so the reply has to arrive within the
        // frames run below.
        api->RedeemGiftCode(
            "CODE", [&](const Pack& p) { gift = p; }, [&](const std::string& e) { error = e; });
        w.Frames(0.05);
        if (c.error.empty()) {
            // Stops before the gift is read if none arrived.
            ASSERT_TRUE(gift) << c.name;
            EXPECT_EQ(gift->gem, 30);
            EXPECT_FALSE(error) << c.name;
        } else {
            EXPECT_EQ(error.value_or("(none)"), c.error) << c.name;
            EXPECT_FALSE(gift) << c.name;
        }
        EXPECT_EQ(data->gameData().hasSubscribe, c.subscribes) << c.name;
    }
}

// --- local notifications

struct Reminders : ::testing::Test {
    std::unique_ptr<platform::Notifications> notes = platform::OpenRecordingNotifications();
    // Disconnected while `notes` still exists, since the connection is a bare pointer to it.
    void TearDown() override { PushNotificationController::Connect(nullptr); }
    // The pending schedule after a start at `when`, as local dates.
    std::map<int, engine::LocalDate> StartAt(engine::LocalDate when) {
        // A new world per call starts its clock at the wanted moment, while `notes` is shared, so
        // a later start meets the schedule an earlier one left.
        World w(Utils::ConvertToUnixTime(when));
        PushNotificationController::Connect(notes.get());
        w.Boot();
        auto* c = w.engine.activeScene()->CreateRoot("Push")->AddComponent<PushNotificationController>();
        c->InitLocalPush();
        std::map<int, engine::LocalDate> out;
        // Keyed by id, so two pending entries with the same id would appear as one.
        for (const auto& n : notes->Pending())
            out[n.id] = Utils::ConvertFromUnixTime(n.fireTime);
        return out;
    }
};

// Seconds are left out, so times are compared to the minute.
std::string Day(const engine::LocalDate& d) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", d.year, d.month, d.day, d.hour, d.minute);
}

// An hour already past moves to the next day: at 07:59 all three reminders are still due today, at
// 19:30 all three fall on the 11th. The two return reminders follow one and two days after the
// 19:00 one, so they move with it, to the 12th and 13th. The last case crosses the end of
// February.
TEST_F(Reminders, TheDailyRemindersFallOnTheRightDays) {
    struct Case {
        engine::LocalDate start;
        std::map<int, std::string> due; // 6 and 7 in either order: listed as "first"/"second" below
        std::string firstReturn, secondReturn;
    } cases[] = {
        {{2026, 3, 10, 7, 59, 0},
         {{3, "2026-03-10 08:00"}, {4, "2026-03-10 12:00"}, {5, "2026-03-10 19:00"}},
         "2026-03-11 19:00",
         "2026-03-12 19:00"},
        {{2026, 3, 10, 19, 30, 0},
         {{3, "2026-03-11 08:00"}, {4, "2026-03-11 12:00"}, {5, "2026-03-11 19:00"}},
         "2026-03-12 19:00",
         "2026-03-13 19:00"},
        {{2026, 2, 28, 23, 59, 0},
         {{3, "2026-03-01 08:00"}, {4, "2026-03-01 12:00"}, {5, "2026-03-01 19:00"}},
         "2026-03-02 19:00",
         "2026-03-03 19:00"},
    };
    for (auto& c : cases) {
        auto due = StartAt(c.start);
        ASSERT_EQ(due.size(), 5u) << Day(c.start);
        for (auto& [id, when] : c.due)
            EXPECT_EQ(Day(due[id]), when) << "id " << id << " from " << Day(c.start);
        // A set ignores which id got which day, yet two reminders on the same day would collapse
        // into one entry and fail.
        std::set<std::string> returns{Day(due[6]), Day(due[7])};
        EXPECT_EQ(returns, (std::set<std::string>{c.firstReturn, c.secondReturn})) << Day(c.start);
    }
    // Looks at the schedule of the last case. Ids 6 and 7 belong to the reminder channel and the
    // lower ones to the game channel.
    for (const auto& n : notes->Pending()) {
        EXPECT_EQ(n.badge, n.id);
        EXPECT_EQ(n.group, n.id >= 6 ? "reminder_channel1" : "game_channel0");
        EXPECT_EQ(n.smallIcon, "icon_small");
        EXPECT_FALSE(n.reschedule);
    }
}

TEST_F(Reminders, AnEmptyChannelSchedulesOnTheGameChannelAndDueOnesLeaveTheSchedule) {
    World w;
    PushNotificationController::Connect(notes.get());
    w.Boot();
    // InitLocalPush is not called, so only the two notifications sent below are pending.
    auto* c = w.engine.activeScene()->CreateRoot("Push")->AddComponent<PushNotificationController>();
    c->SendNotification("t", "b", 100, std::nullopt, false, 9, "");
    c->SendNotification("t", "b", 200, std::nullopt, false, 10, "news_channel2");
    ASSERT_EQ(notes->Pending().size(), 2u);
    EXPECT_EQ(notes->Pending()[0].group, "game_channel0");
    // Time 150 lies between the two, so the one for 100 is delivered and leaves, and the one for
    // 200 stays.
    notes->Deliver(150);
    ASSERT_EQ(notes->Pending().size(), 1u);
    EXPECT_EQ(notes->Pending()[0].id, 10);
}

} // namespace
