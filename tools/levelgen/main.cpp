// levelgen: writes a hotel's levels from its plan (tools/levelgen/plans/hotel_<id>.json) and sets
// each objective from what the playtest bot makes of the level with the recommended upgrades. The
// bot's results are kept beside the plan (hotel_<id>.bot.json), so that writing again gives the same
// files without playing.
//
//   levelgen PLAN             writes the levels and the hotel's recommended upgrades
//   levelgen PLAN --check     only says whether the files are what it would write; status 1 if not
//   levelgen PLAN --measure   plays every level first (--playtest PROGRAM, --jobs N, --only A-B)
//   levelgen PLAN --verify    plays the levels as written: the bot must win each, as its kept
//                             results say
//   levelgen PLAN --verify --bare   the same with no upgrade bought: how many the bot loses
//   levelgen PLAN --record N --record-dir DIR   the player's folder those runs use for level N
//
// Each mode ends with the table of the hotel: length, objective against the bot's gain, and coins of
// the wins against the cost of the recommended upgrades.
#include "levelgen/bot_runs.h"
#include "levelgen/plan.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace {

using namespace levelgen;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Json ReadJson(const fs::path& path) {
    try {
        return Json::parse(ReadText(path));
    } catch (const Json::parse_error& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// clang-tidy 16 sees a throw in the implicit moves, which only move a path, a JSON value and a vector.
struct Hotel { // NOLINT(bugprone-exception-escape)
    fs::path tableFile;
    Json table;
    std::vector<Room> rooms;
};

fs::path LevelFile(const fs::path& data, int hotel, int level) {
    return data / "LevelsData" / ("level_" + std::to_string(hotel) + "_" + std::to_string(level) + ".json");
}

// What levelgen writes, by file: the generated levels and the hotel table with its recommendations.
std::map<fs::path, std::string> Outputs(const Plan& plan, const Hotel& hotel, const fs::path& data,
                                        const std::map<int, BotResult>& results,
                                        std::vector<std::string>& faults) {
    std::map<fs::path, std::string> files;
    for (const LevelPlan& level : plan.levels) {
        if (level.keep)
            continue;
        auto found = results.find(level.level);
        if (found == results.end())
            faults.push_back("level " + std::to_string(level.level) + " has no bot result: run --measure");
        files[LevelFile(data, plan.hotel, level.level)] =
            Dump(MakeLevel(plan, level, hotel.rooms,
                           found == results.end() ? std::nullopt : std::optional<BotResult>(found->second)));
    }
    Json table = hotel.table;
    table["upgradeRecommends"] = RecommendsText(plan.upgrades);
    files[hotel.tableFile] = Dump(table);
    return files;
}

// The level as the game will read it: the written file for a kept level, else the generated one.
Json LevelAsPlayed(const Plan& plan, const LevelPlan& level, const Hotel& hotel, const fs::path& data,
                   const std::map<int, BotResult>& results) {
    if (level.keep)
        return ReadJson(LevelFile(data, plan.hotel, level.level));
    auto found = results.find(level.level);
    return MakeLevel(plan, level, hotel.rooms,
                     found == results.end() ? std::nullopt : std::optional<BotResult>(found->second));
}

const char* GoalName(int objectiveId) {
    static const char* names[] = {"coins", "likes", "happy", "rooms"};
    return objectiveId >= 0 && objectiveId < 4 ? names[objectiveId] : "?";
}

// The hotel's table, and what is wrong with its levels: a level the bot can't win, a broken
// condition, an economy that doesn't hold.
void Report(const Plan& plan, const Hotel& hotel, const fs::path& data,
            const std::map<int, BotResult>& results, std::vector<std::string>& faults) {
    const fs::path giftFile = data / "gift_box_data.json";
    const auto gifts =
        fs::exists(giftFile) ? GiftBoxGems(ReadJson(giftFile), plan.hotel) : std::map<int, int>{};
    const auto economy = Economy(plan, hotel.table, results, gifts);
    std::printf("%5s %5s %6s %4s %5s %6s %5s %6s %6s %6s %6s %5s %5s %4s  %s\n", "level", "time", "played",
                "hard", "goal", "target", "bot", "share", "coins", "wins<", "costs", "gems<", "gems", "ease",
                "conditions");
    int allWins = 0;
    for (size_t i = 0; i < plan.levels.size(); ++i) {
        const LevelPlan& level = plan.levels[i];
        const Json file = LevelAsPlayed(plan, level, hotel, data, results);
        const int objectiveId = file.at("objectiveId").get<int>();
        const int objective = file.at("objective").get<int>();
        const auto conditions = file.at("conditions").get<std::vector<int>>();
        std::string conditionText;
        for (int c : conditions)
            conditionText += (conditionText.empty() ? "" : ",") + std::to_string(c);
        auto found = results.find(level.level);
        if (found == results.end()) {
            std::printf("%5d %5d %6s %4s %5s %6d %5s\n", level.level, file.at("limitTime").get<int>(), "-",
                        file.at("difficulty").get<int>() ? "yes" : "", GoalName(objectiveId), objective, "-");
            continue;
        }
        const BotResult& r = found->second;
        const int gain = r.Gain(static_cast<Goal>(objectiveId));
        allWins += r.coins;
        const EconomyRow& row = economy[i];
        std::printf("%5d %5d %6.0f %4s %5s %6d %5d %5.0f%% %6d %6d %6d %5d %5d %4d  %s\n", level.level,
                    file.at("limitTime").get<int>(), r.played, file.at("difficulty").get<int>() ? "yes" : "",
                    GoalName(objectiveId), objective, gain, gain > 0 ? 100.0 * objective / gain : 0.0,
                    r.coins, row.winsBefore, row.costsSoFar, row.gemsBefore, row.gemsSoFar, r.ease,
                    conditionText.c_str());
        const std::string where = "level " + std::to_string(level.level) + ": ";
        if (gain < objective)
            faults.push_back(where + "the bot makes " + std::to_string(gain) + ", short of " +
                             std::to_string(objective));
        for (int c : r.Broken(conditions))
            faults.push_back(where + "the bot breaks condition " + std::to_string(c));
        if (file.at("limitTime").get<int>() > 240)
            faults.push_back(where + "longer than four minutes");
    }
    const int total = TotalUpgradeCost(hotel.table);
    std::printf(
        "wins bring %d coins; the recommended upgrades cost %d; every upgrade of the hotel costs %d\n",
        allWins, economy.empty() ? 0 : economy.back().costsSoFar, total);
    for (auto& f : EconomyFaults(economy, allWins, total))
        faults.push_back(f);
}

// Each level is played by this many players, on the game's seeds 1, 2 and 3 whatever the plan's
// seed (which lays the levels out): each seed is a player who reacts a little differently, and they
// are the players `playtest levels --seed N` plays. The objectives stand on the worst of them.
constexpr int kPlayers = 3;
constexpr uint64_t kFirstPlayer = 1;

// Plays `levels` of the plan as `tableFolder` holds them; by level, the worst of the players' results.
std::map<int, BotResult> Play(const Plan& plan, const Hotel& hotel, const fs::path& tableFolder,
                              const fs::path& playtest, const fs::path& scratch, int jobs,
                              const std::vector<int>& levels, std::vector<std::string>& faults,
                              bool bare = false) {
    Sandbox sandbox(playtest, scratch, tableFolder);
    std::vector<BotJob> batch;
    for (int n : levels)
        for (int player = 0; player < kPlayers; ++player) {
            const LevelPlan& level = plan.levels.at(static_cast<size_t>(n - 1));
            const Json file = ReadJson(LevelFile(sandbox.tables(), plan.hotel, n));
            BotJob job;
            job.hotel = plan.hotel;
            job.level = n;
            job.scene = hotel.table.value("sceneName", "Hotel_" + std::to_string(plan.hotel));
            job.limitTime = file.at("limitTime").get<int>();
            if (!bare)
                job.items = RecommendedLevels(plan.upgrades, level.level);
            job.hotelLevels = HotelLevelsBefore(sandbox.tables(), plan.hotel);
            job.seed = kFirstPlayer + uint64_t(player);
            batch.push_back(job);
        }
    const auto outcomes = sandbox.Play(batch, jobs);
    std::map<int, std::vector<BotResult>> byLevel;
    std::set<int> failed;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (!outcomes[i].error.empty()) {
            faults.push_back("level " + std::to_string(batch[i].level) + ", seed " +
                             std::to_string(batch[i].seed) + ": " + outcomes[i].error);
            failed.insert(batch[i].level);
            continue;
        }
        byLevel[batch[i].level].push_back(outcomes[i].result);
    }
    std::map<int, BotResult> results;
    for (auto& [n, played] : byLevel)
        if (!failed.count(n)) {
            results[n] = Worst(played);
            std::fprintf(stderr, "levelgen: level %d played\n", n);
        }
    fs::remove_all(scratch);
    return results;
}

std::vector<int> LevelsIn(const std::string& range, const Plan& plan) {
    int from = 1, to = static_cast<int>(plan.levels.size());
    if (!range.empty() && std::sscanf(range.c_str(), "%d-%d", &from, &to) < 2)
        to = from;
    std::vector<int> levels;
    for (int n = std::max(1, from); n <= std::min(to, static_cast<int>(plan.levels.size())); ++n)
        levels.push_back(n);
    return levels;
}

int Run(int argc, char** argv) {
    CLI::App cli{"levelgen: a hotel's levels from its plan, their objectives from the playtest bot"};
    std::string planFile, dataDir = "data", playtest, only, scratch, recordDir;
    int recordLevel = 0;
    bool check = false, measure = false, verify = false, bare = false;
    int jobs = 4;
    cli.add_option("PLAN", planFile, "the hotel's plan")->required();
    cli.add_option("--data", dataDir, "the tables folder (data)");
    cli.add_flag("--check", check, "only compare: status 1 when a file differs or a level fails");
    cli.add_flag("--measure", measure, "play the levels first and keep the bot's results");
    cli.add_flag("--verify", verify, "play the levels as written: the bot must win each");
    cli.add_flag("--bare", bare,
                 "with --verify: the player owns no upgrade; says how many levels the bot loses");
    cli.add_option("--playtest", playtest, "the playtest program (beside levelgen by default)");
    cli.add_option("--jobs", jobs, "levels played at once");
    cli.add_option("--only", only, "with --measure or --verify: these levels (N or A-B)");
    cli.add_option("--record", recordLevel, "write a player's folder for this level (with --record-dir)");
    cli.add_option("--record-dir", recordDir,
                   "where --record writes: playtest script --level N --data-dir DIR plays it so");
    cli.add_option("--scratch", scratch, "where the bot's runs go (a folder beside the program)");
    CLI11_PARSE(cli, argc, argv);

    try {
        const fs::path plansPath = planFile;
        const Plan plan = ReadPlan(ReadJson(plansPath));
        const fs::path data = dataDir;
        fs::path resultsFile = plansPath;
        resultsFile.replace_extension(".bot.json");
        if (playtest.empty())
            playtest = (fs::canonical("/proc/self/exe").parent_path() / "playtest").string();
        if (scratch.empty())
            scratch =
                (fs::path(playtest).parent_path() / ("levelgen_" + std::to_string(plan.hotel))).string();

        Hotel hotel;
        hotel.tableFile = data / "HotelsData" / ("hotel_" + std::to_string(plan.hotel) + ".json");
        hotel.table = ReadJson(hotel.tableFile);
        hotel.rooms = RoomsOf(hotel.table);

        if (recordLevel > 0) {
            // The record levelgen's own runs play with: earlier levels done, the recommended items.
            BotJob job;
            job.hotel = plan.hotel;
            job.level = recordLevel;
            job.items = RecommendedLevels(plan.upgrades, recordLevel);
            job.hotelLevels = HotelLevelsBefore(data, plan.hotel);
            WriteText(fs::path(recordDir.empty() ? "." : recordDir) / "data.dat", RecordFor(job));
            return 0;
        }

        std::map<int, BotResult> results =
            fs::exists(resultsFile) ? ReadResults(ReadJson(resultsFile)) : std::map<int, BotResult>{};
        std::vector<std::string> faults;

        if (measure) {
            // The levels as they will be, with an objective met from the start: reaching it doesn't
            // end a level, and a level that ends won stops its tallies at once, as the written level
            // will when the bot wins it. (A lost one goes on counting what lands during the time's-up
            // screens.) A level the bot can't play well enough is eased a step and played again.
            std::vector<int> todo = LevelsIn(only, plan);
            std::map<int, int> ease;
            std::vector<std::string> runFaults;
            while (!todo.empty() && runFaults.empty()) {
                const fs::path staging = fs::path(scratch).concat("_tables");
                fs::remove_all(staging);
                fs::copy(data, staging, fs::copy_options::recursive);
                for (int n : todo) {
                    const LevelPlan& level = plan.levels.at(static_cast<size_t>(n - 1));
                    if (!level.keep)
                        WriteText(LevelFile(staging, plan.hotel, n),
                                  Dump(MakeLevel(plan, level, hotel.rooms, std::nullopt, 0, ease[n])));
                }
                auto played = Play(plan, hotel, staging, playtest, scratch, jobs, todo, runFaults);
                fs::remove_all(staging);
                std::vector<int> again;
                for (auto& [n, r] : played) {
                    const LevelPlan& level = plan.levels.at(static_cast<size_t>(n - 1));
                    r.ease = ease[n];
                    results[n] = r;
                    if (!level.keep && NeedsEasing(level, r) && ease[n] < kMaxEase) {
                        ++ease[n];
                        again.push_back(n);
                    }
                }
                todo = again;
            }
            for (auto& f : runFaults)
                std::cerr << "levelgen: " << f << "\n";
            if (!runFaults.empty())
                return 1;
            WriteText(resultsFile, Dump(WriteResults(results)));
        }

        const auto files = Outputs(plan, hotel, data, results, faults);
        for (const auto& [path, text] : files) {
            const bool same = fs::exists(path) && ReadText(path) == text;
            if (same)
                continue;
            if (check) {
                faults.push_back(path.string() + " is not what the plan writes");
            } else {
                WriteText(path, text);
            }
        }
        for (const LevelPlan& level : plan.levels)
            if (level.keep && !fs::exists(LevelFile(data, plan.hotel, level.level)))
                faults.push_back("the hand-made level " + std::to_string(level.level) + " is missing");
        if (fs::exists(LevelFile(data, plan.hotel, static_cast<int>(plan.levels.size()) + 1)))
            faults.push_back("a level past the plan's last lies in " + (data / "LevelsData").string());

        if (verify) {
            auto played =
                Play(plan, hotel, data, playtest, scratch, jobs, LevelsIn(only, plan), faults, bare);
            if (bare) {
                // Only how much the upgrades matter: the bot without them loses the later levels.
                int lost = 0;
                for (auto& [n, r] : played) {
                    // What the bot made of the level's goal against what the level asks, and the
                    // conditions it broke: the reason of a loss.
                    const Json file = ReadJson(LevelFile(data, plan.hotel, n));
                    std::string broken;
                    for (int c : r.Broken(file.value("conditions", std::vector<int>{})))
                        broken += " " + std::to_string(c);
                    const Goal goal = static_cast<Goal>(file.value("objectiveId", 0));
                    std::printf("%5d %-4s %-5s %5d of %-5d%s%s\n", n, r.won ? "won" : "lost",
                                GoalName(file.value("objectiveId", 0)), r.Gain(goal),
                                file.value("objective", 0), broken.empty() ? "" : "  broke", broken.c_str());
                    lost += r.won ? 0 : 1;
                }
                std::printf("without upgrades the bot loses %d of %zu levels\n", lost, played.size());
                return faults.empty() ? 0 : 1;
            }
            for (auto& [n, r] : played) {
                if (!r.won)
                    faults.push_back("level " + std::to_string(n) + ": the bot loses it");
                if (auto kept = results.find(n); kept != results.end()) {
                    // The objectives stand on the kept results: a bot or floor that plays otherwise
                    // now needs them measured again.
                    const BotResult& k = kept->second;
                    if (k.coins != r.coins || k.likes != r.likes || k.happy != r.happy ||
                        k.rooms != r.rooms || k.guestOut != r.guestOut || k.thrown != r.thrown ||
                        k.unserved != r.unserved)
                        faults.push_back(
                            "level " + std::to_string(n) +
                            ": the bot plays it otherwise than its kept result says; run --measure");
                    r.ease = k.ease;
                }
                results[n] = r;
            }
        }
        Report(plan, hotel, data, results, faults);
        for (auto& f : faults)
            std::cerr << "levelgen: " << f << "\n";
        return faults.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "levelgen: " << e.what() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "levelgen: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "levelgen: stopped by an unknown error\n";
    }
    return 1;
}
