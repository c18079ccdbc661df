/*
 * Plays levels by running a separate playtest program and reading its JSON answers. The
 * constructor lays out a private tree under one root, with the program, links to the baked assets
 * and a real copy of the data tables. Each job then gets its own run folder with an encoded save
 * and a short script, and the program's last reported state becomes the result. Batches are spread
 * over threads that share this tree, and run folders are named by hotel, level and seed, so no two
 * jobs in a batch may agree in all three.
 */
#include "levelgen/bot_runs.h"

#include "foundation/save/data_controller.h"
#include "foundation/save/save_file.h"
#include "foundation/util/services.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace levelgen {

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened reads as empty. PlayOne then finds no answers and reports the run
// as failed, pointing to its log.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A link to each entry of `from` in `to`, except the names in `skip`.
void LinkEntries(const fs::path& from, const fs::path& to, const std::string& skip) {
    fs::create_directories(to);
    // Targets are made absolute because a relative one would be resolved from the link's own
    // folder.
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().filename() != skip)
            fs::create_symlink(fs::absolute(entry.path()), to / entry.path().filename());
}

} // namespace

std::string RecordFor(const BotJob& job) {
    brellow::GameData record;
    record.heart = 5;
    // The free second chance, the first one ever offered, is spent (the game records it as this
    // tutorial id): a miss then ends the level, as it does for any player past their first, instead
    // of going on with a minute more and the broken condition forgiven. The table brings every other
    // item in at its first level.
    record.ReachLevel(job.hotel, job.level, job.hotelLevels, job.items, kFreeSecondChanceSpent);
    return brellow::EncodeSaveFile(record, brellow::FoundationSettings{}.saveKey);
}

// Element h - 1 is the number of levels in hotel h, so hotel 1 gives an empty list. Counting stops
// at the first gap: with levels 1, 2 and 4 on disk the count is 2.
std::vector<int> HotelLevelsBefore(const fs::path& tables, int hotel) {
    std::vector<int> counts;
    for (int h = 1; h < hotel; ++h) {
        int n = 0;
        while (fs::exists(tables / "LevelsData" /
                          ("level_" + std::to_string(h) + "_" + std::to_string(n + 1) + ".json")))
            ++n;
        counts.push_back(n);
    }
    return counts;
}

Sandbox::Sandbox(const fs::path& playtest, const fs::path& root, const fs::path& tables) : root_(root) {
    // The game looks for its assets beside its program: ../assets.
    const fs::path baked = fs::canonical(playtest).parent_path().parent_path() / "assets";
    // For a program at /b/bin/playtest this looks for /b/assets/data. It comes before the removal
    // below, so a wrong path does not cost an existing sandbox.
    if (!fs::exists(baked / "data"))
        throw std::runtime_error("no baked assets beside " + playtest.string());
    // Everything already under the root is deleted, so it must be a folder kept for this purpose.
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    program_ = root_ / "bin" / "playtest";
    std::error_code failed;
    // Unlike a symbolic link, a hard link does not resolve back to the build folder. It cannot
    // cross file systems, hence the copy as a fallback.
    fs::create_hard_link(fs::canonical(playtest), program_, failed);
    if (failed)
        fs::copy_file(fs::canonical(playtest), program_);
    // It finds the source tree (for its test scenes) through the build's tree_paths.txt beside it.
    const fs::path paths = fs::canonical(playtest).parent_path() / "tree_paths.txt";
    if (fs::exists(paths))
        fs::copy_file(paths, root_ / "bin" / "tree_paths.txt");
    // `data` is left out because a link of that name would lead the copy below into the baked
    // assets themselves.
    LinkEntries(baked, root_ / "assets", "data");
    tables_ = root_ / "assets" / "data";
    fs::copy(tables, tables_, fs::copy_options::recursive);
}

