#pragma once
// What the device tells about itself.
#include <string>

namespace platform {

struct DeviceInfo {
    std::string uniqueId;   // stays the same from run to run
    std::string model;      // "Desktop (x86_64)"
    std::string osName;     // "linux"; the tracking records compare it in lower case with "android"
    std::string appVersion; // the build's version text, "1.0.0"
};

} // namespace platform
