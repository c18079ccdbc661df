#pragma once

namespace app {

// The daily missions start on the loaded record (and on each record that replaces it), and again
// after the tester's wipe on the fresh one.
void ConnectMissions();

} // namespace app
