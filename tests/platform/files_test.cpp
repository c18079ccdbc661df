#include "platform/files.h"
#include "support.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;
using platform::test::LogCapture;
using platform::test::TempFolder;

namespace {

// A child rewrites the file as fast as it can and is killed at random moments, some in the middle of a
// write and some between writes. After each kill the file holds one whole version, never a mix or nothing;
// every other child leaves its folder's syncs to the thread.
TEST(WriteFileAtomic, AKilledWriterLeavesTheOldOrTheNewFile) {
    TempFolder dir;
    const fs::path file = dir / "save.json";
    // Different sizes and fillings, so that a torn or truncated file cannot pass for either.
    const std::string a = std::string(200'000, 'a') + "end of a";
    const std::string b = std::string(130'000, 'b') + "end of b";
    ASSERT_TRUE(WriteFileAtomic(file, a));

    // Kill within a few writes' time, so that kills land in every part of a write.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(WriteFileAtomic(file, i % 2 ? a : b));
    const auto writeUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() /
        5;
    std::mt19937 rng(20260302);
    std::uniform_int_distribution<long> delayUs(0, std::max<long>(4 * writeUs, 200));

    int changes = 0;
    std::string before = *ReadFile(file);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const FolderSync sync = round % 2 ? FolderSync::Soon : FolderSync::Now;
            for (bool first = before == a;; first = !first)
                (void)WriteFileAtomic(file, first ? b : a, sync);
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        Result<std::string> now = ReadFile(file);
        ASSERT_TRUE(now) << now.error();
        ASSERT_TRUE(*now == a || *now == b) << "round " << round << ": " << now->size() << " bytes";
        changes += *now != before;
        before = *now;
    }
    // Some kills came after whole writes, or the test proved nothing.
    EXPECT_GT(changes, 10);

    // Opening the folder sweeps away what the killed writers left half-written.
    ASSERT_TRUE(DataFolder::Open(dir.path));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.json"});
}

// A write that fails part way (here the file size limit cuts it off) leaves the old file as it was, no
// temporary file behind, and says why.
TEST(WriteFileAtomic, AFailedWriteKeepsTheOldFileAndSaysSo) {
    TempFolder dir;
    const fs::path file = dir / "prefs.json";
    ASSERT_TRUE(WriteFileAtomic(file, "old"));

    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    Status big = WriteFileAtomic(file, std::string(100'000, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(big);
    EXPECT_NE(big.error().find("prefs.json"), std::string::npos) << big.error();
    EXPECT_EQ(*ReadFile(file), "old");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});

    // Replacing a folder fails too, and the folder stays.
    fs::create_directory(dir / "taken");
    fs::create_directory(dir / "taken" / "inside");
    EXPECT_FALSE(WriteFileAtomic(dir / "taken", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.json", "taken"}));
}

// Under either fault a write fails the way the disk would make it fail, keeps the old file and
// leaves nothing behind; a damaged file can still be moved aside on a full disk, not in a read-only
// folder.
TEST(WriteFileAtomic, AFullDiskOrAReadOnlyFolderKeepsTheOldFile) {
    const struct {
        DiskFault fault;
        const char* reason;
        std::vector<std::string> names;
    } cases[] = {{DiskFault::Full, "No space left on device", {"damaged.damaged-1", "data.dat"}},
                 {DiskFault::ReadOnly, "Read-only file system", {"damaged", "data.dat"}}};
    // The folder synced later changes nothing of this: the failure is told by the write itself.
    for (FolderSync sync : {FolderSync::Now, FolderSync::Soon}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.reason) +
                         (sync == FolderSync::Now ? ", synced now" : ", synced soon"));
            TempFolder dir;
            const fs::path file = dir / "data.dat";
            ASSERT_TRUE(WriteFileAtomic(file, "last good", sync));
            ASSERT_TRUE(WriteFileAtomic(dir / "damaged", "?", sync));
            SetDiskFault(c.fault);
            Status written = WriteFileAtomic(file, "newer", sync);
            (void)KeepAside(dir / "damaged", "unreadable");
            SetDiskFault(DiskFault::None);

            EXPECT_FALSE(written);
            EXPECT_NE(written.error().find(c.reason), std::string::npos) << written.error();
            EXPECT_EQ(*ReadFile(file), "last good");
            EXPECT_EQ(dir.Names(), c.names);
            EXPECT_TRUE(WriteFileAtomic(file, "newer", sync)) << "writes work again";
            EXPECT_EQ(*ReadFile(file), "newer");
            FinishWrites();
        }
    }
}

// A write whose folder is synced later holds its bytes as soon as it returns, for a process that
// dies the next moment too; the syncs of a burst of writes all finish, and a process forked from one
// whose sync thread runs has its own (its parent's thread and locks are not in the child).
TEST(WriteFileAtomic, AFolderSyncedLaterHoldsTheFileAtOnceAndFinishes) {
    TempFolder dir;
    const fs::path file = dir / "prefs.json";
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(WriteFileAtomic(file, "version " + std::to_string(i), FolderSync::Soon));
    EXPECT_EQ(*ReadFile(file), "version 49");
    FinishWrites();
    EXPECT_TRUE(SyncFolderOf(file));

    ASSERT_TRUE(WriteFileAtomic(file, "parent", FolderSync::Soon)); // the parent's thread is under way
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20); // a child waiting on its parent's thread would wait for ever
        const bool written = WriteFileAtomic(file, "child", FolderSync::Soon).ok();
        FinishWrites();
        std::_Exit(written ? 0 : 1); // killed as a process dies: no hook runs
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(*ReadFile(file), "child");
    FinishWrites();
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
}

