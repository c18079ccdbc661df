/*
 * Resolves each path the same way: the environment variable first, then the name=value file beside
 * the running program, and otherwise an exception that says how to set it. The file is read once
 * per process and the environment at each call, so a variable set later still counts.
 */
#include "testpaths/test_paths.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testpaths {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "tree_paths.txt";

// Uses Linux's /proc link to the running program. If it can't be read the folder is empty, and the
// file is then looked for in the working directory.
fs::path ProgramFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

// name=value lines of the file beside the program; empty if there is none.
const std::map<std::string, std::string>& FileValues() {
    static const std::map<std::string, std::string> values = [] {
        std::map<std::string, std::string> read;
        std::ifstream in(ProgramFolder() / kFileName);
        // Splits at the first '=' only, so "source=/a=b" gives "/a=b". Spaces are kept, lines
        // without '=' are skipped, and a repeated name takes its last value.
        for (std::string line; std::getline(in, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                read[line.substr(0, eq)] = line.substr(eq + 1);
        return read;
    }();
    return values;
}

// `what` names the path in the message when neither the variable nor the file gives it.
fs::path Lookup(const char* variable, const char* key, const char* what) {
    // A variable set to nothing counts as not set.
    if (const char* set = std::getenv(variable); set && *set)
        return set;
    const auto& values = FileValues();
    if (auto it = values.find(key); it != values.end() && !it->second.empty())
        return it->second;
    throw std::runtime_error(std::string(variable) + " is not set and " +
                             (ProgramFolder() / kFileName).string() + " does not give \"" + key +
                             "\" (a build writes that file beside its programs): set " + variable + " to " +
                             what);
}

} // namespace

fs::path SourceDir() {
    return Lookup("BRELLOW_SOURCE_DIR", "source", "the top of the source tree");
}

fs::path BakedAssets() {
    return Lookup("BRELLOW_BAKED_ASSETS", "assets", "a build's assets folder");
}

fs::path BakeProgram() {
    return Lookup("BRELLOW_BAKE_EXE", "bake", "a build's bake program");
}

} // namespace testpaths
