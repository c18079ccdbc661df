#pragma once

namespace app {

// The one-shot tutorial triggers listen once the save has loaded, and the running tutorial (its
// step, its dialog's tap, where its hand points) is published for the tools that drive the game.
void ConnectTutorial();
void DisconnectTutorial();

} // namespace app