// A write left to the thread reads back at once and lands in place, the last of a burst. A writer
// killed the moment it returns leaves the file or a side file holding its bytes; adopting the side
// file puts them in place and leaves nothing else behind.
TEST(WriteFileSoon, ReadsBackAtOnceAndOutlivesAKilledWriter) {
    TempFolder dir;
    const fs::path file = dir / "data.dat";
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(WriteFileSoon(file, "version " + std::to_string(i)));
    EXPECT_EQ(*ReadFile(file), "version 49");
    EXPECT_TRUE(FinishWrites(file));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"data.dat"});
    EXPECT_EQ(*ReadFile(file), "version 49");

    int adopted = 0;
    for (int round = 0; round < 20; ++round) {
        const std::string bytes = "child " + std::to_string(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20);
            for (int i = 0; i < round % 4; ++i)
                (void)WriteFileSoon(file, "older");
            if (!WriteFileSoon(file, bytes))
                std::_Exit(1);
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        const auto left = LeftWrites(file);
        if (left.empty()) {
            EXPECT_EQ(*ReadFile(file), bytes) << "round " << round;
        } else {
            EXPECT_EQ(*ReadFile(left.front()), bytes) << "round " << round;
            ASSERT_TRUE(AdoptWrite(left.front(), file));
            EXPECT_EQ(*ReadFile(file), bytes);
            ++adopted;
        }
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"data.dat"}) << "round " << round;
    }
    EXPECT_GT(adopted, 0) << "no kill came before the thread's sync: the side files went untried";
}

