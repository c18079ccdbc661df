#pragma once
#include "engine/core/engine.h"
#include "engine/render/device.h"

#include <functional>
#include <string>

namespace app {

// The timed events: the save's hand-over and the tester's restart, the lobby's last chain step and
// its reputation buttons, the level screens' warning before a level is given up, the reward boxes'
// packs, and the desktop's share with its drawn sheet answering as `shareMode` says ("sheet", "ok",
// "cancel", "fail"). `capture` reads the picture last drawn. False when the mode is none of those.
bool ConnectEvents(engine::Engine& engine, const std::string& shareMode,
                   std::function<bool(engine::Image&)> capture);
void DisconnectEvents();

} // namespace app
