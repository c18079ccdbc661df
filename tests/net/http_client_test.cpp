// The desktop's HTTP client against small servers that misbehave on purpose.
#include "net_fixture.h"
#include "platform/http.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using platform::HttpRequest;

// Tries the HTTP client on loopback against servers that answer, fail, stall or show a certificate
// without a trusted signer. Get fills in a request with a time-out and a reply limit that a test
// can tighten. Exchange sends a request and runs frames until the reply is there, while tests
// about timing call Send themselves and choose when frames run. Scripted gives real replies, and
// Stalling and ClosedPort stand for servers that never give one. The last test checks the URL
// rules alone, without a network.
HttpRequest Get(std::string url, double timeout = 15, size_t maxBytes = 8 << 20) {
    HttpRequest r;
    r.url = std::move(url);
    r.timeoutSeconds = timeout;
    r.maxReplyBytes = maxBytes;
    return r;
}

// A loopback socket that listens and never accepts: the connection is made, no reply ever comes.
struct Stalling {
    int fd = -1;
    int port = 0;
    Stalling() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname below tells which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // The kernel completes connections into the backlog without an accept. The client
        // therefore connects and has to time out while waiting for the reply.
        listen(fd, 8);
        socklen_t size = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~Stalling() { close(fd); }
};

// A port where nothing listens.
int ClosedPort() {
    // Borrows a port the system has just given out. The socket closes on return, so connecting
    // there fails at once instead of stalling.
    Stalling s;
    const int port = s.port;
    return port; // closed as `s` goes
}

// A server whose every answer the test sets.
struct Scripted {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    Scripted() {
        server.Get("/500", [](const httplib::Request&, httplib::Response& res) {
            // An error status with a body of its own, to show that the client reports the failure
            // and still hands over the text.
            res.status = 500;
            res.set_content("{\"error\": \"down\"}", "application/json");
        });
        server.Get("/rubbish", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not what you asked for", "text/html");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 65536 bytes, far over the 1024 that the `too long` case allows.
            res.set_content(std::string(size_t{64} * 1024, 'x'), "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // One text holds the method, a header and the body, so a single comparison shows that
            // all three arrived.
            res.set_content(req.method + " " + req.get_header_value("X-Test") + " " + req.body, "text/plain");
        });
        server.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.body, "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content("late", "text/plain");
        });
        // One request per connection, so no worker lingers on an idle connection when the server
        // stops.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits until the server runs, so that a short test can't reach stop() in the destructor
        // before there is a running server to stop.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Scripted() {
        // stop() makes listen_after_bind return; without it the join would wait for ever.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

struct HttpClient : net_test::EngineFixture {
    std::unique_ptr<platform::HttpClient> http;
    void SetUp() override {
        EngineFixture::SetUp();
        http = platform::OpenHttpClient();
    }
    void TearDown() override {
        // The client goes before the engine whose frames complete its replies.
        http.reset();
        EngineFixture::TearDown();
    }
    // For tests that care only about the outcome. With no reply within Pump's ten seconds it
    // records a failure and returns a default response.
    platform::HttpResponse Exchange(HttpRequest request) {
        auto reply = http->Send(std::move(request));
        EXPECT_TRUE(Pump(reply)) << "no reply in time";
        return reply.Ready() ? reply.Value() : platform::HttpResponse{};
    }
};

TEST_F(HttpClient, SendsAndReceives) {
    Scripted scripted;
    auto post = Exchange({"POST", scripted.Url("/echo"), {{"X-Test", "yes"}}, "the body"});
    EXPECT_TRUE(post.ok()) << post.error;
    EXPECT_EQ(post.status, 200);
    EXPECT_EQ(post.body, "POST yes the body");
    auto put = Exchange({"PUT", scripted.Url("/echo"), {}, "{}"});
    EXPECT_EQ(put.body, "PUT {}");
}

// Every way a server can fail gives an error, never a hang or a frame that waits.
TEST_F(HttpClient, FailuresEndWithAnError) {
    Scripted scripted;
    Stalling stalling;
    struct Case {
        const char* what;
        HttpRequest request;
        // 0 where no status was ever received. The `too long` case keeps its 200 and still fails,
        // so the status alone doesn't decide ok().
        int status;
        // A piece to be found somewhere in the message; `imed out` lacks its first letter so that
        // its case doesn't matter.
        const char* error;
    } cases[] = {
        {"down", Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"), 0, ""},
        {"stalling", Get("http://127.0.0.1:" + std::to_string(stalling.port) + "/", 0.3), 0, "imed out"},
        {"500", Get(scripted.Url("/500")), 500, "500"},
        {"too long", Get(scripted.Url("/big"), 15, 1024), 200, "longer than 1024 bytes"},
        {"refused address", Get("http://example.com/"), 0, "only to this machine"},
        {"odd method", {"PATCH", scripted.Url("/echo"), {}, {}}, 0, "PATCH"},
    };
    for (auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        auto reply = http->Send(c.request);
        // Measured before a frame has run, so it is the cost of Send alone, for requests refused
        // on the spot as well as for those that go out.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.05)
            << c.what << ": Send returns at once";
        // Has to be an ASSERT, as the next line reads the value. Five seconds is well above the
        // 0.3 s time-out of the stalling case.
        ASSERT_TRUE(Pump(reply, 5)) << c.what;
        const auto& r = reply.Value();
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
        if (std::string(c.what) == "stalling")
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2)
                << "the time-out holds";
    }
    EXPECT_EQ(Exchange(Get(scripted.Url("/500"))).body, "{\"error\": \"down\"}")
        << "the body comes as it came";
    auto rubbish = Exchange(Get(scripted.Url("/rubbish")));
    EXPECT_TRUE(rubbish.ok()) << "a 200 is a reply; what it says is for its reader";
    EXPECT_EQ(rubbish.body, "<html>not what you asked for");
    EXPECT_LT(longestFrame, 0.05) << "no frame waited on the network";
}

