/*
 * Brings a folder in line with a list by copying what differs, then deleting what the list did not
 * name.
 */
#include "bake/mirror.h"

#include "bake/process.h"

#include <set>

namespace fs = std::filesystem;

namespace bake {

int Mirror(const fs::path& from, const fs::path& to, const std::vector<std::string>& relativePaths) {
    int copied = 0;
    std::set<fs::path> wanted;
    for (const auto& rel : relativePaths) {
        const fs::path source = from / rel;
        const fs::path target = to / rel;
        // Normalised as the walk below does, or a listed a/./b would not match and its copy would
        // be deleted.
        wanted.insert(target.lexically_normal());
        if (!fs::is_regular_file(source))
            throw Error(source.string() + ": not a file");
        std::error_code ec;
        if (fs::is_regular_file(target, ec) && fs::file_size(target) == fs::file_size(source) &&
            fs::last_write_time(target) == fs::last_write_time(source))
            continue;
        fs::create_directories(target.parent_path());
        InstallFile(source, target);
        // Without the source's time, the check above would copy the file again on every run.
        fs::last_write_time(target, fs::last_write_time(source));
        ++copied;
    }
    if (!fs::exists(to))
        return copied;
    // Gathered first, so that nothing is deleted under the running iterator.
    std::vector<fs::path> stale;
    for (const auto& entry : fs::recursive_directory_iterator(to)) {
        if (!entry.is_directory() && !wanted.contains(entry.path().lexically_normal()))
            stale.push_back(entry.path());
    }
    for (const auto& file : stale)
        fs::remove(file);
    return copied;
}

} // namespace bake
