#pragma once
// The in-house cross-promotion's connections: the campaign server (the backend's unless the settings
// name another), the game's campaign key, the desktop's attribution service and the link opener.
#include "app/settings.h"
#include "app/state_board.h"
#include "platform/attribution.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class HttpClient;
class Links;
} // namespace platform

namespace app {

struct InhouseConnection {
    std::unique_ptr<platform::DesktopAttribution> attribution;
    StateBoard::Publication published;
};

// Connects the cross-promotion; `http` is null when the run is offline. `serverReports` reads what
// the game's own server received (empty without one). Keep the result until the engine has gone.
std::unique_ptr<InhouseConnection> ConnectInhouse(const GameSettings& settings, platform::HttpClient* http,
                                                  const std::string& backendUrl, platform::Links& links,
                                                  const std::string& deviceId,
                                                  std::function<std::vector<std::string>()> serverReports);
void DisconnectInhouse();

} // namespace app
