// The game wired to its own in-process server: the remote values in the server's folder reach the
// game's readers, and a device listed in "test_ids" is a tester. A headless run with no server named
// stays offline.
#include "app/game.h"
#include "engine/core/log.h"
#include "server/server.h"
#include "services/backend/firebase_service_controller.h"
#include "testpaths/test_paths.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// The device name must match the entry the test writes into "test_ids", or the device never
// becomes a tester. No server is named here, so a game built from these options alone is the
// offline case.
app::GameOptions Headless(const fs::path& data) {
    app::GameOptions o;
    o.headless = true;
    o.assetsDir = testpaths::BakedAssets();
    o.dataDir = data;
    o.deviceId = "app test device";
    return o;
}

TEST(OnlineStart, TheGamesOwnServerFeedsItsRemoteValues) {
    const fs::path data = fs::temp_directory_path() / ("brellow-online-" + std::to_string(::getpid()));
    fs::remove_all(data);
    // An ofstream does not create folders, so this path has to exist before the two files below
    // are written.
    fs::create_directories(data / "server" / "remote");
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the game and its server start.
    std::ofstream(data / "server" / "remote" / "test_ids.json") << R"({"ids": ["app test device"]})";
    std::ofstream(data / "server" / "remote" / "hotel_1.json") << R"({"remote": "hotel"})";
    engine::ResetErrorCounts();
    {
        app::GameOptions options = Headless(data);
        options.server = "local";
        app::Game game(options);
        ASSERT_TRUE(game.Start());
        ASSERT_NE(game.localServer(), nullptr);
        EXPECT_EQ(game.backendUrl(), game.localServer()->address());
        EXPECT_EQ(game.trackingUrl(), game.backendUrl());
        EXPECT_NE(game.http(), nullptr);
        auto* backend = brellow::FirebaseServiceController::Instance();
        ASSERT_NE(backend, nullptr);
        // The values arrive while the game is stepped, so the test polls. The short sleep leaves
        // the server time to answer, and the deadline turns a lost answer into a failed check
        // instead of a hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!brellow::FirebaseServiceController::IsTester() && std::chrono::steady_clock::now() < end) {
            game.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(backend->hasCompleteInitFirebase);
        EXPECT_TRUE(brellow::FirebaseServiceController::IsTester());
        EXPECT_EQ(backend->GetHotelData("hotel_1"), R"({"remote": "hotel"})");
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
    }
    {
        // A data folder of its own keeps the first half's server files and saved state out of this
        // run.
        app::Game offline(Headless(data / "offline"));
        ASSERT_TRUE(offline.Start());
        EXPECT_EQ(offline.http(), nullptr);
        EXPECT_EQ(offline.localServer(), nullptr);
        EXPECT_EQ(offline.backendUrl(), "");
    }
    fs::remove_all(data);
}

} // namespace
