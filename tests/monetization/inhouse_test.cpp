// The in-house cross-promotion: what it accepts from the campaign server, how it caches creatives,
// and the rules of its icon and its video ad.
#include "../foundation/support.h"
#include "foundation/save/save_file.h"
#include "monetization/ads/inhouse/ads_campaign.h"
#include "monetization/ads/inhouse/inhouse_services.h"
#include "monetization/ads/inhouse/orvo_ads_controller.h"
#include "monetization/ads/inhouse/orvo_ads_views.h"
#include "platform/attribution.h"
#include "platform/files.h"
#include "platform/http.h"

#include <gtest/gtest.h>
#include <map>

namespace brellow::test {
namespace {

namespace fs = std::filesystem;

// The real sample creatives in the source tree. The cache throws away a file it can't decode, so
// the canned downloads need true image and video bytes, and the source tree must be there when the
// tests run.
const fs::path kSample = SourceDir() / "server/sample/campaigns/tide-and-toast";

// The read result is dereferenced without a check, so the file has to exist when this is called.
// Tests check with fs::exists or wait for a fetch first where that isn't certain.
std::string Bytes(const fs::path& file) {
    return *platform::ReadFile(file);
}

// Answers each address with a canned reply at once, and keeps what was asked.
class CannedHttp final : public platform::HttpClient {
public:
    // Keyed by the whole address, query included. A test may replace an entry between two fetches
    // to change what the next one gets.
    std::map<std::string, platform::HttpResponse> replies;
    // In the order asked and not cleared between fetches, so counts taken from it add up over a
    // whole test: 1, then 2, then 3 downloads of the same icon.
    std::vector<platform::HttpRequest> sent;

    engine::Future<platform::HttpResponse> Send(platform::HttpRequest request) override {
        // Kept before the lookup, so a request that ends in a 404 is counted too.
        sent.push_back(request);
        engine::Completer<platform::HttpResponse> reply;
        // The address alone picks the reply; method and body play no part. A test that cares about
        // them reads them from `sent`.
        auto it = replies.find(request.url);
        if (it == replies.end())
            reply.Complete(platform::HttpResponse{404, "", "HTTP 404 for " + request.url});
        else
            reply.Complete(it->second);
        // The future is already complete when the caller gets it, so no test has to wait for a
        // network, just for the frames that the controller's own coroutines take.
        return reply.GetFuture();
    }
    int Count(const std::string& url) const {
        int n = 0;
        for (auto& r : sent)
            n += r.url == url;
        return n;
    }
};

// The third field is the error text. It stays empty here, since a 200 with an error text stands
// for a broken download.
platform::HttpResponse Ok(std::string body) {
    return {200, std::move(body), ""};
}

// What the controller must build from the server address and key set in InhouseWorld. The match is
// exact: a changed parameter or order gets a 404 and the campaign list stays empty.
constexpr const char* kList = "https://camp.example/api/camp/get?appId=test-key&os=2";

// One campaign with an icon (type 1) and a video (type 7), but no interstitial image (type 5). The
// time tells the cache whether a campaign with a known id has changed.
std::string Reply(int64_t time, const std::string& videoName = "clip.mp4") {
    return R"({"code":0,"result":[{"id":"c1","pknId":"com.example.sister","targetUrl":"https://x.example","time":)" +
           std::to_string(time) + R"(,"arrImages":[)" +
           R"({"type":"1","url":"https://cdn.example/icon.png","name":"icon.png"},)" +
           R"({"type":"7","url":"https://cdn.example/clip.mp4","name":")" + videoName + R"("}]}]})";
}

// Joins the game world, the canned network and the global in-house services. The services hold a
// plain pointer to `http`, so this object has to outlive every use of them.
struct InhouseWorld {
    World world;
    CannedHttp http;
    OrvoAdsController* controller = nullptr;

    InhouseWorld() {
        // The services are global and shared between tests; resetting first drops whatever an
        // earlier test put there, such as its own openUrl.
        ResetInhouseServices();
        auto& s = Inhouse();
        s.http = &http;
        s.serverUrl = "https://camp.example";
        s.appKey = "test-key";
        s.deviceId = "device-1";
        http.replies["https://cdn.example/icon.png"] = Ok(Bytes(kSample / "tidetoast_icon.png"));
        http.replies["https://cdn.example/clip.mp4"] = Ok(Bytes(kSample / "tidetoast_wide.mp4"));
    }
    // The body runs before the members are destroyed, so the services let go of `http` while it
    // still exists.
    ~InhouseWorld() { ResetInhouseServices(); }

