#pragma once
// Pictures to and from files.
#include "engine/render/device.h"
#include "platform/result.h"

#include <filesystem>

namespace platform {

// Writes `image` as a PNG file (atomically, like every file the game writes).
Status SavePng(const engine::Image& image, const std::filesystem::path& file);

} // namespace platform