// Left side files come newest first, those of dead writers only: a game still running on the folder
// keeps its own, as do other files' and names that aren't side files.
TEST(WriteFileSoon, LeftWritesAreADeadWritersNewestFirst) {
    TempFolder dir;
    const fs::path file = dir / "data.dat";
    auto deadWriter = [] {
        const pid_t child = fork();
        if (child == 0)
            std::_Exit(0);
        waitpid(child, nullptr, 0);
        return std::to_string(child);
    };
    const std::string dead = deadWriter(), earlier = deadWriter(), live = std::to_string(getppid());
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const struct {
        std::string name;
        int hoursLater;
    } files[] = {{".data.dat.next-" + dead + "-2", 1}, {".data.dat.next-" + dead + "-10", 1},
                 {".data.dat.next-" + dead + "-1", 1}, {".data.dat.next-" + earlier + "-99", 0},
                 {".data.dat.next-" + live + "-3", 2}, {".data.dat.next-" + dead + "-x", 2},
                 {".data.dat.next-" + dead + "-", 2},  {".other.dat.next-" + dead + "-4", 2},
                 {"data.dat.next-" + dead + "-5", 2},  {"data.dat", 0}};
    for (const auto& f : files) {
        ASSERT_TRUE(WriteFileAtomic(dir / f.name, f.name));
        fs::last_write_time(dir / f.name, then + std::chrono::hours(f.hoursLater));
    }
    std::vector<std::string> names;
    for (const auto& side : LeftWrites(file))
        names.push_back(side.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{
                         ".data.dat.next-" + dead + "-10", ".data.dat.next-" + dead + "-2",
                         ".data.dat.next-" + dead + "-1", ".data.dat.next-" + earlier + "-99"}));

    ASSERT_TRUE(AdoptWrite(dir / names[1], file));
    EXPECT_EQ(*ReadFile(file), names[1]);
    EXPECT_TRUE(LeftWrites(file).empty());
    EXPECT_EQ(dir.Names().size(), 6u) << "the living writer's, the other file's and the odd names stay";
}

// When the thread can't put a side file in place (here the name is taken by a folder), the old file
// stays, FinishWrites says why, and the next write goes the slow way and tells its own failure, until
// one works; then writes are left to the thread again.
TEST(WriteFileSoon, AWriteTheThreadCantPutInPlaceIsToldAndMadeAgain) {
    TempFolder dir;
    const fs::path file = dir / "data.dat";
    fs::create_directories(file / "in the way");
    ASSERT_TRUE(WriteFileSoon(file, "first"));
    const Status placed = FinishWrites(file);
    EXPECT_FALSE(placed);
    EXPECT_NE(placed.error().find("cannot replace"), std::string::npos) << placed.error();
    EXPECT_FALSE(WriteFileSoon(file, "second")) << "the slow way fails at once";
    EXPECT_TRUE(fs::is_directory(file));

    fs::remove_all(file);
    EXPECT_TRUE(WriteFileSoon(file, "third"));
    EXPECT_EQ(*ReadFile(file), "third");
    EXPECT_TRUE(FinishWrites(file));
    EXPECT_TRUE(WriteFileSoon(file, "fourth"));
    EXPECT_TRUE(FinishWrites(file));
    EXPECT_EQ(*ReadFile(file), "fourth");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"data.dat"});
}

// A file that can't be written is logged once however often it fails, and once when it works again;
// another file's failure is told on its own.
TEST(ReportWrite, SaysOnceThatAFileCantBeWrittenAndOnceThatItCanAgain) {
    LogCapture log;
    const Status full = Status::Failure("cannot write /p/data.dat: No space left on device");
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(ReportWrite("the save file", "/p/data.dat", full));
    EXPECT_FALSE(ReportWrite("the preferences", "/p/prefs.json", full));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "the save file can't be written (cannot write /p/data.dat: "
                                                 "No space left on device)"),
              1);

    EXPECT_TRUE(ReportWrite("the save file", "/p/data.dat", {}));
    EXPECT_TRUE(ReportWrite("the save file", "/p/data.dat", {}));
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "the save file is written again"), 1);
    EXPECT_FALSE(ReportWrite("the save file", "/p/data.dat", full));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3) << "a new failure after a success is told again";
    ReportWrite("the save file", "/p/data.dat", {});
    ReportWrite("the preferences", "/p/prefs.json", {});
}

TEST(ReadFile, TellsAMissingFileFromAnUnreadableOne) {
    TempFolder dir;
    Result<std::string> missing = ReadFile(dir / "none");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.notFound());
    Result<std::string> folder = ReadFile(dir.path);
    EXPECT_FALSE(folder);
    EXPECT_FALSE(folder.notFound());
    ASSERT_TRUE(WriteFileAtomic(dir / "empty", ""));
    EXPECT_EQ(*ReadFile(dir / "empty"), "");
}

