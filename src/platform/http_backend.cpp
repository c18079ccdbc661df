/*
 * Turns backend calls and analytics events into HTTP requests, and the replies into results. Both
 * classes keep their data in a shared State that the engine polls in its platform-work phase; the
 * Future of a request waits there until a poll finds it ready, reads the reply and completes the
 * Future the caller holds. Remote values pass from `fetched` to `active` only in Activate, and
 * lookups try `active` before the defaults. ReadNode and WriteNode need the idToken that SignIn
 * stores. Events gather in one array, posted when it is full or old enough.
 */
#include "platform/http_backend.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/files.h"

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

namespace platform {
namespace {
using Json = nlohmann::json;

// A Future that is complete from the start, for answers that need no request.
template <class T>
engine::Future<T> Done(T value) {
    engine::Completer<T> c;
    c.Complete(std::move(value));
    return c.GetFuture();
}

// Continuations of Futures, run in the engine's platform-work phase of the frame they become ready in.
class Waits {
public:
    template <class T, class F>
    void When(engine::Future<T> future, F then) {
        // Returns true once `then` has run, which tells Poll to drop the entry; so each
        // continuation runs once. std::function needs a copyable callable, so `then` must be
        // copyable too.
        waits_.push_back([future, then = std::move(then)]() mutable {
            if (!future.Ready())
                return false;
            then(future.Value());
            return true;
        });
    }
    // Works on a list swapped out of waits_, because a continuation may call When, and a push_back
    // into the vector being walked would invalidate the loop.
    void Poll() {
        std::vector<std::function<bool()>> pending;
        pending.swap(waits_);
        std::vector<std::function<bool()>> kept;
        for (auto& w : pending)
            if (!w())
                kept.push_back(std::move(w));
        // Continuations may have started new waits meanwhile.
        for (auto& w : waits_)
            kept.push_back(std::move(w));
        // Waits started during this poll come after the older ones and are first checked at the
        // next poll.
        waits_ = std::move(kept);
    }

private:
    std::vector<std::function<bool()>> waits_;
};

template <class S>
void PollEveryFrame(const std::shared_ptr<S>& state) {
    // The callback holds the state weakly, so the registration doesn't keep it alive: once the
    // owner is gone, lock() gives null and nothing is polled. While Poll runs, `s` keeps the state
    // from being destroyed under it.
    engine::Engine::Get().OnPhase(engine::Phase::PlatformWork, [weak = std::weak_ptr<S>(state)] {
        if (auto s = weak.lock())
            s->Poll();
    });
}

std::string Trimmed(std::string base) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

const std::string kJson = "application/json";
} // namespace

// --- the backend

struct HttpBackend::State {
    // Not owned; it must outlive every call that sends a request.
    HttpClient* http = nullptr;
    HttpBackendOptions options;
    // `active` is replaced as a whole by Activate, so a key the server no longer sends falls back
    // to its default.
    std::map<std::string, std::string> defaults, active;
    std::optional<std::map<std::string, std::string>> fetched; // not yet activated
    // The time of the last fetch that succeeded; a failed one leaves it alone, so the next Fetch
    // tries again.
    std::optional<std::chrono::steady_clock::time_point> fetchedAt;
    std::optional<BackendUser> user;
    // Set together with `user` and cleared together with it. Empty means that the node calls fail
    // without sending.
    std::string idToken; // memory only
    Waits waits;

    void Poll() { waits.Poll(); }

    HttpRequest Request(std::string method, const std::string& path, std::string body = {}) const {
        HttpRequest r;
        r.method = std::move(method);
        r.url = options.baseUrl + path;
        r.body = std::move(body);
        r.timeoutSeconds = options.timeoutSeconds;
        if (!r.body.empty())
            r.headers.emplace_back("Content-Type", kJson);
        return r;
    }