    // Call it after the replies, service settings and files on disk are in place, because the
    // controller's start-up works with them.
    OrvoAdsController& Start() {
        auto* holder = world.engine.persistentScene().CreateRoot("Ads")->AddChild("Inhouse");
        // Kept inactive while the component is added and its fields are set, so that activating it
        // below starts the controller with the final values.
        holder->SetActive(false);
        auto* c = holder->AddComponent<OrvoAdsController>();
        c->keepAcrossScenes = false;
        c->androidPackageName = "com.brellow.hotels";
        holder->SetActive(true);
        controller = OrvoAdsController::Instance();
        return *controller;
    }
    // The start-up's wait and fetch.
    void Fetch() { world.Frames(OrvoAdsController::START_DELAY + 0.5); }
    // The folder where the controller's downloads and its list file are expected.
    fs::path File(const std::string& name) const { return world.folder / name; }
};

TEST(InhouseNames, OnlyPlainCreativeFileNamesAreKept) {
    struct Case {
        const char* name;
        bool kept;
    };
    for (auto [name, kept] : {Case{"icon.png", true},
                              Case{"Wide-Shot_2.JPG", true},
                              Case{"clip.mp4", true},
                              Case{"clip.webm", true},
                              Case{"../x", false},
                              Case{"../x.png", false},
                              Case{"a/b.png", false},
                              Case{"a\\b.png", false},
                              Case{"/tmp/evil.png", false},
                              Case{"data.dat", false},
                              Case{"ads_inhouse_data.dat", false},
                              Case{"prefs.json", false},
                              Case{"store_pending.txt", false},
                              Case{"sharedImg.png", false},
                              Case{".png", false},
                              Case{".hidden.png", false},
                              Case{"x..png", false},
                              Case{"icon.png.part", false},
                              Case{"", false},
                              Case{"icon .png", false},
                              Case{"ic\xc3\xa9.png", false}})
        EXPECT_EQ(IsCreativeName(name), kept) << name;
    // 204 characters, all of them allowed, so the length alone is what refuses it.
    EXPECT_FALSE(IsCreativeName(std::string(200, 'a') + ".png"));
    // The extension must suit the type as well: 1 and 5 take images, 7 takes a video.
    EXPECT_FALSE(NameFitsKind("clip.mp4", 5));
    EXPECT_FALSE(NameFitsKind("icon.png", 7));
    EXPECT_TRUE(NameFitsKind("icon.png", 1));
}

TEST(InhouseLinks, OnlyWebAndStoreLinksOpen) {
    for (auto link : {"https://games.example/store/x", "HTTP://a.example", "market://details?id=x",
                      "itms-apps://apps.example/app/1"})
        EXPECT_TRUE(IsWebOrStoreLink(link)) << link;
    for (auto link : {"", "javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.example", "https://",
                      "https:///x", "http://a b.example", "intent://x", "ftp://files.example/x"})
        EXPECT_FALSE(IsWebOrStoreLink(link)) << link;
}

// One bad entry costs just itself: the rest of the reply is still read, and each dropped entry is
// noted in the list passed as the third argument.
TEST(InhouseReply, ReadsWhatCanBeUsedAndSaysWhatItDropped) {
    const std::string reply = R"({"code":7,"result":[
        {"id":"c1","pknId":"p1","targetUrl":"https://t.example","time":42,"arrImages":[
            {"type":"1","url":"https://cdn.example/a.png","name":"a.png"},
            {"type":"icon","url":"https://cdn.example/b.png","name":"b.png"},
            {"type":"5","url":"https://cdn.example/c.png","name":"../c.png"},
            {"type":"5","url":"ftp://cdn.example/d.png","name":"d.png"},
            {"type":"5","url":"http://cdn.example/e.png","name":"e.png"},
            {"type":7,"url":"https://cdn.example/f.mp4","name":"f.mp4"},
            "not an object"]},
        {"id":5,"time":"soon"},
        17]})";
    std::string error;
    std::vector<std::string> dropped;
    auto read = ReadCampaignCollection(reply, error, &dropped);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->code, 7);
    ASSERT_TRUE(read->result);
    // Three entries came in. The number 17 is no campaign and goes, while the object with the
    // wrong field types stays as an empty campaign.
    ASSERT_EQ(read->result->size(), 2u);
    const auto& first = (*read->result)[0];
    EXPECT_EQ(first.time, 42);
    // Of seven entries a.png and f.mp4 are left. The others fail on a type that is no number, a
    // path in the name, a scheme other than https (twice) or on not being an object.
    ASSERT_EQ(first.arrImages.size(), 2u);
    EXPECT_EQ(first.arrImages[0].name, "a.png");
    // The server may send the type as a number or as text; it is kept as text, the form
    // GetAdsElementWithType is asked with.
    EXPECT_EQ(first.arrImages[1].type, "7");
    // A campaign whose fields have the wrong types keeps empty values; it has nothing to show.
    EXPECT_EQ((*read->result)[1].id, "");
    EXPECT_TRUE((*read->result)[1].arrImages.empty());
    EXPECT_EQ(dropped.size(), 6u); // b, c, d, e (plain http elsewhere than this machine), the string, 17

    // What is written reads back the same.
    auto again = ReadCampaignCollection(WriteCampaignCollection(*read), error);
    // Compared as written text, which covers every field the writer puts out without needing an
    // equality on the structs.
    ASSERT_TRUE(again);
    EXPECT_EQ(WriteCampaignCollection(*again), WriteCampaignCollection(*read));

    // The top level must be an object: "null", an array and a bare string are valid JSON and still
    // refused.
    for (auto bad : {"", "[]", "null", "{\"code\":", "\"text\""})
        EXPECT_FALSE(ReadCampaignCollection(bad, error)) << bad;
    // A reply without "result" reads well but leaves it unset, which differs from an empty list.
    // The controller relies on this to keep its old list.
    auto failed = ReadCampaignCollection(R"({"code":1})", error);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->result);
}

