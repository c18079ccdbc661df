#pragma once
// Requests to web services. Sending never blocks a frame: the reply arrives as a Future completed on
// the main thread. Certificates are always verified; plain http:// is accepted only for this machine
// (localhost, 127.0.0.0/8, ::1), any other plain address fails without being sent.
#include "engine/core/routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string method = "GET"; // GET, POST, PUT, DELETE
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutSeconds = 15;     // the whole exchange, connection included
    size_t maxReplyBytes = 8 << 20; // a longer reply fails
};

struct HttpResponse {
    int status = 0;    // the HTTP status; 0 when no reply came
    std::string body;  // the reply's body, as it came
    std::string error; // empty when a reply came and its status is 2xx; else what went wrong, for the log
    bool ok() const { return error.empty(); }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts the request; the Future completes on the main thread, with an error for a refused address,
    // no connection, a time-out, an oversized reply or a status outside 2xx.
    virtual engine::Future<HttpResponse> Send(HttpRequest request) = 0;
    // The requests sent whose replies are not yet on their way to the main thread, by the number each
    // was given as it was sent. A reply that has left the list completes its Future in the next frame.
    // Callable from any thread.
    virtual std::vector<uint64_t> InFlight() const { return {}; }
};

// Whether `url` may be sent: https://, or http:// to this machine. `why` says why not.
bool IsAllowedUrl(std::string_view url, std::string* why = nullptr);

// The desktop's client: libcurl on a worker thread, replies posted to the engine's main thread. Requests
// still running when it is destroyed are abandoned and never complete.
std::unique_ptr<HttpClient> OpenHttpClient();

} // namespace platform

namespace platform {

// `text` escaped for a URL's query: letters, digits and "-._~" stay, every other byte is %XX.
std::string EscapeQuery(std::string_view text);

} // namespace platform
