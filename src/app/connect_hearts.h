#pragma once

namespace app {

// The boost purchase popup behind the level's boost buttons (start panel, pause screen, HUD).
void ConnectHearts();

} // namespace app
