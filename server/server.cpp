/*
 * Serves sign-in, player records, remote values, gift codes, campaigns and event reports over
 * HTTP. Start opens the store, registers the handlers, binds the port and runs the accept loop on
 * its own thread; Stop wakes held-back answers, ends that loop and joins the thread. Handlers run
 * on httplib's worker threads and share one Impl, whose Store does its own locking, while the data
 * files are read anew at each request. A player logs in for a temporary credential, trades it at
 * /v1/auth/signin for an idToken, and reads or writes a record with that token.
 */
#include "server/server.h"

#include "server/store.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

namespace brellow_server {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
constexpr const char* kDatabase = "server.sqlite";
// In seconds, the unit Store adds to its clock: 24 * 3600 = 86400, one day.
constexpr int64_t kSocialTokenLife = int64_t{24} * 3600;
constexpr int64_t kIdTokenLife = int64_t{24} * 3600;
// 10 * 60 = 600 seconds, the time a client has between /v1/apple/login and the sign-in that uses
// the credential.
constexpr int64_t kAppleTokenLife = int64_t{10} * 60;
// 4 << 20 is 4 * 1048576 = 4194304 bytes.
constexpr size_t kLongestBody = 4 << 20;
constexpr size_t kLongestCode = 64;
// A gift code's file may hold its answer back, to try a slow server; never longer than this.
constexpr double kLongestReplyDelay = 120;

// One account as the sign-in pages know it. appleState goes out as it stands from /v1/apple/state,
// and keeps this default when accounts.json gives no text for it.
struct Account {
    std::string id, displayName;
    std::string appleState = "Authorized";
};

// A SHA-256 digest is 32 bytes, so 64 hex digits. Both cases pass here, so a caller that compares
// the text later has to bring it to one case first.
bool IsHex64(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<std::string> ReadText(const fs::path& file) {
    // Binary mode keeps the bytes as they are, which images and videos need. An unreadable file
    // gives nullopt, while an empty one gives an empty text.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A value file's last line break is the editor's, not the value's.
std::string TrimmedEnd(std::string text) {
    // Takes off line breaks only, however many: "5 \r\n\n" becomes "5 ", with its space kept.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A gift code names a file: letters, digits, '-' and '_' only.
bool IsCodeName(const std::string& code) {
    // The name becomes part of a path under giftcodes/. With no dot or slash allowed, it can't
    // point to another folder or bring its own extension.
    if (code.empty() || code.size() > kLongestCode)
        return false;
    for (unsigned char c : code)
        if (!std::isalnum(c) && c != '-' && c != '_')
            return false;
    return true;
}

// A campaign's id or a creative's file names a file: letters, digits, '-', '_' and inner dots only.
bool IsFileName(const std::string& name) {
    // "banner.v2.png" passes; ".hidden", "a..b" and an empty name do not. Refusing a leading dot
    // and ".." keeps the path built from the name inside its folder.
    if (name.empty() || name.size() > 96 || name.front() == '.' || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

std::string ContentTypeOf(const fs::path& file) {
    // Lowered first, so "A.PNG" and "a.png" get the same type.
    const std::string ext = Lower(file.extension().string());
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".mp4")
        return "video/mp4";
    if (ext == ".webm")
        return "video/webm";
    return "application/octet-stream";
}

// The Apple user id of an account: stable, and not the account's name.
std::string AppleUserId(const std::string& account) {
    // "001." and the first 24 hex digits of the digest make 28 characters. The hash can't be
    // turned back into an account, so /v1/apple/state computes this for each account and compares.
    return "001." + Sha256Hex("apple-user:" + account).substr(0, 24);
}

void Reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
    Reply(res, status, {{"error", why}});
}

// The request's body as a JSON object, or a 400 reply.
std::optional<Json> BodyObject(const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off, a parse error comes back as a discarded value. On nullopt the
    // reply is already written, so a caller must return without writing another.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        Refuse(res, 400, "the body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

// The text field `name` of `body`, or a 400 reply.
std::optional<std::string> TextField(const Json& body, const char* name, httplib::Response& res) {
    // Also writes its own 400 reply, so callers just return on nullopt. An empty text counts as
    // present.
    auto it = body.find(name);
    if (it == body.end() || !it->is_string()) {
        Refuse(res, 400, std::string("\"") + name + "\" is missing or not text");
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The levels done in all hotels of a player's record, when it is one.
std::optional<long long> LevelsDone(const Json& record) {
    // nullopt means "can't be compared", which differs from 0: Node refuses an upload only when
    // both records give a total. An empty list does give 0.
    if (!record.is_object())
        return std::nullopt;
    auto levels = record.find("levelsDoneByHotel");
    if (levels == record.end() || !levels->is_array())
        return std::nullopt;
    // Entries that aren't whole numbers are passed over: [12, 5, "x"] gives 17.
    long long total = 0;
    for (auto& n : *levels)
        if (n.is_number_integer())
            total += n.get<long long>();
    return total;
}

} // namespace

// Everything the handlers share. They keep a pointer to this object, so it has to stay at one
// address and outlive the server thread; the heap allocation and the Stop() in the destructor see
// to both.
struct LocalServer::Impl {
    ServerOptions options;
    Store store;
    httplib::Server http;
    std::thread thread;
    // Set once the accept loop is up and cleared after the thread is joined; atomic because
    // running() may be asked from another thread.
    std::atomic<bool> running{false};
    int port = 0;
    std::mutex nodeWrites; // a node's check and its write go together
    // Held-back answers wait on this, and Stop() cuts them short.
    std::mutex stopLock;
    std::condition_variable stopSignal;
    // Read and written under stopLock only.
    bool stopping = false;

    // Waits `seconds`, or less when the server stops.
    void HoldBack(double seconds) {
        std::unique_lock lock(stopLock);
        // The predicate guards against spurious wake-ups and also makes a wait that begins after
        // Stop() has set the flag return at once.
        stopSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }

    void Log(const std::string& line) const {
        // The log callback is optional, and calling an empty std::function would throw. Request
        // threads call it without a lock here, so the callback must do its own locking.
        if (options.log)
            options.log("server: " + line);
    }

    // Built afresh at each call, so an edit to accounts.json counts from the next request. The
    // built-in accounts come first and the file's are added after them, never instead of them.
    std::vector<Account> Accounts() const {
        std::vector<Account> accounts;
        // Gives "tester-a" named "Tester A" up to "tester-d" named "Tester D".
        for (char c = 'A'; c <= 'D'; ++c)
            accounts.push_back({std::string("tester-") + char(std::tolower(c)), std::string("Tester ") + c});
        auto text = ReadText(options.folder / "accounts.json");
        if (!text)
            return accounts;
        Json json = Json::parse(*text, nullptr, false);
        if (json.is_discarded() || !json.is_object() || !json.contains("accounts") ||
            !json["accounts"].is_array()) {
            Log("accounts.json is not {\"accounts\": [{\"id\", \"displayName\"}]}; keeping the built-in "
                "accounts");
            return accounts;
        }
        for (auto& a : json["accounts"]) {
            // An entry without a usable id is skipped on its own; the other entries still count.
            if (!a.is_object() || !a.contains("id") || !a["id"].is_string() ||
                a["id"].get<std::string>().empty())
                continue;
            // Without a displayName the id serves as the name.
            Account account{a["id"].get<std::string>(), a.value("displayName", a["id"].get<std::string>())};
            if (a.contains("appleState") && a["appleState"].is_string())
                account.appleState = a["appleState"].get<std::string>();
            accounts.push_back(std::move(account));
        }
        return accounts;
    }

    std::optional<Account> FindAccount(const std::string& id) const {
        // The first match wins, so a built-in account comes before an entry of the file with the
        // same id.
        for (auto& a : Accounts())
            if (a.id == id)
                return a;
        return std::nullopt;
    }

    // The account a sign-in names, or a 401 reply.
    std::optional<Account> LoginAccount(const std::string& id, httplib::Response& res) const {
        auto account = FindAccount(id);
        if (!account)
            Refuse(res, 401, "no such account");
        return account;
    }

    // Falls back to the id, as accounts.json may have lost the account between its login and the
    // sign-in.
    std::string DisplayNameOf(const std::string& account) const {
        auto a = FindAccount(account);
        return a ? a->displayName : account;
    }

    Json RemoteValues() const {
        Json values = Json::object();
        std::error_code ec;
        // The error_code forms don't throw: a folder that can't be opened ends the loop before its
        // first pass and gives an empty object.
        for (auto it = fs::directory_iterator(options.folder / "remote", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file())
                continue;
            std::string key = it->path().filename().string();
            // Hidden files, such as those an editor or the system leaves behind, are not values.
            if (key.empty() || key[0] == '.')
                continue;
            const std::string ext = Lower(it->path().extension().string());
            // "price.json" and "price.txt" both give the key "price", while "price.v2" keeps its
            // whole name. If two files give the same key, the one visited last counts, and a
            // directory's order is unspecified.
            if (ext == ".json" || ext == ".txt")
                key = it->path().stem().string();
            if (auto text = ReadText(it->path()))
                values[key] = TrimmedEnd(*text);
            else
                Log("can't read the remote value " + it->path().string());
        }
        return values;
    }

    // The running campaigns for `appId` on `os`, as the game reads them: each creative's address is
    // this server's, under /api/camp/file/<campaign>/<file>.
    Json Campaigns(const std::string& appId, int os) const {
        Json list = Json::array();
        std::error_code ec;
        std::vector<fs::path> files;
        for (auto it = fs::directory_iterator(options.folder / "campaigns", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && Lower(it->path().extension().string()) == ".json")
                files.push_back(it->path());
        // Directory order is unspecified; sorting by path gives the campaigns the same order at
        // each request.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string id = file.stem().string();
            auto text = ReadText(file);
            // An unreadable file becomes a null value, which the object check below turns away
            // together with broken JSON.
            Json c = text ? Json::parse(*text, nullptr, false) : Json();
            if (!IsFileName(id) || c.is_discarded() || !c.is_object()) {
                Log("the campaign " + file.filename().string() + " is not a JSON object; left out");
                continue;
            }
            // A campaign without an "apps" list runs for every app, but an empty list matches
            // none. The "os" list below works the same way.
            if (c.contains("apps") && c["apps"].is_array() &&
                std::find(c["apps"].begin(), c["apps"].end(), Json(appId)) == c["apps"].end())
                continue;
            // The entries are compared as JSON values, so "os": [1, 2] matches while "os": ["1"]
            // does not.
            if (c.contains("os") && c["os"].is_array() &&
                std::find(c["os"].begin(), c["os"].end(), Json(os)) == c["os"].end())
                continue;
            Json images = Json::array();
            if (c.contains("creatives") && c["creatives"].is_array())
                for (const auto& creative : c["creatives"]) {
                    if (!creative.is_object() || !creative.contains("file") || !creative["file"].is_string())
                        continue;
                    const std::string name = creative["file"].get<std::string>();
                    // The type always goes out as text: a number 2 in the file becomes "2", and a
                    // missing type becomes an empty text.
                    Json type = creative.value("type", Json(""));
                    images.push_back({{"type", type.is_string() ? type : Json(type.dump())},
                                      {"url", address + "/api/camp/file/" + id + "/" + name},
                                      {"name", name}});
                }
            list.push_back({{"id", id},
                            {"pknId", c.value("pknId", "")},
                            {"targetUrl", c.value("targetUrl", "")},
                            {"arrImages", images},
                            {"time", c.value("time", int64_t(0))}});
        }
        return list;
    }
    std::string address; // this server's, once it listens

    void Routes();
    void SignIn(const Json& body, httplib::Response& res);
    void Node(const httplib::Request& req, httplib::Response& res, bool write);
    void GiftCode(const Json& body, httplib::Response& res);
};

// Called by Start before the port is bound, so no request can meet a half-filled table. The
// helpers that return nullopt have already written the reply, which is why the handlers just
// return after them.
void LocalServer::Impl::Routes() {
    http.Get("/v1/config", [this](const httplib::Request&, httplib::Response& res) {
        Reply(res, 200, {{"values", RemoteValues()}});
    });
    http.Get("/v1/social/accounts", [this](const httplib::Request&, httplib::Response& res) {
        Json list = Json::array();
        for (auto& a : Accounts())
            list.push_back({{"id", a.id}, {"displayName", a.displayName}});
        Reply(res, 200, {{"accounts", list}});
    });
    // First step of a social sign-in: the accessToken returned here is what /v1/auth/signin takes
    // as "token".
    http.Post("/v1/social/login", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = BodyObject(req, res);
        if (!body)
            return;
        auto id = TextField(*body, "account", res);
        if (!id)
            return;
        auto account = LoginAccount(*id, res);
        if (!account)
            return;
        const std::string token = RandomToken();
        store.SaveToken(Store::TokenKind::Social, token, account->id, kSocialTokenLife);
        Reply(res, 200,
              {{"accessToken", token}, {"accountId", account->id}, {"displayName", account->displayName}});
    });
    // First step of an Apple sign-in. The client sends the SHA-256 of a nonce it keeps to itself,
    // and proves later that it knows the nonce by sending it in the clear to /v1/auth/signin.
    http.Post("/v1/apple/login", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = BodyObject(req, res);
        if (!body)
            return;
        auto id = TextField(*body, "account", res);
        if (!id)
            return;
        auto nonce = TextField(*body, "nonce", res);
        if (!nonce)
            return;
        if (!IsHex64(*nonce))
            return Refuse(res, 400, "\"nonce\" is not a SHA-256 digest in hex");
        auto account = LoginAccount(*id, res);
        if (!account)
            return;
        const std::string identity = RandomToken(), code = RandomToken();
        // The identity token is bound to the nonce's digest. It is lowered because Sha256Hex
        // writes lower case and SignIn compares the texts exactly.
        store.SaveToken(Store::TokenKind::AppleIdentity, identity, account->id, kAppleTokenLife,
                        Lower(*nonce));
        // The code is bound to the digest of its identity token, so halves of two different logins
        // don't fit together, even for the same account.
        store.SaveToken(Store::TokenKind::AppleCode, code, account->id, kAppleTokenLife, Sha256Hex(identity));
        Reply(
            res, 200,
            {{"userId", AppleUserId(account->id)}, {"identityToken", identity}, {"authorizationCode", code}});
    });
    http.Post("/v1/apple/state", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = BodyObject(req, res);
        if (!body)
            return;
        auto userId = TextField(*body, "userId", res);
        if (!userId)
            return;
        // An unknown user id is a normal answer with status 200, not an error.
        std::string state = "NotFound";
        for (auto& a : Accounts())
            if (AppleUserId(a.id) == *userId)
                state = a.appleState;
        Reply(res, 200, {{"state", state}});
    });
    http.Post("/v1/auth/signin", [this](const httplib::Request& req, httplib::Response& res) {
        if (auto body = BodyObject(req, res))
            SignIn(*body, res);
    });
    // The pattern takes exactly one path segment, the user id, which Node reads as matches[1];
    // matches[0] is the whole path.
    http.Get(R"(/v1/db/([^/]+))",
             [this](const httplib::Request& req, httplib::Response& res) { Node(req, res, false); });
    http.Put(R"(/v1/db/([^/]+))",
             [this](const httplib::Request& req, httplib::Response& res) { Node(req, res, true); });
    http.Post("/v1/analytics", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = BodyObject(req, res);
        if (!body)
            return;
        auto device = TextField(*body, "deviceId", res);
        if (!device)
            return;
        auto events = body->find("events");
        if (events == body->end() || !events->is_array())
            return Refuse(res, 400, "\"events\" is missing or not a list");
        // All events are checked before the first is stored. If the third of three has no name,
        // the reply is 400 and none of them is kept. An empty list is accepted.
        for (auto& e : *events)
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
                (e.contains("params") && !e["params"].is_object()))
                return Refuse(res, 400, "an event is not {\"name\", \"params\": {...}}");
        // An event without "params" is stored with "{}".
        for (auto& e : *events)
            store.AddAnalytics(*device, e["name"].get<std::string>(),
                               e.value("params", Json::object()).dump());
        res.status = 204;
    });
    http.Post("/api/user/event", [this](const httplib::Request& req, httplib::Response& res) {
        // Parsed only to make sure it is a JSON object; the text is then stored exactly as it was
        // sent.
        if (!BodyObject(req, res))
            return;
        store.AddUserEvent(req.body);
        Reply(res, 200, {{"code", 0}});
    });
    http.Get("/api/camp/get", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string appId = req.get_param_value("appId");
        const std::string os = req.get_param_value("os");
        // A missing parameter reads as an empty text. As os can only be "1" or "2" past this line,
        // std::stoi below can't throw. The refusal is a code in a 200 reply, not an HTTP error.
        if (appId.empty() || (os != "1" && os != "2"))
            return Reply(res, 200, {{"code", 1}});
        Reply(res, 200, {{"code", 0}, {"result", Campaigns(appId, std::stoi(os))}});
    });
    http.Get(R"(/api/camp/file/([^/]+)/([^/]+))",
             [this](const httplib::Request& req, httplib::Response& res) {
                 const std::string campaign = req.matches[1], name = req.matches[2];
                 // Both parts come from the URL and become path segments, so they are checked
                 // before the path is built. The campaign's JSON file isn't consulted: any
                 // readable file in campaigns/<campaign>/ with a valid name is served.
                 if (!IsFileName(campaign) || !IsFileName(name))
                     return Refuse(res, 404, "no such creative");
                 const fs::path file = options.folder / "campaigns" / campaign / name;
                 auto bytes = ReadText(file);
                 if (!bytes)
                     return Refuse(res, 404, "no such creative");
                 res.status = 200;
                 res.set_content(*bytes, ContentTypeOf(file));
             });
    http.Post("/api/camp/update", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = BodyObject(req, res);
        if (!body)
            return;
        Store::CampaignReport report;
        // Each pair ties a field's name to the place it fills. The first bad field ends the
        // request with a 400 naming it, and nothing has been stored by then.
        for (auto [field, into] : {std::pair{"appId", &report.appId}, std::pair{"deviceId", &report.deviceId},
                                   std::pair{"campId", &report.campaignId}}) {
            auto text = TextField(*body, field, res);
            if (!text)
                return;
            *into = *text;
        }
        for (auto [field, into] :
             {std::pair{"os", &report.os}, std::pair{"act", &report.act}, std::pair{"type", &report.type}}) {
            auto it = body->find(field);
            // Only JSON integers pass: "1", 1.0 and true are all refused.
            if (it == body->end() || !it->is_number_integer())
                return Refuse(res, 400, std::string("\"") + field + "\" is missing or not a whole number");
            *into = it->get<int>();
        }
        // Just "act" is held to certain values; "os" and "type" are stored whatever whole number
        // they are.
        if (report.act != 1 && report.act != 2)
            return Refuse(res, 400, "\"act\" is neither 1 nor 2");
        store.AddCampaignReport(report);
        Reply(res, 200, {{"code", 0}});
    });
    http.Post("/api/giftcodev2/check", [this](const httplib::Request& req, httplib::Response& res) {
        if (auto body = BodyObject(req, res))
            GiftCode(*body, res);
    });
}

