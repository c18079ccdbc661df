#pragma once
// What the network tests share: a fresh folder, an engine stepped in real time until a Future is
// ready, and the local server on a free loopback port.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "server/server.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace net_test {

inline std::filesystem::path FreshFolder(const std::string& name) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("brellow-" + name + "-" + std::to_string(rd()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// An engine whose frames run in real time.
struct EngineFixture : ::testing::Test {
    std::unique_ptr<engine::Engine> engine;
    // The longest frame seen by Pump, in seconds: a frame that waited on the network shows here.
    double longestFrame = 0;

    void SetUp() override {
        engine::ResetErrorCounts();
        engine = std::make_unique<engine::Engine>(engine::Engine::Config{});
    }
    void TearDown() override { engine.reset(); }

    std::optional<std::chrono::steady_clock::time_point> lastFrame;

    // One frame as long as the real time since the last one.
    void Frame() {
        const auto start = std::chrono::steady_clock::now();
        engine->Frame(lastFrame ? std::chrono::duration<double>(start - *lastFrame).count() : 1.0 / 60);
        lastFrame = start;
        longestFrame = std::max(
            longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Frames until `future` is ready or `seconds` of real time pass; whether it became ready.
    template <class T>
    bool Pump(const engine::Future<T>& future, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!future.Ready() && std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return future.Ready();
    }
    // Frames for `seconds` of real time.
    void PumpFor(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

// The local server in a fresh folder.
struct ServerFixture {
    std::filesystem::path folder;
    std::unique_ptr<brellow_server::LocalServer> server;
    std::vector<std::string> log;
    std::mutex logMutex;

    explicit ServerFixture(const std::string& name) : folder(FreshFolder(name)) {
        brellow_server::ServerOptions options;
        options.folder = folder;
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
        server = std::make_unique<brellow_server::LocalServer>(options);
        const std::string error = server->Start();
        EXPECT_EQ(error, "");
    }
    ~ServerFixture() {
        server.reset();
        std::filesystem::remove_all(folder);
    }
    std::string Address() const { return server->address(); }
    std::string AllLog() {
        std::lock_guard lock(logMutex);
        std::string all;
        for (auto& l : log)
            all += l + "\n";
        return all;
    }
};

} // namespace net_test
