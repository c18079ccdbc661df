#include "platform/memory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

double ResidentMegabytes() {
    // Linux lists it among the process's status lines, as "VmRSS:   123456 kB".
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return 0;
}

} // namespace platform
