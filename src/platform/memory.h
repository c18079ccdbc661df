#pragma once
// How much memory this process holds.

namespace platform {

// The process's resident memory now, in megabytes; 0 where the system doesn't tell.
double ResidentMegabytes();

// From now on every large block is given back to the system as soon as it is freed. Called once at
// start-up, before the pictures are read.
void GiveBackLargeBlocks();

} // namespace platform
