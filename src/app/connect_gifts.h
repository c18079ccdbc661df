#pragma once

namespace app {

// The gift boxes' step of the lobby's popup chain, the settings screen's gift-code popup, and the
// lobby's subscription check after a gift-code answer.
void ConnectGifts();

} // namespace app