// Turns a login credential into an idToken. Both kinds set account and userKind and then share the
// last steps, so a new kind needs to fill in just those two.
void LocalServer::Impl::SignIn(const Json& body, httplib::Response& res) {
    auto kind = TextField(body, "kind", res);
    if (!kind)
        return;
    std::string userId, account, userKind;
    if (*kind == "social") {
        auto token = TextField(body, "token", res);
        if (!token)
            return;
        // The kind is part of the lookup, so an idToken or an Apple token sent here is not found.
        // A social token isn't dropped after use and works again until it expires.
        auto info = store.FindToken(Store::TokenKind::Social, *token);
        if (!info)
            return Refuse(res, 401, "the access token is not good");
        account = info->subject;
        userKind = "social";
    } else if (*kind == "apple") {
        auto identity = TextField(body, "identityToken", res);
        if (!identity)
            return;
        auto code = TextField(body, "authorizationCode", res);
        if (!code)
            return;
        auto rawNonce = TextField(body, "rawNonce", res);
        if (!rawNonce)
            return;
        auto id = store.FindToken(Store::TokenKind::AppleIdentity, *identity);
        auto grant = store.FindToken(Store::TokenKind::AppleCode, *code);
        // Four things must hold: both tokens are live, they name the same account, the code was
        // issued with this identity token, and the raw nonce hashes to the digest given at login.
        // A failed try drops neither token, so the client may try again until they expire.
        if (!id || !grant || grant->subject != id->subject || grant->binding != Sha256Hex(*identity) ||
            Sha256Hex(*rawNonce) != id->binding)
            return Refuse(res, 401, "the Apple credential is not good");
        // Each credential signs in once.
        store.DropToken(Store::TokenKind::AppleIdentity, *identity);
        store.DropToken(Store::TokenKind::AppleCode, *code);
        account = id->subject;
        userKind = "apple";
    } else {
        return Refuse(res, 400, "\"kind\" is neither \"social\" nor \"apple\"");
    }
    // The kind is part of the user's key: "tester-a" through social and "tester-a" through Apple
    // are two users with two records.
    userId = store.UserFor(userKind, account);
    const std::string idToken = RandomToken();
    // The subject is the user id here, not the account as in the login tokens; Node compares it
    // with the id in the path.
    store.SaveToken(Store::TokenKind::Id, idToken, userId, kIdTokenLife);
    Reply(res, 200, {{"userId", userId}, {"displayName", DisplayNameOf(account)}, {"idToken", idToken}});
}

