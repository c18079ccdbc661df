// A player who quits the game the hard way while it saves keeps their progress: the save file always
// holds the record of the last save or of the one before, and the game starts from it.
#include "foundation/save/save_file.h"
#include "platform/files.h"
#include "support.h"

#include <atomic>
#include <csignal>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brellow;
using namespace brellow::test;

namespace {

struct Progress {
    std::atomic<int> started = 0;    // the save under way
    std::atomic<int> finished = 0;   // the last save that returned
    std::atomic<bool> ready = false; // the game has started and loaded
};

TEST(SaveKill, AKilledSaveRestartsWithTheLastOrThePreviousRecord) {
    TempFolder shared;
    auto* progress = static_cast<Progress*>(
        mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(progress, MAP_FAILED);
    std::mt19937 rng(20261229);
    std::uniform_int_distribution<int> delayUs(0, 80000);
    int rounds = 0, advanced = 0, previous = 0; // no file yet: a new record, 0 coins

    for (int round = 0; round < 60; ++round) {
        const int base = round * 1000000;
        progress->started = 0;
        progress->finished = 0;
        progress->ready = false;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The game, saving as fast as the player's actions could make it: each save a new coin count,
            // and a record large enough that a kill lands inside a write.
            World w(851212345.25, shared.path);
            auto& data = w.Boot();
            for (int i = 0; i < 300; ++i)
                data.gameData().tutorialsData.push_back(i);
            progress->ready = true;
            for (int coins = base + 1;; ++coins) {
                progress->started = coins;
                data.SetCoin(coins);
                progress->finished = coins;
            }
        }
        for (int wait = 0; !progress->ready && wait < 20000; ++wait)
            usleep(500);
        // Every other round waits for a first finished save, so that a loaded machine, on which the
        // child is slow to get going, still has most kills land among saves.
        for (int wait = 0; round % 2 == 0 && progress->finished == 0 && wait < 20000; ++wait)
            usleep(500);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const int started = progress->started, finished = progress->finished;

        // The next start: whatever it finds must load cleanly.
        World w(851212345.25, shared.path);
        LogCapture log;
        auto& data = w.Boot();
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << "round " << round;
        const int coins = data.Coin();
        // A save left beside the file by the kill has taken its place.
        EXPECT_TRUE(platform::LeftWrites(shared.path / "data.dat").empty()) << "round " << round;
        if (started == 0) {
            // Killed before its first save: the file is the one of an earlier round.
            EXPECT_EQ(coins, previous) << "round " << round;
        } else {
            EXPECT_TRUE(coins == finished || coins == started || (finished == 0 && coins == previous))
                << "round " << round << ": loaded " << coins << ", last finished " << finished << ", started "
                << started;
            advanced += coins > base;
        }
        previous = coins;
        ++rounds;
    }
    munmap(progress, sizeof(Progress));
    EXPECT_EQ(rounds, 60);
    EXPECT_GT(advanced, 20) << "most kills came after some saves, or the test proved little";
    EXPECT_EQ(std::filesystem::exists(shared / "data.dat.damaged-1"), false);
}

} // namespace
