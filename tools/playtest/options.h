#pragma once
// The options every sub-command takes, and the game options they make.
#include "app/game.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace playtest {

struct CommonOptions {
    std::string dataDir; // empty: a fresh temporary folder
    uint64_t seed = 1;
    std::string clock = "2026-03-02T10:00:00";
    int fps = 60;
    std::string size = "1280x720";
    std::string server;
    bool offline = false;
    std::string deviceId;
    std::string store = "sheet";
    std::string ads;   // empty: BRELLOW_ADS, else fill
    std::string share; // empty: BRELLOW_SHARE, else sheet
    std::string disk;  // empty: the disk as it is; full or readonly: every write fails as there
    std::string language;
    std::string scene; // empty: the boot scene
    int level = 0;     // development: a level started at once (0: none)
};

void AddCommonOptions(CLI::App& command, CommonOptions& options);

// A folder made for one run and removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Removes it now (before a hard exit).
    void Remove();

private:
    std::filesystem::path path_;
};

// The headless game the options describe; fails with what is wrong with them. Without --data-dir
// the game gets `scratch`, made on demand.
platform::Result<app::GameOptions> GameOptionsFrom(const CommonOptions& options,
                                                   std::optional<TemporaryFolder>& scratch);

} // namespace playtest
