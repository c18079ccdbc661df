#pragma once
// levelgen's runs of the playtest bot: each level played on its own, with the player's items at the
// levels recommended for it, in a copy of the game whose tables are the ones being written.
#include "levelgen/plan.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace levelgen {

struct BotJob {
    int hotel = 1;
    int level = 1;
    std::string scene = "Hotel_1";
    int limitTime = 60;
    std::map<int, int> items;     // item id -> level the player owns
    std::vector<int> hotelLevels; // the levels of each hotel before this one, all done
    uint64_t seed = 1;
};

struct BotOutcome {
    BotResult result;
    std::string error; // empty when the run went through
};

// A copy of the game under `root`: the playtest program beside a tree of its baked assets, with
// `tables` (a folder laid out as data/) in place of the baked tables.
class Sandbox {
public:
    Sandbox(const std::filesystem::path& playtest, const std::filesystem::path& root,
            const std::filesystem::path& tables);
    const std::filesystem::path& tables() const { return tables_; }

    // Plays the jobs, `jobs` at once; the outcomes in the order of `batch`.
    std::vector<BotOutcome> Play(const std::vector<BotJob>& batch, int jobs) const;

private:
    BotOutcome PlayOne(const BotJob& job) const;
    std::filesystem::path root_, program_, tables_;
};

// The tutorial id the game keeps once the free second chance has been offered.
constexpr int kFreeSecondChanceSpent = 7;

// The save file of a player who finished the hotels before `job`'s, passed the levels before its
// level, owns its items and has spent the free second chance: the player `playtest levels` plays.
std::string RecordFor(const BotJob& job);

// The levels of each hotel before `hotel` in `tables` (a folder laid out as data/), counted as the
// game counts them: level files from 1 on without a gap.
std::vector<int> HotelLevelsBefore(const std::filesystem::path& tables, int hotel);

} // namespace levelgen
