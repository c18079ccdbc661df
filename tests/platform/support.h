#pragma once
// Small fixtures shared by the platform tests.
#include "engine/core/log.h"
#include "platform/image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::test {

// A fresh folder, removed with everything in it at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brellow-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Collects what is logged while it lives.
struct LogCapture {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    LogCapture() {
        engine::ResetErrorCounts();
        engine::SetLogSink([this](engine::LogLevel l, const std::string& m) { lines.emplace_back(l, m); });
    }
    ~LogCapture() { engine::SetLogSink({}); }
    int Count(engine::LogLevel level) const {
        int n = 0;
        for (auto& [l, m] : lines)
            n += l == level;
        return n;
    }
    // The lines of `level` that contain `text`.
    int Count(engine::LogLevel level, const std::string& text) const {
        int n = 0;
        for (auto& [l, m] : lines)
            n += l == level && m.find(text) != std::string::npos;
        return n;
    }
};

// Keeps a test's picture as `file` in the folder BRELLOW_SNAPSHOT_DIR names, when it is set.
inline void KeepSnapshot(const engine::Image& shot, const std::string& file) {
    const char* dir = std::getenv("BRELLOW_SNAPSHOT_DIR");
    if (!dir)
        return;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(platform::SavePng(shot, std::filesystem::path(dir) / file)) << file;
}

} // namespace platform::test
