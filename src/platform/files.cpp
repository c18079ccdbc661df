#include "platform/files.h"

#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::string_view kSideMark = ".next-";

std::atomic<DiskFault> gDiskFault{DiskFault::None};

// The error a write meets under the simulated fault, before the call that makes a file (`creating`)
// or one that puts bytes in it; 0 when it goes through.
int SimulatedError(bool creating) {
    switch (gDiskFault.load()) {
    case DiskFault::None: return 0;
    case DiskFault::Full: return creating ? 0 : ENOSPC;
    case DiskFault::ReadOnly: return EROFS;
    }
    return 0;
}

std::string Reason(const std::string& what, const fs::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

// Closes a descriptor when it goes out of scope, unless released.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Closes now; false (with errno set) if the close reported a failure.
    bool Close() {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

bool WriteAll(int fd, std::string_view bytes) {
    if (const int simulated = SimulatedError(false); simulated && !bytes.empty()) {
        errno = simulated;
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

fs::path TemporaryFor(const fs::path& path) {
    return path.parent_path() /
           ("." + path.filename().string() + std::string(kTemporaryMark) + std::to_string(::getpid()));
}

// The writer's process id, when `name` is one of our temporary files.
std::optional<pid_t> TemporaryOwner(const std::string& name) {
    const auto mark = name.rfind(kTemporaryMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos)
        return std::nullopt;
    const char* first = name.data() + mark + kTemporaryMark.size();
    const char* last = name.data() + name.size();
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(first, last, pid);
    if (ec != std::errc() || end != last || first == last || pid <= 0)
        return std::nullopt;
    return pid;
}

void RemoveStaleTemporaries(const fs::path& root) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const auto owner = TemporaryOwner(it->path().filename().string());
        if (owner && *owner != ::getpid() && ::kill(*owner, 0) != 0 && errno == ESRCH)
            fs::remove(it->path(), ec);
    }
}

// Renames without replacing: false with EEXIST if `to` is there.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (const int simulated = SimulatedError(true)) {
        errno = simulated;
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without renameat2's flags: a hard link also refuses to replace.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

Status SyncFolder(const fs::path& folder, const fs::path& of) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || ::fsync(dir.fd) != 0)
        return Status::Failure(Reason("wrote but cannot sync the folder of", of, errno));
    return {};
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

fs::path SideFor(const fs::path& path, uint64_t n) {
    return path.parent_path() / ("." + path.filename().string() + std::string(kSideMark) +
                                 std::to_string(::getpid()) + "-" + std::to_string(n));
}

struct SideName {
    pid_t writer = 0;
    uint64_t n = 0;
};

// The writer and number of `name` when it is a side file of the file called `file`.
std::optional<SideName> SideOf(std::string_view name, std::string_view file) {
    const std::string prefix = "." + std::string(file) + std::string(kSideMark);
    if (!name.starts_with(prefix))
        return std::nullopt;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    SideName side;
    auto [dash, ec] = std::from_chars(first, last, side.writer);
    if (ec != std::errc() || dash == first || dash == last || *dash != '-' || side.writer <= 0)
        return std::nullopt;
    auto [end, ec2] = std::from_chars(dash + 1, last, side.n);
    if (ec2 != std::errc() || end != last || end == dash + 1)
        return std::nullopt;
    return side;
}

// Syncs a finished side file and renames it over `path`; the caller syncs the folder.
Status SyncAndRename(const fs::path& side, const fs::path& path) {
    Descriptor file(::open(side.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return Status::Failure(Reason("cannot reopen the new bytes of", path, errno));
    if (::fsync(file.fd) != 0)
        return Status::Failure(Reason("cannot sync", path, errno));
    file.Close();
    if (::rename(side.c_str(), path.c_str()) != 0)
        return Status::Failure(Reason("cannot replace", path, errno));
    return {};
}

// The newest side file takes the file's place. The older ones, never put in place, go first, so
// that whatever side file a death leaves behind is newer than the file.
Status PutInPlace(const fs::path& path, const std::vector<fs::path>& sides) {
    for (size_t i = 0; i + 1 < sides.size(); ++i)
        ::unlink(sides[i].c_str());
    if (Status moved = SyncAndRename(sides.back(), path); !moved) {
        ::unlink(sides.back().c_str());
        return moved;
    }
    return SyncFolder(FolderOf(path), path);
}

// The disk's slow half of writing, on a thread of its own: the folder syncs of FolderSync::Soon's
// writes, and putting WriteFileSoon's side files in place. What is asked for while it works waits for
// its next round, so a burst of writes costs a sync or two. A folder whose sync failed is remembered:
// its next write syncs before returning, and so says why. A file whose side file could not be put in
// place is remembered too, until a write of it goes through.
class DiskThread {
public:
    // The process's own: a child made by fork() has no copy of the thread, nor a lock it could have
    // held at that moment, so it starts one of its own and leaves its parent's alone.
    static DiskThread& Get() {
        static std::mutex mutex;
        static pid_t owner = 0;
        static DiskThread* thread = nullptr;
        static const struct AtExit {
            ~AtExit() {
                if (thread && owner == ::getpid())
                    delete thread;
            }
        } atExit;
        std::lock_guard lock(mutex);
        if (owner != ::getpid()) {
            thread = new DiskThread(); // a parent's is left as it is
            owner = ::getpid();
        }
        return *thread;
    }

    // Finishes what it was given before the process ends.
    ~DiskThread() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    // False when the folder's last sync failed: the caller then syncs it itself.
    bool Ask(const fs::path& folder, const fs::path& of) {
        std::lock_guard lock(mutex_);
        if (failed_.count(folder) > 0)
            return false;
        asked_.emplace(folder, of);
        WakeLocked();
        return true;
    }

    // A sync that worked: the folder is sound again.
    void Synced(const fs::path& folder) {
        std::lock_guard lock(mutex_);
        failed_.erase(folder);
    }

    // A side file of `path` holding `bytes`, whole, to be put in place.
    void Hand(const fs::path& path, fs::path side, std::string_view bytes) {
        std::lock_guard lock(mutex_);
        auto& w = writes_[path];
        w.sides.push_back(std::move(side));
        w.bytes.assign(bytes);
        ready_.insert(path);
        WakeLocked();
    }

    uint64_t NextNumber() { return ++numbered_; }

    // The bytes of the last write of `path` not yet in place.
    std::optional<std::string> Pending(const fs::path& path) {
        std::lock_guard lock(mutex_);
        auto it = writes_.find(path);
        if (it == writes_.end())
            return std::nullopt;
        return it->second.bytes;
    }

    // This process's side files of `path`, waiting or being put in place.
    std::set<fs::path> Sides(const fs::path& path) {
        std::lock_guard lock(mutex_);
        auto it = writes_.find(path);
        if (it == writes_.end())
            return {};
        std::set<fs::path> sides(it->second.sides.begin(), it->second.sides.end());
        sides.insert(it->second.inPlacing.begin(), it->second.inPlacing.end());
        return sides;
    }

    // Waits for the writes of `path`; why the last could not be put in place, if it could not.
    Status Finish(const fs::path& path) {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return writes_.count(path) == 0; });
        auto it = failedWrites_.find(path);
        return it == failedWrites_.end() ? Status{} : it->second;
    }

    bool Failed(const fs::path& path) {
        std::lock_guard lock(mutex_);
        return failedWrites_.count(path) > 0;
    }

    void Forget(const fs::path& path) {
        std::lock_guard lock(mutex_);
        failedWrites_.erase(path);
    }

    void Finish() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return asked_.empty() && writes_.empty() && !busy_; });
    }