// A request stays in flight until its reply is posted to the main thread, and no longer: the frame that
// starts once it has left the list completes it. A tool that holds frames for the list relies on that.
TEST_F(HttpClient, ARequestIsInFlightUntilItsReplyIsPosted) {
    Scripted scripted;
    EXPECT_TRUE(http->InFlight().empty());
    auto slow = http->Send(Get(scripted.Url("/slow")));
    auto quick = http->Send(Get(scripted.Url("/rubbish")));
    // Taken before a frame has run: the list must be filled by Send itself, not by a later step.
    auto flying = http->InFlight();
    ASSERT_EQ(flying.size(), 2u) << "both are in flight as soon as they are sent";
    EXPECT_NE(flying[0], flying[1]);
    // No frame runs while waiting, as a held frame doesn't.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Requests leave the list without help from this thread. The limit of ten seconds keeps a lost
    // reply from hanging the test.
    while (!http->InFlight().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(http->InFlight().empty()) << "the replies came";
    // /slow has been answered by now, yet its Future stays open because no frame has run since it
    // was sent.
    EXPECT_FALSE(slow.Ready()) << "a Future completes on the main thread only";
    Frame();
    ASSERT_TRUE(slow.Ready() && quick.Ready()) << "the next frame completes both";
    EXPECT_EQ(slow.Value().body, "late");
    // The refusal is decided inside Send, so its Future is ready without a frame.
    auto refused = http->Send(Get("http://example.com/"));
    EXPECT_TRUE(refused.Ready() && http->InFlight().empty()) << "a request refused at once never flies";
}

// A client that goes with requests still running abandons them: they never complete, nothing crashes.
TEST_F(HttpClient, DestructionAbandonsWhatIsRunning) {
    Stalling stalling;
    // The request may wait 5 s, but the reset below must take less than 1 s, so the destructor
    // can't be sitting out the time-out.
    auto reply = http->Send(Get("http://127.0.0.1:" + std::to_string(stalling.port) + "/", 5));
    // Lets the request get under way, so that the reset meets one that is waiting for its reply.
    PumpFor(0.1);
    const auto start = std::chrono::steady_clock::now();
    http.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1);
    // Further frames give a stray completion its chance to show before the Future is checked.
    PumpFor(0.1);
    EXPECT_FALSE(reply.Ready());
}

// An HTTPS server on loopback whose certificate nobody vouches for: the name fits, the signer is itself.
TEST_F(HttpClient, RefusesACertificateItCantVerify) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that has extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago until an hour from now, so the dates can't be the reason for the
    // refusal.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name: the certificate is self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // An address in a URL is matched against the IP entries of this extension. With it the name
    // fits, which leaves the unknown signer as the reason to refuse.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers all the fields set above.
    X509_sign(cert, key, EVP_sha256());
    {
        // The inner block ends the server before its certificate and key are freed.
        httplib::SSLServer tls(cert, key);
        tls.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret", "text/plain");
        });
        const int port = tls.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { tls.listen_after_bind(); });
        while (!tls.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto reply = Exchange(Get("https://127.0.0.1:" + std::to_string(port) + "/", 5));
        EXPECT_FALSE(reply.ok());
        // The handshake fails before a request is sent, so nothing of the page may come through.
        EXPECT_EQ(reply.body, "");
        EXPECT_NE(reply.error.find("certificate"), std::string::npos) << reply.error;
        tls.stop();
        thread.join();
    }
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(IsAllowedUrl, HttpsAnywhereAndPlainHttpOnlyToThisMachine) {
    const std::pair<const char*, bool> table[] = {
        {"https://brellow-hotels.example/v1/config", true},
        {"HTTPS://Example.com:8443/x?y#z", true},
        {"http://127.0.0.1:8080/v1", true},
        {"http://127.3.2.1/", true},
        {"http://localhost/", true},
        {"http://LOCALHOST:99", true},
        {"http://[::1]:8080/", true},
        {"http://example.com/", false},
        {"http://10.0.0.1/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"http://localhost.example.com/", false},
        {"http://[::2]/", false},
        {"http://127.0.0.256/", false},
        {"http://127.0.0.1:99999/", false},
        {"https://", false},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"gopher://127.0.0.1/", false},
        {"https://example.com/a b", false},
        {"", false},
    };
    for (auto& [url, allowed] : table) {
        std::string why;
        EXPECT_EQ(platform::IsAllowedUrl(url, &why), allowed) << url;
        // A reason is given exactly when the URL is refused.
        EXPECT_EQ(why.empty(), allowed) << url << ": " << why;
    }
}

} // namespace