TEST(InhouseReply, QueryTextIsEscaped) {
    // Each byte of the UTF-8 text is escaped by itself, so é (C3 A9) becomes %C3%A9, and a space
    // becomes %20 rather than a plus.
    EXPECT_EQ(platform::EscapeQuery("key &x=1/\xc3\xa9#"), "key%20%26x%3D1%2F%C3%A9%23");
    EXPECT_EQ(platform::EscapeQuery("plain-key_1.2~"), "plain-key_1.2~");
}

TEST(InhouseCache, DownloadsWhatIsNewOrMissingOnly) {
    InhouseWorld w;
    // Unescaped, the ampersand would end appId early and start a new parameter, and the request
    // would miss the canned address. Set before Start() so that the first fetch uses it.
    Inhouse().appKey = "key &x";
    const std::string list = "https://camp.example/api/camp/get?appId=key%20%26x&os=2";
    w.http.replies[list] = Ok(Reply(100));
    w.Start();
    w.Fetch();
    ASSERT_EQ(w.http.Count(list), 1);
    EXPECT_TRUE(fs::exists(w.File("icon.png")));
    EXPECT_TRUE(fs::exists(w.File("clip.mp4")));
    ASSERT_EQ(w.controller->GetAdsElementWithType("1").size(), 1u);
    // The image entries in the reply carry neither value; each element gets the package and id of
    // the campaign it belongs to.
    EXPECT_EQ(w.controller->GetAdsElementWithType("1")[0].pknId, "com.example.sister");
    EXPECT_EQ(w.controller->GetAdsElementWithType("1")[0].id, "c1");
    EXPECT_TRUE(w.controller->IsVideoRewardAdsReady());
    // The reply holds types 1 and 7 but no type 5.
    EXPECT_FALSE(w.controller->IsInterstitialAdsReady());

    // The same id and time, all on disk: nothing more is downloaded.
    w.controller->StartAsync(w.controller->FetchCampaigns());
    w.world.Frames(0.5);
    EXPECT_EQ(w.http.Count("https://cdn.example/icon.png"), 1);
    // A creative gone from disk is fetched again, and a new time fetches the whole campaign.
    fs::remove(w.File("clip.mp4"));
    w.controller->StartAsync(w.controller->FetchCampaigns());
    w.world.Frames(0.5);
    // The icon was still on disk, yet it is fetched again: one missing creative renews its whole
    // campaign.
    EXPECT_EQ(w.http.Count("https://cdn.example/icon.png"), 2);
    EXPECT_EQ(w.http.Count("https://cdn.example/clip.mp4"), 2);
    w.http.replies[list] = Ok(Reply(101));
    w.controller->StartAsync(w.controller->FetchCampaigns());
    w.world.Frames(0.5);
    // Both files are on disk and the id is the same, so the time going from 100 to 101 is the sole
    // reason for this third download.
    EXPECT_EQ(w.http.Count("https://cdn.example/icon.png"), 3);

    // Without the network the provider has nothing ready, files or not.
    Inhouse().isReachable = [] { return false; };
    EXPECT_FALSE(w.controller->IsVideoRewardAdsReady());
}