private:
    struct Writes {
        std::vector<fs::path> sides;     // whole, waiting, oldest first
        std::vector<fs::path> inPlacing; // taken by the thread's round under way
        std::string bytes;               // the newest one's
    };

    DiskThread() = default;

    void WakeLocked() {
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !asked_.empty() || !ready_.empty(); });
            if (asked_.empty() && ready_.empty())
                return;
            auto round = std::exchange(asked_, {});
            std::vector<std::pair<fs::path, std::vector<fs::path>>> placing;
            for (const auto& path : std::exchange(ready_, {})) {
                auto& w = writes_[path];
                w.inPlacing = std::exchange(w.sides, {});
                placing.emplace_back(path, w.inPlacing);
            }
            busy_ = true;
            lock.unlock();
            std::vector<Status> placed;
            placed.reserve(placing.size());
            for (const auto& [path, sides] : placing)
                placed.push_back(PutInPlace(path, sides));
            std::set<fs::path> failed;
            for (const auto& [folder, of] : round)
                if (!SyncFolder(folder, of))
                    failed.insert(folder);
            lock.lock();
            failed_.merge(failed);
            for (size_t i = 0; i < placing.size(); ++i) {
                const fs::path& path = placing[i].first;
                if (placed[i])
                    failedWrites_.erase(path);
                else
                    failedWrites_.insert_or_assign(path, placed[i]);
                auto& w = writes_[path];
                w.inPlacing.clear();
                if (w.sides.empty())
                    writes_.erase(path);
            }
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<fs::path, fs::path> asked_; // folder -> a file written in it, for the reason
    std::set<fs::path> failed_;
    std::map<fs::path, Writes> writes_;       // files with side files not yet in place
    std::set<fs::path> ready_;                // those with side files waiting
    std::map<fs::path, Status> failedWrites_; // files whose last side file could not be put in place
    uint64_t numbered_ = 0;
    bool busy_ = false, stop_ = false;
    std::thread thread_;
};

} // namespace