// Each damaged copy gets its own number; earlier ones are never replaced, and the warning names the copy.
TEST(KeepAside, NumbersCopiesWithoutReplacingEarlierOnes) {
    TempFolder dir;
    LogCapture log;
    const fs::path file = dir / "prefs.json";
    for (std::string content : {"first", "second"}) {
        ASSERT_TRUE(WriteFileAtomic(file, content));
        ASSERT_TRUE(KeepAside(file, "not JSON"));
    }
    // A copy made by someone else sits in the way of number 3.
    ASSERT_TRUE(WriteFileAtomic(dir / "prefs.json.damaged-3", "someone's"));
    ASSERT_TRUE(WriteFileAtomic(file, "third"));
    Result<fs::path> kept = KeepAside(file, "wrong types");
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(kept->filename(), "prefs.json.damaged-4");

    EXPECT_EQ(*ReadFile(dir / "prefs.json.damaged-1"), "first");
    EXPECT_EQ(*ReadFile(dir / "prefs.json.damaged-2"), "second");
    EXPECT_EQ(*ReadFile(dir / "prefs.json.damaged-3"), "someone's");
    EXPECT_EQ(*ReadFile(dir / "prefs.json.damaged-4"), "third");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "prefs.json.damaged-4"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "wrong types"), 1);

    EXPECT_FALSE(KeepAside(dir / "none", "gone"));
}

TEST(JoinInside, KeepsNamesFromDataInsideTheFolder) {
    const fs::path root = "/data/brellow";
    struct Case {
        std::string name;
        const char* joined; // nullptr: refused
    };
    const Case cases[] = {
        {"prefs.json", "/data/brellow/prefs.json"},
        {"HotelsData/paris.json", "/data/brellow/HotelsData/paris.json"},
        {"./a/./b", "/data/brellow/a/b"},
        {"a..b", "/data/brellow/a..b"},
        {"..", nullptr},
        {"../prefs.json", nullptr},
        {"a/../../etc/passwd", nullptr},
        {"a/..", nullptr},
        {"/etc/passwd", nullptr},
        {"", nullptr},
        {std::string("a\0b", 3), nullptr},
    };
    for (const Case& c : cases) {
        Result<fs::path> joined = JoinInside(root, c.name);
        if (c.joined)
            EXPECT_EQ(joined ? joined->string() : joined.error(), c.joined) << c.name;
        else
            EXPECT_FALSE(joined) << c.name << " gave " << joined->string();
    }
}

TEST(DataFolder, ComesFromTheOptionOrTheDesktopsDataHome) {
    TempFolder dir;
    const char* xdg = getenv("XDG_DATA_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";

    setenv("HOME", "/home/ann", 1);
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(DataFolder::DefaultLocation(), "/xdg/brellow");
    setenv("XDG_DATA_HOME", "relative", 1); // not absolute: ignored, as the desktop's rules say
    EXPECT_EQ(DataFolder::DefaultLocation(), "/home/ann/.local/share/brellow");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder::DefaultLocation(), "/home/ann/.local/share/brellow");

    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    Result<DataFolder> byDefault = DataFolder::Open();
    ASSERT_TRUE(byDefault) << byDefault.error();
    EXPECT_EQ(byDefault->root(), dir.path / "brellow");
    EXPECT_TRUE(fs::is_directory(dir.path / "brellow"));

    Result<DataFolder> given = DataFolder::Open(dir / "given/deeper");
    ASSERT_TRUE(given) << given.error();
    EXPECT_EQ(given->root(), dir.path / "given/deeper");
    EXPECT_EQ(*given->Resolve("prefs.json"), dir.path / "given/deeper/prefs.json");
    EXPECT_FALSE(given->Resolve("../prefs.json"));

    ASSERT_TRUE(WriteFileAtomic(dir / "plain", "x"));
    EXPECT_FALSE(DataFolder::Open(dir / "plain"));

    setenv("HOME", savedHome.c_str(), 1);
    if (xdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