// Creatives and the list have separate fates: a failed download leaves no file behind but the
// campaign stays in the saved list, and a failed list reply changes nothing.
TEST(InhouseCache, NeverKeepsAHalfOrUndecodableFileAndKeepsTheListOnAFailedReply) {
    InhouseWorld w;
    w.http.replies[kList] = Ok(Reply(100));
    // The video's bytes are no video; the icon's download stops half way (too long a reply).
    w.http.replies["https://cdn.example/clip.mp4"] = Ok("this is plain text, not a video");
    // The status is 200 and just the error text tells of the failure, so a check of the status
    // alone would take the empty body for a file.
    w.http.replies["https://cdn.example/icon.png"] = {200, "", "the reply is longer than 8388608 bytes"};
    // An older, longer list file: the new one replaces it whole.
    ASSERT_TRUE(
        platform::WriteFileAtomic(w.File(OrvoAdsController::DATA_FILE),
                                  WriteStringStream(std::string(5000, ' ') + "{}") + "trailing bytes"));
    w.Start();
    w.Fetch();
    for (auto name : {"icon.png", "clip.mp4", "icon.png.part", "clip.mp4.part"})
        EXPECT_FALSE(fs::exists(w.File(name))) << name;
    // The campaign is in the list, but an element whose file isn't on disk is not offered.
    EXPECT_TRUE(w.controller->GetAdsElementWithType("7").empty());
    EXPECT_FALSE(w.controller->IsVideoRewardAdsReady());
    const std::string saved = Bytes(w.File(OrvoAdsController::DATA_FILE));
    // Equality over the whole file shows that none of the 5000 blanks or trailing bytes of the
    // longer old file is left.
    EXPECT_EQ(saved, WriteStringStream(WriteCampaignCollection(w.controller->campaigns)));

    // A reply without a result, or no reply at all, leaves the list and its file as they were.
    for (const auto& reply :
         {Ok(R"({"code":3})"), platform::HttpResponse{500, "", "HTTP 500"}, Ok("<html>")}) {
        // In turn: valid JSON without a result, a server error, and a body that is no JSON at all.
        w.http.replies[kList] = reply;
        w.controller->StartAsync(w.controller->FetchCampaigns());
        w.world.Frames(0.2);
        EXPECT_EQ(Bytes(w.File(OrvoAdsController::DATA_FILE)), saved);
        ASSERT_TRUE(w.controller->campaigns.result);
        EXPECT_EQ(w.controller->campaigns.result->size(), 1u);
    }
}

TEST(InhouseCache, AnUnreadableListFileLeavesAnEmptyList) {
    InhouseWorld w;
    engine::AllowError("the cached campaigns can't be read");
    // Three ways to fail: bytes that are no string stream, a proper stream whose JSON is an array
    // instead of an object, and an empty file.
    for (const std::string& bytes :
         {std::string("\x01\x02garbage"), WriteStringStream("[1, 2]"), std::string()}) {
        ASSERT_TRUE(platform::WriteFileAtomic(w.File(OrvoAdsController::DATA_FILE), bytes));
        // The first pass starts the controller with the broken file already there; later passes
        // load again into the same controller, which must end up empty as well.
        if (!w.controller)
            w.Start();
        w.controller->LoadData();
        EXPECT_FALSE(w.controller->campaigns.result);
        EXPECT_TRUE(w.controller->GetAdsElementWithType("1").empty());
    }
}

// The rule reads hotel_level, and the hotel is compared first: under "1_10" hotel 2 level 1 is
// shown, under "2_5" hotel 1 level 30 is not. A rule that doesn't read acts as "1_10". It is not
// used in part: the 3 of "3_x" would hide the icon in hotel 1, yet it shows there at level 10.
TEST(InhouseIcon, ShowsFromTheUnlockLevelOn) {
    struct Case {
        const char* rule;
        int hotel, level;
        bool shown;
    };
    for (auto c : {Case{"1_10", 1, 9, false}, Case{"1_10", 1, 10, true}, Case{"1_10", 1, 11, true},
                   Case{"1_10", 2, 1, true}, Case{"2_5", 1, 30, false}, Case{"2_5", 2, 4, false},
                   Case{"2_5", 2, 5, true}, Case{"garbage", 1, 9, false}, Case{"3_x", 1, 10, true},
                   Case{"", 1, 10, true}})
        EXPECT_EQ(OrvoAdsIcon::IsUnlocked(c.rule, c.hotel, c.level), c.shown)
            << c.rule << " at " << c.hotel << "_" << c.level;
}

struct AdOnScreen {
    engine::Object* root = nullptr;
    engine::Object* close = nullptr;
};