// Handles both the read and the write of a player's record, so that the two share one check of
// token and owner.
void LocalServer::Impl::Node(const httplib::Request& req, httplib::Response& res, bool write) {
    const std::string userId = req.matches[1];
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // The match is exact, including the case and the space. A missing header reads as an empty
    // text and fails here, which also makes the substr below valid.
    if (header.compare(0, kBearer.size(), kBearer) != 0)
        return Refuse(res, 401, "no idToken");
    auto info = store.FindToken(Store::TokenKind::Id, header.substr(kBearer.size()));
    if (!info)
        return Refuse(res, 401, "the idToken is not good");
    if (info->subject != userId)
        return Refuse(res, 403, "this node belongs to another user");
    if (!write) {
        // A user who has not saved yet gets 204 with no body, which a client can tell from a
        // failure.
        auto json = store.ReadNode(userId);
        if (!json) {
            res.status = 204;
            return;
        }
        res.status = 200;
        res.set_content(*json, "application/json");
        return;
    }
    // Parsed before the lock is taken, so a large body doesn't hold up other writers.
    const Json record = Json::parse(req.body, nullptr, false);
    if (record.is_discarded())
        return Refuse(res, 400, "the body is not JSON");
    // Whatever order two devices' uploads arrive in, a copy further on is never replaced by one behind.
    std::lock_guard lock(nodeWrites);
    // Store locks each call by itself, so without nodeWrites another upload could land between
    // this read and the write below.
    if (auto stored = store.ReadNode(userId)) {
        const auto ahead = LevelsDone(Json::parse(*stored, nullptr, false));
        const auto mine = LevelsDone(record);
        // With [10, 4] stored, 14 in all, an upload of [9, 4] makes 13 and gets 409. An equal
        // total is written, so between equals the later upload wins.
        if (ahead && mine && *mine < *ahead)
            return Refuse(res, 409, "the cloud copy has more levels done");
    }
    // The text as received is stored, not a re-dump of the parsed value, so the client reads back
    // exactly what it sent.
    store.WriteNode(userId, req.body);
    res.status = 204;
}

