#pragma once
// levelgen's plan of a hotel: a few lines per level (length, guests, goal, conditions, how hard) and
// the recommended upgrades, from which it writes the level files; and the bot's results, from which
// it sets each level's objective.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace levelgen {

using Json = nlohmann::ordered_json;

// The objectives, by the level file's objectiveId.
enum class Goal { Coins = 0, Likes = 1, Happy = 2, Rooms = 3 };

struct LevelPlan {
    int level = 0;
    bool keep = false; // laid out by hand: measured and checked, never written
    int time = 60;     // seconds
    int guests = 5;
    int minOrders = 1, maxOrders = 2; // orders at the room, per guest
    int pace = 6;                     // seconds between two guests coming in, give or take one
    Goal goal = Goal::Coins;
    std::vector<int> conditions;
    bool hard = false;
    int focus = 0;         // an item asked for three times as often as the others (0: none)
    std::vector<int> only; // when not empty: the items of the menu this level asks for
    int pairs = 0;         // guests who come with a companion and take a double room
    // Guests who stop on the way, by the guest field that sends them: preCheckIn, preOrder,
    // preCheckOut, postOrder.
    std::map<std::string, int> stops;
    int queue = 4; // most guests waiting at the desk before the next holds back
    double orderInterval = 1.5;
};

struct MenuItem {
    int item = 0;
    int from = 1; // the first level that orders it
};

struct Upgrade {
    int level = 0; // the level before which it is recommended
    int item = 0;
    int itemLevel = 0;
};

struct Plan {
    int hotel = 1;
    uint64_t seed = 1;
    double easyShare = 0.6, hardShare = 0.9;
    std::vector<MenuItem> menu;
    std::vector<int> doubles; // the rooms that take a pair
    std::vector<Upgrade> upgrades;
    std::vector<LevelPlan> levels;
};

// What the bot made of a level, from the level's tallies at its end.
struct BotResult {
    int coins = 0, likes = 0, happy = 0, rooms = 0;
    int guestOut = 0, thrown = 0, unserved = 0;
    double played = 0; // seconds of play
    bool won = false;
    int ease = 0; // how far the level was eased to get here (see Eased)

    int Gain(Goal goal) const;
    // The level's conditions that the bot broke.
    std::vector<int> Broken(const std::vector<int>& conditions) const;
};

// The worst of several players' results on one level: the least of each gain, the most of each kind
// of mishap, the longest play; won only when every one won.
BotResult Worst(const std::vector<BotResult>& results);

// Parses a plan; throws std::runtime_error saying what is wrong.
Plan ReadPlan(const Json& plan);
// Results by level number (the results file: {"levels": {"11": {...}, ...}}).
std::map<int, BotResult> ReadResults(const Json& results);
Json WriteResults(const std::map<int, BotResult>& results);

// The hotel's rooms with the level that opens each, from its table.
struct Room {
    int id = 0;
    int unlock = 1;
};
std::vector<Room> RoomsOf(const Json& hotel);

// The level file for `level`, its objective taken from `result` (or `placeholder` without one) and
// eased as far as the result says (or `ease`). The same plan gives the same file, byte for byte.
Json MakeLevel(const Plan& plan, const LevelPlan& level, const std::vector<Room>& rooms,
               const std::optional<BotResult>& result, int placeholder = 0, int ease = 0);
// A level the bot can't play well enough made gentler by `ease` steps: each brings guests in two
// seconds further apart and has one guest fewer (three at least).
LevelPlan Eased(const LevelPlan& level, int ease);
// The most steps a level is eased.
inline constexpr int kMaxEase = 5;
// The bot did too badly for the level to stand: it broke a condition, or made less than three of
// the objective's tally.
bool NeedsEasing(const LevelPlan& level, const BotResult& result);
// The objective for a bot result: its share of the bot's gain (to the nearest when easy, down when
// hard), coins down to fives.
int ObjectiveFor(const LevelPlan& level, const Plan& plan, const BotResult& result);

// The hotel's upgradeRecommends text: "level_item_itemLevel" entries joined by "-".
std::string RecommendsText(const std::vector<Upgrade>& upgrades);
// Each item's recommended level for playing `level` (items never named are left out).
std::map<int, int> RecommendedLevels(const std::vector<Upgrade>& upgrades, int level);

// The coins of a hotel's upgrade steps: the price to take `item` from `from` to `to`; throws for an
// item the hotel lacks or a level past its last.
int UpgradeCost(const Json& hotel, int item, int from, int to);
// The same steps' gems (an item without gem prices costs none).
int UpgradeGems(const Json& hotel, int item, int from, int to);
// The gems in the hotel's gift boxes (the game's gift-box table), by the levels passed that fill each.
std::map<int, int> GiftBoxGems(const Json& giftBoxes, int hotel);
// The starting level of each item of the hotel.
std::map<int, int> StartLevels(const Json& hotel);
// Every upgrade step of every item of the hotel, in coins.
int TotalUpgradeCost(const Json& hotel);

// The economy, level by level: coins the wins before the level brought, gems the gift boxes filled
// before it held, and what its recommended upgrades cost, all told.
struct EconomyRow {
    int level = 0;
    int winsBefore = 0; // coins of the wins of all earlier levels
    int costsSoFar = 0; // every recommended upgrade up to this level
    int costHere = 0;   // the upgrades recommended for this level
    int gemsBefore = 0; // gems of the gift boxes that the earlier levels filled
    int gemsSoFar = 0;  // the gem prices of every recommended upgrade up to this level
    bool recommended = false;
};
std::vector<EconomyRow> Economy(const Plan& plan, const Json& hotel, const std::map<int, BotResult>& results,
                                const std::map<int, int>& giftGems = {});
// What is wrong with the economy: a recommended upgrade the earlier wins, or for its gems the earlier
// gift boxes, can't pay for with some to spare (a tenth of what has been spent), or wins (`allWins`,
// every level's) that would buy every upgrade there is.
std::vector<std::string> EconomyFaults(const std::vector<EconomyRow>& rows, int allWins, int totalCost);

// Text as the game's tables are written: two spaces of indent, a newline at the end.
std::string Dump(const Json& json);

} // namespace levelgen
