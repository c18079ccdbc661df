#include "platform/memory.h"

#include <cstdlib>
#include <fstream>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

double ResidentMegabytes() {
    // Linux lists it among the process's status lines, as "VmRSS:   123456 kB".
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return 0;
}

void GiveBackLargeBlocks() {
#if defined(__GLIBC__)
    // A page's pixels, decoded or in a software driver's textures, are megabytes each. glibc maps a
    // block that large on its own, but each one freed raises the size it maps from, so that later
    // pages come from the heap, whose freed middle stays with the process: a page let go kept its
    // memory. A fixed size keeps every large block mapped on its own, and gone when freed.
    constexpr int kLargeBlock = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

} // namespace platform