// Checks the name, reads the code's file, waits if the file asks for it, checks the limits and
// then records the use. A code that can't be used gets a 200 reply with code 1 and a message to
// show.
void LocalServer::Impl::GiftCode(const Json& body, httplib::Response& res) {
    auto code = TextField(body, "code", res);
    if (!code)
        return;
    // A missing deviceId is not refused; such requests all count as one device.
    const std::string device = body.contains("deviceId") && body["deviceId"].is_string()
                                   ? body["deviceId"].get<std::string>()
                                   : std::string();
    auto refuse = [&res](const char* message) {
        Reply(res, 200, {{"code", 1}, {"result", {{"message", message}}}});
    };
    // A badly formed code gets the same answer as an unknown one.
    if (!IsCodeName(*code))
        return refuse("This gift code does not exist.");
    const fs::path file = options.folder / "giftcodes" / (*code + ".json");
    auto text = ReadText(file);
    if (!text)
        return refuse("This gift code does not exist.");
    Json result = Json::parse(*text, nullptr, false);
    if (result.is_discarded() || !result.is_object()) {
        // The log never names a code: the file is the one just asked for.
        Log("a gift code was asked for whose file in giftcodes/ is not a JSON object");
        return Refuse(res, 500, "this gift code can't be read");
    }
    // 0, also the default, means no limit.
    const int maxUses = result.value("maxUses", 0);
    const bool oncePerDevice = result.value("oncePerDevice", false);
    // 300 becomes 120, -5 becomes 0, and a value that isn't a number means no wait.
    const auto delay = result.find("replyDelaySeconds");
    const double holdBack = delay != result.end() && delay->is_number()
                                ? std::clamp(delay->get<double>(), 0.0, kLongestReplyDelay)
                                : 0;
    // What is left of the file goes to the client as the result, so the server's own settings are
    // taken out first.
    result.erase("maxUses");
    result.erase("oncePerDevice");
    result.erase("replyDelaySeconds");
    // The wait comes before the limits are looked at, so uses recorded by other requests in the
    // meantime are counted.
    if (holdBack > 0)
        HoldBack(holdBack);
    // With maxUses 3, requests that find 0, 1 or 2 uses pass, and one that finds 3 is refused.
    if (maxUses > 0 && store.GiftUses(*code) >= maxUses)
        return refuse("This gift code has been used up.");
    if (oncePerDevice && store.GiftUses(*code, &device) > 0)
        return refuse("This gift code has already been used on this device.");
    // Recorded before the reply is sent, so a reply lost on the way still costs a use.
    store.AddGiftUse(*code, device);
    Reply(res, 200, {{"code", 0}, {"result", result}});
}

