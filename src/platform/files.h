#pragma once
// The player's files: where they live, and reading and writing them so that a crash or a full disk
// never leaves half a file behind.
#include "platform/result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// When the folder of a replaced file is synced, which is what makes the rename itself outlast a power
// cut. Either way, once the write returns the file holds the new bytes for every reader and for the
// next start after the process dies, and it is whole after a power cut.
enum class FolderSync {
    Now,  // before the write returns: the new bytes outlast a power cut (a purchase, the pending store)
    Soon, // on a thread of its own, a moment later: a power cut in between may bring back the bytes before
};

// Replaces the file with `bytes`: writes a temporary file in the same folder, syncs it, renames it
// over `path` and syncs the folder (see FolderSync). On any failure the old file is untouched and the
// reason returned. Within one process, one writer per file at a time.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                       FolderSync sync = FolderSync::Now);

// Replaces the file with `bytes` without waiting for the disk, for a file written often (the save).
// Before this returns the bytes are whole in a side file next to it (".<name>.next-<writer>-<n>");
// a thread of its own then syncs that, renames it over `path` and syncs the folder, and of a burst of
// writes only the last is synced. So, as with WriteFileAtomic, once this returns ReadFile(path) in
// this process reads the new bytes, the next start after the process dies finds them (LeftWrites),
// and after a power cut the file is whole, with these bytes or older ones. A failure is returned when
// the side file can't be written; one of the thread's part is returned by FinishWrites(path), and the
// next write of `path` is then made the slow way (WriteFileAtomic), so it tells its own failure.
// Within one process, one writer per file at a time.
Status WriteFileSoon(const std::filesystem::path& path, std::string_view bytes);

// Waits until the writes of `path` given to the thread are in place: why the last one could not be,
// if it could not.
Status FinishWrites(const std::filesystem::path& path);

// The side files of `path` left by a writer that died before the thread put them in place, newest
// first. One cut short by the death (or, after a power cut, never synced) may not read well: the
// caller tries them in order, adopts the first that reads well, and drops them all if none does.
std::vector<std::filesystem::path> LeftWrites(const std::filesystem::path& path);
// Puts the left side file `side` in place of `path`, synced, and removes the other left ones.
Status AdoptWrite(const std::filesystem::path& side, const std::filesystem::path& path);
void DropLeftWrites(const std::filesystem::path& path);

// Syncs the folder of `path` now, so that every file replaced in it so far outlasts a power cut.
Status SyncFolderOf(const std::filesystem::path& path);

// Waits for everything left to the disk's thread: the folder syncs of FolderSync::Soon and the files
// of WriteFileSoon (at quit, and when the game is put away).
void FinishWrites();

// Tells the log about the writes of one file that fail: the first failure as an error naming `what`
// ("the save file") and the reason, and nothing more about that file until a write of it works again,
// which is logged too. So a full disk or a read-only folder is said once, not at every save. Returns
// whether `written` succeeded.
bool ReportWrite(std::string_view what, const std::filesystem::path& path, const Status& written);

// How the writes above fail, for trying the game on a broken disk (playtest --disk): as on a full disk
// (a file is made but its bytes don't fit) or in a read-only folder (nothing can be made or moved).
// None, the default, lets every write through to the disk.
enum class DiskFault { None, Full, ReadOnly };
void SetDiskFault(DiskFault fault);

// Moves a damaged file out of the way as "<name>.damaged-<n>", never replacing an earlier one, and logs
// a warning naming the kept file and `reason`. Returns the new path.
Result<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string_view reason);

} // namespace platform
