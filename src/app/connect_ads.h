#pragma once
// The ad-mediation provider: on the desktop, the test ad network, whose adverts the game draws. It
// moves on the engine's real time and answers as the settings' `adsMode` says.
#include "app/settings.h"
#include "engine/core/engine.h"
#include "platform/ad_mediation.h"

#include <memory>

namespace app {

// The test network under the settings' key, or none (logged) when `adsMode` doesn't read. The network
// must outlive the engine's objects.
std::unique_ptr<platform::DesktopAdMediation> ConnectAds(engine::Engine& engine,
                                                         const GameSettings& settings);
void DisconnectAds();

} // namespace app