// Only keeps the options; no folder, database or port is touched until Start.
LocalServer::LocalServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

// The thread has to be joined before Impl goes: destroying a joinable std::thread ends the
// process, and the handlers still use Impl's members.
LocalServer::~LocalServer() {
    Stop();
}

std::string LocalServer::Start() {
    auto& s = *impl_;
    // A second call while running changes nothing and counts as success.
    if (s.running)
        return {};
    std::error_code ec;
    fs::create_directories(s.options.folder, ec);
    fs::create_directories(s.options.folder / "remote", ec);
    fs::create_directories(s.options.folder / "giftcodes", ec);
    fs::create_directories(s.options.folder / "campaigns", ec);
    if (ec)
        return "can't make the server's folder " + s.options.folder.string() + ": " + ec.message();
    // The store is opened before the port is bound, so no request can reach a closed database.
    if (auto error = s.store.Open(s.options.folder / kDatabase); !error.empty())
        return error;
    {
        // Cleared before any request can arrive, or HoldBack would return at once.
        std::lock_guard lock(s.stopLock);
        s.stopping = false;
    }
    s.http.set_payload_max_length(kLongestBody);
    s.http.set_read_timeout(5, 0);
    s.http.set_write_timeout(5, 0);
    // An idle kept-alive connection holds Stop() up for this long.
    s.http.set_keep_alive_timeout(1);
    // Store throws when a database call fails, and that ends up here. The reason goes to the log,
    // while the client gets a fixed text.
    s.http.set_exception_handler(
        [&s](const httplib::Request&, httplib::Response& res, const std::exception_ptr& ep) {
            std::string why = "unknown error";
            // An exception_ptr can't be read directly; it is thrown again to get at its text.
            // Something that isn't a std::exception leaves "unknown error".
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                why = e.what();
            } catch (...) {
            }
            s.Log("request failed: " + why);
            Refuse(res, 500, "the server failed");
        });
    // The path and status only: bodies and headers carry tokens.
    s.http.set_logger([&s](const httplib::Request& req, const httplib::Response& res) {
        s.Log(req.method + " " + req.path + " " + std::to_string(res.status));
    });
    s.Routes();
    // For port 0 httplib picks a free port and returns it, or -1 on failure. The fixed port's yes
    // or no is turned into the same form, so one check below covers both.
    if (s.options.port == 0) {
        s.port = s.http.bind_to_any_port(s.options.host);
    } else {
        s.port = s.http.bind_to_port(s.options.host, s.options.port) ? s.options.port : -1;
    }
    if (s.port <= 0)
        return "can't listen on " + s.options.host +
               (s.options.port ? ":" + std::to_string(s.options.port) : "");
    // Needs the port just bound. It is set before the thread starts, so Campaigns can read it from
    // any request without a lock.
    s.address = address();
    // Binding was done on the caller's thread so that its failure could be returned; only the
    // accept loop moves to the new thread.
    s.thread = std::thread([&s] { s.http.listen_after_bind(); });
    // Stop() must find it running, or it would not end the loop.
    while (!s.http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.running = true;
    s.Log("listening on " + address());
    return {};
}