// Failures of the run come back in `error`, while trouble with the files or the state's shape
// throws. The run folder is removed only on success, so a failed run's script, answers and log can
// still be looked at.
BotOutcome Sandbox::PlayOne(const BotJob& job) const {
    BotOutcome outcome;
    const fs::path run = root_ / ("run_" + std::to_string(job.hotel) + "_" + std::to_string(job.level) + "_" +
                                  std::to_string(job.seed));
    fs::remove_all(run);
    fs::create_directories(run / "data");
    WriteFile(run / "data" / brellow::DataController::SAVE_FILE, RecordFor(job));
    WriteFile(run / "script", "play\nstate\nquit\n");
    std::string command = "'" + program_.string() + "' script '" + (run / "script").string() + "' --level " +
                          std::to_string(job.level) + " --seed " + std::to_string(job.seed) +
                          " --data-dir '" + (run / "data").string() + "'";
    if (job.scene != "Hotel_1")
        command += " --scene " + job.scene;
    command += " >'" + (run / "answers").string() + "' 2>'" + (run / "log").string() + "'";
    // On POSIX this is a wait status, not a plain exit code: an exit with 1 appears as 256 in the
    // message below.
    const int status = std::system(command.c_str());

    std::istringstream answers(ReadFile(run / "answers"));
    std::string line;
    Json state;
    int lines = 0;
    while (std::getline(answers, line)) {
        ++lines;
        // With exceptions turned off, a line that is not JSON comes back as discarded and is
        // reported like a refused command.
        Json answer = Json::parse(line, nullptr, false);
        if (answer.is_discarded() || !answer.value("ok", false)) {
            outcome.error = "answered " + line;
            return outcome;
        }
        // A later answer with a level replaces an earlier one, so the last state counts.
        if (answer.contains("level"))
            state = answer;
    }
    if (status != 0 || state.is_null()) {
        outcome.error = "playtest ended with status " + std::to_string(status) + " after " +
                        std::to_string(lines) + " answer(s); see " + (run / "log").string();
        return outcome;
    }
    const Json& tallies = state.at("level");
    BotResult& r = outcome.result;
    r.coins = tallies.value("coinGain", 0);
    r.likes = tallies.value("likeGain", 0);
    r.happy = tallies.value("happyGain", 0);
    r.rooms = tallies.value("servedGain", 0);
    r.guestOut = tallies.value("guestOut", 0);
    r.thrown = tallies.value("throwCount", 0);
    r.unserved = tallies.value("noServeCount", 0);
    const double remain = tallies.value("RemainTime", 0.0);
    // With a limit of 90 and 32.46 left, 57.54 is rounded to 57.5. The clamp keeps the time played
    // between zero and the limit, and a missing RemainTime counts as the full limit.
    r.played = std::round(std::clamp(job.limitTime - remain, 0.0, double(job.limitTime)) * 10) / 10;
    const auto done = state.at("record").value("levelsDoneByHotel", std::vector<int>{});
    // For hotel 2, level 7, the second entry must be 7. A list too short to have that entry counts
    // as not won, and the size check also guards the index.
    r.won = done.size() >= static_cast<size_t>(job.hotel) &&
            done[static_cast<size_t>(job.hotel - 1)] == job.level;
    fs::remove_all(run);
    return outcome;
}

std::vector<BotOutcome> Sandbox::Play(const std::vector<BotJob>& batch, int jobs) const {
    // Sized up front, so each worker writes its own elements without a lock and the results keep
    // the batch's order.
    std::vector<BotOutcome> outcomes(batch.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < std::max(1, jobs); ++w)
        workers.emplace_back([&] {
            // The atomic increment gives each index to one worker, so a slow level does not hold
            // up the others.
            for (size_t i = next++; i < batch.size(); i = next++) {
                try {
                    outcomes[i] = PlayOne(batch[i]);
                } catch (const std::exception& e) {
                    // An exception that left the thread's function would end the whole process, so
                    // it becomes this job's error.
                    outcomes[i].error = e.what();
                }
            }
        });
    // The workers hold references to this function's locals, so they must finish before it
    // returns.
    for (auto& w : workers)
        w.join();
    return outcomes;
}

} // namespace levelgen