    // Fills `active` before the first fetch. A missing file, as on a first run, is passed over in
    // silence; one that exists but can't be read is logged, and the run starts with the defaults
    // alone.
    void LoadCache() {
        if (options.cacheFile.empty())
            return;
        auto text = ReadFile(options.cacheFile);
        if (!text) {
            if (!text.error().empty() && std::filesystem::exists(options.cacheFile))
                engine::LogWarningF("can't read the remote values kept from the last run: {}", text.error());
            return;
        }
        // With exceptions turned off, broken text gives a discarded value, which is not an object
        // and so fails the check below.
        Json json = Json::parse(*text, nullptr, false);
        if (!json.is_object()) {
            engine::LogWarningF("the remote values kept in {} can't be read; they wait for this run's fetch",
                                options.cacheFile.string());
            return;
        }
        for (auto& [key, value] : json.items())
            if (value.is_string())
                active[key] = value.get<std::string>();
    }

    void SaveCache() const {
        if (options.cacheFile.empty())
            return;
        Json json = Json::object();
        for (auto& [key, value] : active)
            json[key] = value;
        ReportWrite("the remote values kept for the next run", options.cacheFile,
                    WriteFileAtomic(options.cacheFile, json.dump()));
    }
};

HttpBackend::HttpBackend(HttpClient& http, HttpBackendOptions options) : state_(std::make_shared<State>()) {
    state_->http = &http;
    state_->options = std::move(options);
    // Trimmed before anything uses it, since Request joins it with paths as it stands.
    state_->options.baseUrl = Trimmed(state_->options.baseUrl);
    state_->LoadCache();
    PollEveryFrame(state_);
}

HttpBackend::~HttpBackend() = default;

// Looks at the address only and sends nothing, so Available doesn't mean that the server answers.
engine::Future<DependencyStatus> HttpBackend::CheckAndFixDependencies() {
    const std::string& base = state_->options.baseUrl;
    if (base.empty())
        return Done(DependencyStatus::UnavailableMissing);
    std::string why;
    if (!IsAllowedUrl(base + "/", &why)) {
        engine::LogWarningF("the backend's address can't be used: {}", why);
        return Done(DependencyStatus::UnavailableInvalid);
    }
    return Done(DependencyStatus::Available);
}

engine::Future<> HttpBackend::SetDefaults(std::map<std::string, std::string> defaults) {
    state_->defaults = std::move(defaults);
    engine::Completer<> c;
    c.Complete();
    return c.GetFuture();
}

engine::Future<FetchResult> HttpBackend::Fetch(double maxCacheAgeSeconds) {
    auto& s = *state_;
    // With a maximum age of 3600, a fetch that succeeded 600 seconds ago answers at once and
    // leaves the values as they are. Zero or less always sends a request.
    if (maxCacheAgeSeconds > 0 && s.fetchedAt &&
        std::chrono::steady_clock::now() - *s.fetchedAt < std::chrono::duration<double>(maxCacheAgeSeconds))
        return Done(FetchResult{});
    engine::Completer<FetchResult> done;
    s.waits.When(s.http->Send(s.Request("GET", "/v1/config")), [done, weak = std::weak_ptr<State>(state_)](
                                                                   const HttpResponse& reply) mutable {
        // Held weakly because the state owns this continuation through `waits`; a shared_ptr here
        // would be a cycle that keeps both alive.
        auto s = weak.lock();
        if (!s)
            return;
        if (!reply.ok())
            return done.Complete(FetchResult{"the configuration could not be fetched: " + reply.error});
        Json json = Json::parse(reply.body, nullptr, false);
        if (!json.is_object() || !json.contains("values") || !json["values"].is_object())
            return done.Complete(FetchResult{"the configuration reply is not {\"values\": {...}}"});
        std::map<std::string, std::string> values;
        // Values are handed out as strings, so one that is not a string is kept as its JSON text:
        // 5 becomes "5" and true becomes "true".
        for (auto& [key, value] : json["values"].items())
            values[key] = value.is_string() ? value.get<std::string>() : value.dump();
        // Replaces values fetched earlier and not yet activated. The failures above return before
        // this, so they leave those in place.
        s->fetched = std::move(values);
        s->fetchedAt = std::chrono::steady_clock::now();
        done.Complete(FetchResult{});
    });
    return done.GetFuture();
}

engine::Future<bool> HttpBackend::Activate() {
    auto& s = *state_;
    if (!s.fetched)
        return Done(false);
    // Compared before the move below empties `fetched`. The result tells whether a value differs
    // from before, so activating an identical set gives false and doesn't rewrite the cache file.
    const bool changed = *s.fetched != s.active;
    s.active = std::move(*s.fetched);
    s.fetched.reset();
    if (changed)
        s.SaveCache();
    return Done(changed);
}

std::optional<std::string> HttpBackend::GetString(std::string_view key) const {
    const std::string k(key);
    if (auto it = state_->active.find(k); it != state_->active.end())
        return it->second;
    if (auto it = state_->defaults.find(k); it != state_->defaults.end())
        return it->second;
    return std::nullopt;
}

std::vector<std::string> HttpBackend::Keys() const {
    // The set drops keys found in both maps and gives the result in sorted order.
    std::set<std::string> keys;
    for (auto& [k, v] : state_->active)
        keys.insert(k);
    for (auto& [k, v] : state_->defaults)
        keys.insert(k);
    return {keys.begin(), keys.end()};
}

std::optional<BackendUser> HttpBackend::CurrentUser() const {
    return state_->user;
}

engine::Future<SignInResult> HttpBackend::SignIn(BackendCredential credential) {
    auto& s = *state_;
    Json body;
    if (credential.kind == BackendCredential::Kind::SocialToken)
        body = {{"kind", "social"}, {"token", credential.token}};
    else
        body = {{"kind", "apple"},
                {"identityToken", credential.token},
                {"authorizationCode", credential.authorizationCode},
                {"rawNonce", credential.rawNonce}};
    engine::Completer<SignInResult> done;
    using Outcome = SignInResult::Outcome;
    s.waits.When(
        s.http->Send(s.Request("POST", "/v1/auth/signin", body.dump())),
        [done, weak = std::weak_ptr<State>(state_)](const HttpResponse& reply) mutable {
            auto s = weak.lock();
            if (!s)
                return;
            // Checked before ok(), which is false for a 401 too, so that a refused credential gets
            // its own message.
            if (reply.status == 401)
                return done.Complete(SignInResult{Outcome::Failed, "the server refused the credential", {}});
            if (!reply.ok())
                return done.Complete(SignInResult{Outcome::Failed, "sign-in failed: " + reply.error, {}});
            Json json = Json::parse(reply.body, nullptr, false);
            if (!json.is_object() || !json.contains("userId") || !json["userId"].is_string() ||
                !json.contains("idToken") || !json["idToken"].is_string() ||
                json["userId"].get<std::string>().empty())
                return done.Complete(SignInResult{Outcome::Failed, "the sign-in reply can't be read", {}});
            BackendUser user{json["userId"].get<std::string>(), json.value("displayName", std::string())};
            // Stored only once the whole reply has been checked: a failed sign-in leaves the
            // earlier user and idToken as they were.
            s->user = user;
            s->idToken = json["idToken"].get<std::string>();
            done.Complete(SignInResult{Outcome::Succeeded, {}, std::move(user)});
        });
    return done.GetFuture();
}

void HttpBackend::SignOut() {
    state_->user.reset();
    state_->idToken.clear();
}

engine::Future<NodeRead> HttpBackend::ReadNode(std::string key) {
    auto& s = *state_;
    if (s.idToken.empty())
        return Done(NodeRead{"nobody is signed in", std::nullopt});
    // Escaping turns a slash in the key into %2F, so "a/b" is sent as the single path part
    // "a%2Fb".
    HttpRequest r = s.Request("GET", "/v1/db/" + EscapeQuery(key));
    r.headers.emplace_back("Authorization", "Bearer " + s.idToken);
    engine::Completer<NodeRead> done;
    s.waits.When(s.http->Send(std::move(r)), [done](const HttpResponse& reply) mutable {
        if (!reply.ok())
            return done.Complete(NodeRead{"the cloud copy could not be read: " + reply.error, std::nullopt});
        // 204 is a success without content: neither an error nor a value. Any other 2xx reply
        // gives its body as the value, even an empty one.
        if (reply.status == 204)
            return done.Complete(NodeRead{});
        done.Complete(NodeRead{{}, reply.body});
    });
    return done.GetFuture();
}

// The string in the Future is the error; empty means that the write succeeded.
engine::Future<std::string> HttpBackend::WriteNode(std::string key, std::string json) {
    auto& s = *state_;
    if (s.idToken.empty())
        return Done(std::string("nobody is signed in"));
    HttpRequest r = s.Request("PUT", "/v1/db/" + EscapeQuery(key), std::move(json));
    r.headers.emplace_back("Authorization", "Bearer " + s.idToken);
    engine::Completer<std::string> done;
    s.waits.When(s.http->Send(std::move(r)), [done](const HttpResponse& reply) mutable {
        done.Complete(reply.ok() ? std::string() : "the cloud copy could not be written: " + reply.error);
    });
    return done.GetFuture();
}

// --- analytics

struct HttpAnalytics::State {
    HttpClient* http = nullptr;
    std::string url, deviceId;
    size_t batchSize = 20;
    double flushSeconds = 10;
    Json batch = Json::array();
    // When the oldest event of `batch` was queued, in unscaled engine time; it means nothing while
    // the batch is empty.
    double firstQueued = 0;
    Waits waits;