fs::path DataFolder::DefaultLocation() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "brellow";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local/share/brellow";
}

Result<DataFolder> DataFolder::Open(const fs::path& folder) {
    fs::path root = folder.empty() ? DefaultLocation() : folder;
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec)
        return Status::Failure("cannot create the data folder " + root.string() + ": " + ec.message());
    if (!fs::is_directory(root, ec))
        return Status::Failure("the data folder " + root.string() + " is not a folder");
    root = fs::absolute(root, ec).lexically_normal();
    RemoveStaleTemporaries(root);
    return DataFolder(root);
}

Result<fs::path> JoinInside(const fs::path& folder, std::string_view name) {
    if (name.empty())
        return Status::Failure("empty file name");
    if (name.find('\0') != std::string_view::npos)
        return Status::Failure("file name with a NUL byte");
    const fs::path relative(name);
    if (relative.is_absolute())
        return Status::Failure("file name '" + std::string(name) + "' is absolute");
    for (const auto& part : relative)
        if (part == "..")
            return Status::Failure("file name '" + std::string(name) + "' leaves its folder");
    return (folder / relative).lexically_normal();
}

Result<std::string> ReadFile(const fs::path& path) {
    if (auto pending = DiskThread::Get().Pending(path))
        return std::move(*pending);
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno == ENOENT)
            return Status::NotFound("no file " + path.string());
        return Status::Failure(Reason("cannot open", path, errno));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return Status::Failure(Reason("cannot read", path, errno));
    if (S_ISDIR(info.st_mode))
        return Status::Failure(Reason("cannot read", path, EISDIR));
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure(Reason("cannot read", path, errno));
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

Status WriteFileAtomic(const fs::path& path, std::string_view bytes, FolderSync sync) {
    if (path.filename().empty())
        return Status::Failure("cannot write " + path.string() + ": no file name");
    // An older write still on its way must not land over this one (whose own result tells the rest).
    (void)DiskThread::Get().Finish(path);
    const fs::path temporary = TemporaryFor(path);
    if (const int simulated = SimulatedError(true))
        return Status::Failure(Reason("cannot create", temporary, simulated));
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.fd < 0)
        return Status::Failure(Reason("cannot create", temporary, errno));
    auto fail = [&](const char* what) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Status::Failure(Reason(what, path, error));
    };
    if (!WriteAll(file.fd, bytes))
        return fail("cannot write");
    if (::fsync(file.fd) != 0)
        return fail("cannot sync");
    if (!file.Close())
        return fail("cannot write");
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot replace");
    // The rename itself reaches the disk only once the folder is synced.
    DiskThread::Get().Forget(path);
    const fs::path folder = FolderOf(path);
    if (sync == FolderSync::Soon && DiskThread::Get().Ask(folder, path))
        return {};
    return SyncFolderOf(path);
}

