/*
 * Turns an asset name into a JSON file path under folder_ and back: List strips the extension that
 * Load adds, so a listed name can be passed straight to Load. A refused name or a file that won't
 * open gives an empty result, not an error.
 */
#include "foundation/util/text_assets.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace brellow {
namespace {
constexpr std::string_view kExtension = ".json";

// Asset names come from code and from the folder listing; one that could leave the folder is refused.
bool Inside(std::string_view name) {
    // Joining a path that starts with a slash would drop folder_ altogether.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return false;
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}
} // namespace

std::optional<std::string> FolderTextAssets::Load(std::string_view name) const {
    if (!Inside(name))
        return std::nullopt;
    std::ifstream in(folder_ / (std::string(name) + std::string(kExtension)), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FolderTextAssets::List(std::string_view folder) const {
    std::vector<std::string> names;
    if (!Inside(folder))
        return names;
    std::error_code ec;
    // A missing folder sets ec, so the loop body never runs; directory order is unspecified, hence
    // the sort below.
    for (fs::directory_iterator it(folder_ / folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        if (path.extension() == kExtension && it->is_regular_file(ec))
            names.push_back(std::string(folder) + "/" + path.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace brellow
