#pragma once
// The backend over HTTP, as the local server (and any server of the same API) offers it: remote
// configuration, sign-in, the cloud nodes, and analytics posted in batches. The idToken of a sign-in
// stays in memory; the activated remote values are kept in a file of the player's folder, so a run
// reads the values of the last activation until its own fetch is activated.
#include "platform/analytics.h"
#include "platform/backend.h"
#include "platform/http.h"

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

struct HttpBackendOptions {
    std::string baseUrl;             // "https://host" or "http://127.0.0.1:P"; empty: no backend
    std::filesystem::path cacheFile; // the activated remote values; empty: none kept between runs
    double timeoutSeconds = 10;      // each request
};

// Needs a running engine: replies go on in its platform-work phase.
class HttpBackend final : public Backend {
public:
    HttpBackend(HttpClient& http, HttpBackendOptions options);
    ~HttpBackend() override;

    // Available when the base address is set and allowed; UnavailableInvalid when it is not allowed.
    engine::Future<DependencyStatus> CheckAndFixDependencies() override;
    engine::Future<> SetDefaults(std::map<std::string, std::string> defaults) override;
    engine::Future<FetchResult> Fetch(double maxCacheAgeSeconds) override;
    engine::Future<bool> Activate() override;
    std::optional<std::string> GetString(std::string_view key) const override;
    std::vector<std::string> Keys() const override;
    std::optional<BackendUser> CurrentUser() const override;
    engine::Future<SignInResult> SignIn(BackendCredential credential) override;
    void SignOut() override;
    engine::Future<NodeRead> ReadNode(std::string key) override;
    engine::Future<std::string> WriteNode(std::string key, std::string json) override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Analytics written to the log and posted to "/v1/analytics" in batches: when `batchSize` events are
// waiting, or `flushSeconds` of real time after the first of a batch. A batch that fails is logged and
// dropped. Needs a running engine.
class HttpAnalytics final : public Analytics {
public:
    HttpAnalytics(HttpClient& http, std::string baseUrl, std::string deviceId, size_t batchSize = 20,
                  double flushSeconds = 10);
    ~HttpAnalytics() override;
    void LogEvent(AnalyticsEvent event) override;
    // Posts what is waiting now.
    void Flush();

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace platform
