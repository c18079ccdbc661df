#pragma once
// Running the external programs that baking needs, and a scratch folder for their files.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bake {

// A bake failure. The message starts with the file it concerns.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RunResult {
    int exitCode = -1;  // -1 when the program died on a signal or could not start
    std::string output; // what it wrote to stdout and stderr, interleaved
};

// Runs argv[0] (looked up on PATH) with no shell, stdin from /dev/null, and waits for it.
RunResult Run(const std::vector<std::string>& argv);

// Runs and throws an Error naming `about` and quoting the program's output unless it exits with 0.
RunResult RunChecked(const std::vector<std::string>& argv, const std::filesystem::path& about);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole-file reads and writes. Write goes through a sibling file and a rename, so a reader never
// sees half a file and an interrupted bake leaves the old one.
std::string ReadFile(const std::filesystem::path& file);
void WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);
// Moves a finished file into place the same way (copying when they are on different file systems).
void InstallFile(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace bake