void LocalServer::Stop() {
    auto& s = *impl_;
    if (!s.running)
        return;
    {
        // The flag is set under the lock so that a waiter that has just checked it, but isn't
        // asleep yet, can't miss the wake-up below.
        std::lock_guard lock(s.stopLock);
        s.stopping = true;
    }
    // Comes before the join, which would otherwise wait for held-back answers, up to 120 seconds
    // each.
    s.stopSignal.notify_all();
    s.http.stop();
    if (s.thread.joinable())
        s.thread.join();
    s.running = false;
}

bool LocalServer::running() const {
    return impl_->running;
}
// 0 until Start has bound a port; after that the real port, also when the options asked for 0.
int LocalServer::port() const {
    return impl_->port;
}
std::string LocalServer::address() const {
    const std::string& host = impl_->options.host;
    // An IPv6 host has colons of its own, so it goes in brackets to keep the port's colon apart.
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(impl_->port);
}
const fs::path& LocalServer::folder() const {
    return impl_->options.folder;
}
// Read from the database, so events from earlier runs on the same folder are included.
std::vector<std::string> LocalServer::UserEvents() const {
    return impl_->store.UserEvents();
}
std::vector<std::string> LocalServer::CampaignReports() const {
    // Rebuilt from the stored columns under the names the client posted, so campaignId goes back
    // to "campId". The time of receipt is not included.
    std::vector<std::string> out;
    for (const auto& r : impl_->store.CampaignReports())
        out.push_back(Json{
            {"appId", r.appId},
            {"deviceId", r.deviceId},
            {"campId", r.campaignId},
            {"os", r.os},
            {"act", r.act},
            {"type",
             r.type}}.dump());
    return out;
}
std::vector<std::string> LocalServer::AnalyticsEvents() const {
    return impl_->store.AnalyticsEvents();
}

} // namespace brellow_server
