#pragma once
// The local server: the online services for development and offline play, over HTTP on this machine.
// Its state is one SQLite file in its folder; remote values (remote/<key>[.json|.txt]) and gift codes
// (giftcodes/<code>.json) and in-house campaigns (campaigns/<id>.json, their creatives in
// campaigns/<id>/) are plain files there, read at each request. docs/server.md lists the API.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brellow_server {

struct ServerOptions {
    std::filesystem::path folder; // created when missing
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    // One line per request and per problem; never a token, code or nonce.
    std::function<void(const std::string&)> log;
};

// The server running on its own thread from Start until Stop (or destruction).
class LocalServer {
public:
    explicit LocalServer(ServerOptions options);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Opens the database and starts listening; returns an empty text, or what went wrong.
    std::string Start();
    // Stops listening and waits for the requests under way.
    void Stop();
    bool running() const;
    int port() const;
    // "http://127.0.0.1:<port>"
    std::string address() const;
    const std::filesystem::path& folder() const;

    // What the game posted, oldest first: the bodies of "/api/user/event", and the analytics events as
    // "<deviceId> <name> <params as JSON>".
    std::vector<std::string> UserEvents() const;
    std::vector<std::string> AnalyticsEvents() const;
    // The campaign reports of "/api/camp/update", oldest first, each as its JSON.
    std::vector<std::string> CampaignReports() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace brellow_server
