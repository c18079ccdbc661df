#pragma once
// What the in-house cross-promotion needs of the device and the game's settings; app/ connects them.
// Unconnected, nothing is fetched, no ad is ready and no link opens.
#include <functional>
#include <string>

namespace platform {
class HttpClient;
class Attribution;
} // namespace platform

namespace brellow {

struct InhouseServices {
    platform::HttpClient* http = nullptr; // none: offline
    std::string serverUrl;                // the campaign server's base address
    std::string appKey;                   // the game's key there; empty: the scene's own
    platform::Attribution* attribution = nullptr;
    std::string deviceId;
    bool android = false;
    // Whether the device can reach the internet now; unconnected: whether there is a client at all.
    std::function<bool()> isReachable;
    // Opens a link outside the game; only web and store links are ever handed to it.
    std::function<bool(const std::string& url)> openUrl;
};

InhouseServices& Inhouse();
void ResetInhouseServices();

} // namespace brellow
