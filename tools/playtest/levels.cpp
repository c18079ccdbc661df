/*
 * Plays the levels found in the data folder, each in a forked child process, and merges the
 * answers into one report. PlayLevels keeps at most one child per core running and, when all have
 * ended, reads the JSON file each left in a temporary folder. A level's index in the sorted list
 * names its file, so the report keeps that order however the children finish. In the child,
 * PlayOne starts a game of its own and has the bot or SitOut take the level to its end.
 */
#include "playtest/levels.h"

#include "playtest/bot.h"
#include "playtest/error_tally.h"
#include "playtest/navigator.h"
#include "playtest/seat.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace playtest {
namespace fs = std::filesystem;
namespace {

// Seconds a level may take to begin, and past its own time to end, when nobody serves.
constexpr double kIdleStart = 30, kIdleOvertime = 240;

// Lets the level run its course serving nobody. The one thing tapped is the second chance's decline:
// a player who walks away still gets the level's end, and that offer waits for an answer.
std::optional<std::string> SitOut(Seat& seat) {
    for (const double until = seat.Now() + kIdleStart; !LevelInPlay(seat.Look()); seat.Pass(0.25))
        if (seat.Now() > until || seat.Over())
            return std::string("the level did not begin");
    // Read once, as play begins: with 120 s remaining the level gets 120 + 240 = 360 s to end.
    const double limit = seat.Look()["level"].value("RemainTime", 0.0);
    for (const double until = seat.Now() + limit + kIdleOvertime; LevelInPlay(seat.Look());) {
        if (seat.Now() > until || seat.Over())
            return std::string("the level did not end in time");
        const double at = seat.Now();
        DeclineSecondChance(seat, seat.Look());
        // Passes only what is left of one tap's interval after the decline; the max covers a
        // decline that took longer than that.
        seat.Pass(std::max(0.0, at + 1 / kBotTapsPerSecond - seat.Now()));
    }
    return std::nullopt;
}

// One level in this process: what the child reports.
engine::Json PlayOne(const CommonOptions& common, int hotel, int level, bool idle) {
    engine::Json out = {{"hotel", hotel}, {"level", level}, {"won", false}, {"gain", 0}, {"objective", 0}};
    CommonOptions o = common;
    o.dataDir.clear(); // every level starts from a new player's record
    o.scene = "Hotel_" + std::to_string(hotel);
    o.level = level;
    // Declared outside the run's block, so that what GameOptionsFrom puts here outlasts the game.
    std::optional<TemporaryFolder> scratch;
    auto options = GameOptionsFrom(o, scratch);
    if (!options) {
        out["error"] = options.error();
        return out;
    }
    options->asReached = true;
    // The block below destroys the run before the tally is read, so errors logged during teardown
    // are reported too.
    ErrorTally errors;
    {
        HeadlessRun run(*options, errors);
        if (auto started = run.Start(); !started) {
            out["error"] = started.error();
            return out;
        }
        HeadlessSeat seat(run);
        // A failure does not end the report: gain, objective and the record are still read, before
        // Quit.
        if (auto failure = idle ? SitOut(seat) : PlayLevel(seat))
            out["error"] = *failure;
        const auto& look = seat.Look();
        const auto& state = look["level"];
        out["gain"] = state.value("objectiveGain", 0);
        out["objective"] = state.value("objective", 0);
        const auto done = seat.Record().value("levelsDoneByHotel", engine::Json::array());
        // The list is indexed from hotel 1: level 5 of hotel 2 is won when done[1] is at least 5.
        // A list too short for the hotel means not won.
        out["won"] = int(done.size()) >= hotel && done[hotel - 1].get<int>() >= level;
        run.Quit();
    }
    if (auto unexpected = errors.UnexpectedTexts(); !unexpected.empty())
        out["errors"] = unexpected;
    return out;
}

} // namespace

fs::path AssetsBesideProgram() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the path starts from the current folder instead.
    return (ec ? fs::current_path() : exe.parent_path()) / ".." / "assets";
}

std::vector<std::pair<int, int>> TableLevels(const fs::path& assets, int hotel) {
    std::vector<std::pair<int, int>> out;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (auto& entry : fs::directory_iterator(assets / "data" / "LevelsData", ec)) {
        int h = 0, n = 0;
        char rest = 0;
        const std::string name = entry.path().filename().string();
        // The final %c proves that the name goes on to the 'n' of ".json", since sscanf does not
        // report a mismatch after its last conversion. "level_3_12.json" gives 3, 12 and 'n'.
        if (std::sscanf(name.c_str(), "level_%d_%d.jso%c", &h, &n, &rest) == 3 && rest == 'n' && h > 0 &&
            n > 0 && (hotel == 0 || h == hotel))
            out.emplace_back(h, n);
    }
    // Directory order is unspecified; pairs sort by hotel, then by level.
    std::sort(out.begin(), out.end());
    return out;
}

engine::Json PlayLevels(const CommonOptions& common, int hotel, bool idle, bool& ok) {
    ok = true;
    const auto levels = TableLevels(AssetsBesideProgram(), hotel);
    TemporaryFolder answers;
    // hardware_concurrency may answer 0, which would leave no room for any child.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::map<pid_t, size_t> running;
    auto answerFile = [&](size_t i) { return answers.path() / (std::to_string(i) + ".json"); };
    // Blocks until some child ends. Its exit status is not used; a missing answer file tells of a
    // crash later.
    auto reap = [&] {
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid > 0)
            running.erase(pid);
    };
    for (size_t i = 0; i < levels.size(); ++i) {
        while (running.size() >= cores)
            reap();
        // Output still buffered at the fork would be copied into the child and printed twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // The child plays its level and writes its answer; nothing of the parent's runs at its exit.
            const auto answer = PlayOne(common, levels[i].first, levels[i].second, idle);
            // The temporary stream closes at the end of this statement, so the file is complete
            // before _exit, which flushes nothing.
            std::ofstream(answerFile(i)) << answer.dump() << "\n";
            std::fflush(nullptr);
            _exit(0);
        }
        if (pid < 0) {
            ok = false;
            // No file is written for this level, so the reading loop below reports it as ended
            // without an answer.
            continue;
        }
        running[pid] = i;
    }
    // The files are read only after every child has ended, so none is half written by a child
    // still at work.
    while (!running.empty())
        reap();
    engine::Json list = engine::Json::array();
    int won = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        engine::Json answer;
        std::ifstream in(answerFile(i));
        try {
            in >> answer;
        } catch (const std::exception&) {
            answer = {{"hotel", levels[i].first},
                      {"level", levels[i].second},
                      {"won", false},
                      {"error", "the level's run ended without an answer"}};
        }
        // A lost level alone leaves `ok` true; only errors clear it.
        if (answer.contains("error") || answer.contains("errors"))
            ok = false;
        won += answer.value("won", false) ? 1 : 0;
        list.push_back(std::move(answer));
    }
    return {{"ok", ok}, {"played", int(levels.size())}, {"won", won}, {"levels", list}};
}

} // namespace playtest
