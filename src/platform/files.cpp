#include "platform/files.h"

#include "engine/core/log.h"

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
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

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

// Syncs the folders of FolderSync::Soon's writes on a thread of its own. The folders asked for while
// it syncs wait for its next round, so a burst of writes costs a sync or two. A folder whose sync
// failed is remembered: its next write syncs before returning, and so says why.
class FolderSyncer {
public:
    // The process's own: a child made by fork() has no copy of the thread, nor a lock it could have
    // held at that moment, so it starts one of its own and leaves its parent's alone.
    static FolderSyncer& Get() {
        static std::mutex mutex;
        static pid_t owner = 0;
        static FolderSyncer* syncer = nullptr;
        static const struct AtExit {
            ~AtExit() {
                if (syncer && owner == ::getpid())
                    delete syncer;
            }
        } atExit;
        std::lock_guard lock(mutex);
        if (owner != ::getpid()) {
            syncer = new FolderSyncer(); // a parent's is left as it is
            owner = ::getpid();
        }
        return *syncer;
    }

    ~FolderSyncer() {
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
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
        wake_.notify_one();
        return true;
    }

    // A sync that worked: the folder is sound again.
    void Synced(const fs::path& folder) {
        std::lock_guard lock(mutex_);
        failed_.erase(folder);
    }

    void Finish() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return asked_.empty() && !busy_; });
    }

private:
    FolderSyncer() = default;

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !asked_.empty(); });
            if (asked_.empty())
                return;
            auto round = std::exchange(asked_, {});
            busy_ = true;
            lock.unlock();
            std::set<fs::path> failed;
            for (const auto& [folder, of] : round)
                if (!SyncFolder(folder, of))
                    failed.insert(folder);
            lock.lock();
            failed_.merge(failed);
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<fs::path, fs::path> asked_; // folder -> a file written in it, for the reason
    std::set<fs::path> failed_;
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
    const fs::path folder = FolderOf(path);
    if (sync == FolderSync::Soon && FolderSyncer::Get().Ask(folder, path))
        return {};
    return SyncFolderOf(path);
}

Status SyncFolderOf(const fs::path& path) {
    const fs::path folder = FolderOf(path);
    Status synced = SyncFolder(folder, path);
    if (synced)
        FolderSyncer::Get().Synced(folder);
    return synced;
}

void FinishFolderSyncs() {
    FolderSyncer::Get().Finish();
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