    static double Now() { return engine::Engine::Get().time().unscaledTime; }
    void Poll() {
        waits.Poll();
        // Counted from the first event, so later ones don't put it off: with flushSeconds 10, a
        // batch begun at 100 goes out in the first poll at 110 or after.
        if (!batch.empty() && Now() - firstQueued >= flushSeconds)
            Flush();
    }
    void Flush() {
        if (batch.empty())
            return;
        HttpRequest r;
        r.method = "POST";
        r.url = url;
        r.headers.emplace_back("Content-Type", kJson);
        r.body = Json{{"deviceId", deviceId}, {"events", std::move(batch)}}.dump();
        // The move above left `batch` without its events; the next batch starts again as an empty
        // array, whether or not this one is delivered.
        batch = Json::array();
        waits.When(http->Send(std::move(r)), [](const HttpResponse& reply) {
            if (!reply.ok())
                engine::LogWarningF("analytics: a batch of events was not delivered: {}", reply.error);
        });
    }
};

HttpAnalytics::HttpAnalytics(HttpClient& http, std::string baseUrl, std::string deviceId, size_t batchSize,
                             double flushSeconds)
    : state_(std::make_shared<State>()) {
    state_->http = &http;
    state_->url = Trimmed(std::move(baseUrl)) + "/v1/analytics";
    state_->deviceId = std::move(deviceId);
    // A size of 0 counts as 1: each event is posted as soon as it is logged.
    state_->batchSize = std::max<size_t>(1, batchSize);
    state_->flushSeconds = flushSeconds;
    PollEveryFrame(state_);
}

HttpAnalytics::~HttpAnalytics() = default;

void HttpAnalytics::LogEvent(AnalyticsEvent event) {
    engine::LogInfo(DescribeEvent(event));
    auto& s = *state_;
    Json params = Json::object();
    // visit passes the value in its own type, so a number stays a number in the JSON. Of two
    // parameters with the same name, the later one wins.
    for (auto& p : event.parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    // Must come before the push_back, while an empty batch still shows that this event is the
    // first.
    if (s.batch.empty())
        s.firstQueued = State::Now();
    s.batch.push_back({{"name", event.name}, {"params", std::move(params)}});
    if (s.batch.size() >= s.batchSize)
        s.Flush();
}

void HttpAnalytics::Flush() {
    state_->Flush();
}

} // namespace platform