// Builds the least an ad needs: a root, a close button and the component. T must have a
// `closeBtn`, which is set here because Init and the countdown come later. The component is handed
// back through `ad`.
template <class T>
AdOnScreen MakeAd(World& world, T*& ad) {
    AdOnScreen out;
    out.root = world.engine.persistentScene().CreateRoot("Ad");
    out.close = out.root->AddChild("CloseButton");
    ad = out.root->AddComponent<T>();
    ad->closeBtn = engine::Ref<engine::Object>(out.close);
    return out;
}

TEST(InhouseVideo, RewardsOnlyWhenClosedAfterTheCountdown) {
    // Two times short of the ten seconds and one past them, each with a fresh world so that no
    // countdown carries over.
    for (double watched : {5.0, 9.5, 10.5}) {
        World world;
        OrvoVideoAds* ad = nullptr;
        auto shown = MakeAd(world, ad);
        int rewards = 0, closes = 0;
        AdsElement element;
        element.type = "7";
        ad->Init(
            element, nullptr, [&] { ++rewards; }, [&] { ++closes; });
        world.Frames(watched);
        EXPECT_EQ(shown.close->activeSelf(), watched >= 10) << watched;
        // Called directly, so it works even while the button is hidden. That is how the 5.0 and
        // 9.5 second passes close early: closed is reported, the reward is not.
        ad->OnClickClose();
        ad->OnClickClose(); // a second tap before it goes counts for nothing
        EXPECT_EQ(rewards, watched >= 10 ? 1 : 0) << watched;
        EXPECT_EQ(closes, 1) << watched;
    }
}

TEST(InhouseInterstitial, ClosesAfterThreeSecondsAndReportsOneReturnAfterATap) {
    InhouseWorld w;
    platform::DesktopAttribution attribution("https://store.example/app/");
    std::vector<std::string> opened;
    Inhouse().attribution = &attribution;
    Inhouse().openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    w.Start();
    OrvoInterstitialAds* ad = nullptr;
    auto shown = MakeAd(w.world, ad);
    AdsElement element;
    element.type = "5";
    element.id = "c1";
    element.pknId = "com.example.sister game";
    // The ad is built by hand instead of being shown by the controller, so the controller's
    // current ad must be set by hand too.
    w.controller->adsData = element;
    ad->Init(element, engine::Image{});
    w.world.Frames(2.5);
    EXPECT_FALSE(shown.close->activeSelf());
    // 3.2 seconds in all, just past the three at which the button appears.
    w.world.Frames(0.7);
    EXPECT_TRUE(shown.close->activeSelf());

    ad->OnClickAds();
    ASSERT_EQ(opened.size(), 1u);
    // The space in the package name has to be escaped before it joins the store address.
    EXPECT_EQ(opened[0], "https://store.example/app/com.example.sister%20game");
    ASSERT_EQ(attribution.records().size(), 1u);
    EXPECT_EQ(attribution.records()[0].campaign, "adinhouse_interstitial");
    // The site id is this game's own package name, the one given to the controller in Start().
    EXPECT_EQ(attribution.records()[0].parameters.at("af_siteid"), "com.brellow.hotels");
    // Leaves and comes back twice after a single tap. The first return is reported and uses the
    // tap up; the second must send nothing.
    for (int i = 0; i < 2; ++i) {
        w.world.engine.ApplicationPause(true);
        w.world.engine.ApplicationPause(false);
        w.world.Frames(0.1);
    }
    int returns = 0;
    for (auto& r : w.http.sent)
        if (r.url == "https://camp.example/api/camp/update") {
            EXPECT_EQ(r.method, "POST");
            // The text is compared exactly, so the order of the keys counts. The element's type
            // "5" goes out as a number.
            EXPECT_EQ(r.body,
                      R"({"appId":"test-key","deviceId":"device-1","campId":"c1","os":2,"act":2,"type":5})");
            ++returns;
        }
    EXPECT_EQ(returns, 1);
}

TEST(InhouseLinks, ALinkThatIsNeitherWebNorStoreIsNotOpened) {
    World world;
    std::vector<std::string> opened;
    Inhouse().openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    EXPECT_FALSE(WorkaroundAdIOS::OpenStoreLink("javascript:alert(1)"));
    EXPECT_FALSE(WorkaroundAdIOS::OpenStoreLink("file:///home/player/.ssh/id_rsa"));
    EXPECT_TRUE(WorkaroundAdIOS::OpenStoreLink("https://store.example/app/x"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app/x"});
    // This test uses a plain World, which doesn't reset the services. The openUrl set above refers
    // to the local `opened`, so it has to be dropped before the test ends.
    ResetInhouseServices();
}

} // namespace
} // namespace brellow::test
