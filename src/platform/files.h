#pragma once
// The player's files: where they live, and reading and writing them so that a crash or a full disk
// never leaves half a file behind.
#include "platform/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// `name`, a relative path built from data ("HotelsData/paris.json"), under `folder`. Fails for an empty
// or absolute name, a NUL byte, or any ".." part, so no name can reach outside the folder.
Result<std::filesystem::path> JoinInside(const std::filesystem::path& folder, std::string_view name);

// The folder that holds the player's files (preferences, the save, pending purchases).
class DataFolder {
public:
    // Opens `folder` when one is given (--data-dir), else DefaultLocation(); creates it if missing and
    // removes temporary files left by writers that died mid-write.
    static Result<DataFolder> Open(const std::filesystem::path& folder = {});
    // $XDG_DATA_HOME/brellow, else ~/.local/share/brellow.
    static std::filesystem::path DefaultLocation();

    const std::filesystem::path& root() const { return root_; }
    // The file `name` inside the folder (see JoinInside).
    Result<std::filesystem::path> Resolve(std::string_view name) const { return JoinInside(root_, name); }

private:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}
    std::filesystem::path root_;
};

// The whole file. Fails with notFound() when there is no such file.
Result<std::string> ReadFile(const std::filesystem::path& path);

// Replaces the file with `bytes`: writes a temporary file in the same folder, syncs it, renames it
// over `path` and syncs the folder. On any failure the old file is untouched and the reason returned.
// Within one process, one writer per file at a time.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Moves a damaged file out of the way as "<name>.damaged-<n>", never replacing an earlier one, and logs
// a warning naming the kept file and `reason`. Returns the new path.
Result<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string_view reason);

} // namespace platform