Status WriteFileSoon(const fs::path& path, std::string_view bytes) {
    if (path.filename().empty())
        return Status::Failure("cannot write " + path.string() + ": no file name");
    auto& disk = DiskThread::Get();
    // The last write the thread could not put in place is told now, by writing this one the slow way.
    if (disk.Failed(path))
        return WriteFileAtomic(path, bytes, FolderSync::Soon);
    const fs::path side = SideFor(path, disk.NextNumber());
    if (const int simulated = SimulatedError(true))
        return Status::Failure(Reason("cannot create", side, simulated));
    Descriptor file(::open(side.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.fd < 0)
        return Status::Failure(Reason("cannot create", side, errno));
    if (!WriteAll(file.fd, bytes) || !file.Close()) {
        const int error = errno;
        ::unlink(side.c_str());
        return Status::Failure(Reason("cannot write", path, error));
    }
    disk.Hand(path, side, bytes);
    return {};
}

Status FinishWrites(const fs::path& path) {
    return DiskThread::Get().Finish(path);
}

std::vector<fs::path> LeftWrites(const fs::path& path) {
    struct Left {
        fs::file_time_type time;
        uint64_t n;
        fs::path side;
    };
    const std::set<fs::path> ours = DiskThread::Get().Sides(path);
    const std::string name = path.filename().string();
    std::vector<Left> left;
    std::error_code ec;
    for (auto it = fs::directory_iterator(FolderOf(path), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const auto side = SideOf(it->path().filename().string(), name);
        if (!side || ours.count(it->path()) > 0)
            continue;
        // Another game on the same folder, still running, is writing it.
        if (side->writer != ::getpid() && (::kill(side->writer, 0) == 0 || errno != ESRCH))
            continue;
        std::error_code timeError;
        left.push_back({fs::last_write_time(it->path(), timeError), side->n, it->path()});
    }
    std::sort(left.begin(), left.end(),
              [](const Left& a, const Left& b) { return a.time != b.time ? a.time > b.time : a.n > b.n; });
    std::vector<fs::path> sides;
    sides.reserve(left.size());
    for (auto& l : left)
        sides.push_back(std::move(l.side));
    return sides;
}

Status AdoptWrite(const fs::path& side, const fs::path& path) {
    if (Status moved = SyncAndRename(side, path); !moved)
        return moved;
    DropLeftWrites(path);
    return SyncFolderOf(path);
}

void DropLeftWrites(const fs::path& path) {
    for (const auto& side : LeftWrites(path))
        ::unlink(side.c_str());
}

Status SyncFolderOf(const fs::path& path) {
    const fs::path folder = FolderOf(path);
    Status synced = SyncFolder(folder, path);
    if (synced)
        DiskThread::Get().Synced(folder);
    return synced;
}

void FinishWrites() {
    DiskThread::Get().Finish();
}

bool ReportWrite(std::string_view what, const fs::path& path, const Status& written) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> failing;
    const std::string key = std::string(what) + '\n' + path.lexically_normal().string();
    std::lock_guard lock(mutex);
    if (written) {
        if (failing.erase(key) > 0)
            engine::LogInfoF("{} is written again", what);
        return true;
    }
    if (failing.insert(key).second)
        engine::LogErrorF("{} can't be written ({}); the game plays on with the copy on disk as it was, "
                          "and tries again at each change",
                          what, written.error());
    return false;
}

void SetDiskFault(DiskFault fault) {
    gDiskFault = fault;
}

Result<fs::path> KeepAside(const fs::path& path, std::string_view reason) {
    for (int n = 1; n < 10000; ++n) {
        fs::path kept = path;
        kept += ".damaged-" + std::to_string(n);
        if (RenameNoReplace(path, kept)) {
            engine::LogWarningF("{} is damaged ({}); kept it as {}", path.string(), reason, kept.string());
            return kept;
        }
        if (errno != EEXIST)
            return Status::Failure(Reason("cannot keep aside", path, errno));
    }
    return Status::Failure("cannot keep aside " + path.string() + ": too many damaged copies");
}

} // namespace platform
