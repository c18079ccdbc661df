#pragma once

namespace app {

// The floor finds the HUD's objective icon, where a guest's objective prop flies and which shakes as
// it lands, on the level screen showing now.
void ConnectObjectiveIcon();

} // namespace app
