/*
 * Binds the shared command-line options to a CommonOptions, then turns the filled struct into the
 * options of a headless game. The parser writes through the references it is given here, so the
 * struct must outlive the parsing and is read only afterwards. GameOptionsFrom checks the disk,
 * size and clock texts itself, as they are bound as plain strings, and makes the temporary folder
 * last, once those checks have passed. The caller holds that folder, so the player's files last
 * only as long as its TemporaryFolder.
 */
#include "playtest/options.h"

#include "app/settings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "testscenes/test_scenes.h"

#include <cstdlib>
#include <unistd.h>

namespace playtest {

void AddCommonOptions(CLI::App& command, CommonOptions& o) {
    command.add_option("--data-dir", o.dataDir, "the player's files (default: a fresh temporary folder)");
    command.add_option("--seed", o.seed, "the random seed")->capture_default_str();
    command.add_option("--clock", o.clock, "local time at start, 2026-03-02T10:00:00")->capture_default_str();
    // The parser checks the range, so a rate of 0 or below is refused before GameOptionsFrom runs.
    command.add_option("--fps", o.fps, "frames per second of the fixed step")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    command.add_option("--size", o.size, "the screen, WxH")->capture_default_str();
    command.add_option("--server", o.server,
                       "the backend's address, \"local\" for the game's own server (default: none, offline)");
    command.add_flag("--offline", o.offline, "no network");
    command.add_option("--device-id", o.deviceId, "the device's id");
    command.add_option("--language", o.language, "the game's language");
    command
        .add_option("--store", o.store,
                    "how the store answers purchases: sheet, buy, cancel, decline, "
                    "fail or stall")
        ->capture_default_str();
    command.add_option("--ads", o.ads,
                       "how the test ad network answers: fill, nofill, fail (every show fails) or stall "
                       "(a show never answers)");
    command.add_option("--share", o.share, "how the share sheet answers: sheet, ok, cancel or fail");
    command.add_option("--disk", o.disk,
                       "every write of the player's files fails as on a full disk (full) or in a "
                       "read-only folder (readonly)");
    command.add_option("--scene", o.scene, "start in this scene instead of the boot scene (development)");
    command.add_option("--level", o.level,
                       "play this level of the --scene hotel (Hotel_1 by default) at once, without the "
                       "lobby and the level screens (development)");
}

namespace {

// Where a run's own folder goes: TMPDIR when set, else the memory-backed /dev/shm where there is one.
// A run saves often, and each save waits for the disk to sync it; in memory that wait is nothing, so
// a long run isn't held up by a disk busy with other work. The files are gone with the run anyway.
std::filesystem::path ScratchParent() {
    // An empty TMPDIR counts as unset.
    if (const char* chosen = std::getenv("TMPDIR"); chosen && *chosen)
        return chosen;
    std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    // With an error_code a missing /dev/shm gives false instead of throwing. Making a folder
    // inside needs both write and search permission, hence the two flags.
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0)
        return shm;
    return std::filesystem::temp_directory_path(ec);
}

} // namespace

TemporaryFolder::TemporaryFolder() {
    // mkdtemp writes the chosen name over the six X's, so it needs this string's own buffer. When
    // it fails path_ stays empty, which GameOptionsFrom reports as a failure.
    std::string pattern = (ScratchParent() / "playtest-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    Remove();
}

// Clearing path_ makes a second call do nothing, so the destructor may follow an explicit Remove.
// Errors while deleting are ignored.
void TemporaryFolder::Remove() {
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
}

platform::Result<app::GameOptions> GameOptionsFrom(const CommonOptions& o,
                                                   std::optional<TemporaryFolder>& scratch) {
    app::GameOptions game;
    game.headless = true;
    testscenes::AddTo(game);
    game.seed = o.seed;
    game.fps = o.fps;
    game.server = o.server;
    game.offline = o.offline;
    game.deviceId = o.deviceId;
    game.language = o.language;
    game.store = o.store;
    game.ads = o.ads;
    game.share = o.share;
    // An empty --scene leaves the first scene that GameOptions starts with.
    if (!o.scene.empty())
        game.firstScene = o.scene;
    game.level = o.level;
    // The fault is the process's: a run has one game.
    if (o.disk == "full")
        platform::SetDiskFault(platform::DiskFault::Full);
    else if (o.disk == "readonly")
        platform::SetDiskFault(platform::DiskFault::ReadOnly);
    else if (!o.disk.empty())
        return platform::Status::Failure("--disk takes full or readonly, not \"" + o.disk + "\"");
    if (!app::ParseSize(o.size, game.width, game.height))
        return platform::Status::Failure("--size takes WxH, such as 1280x720, not \"" + o.size + "\"");
    game.clock = platform::ParseLocalTime(o.clock);
    if (!game.clock)
        return platform::Status::Failure("--clock takes a local time such as 2026-03-02T10:00:00, not \"" +
                                         o.clock + "\"");
    if (o.dataDir.empty()) {
        // A folder that scratch already holds is destroyed by this, with its files, before the new
        // one is made.
        scratch.emplace();
        if (scratch->path().empty())
            return platform::Status::Failure("no temporary folder could be made for the player's files");
        game.dataDir = scratch->path();
    } else {
        game.dataDir = o.dataDir;
    }
    return game;
}

} // namespace playtest
