#pragma once
// How much memory this process holds.

namespace platform {

// The process's resident memory now, in megabytes; 0 where the system doesn't tell.
double ResidentMegabytes();

} // namespace platform
