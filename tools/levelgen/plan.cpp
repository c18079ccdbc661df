/*
 * Turns a hotel's plan, already parsed as JSON, into the JSON of its levels, and checks that the
 * coins and gems a player earns cover the recommended upgrades. ReadPlan validates the plan,
 * MakeLevel lays out one level from it with seeded dice, and ObjectiveFor sets the goal from a
 * kept bot result. Economy then walks the plan level by level, and EconomyFaults judges its rows.
 * Nothing is shared between calls and no file is touched, so the same input gives the same text. A
 * bad plan or table stops the work with an exception, while a weak economy comes back as a list of
 * messages.
 */
#include "levelgen/plan.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace levelgen {

namespace {

// splitmix64: the same numbers on every machine and library, which a level file needs.
class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    // The state moves on by a fixed step that wraps at 64 bits, and the shifts and multiplications
    // mix a copy of it. The n-th number therefore depends on the seed and n alone.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int Between(int lo, int hi) {
        // An empty or single-value range returns lo without drawing, so the numbers that follow
        // don't shift. Otherwise, with lo -1 and hi 1, the remainder by 3 is 0 to 2 and the result
        // -1 to 1.
        return hi <= lo ? lo : lo + static_cast<int>(Next() % uint64_t(hi - lo + 1));
    }

private:
    uint64_t state_;
};

// The match is exact, and an unknown name throws, so a misspelt goal can't pass as the default
// one.
Goal GoalNamed(const std::string& name) {
    if (name == "coins")
        return Goal::Coins;
    if (name == "likes")
        return Goal::Likes;
    if (name == "happy")
        return Goal::Happy;
    if (name == "rooms")
        return Goal::Rooms;
    throw std::runtime_error("unknown goal \"" + name + "\" (coins, likes, happy or rooms)");
}

// The item entries of a hotel table, of every kind.
std::vector<const Json*> ItemsOf(const Json& hotel) {
    // The pointers lead into `hotel` itself: they hold only while that JSON lives and isn't
    // changed.
    std::vector<const Json*> items;
    for (const char* kind : {"rooms", "ingredients", "machines"})
        if (hotel.contains(kind))
            for (const auto& item : hotel.at(kind))
                items.push_back(&item);
    // The tip entry is a single object, not a list like the other kinds.
    if (hotel.contains("tipData"))
        items.push_back(&hotel.at("tipData"));
    return items;
}

// Returns a reference into `hotel`, to the first entry with this id.
const Json& ItemOf(const Json& hotel, int id) {
    for (const Json* item : ItemsOf(hotel))
        if (item->at("id").get<int>() == id)
            return *item;
    throw std::runtime_error("the hotel has no item " + std::to_string(id));
}

} // namespace

int BotResult::Gain(Goal goal) const {
    switch (goal) {
    case Goal::Coins: return coins;
    case Goal::Likes: return likes;
    case Goal::Happy: return happy;
    case Goal::Rooms: return rooms;
    }
    // Reached when a number read from a level file was cast to Goal and matches none of the four:
    // it gains nothing.
    return 0;
}

// Gives back those of the level's conditions that the run broke, in their order. With conditions 0
// and 2, one guest out and nobody unserved, the answer is just 0. An id other than 0, 1 and 2 is
// not reported.
std::vector<int> BotResult::Broken(const std::vector<int>& conditions) const {
    std::vector<int> broken;
    for (int c : conditions)
        if ((c == 0 && guestOut > 0) || (c == 1 && thrown > 0) || (c == 2 && unserved > 0))
            broken.push_back(c);
    return broken;
}

// Each field is taken on its own, so the result may match no single run: 100 coins with 5 likes
// and 80 coins with 9 likes give 80 coins with 5 likes. An objective within these gains is within
// the reach of each run. The ease is that of the first run, and no runs give a default result.
BotResult Worst(const std::vector<BotResult>& results) {
    if (results.empty())
        return {};
    BotResult worst = results.front();
    for (const BotResult& r : results) {
        worst.coins = std::min(worst.coins, r.coins);
        worst.likes = std::min(worst.likes, r.likes);
        worst.happy = std::min(worst.happy, r.happy);
        worst.rooms = std::min(worst.rooms, r.rooms);
        worst.guestOut = std::max(worst.guestOut, r.guestOut);
        worst.thrown = std::max(worst.thrown, r.thrown);
        worst.unserved = std::max(worst.unserved, r.unserved);
        worst.played = std::max(worst.played, r.played);
        // One lost run makes the whole result a loss.
        worst.won = worst.won && r.won;
    }
    return worst;
}

// The hotel, the menu, the levels and each level's number must be there, or the JSON library
// throws. The other fields fall back to defaults.
Plan ReadPlan(const Json& json) {
    Plan plan;
    plan.hotel = json.at("hotel").get<int>();
    plan.seed = json.value("seed", uint64_t{1});
    plan.easyShare = json.value("easyShare", 0.6);
    plan.hardShare = json.value("hardShare", 0.9);
    for (const auto& m : json.at("menu"))
        plan.menu.push_back({m.at("item").get<int>(), m.value("from", 1)});
    plan.doubles = json.value("doubles", std::vector<int>{});
    // The plan's order is kept, and Economy depends on it: of two upgrades of one item at the same
    // level, a lower one listed second is skipped as already owned.
    for (const auto& u : json.value("upgrades", Json::array())) {
        if (!u.is_array() || u.size() != 3)
            throw std::runtime_error("an upgrade is [level, item, item level]: " + u.dump());
        plan.upgrades.push_back({u[0].get<int>(), u[1].get<int>(), u[2].get<int>()});
    }
    // Levels must run 1, 2, 3 without a gap, because main.cpp finds level n at index n - 1.
    int expected = 1;
    for (const auto& l : json.at("levels")) {
        LevelPlan level;
        level.level = l.at("level").get<int>();
        if (level.level != expected)
            throw std::runtime_error("level " + std::to_string(level.level) + " where " +
                                     std::to_string(expected) + " comes next");
        ++expected;
        level.keep = l.value("keep", false);
        level.time = l.value("time", level.time);
        level.guests = l.value("guests", level.guests);
        if (l.contains("orders")) {
            level.minOrders = l.at("orders").at(0).get<int>();
            level.maxOrders = l.at("orders").at(1).get<int>();
        }
        level.pace = l.value("pace", level.pace);
        level.goal = GoalNamed(l.value("goal", std::string("coins")));
        level.conditions = l.value("conditions", std::vector<int>{});
        level.hard = l.value("hard", false);
        level.focus = l.value("focus", 0);
        level.only = l.value("only", std::vector<int>{});
        level.pairs = l.value("pairs", 0);
        // Held in a local because items() only refers to the JSON it is called on; on a temporary,
        // the loop could read a destroyed object.
        const Json stops = l.value("stops", Json::object());
        for (const auto& [stop, count] : stops.items()) {
            // These are the four names MakeLevel looks up. Another name would be ignored there
            // without a word, so it is refused here.
            if (stop != "preCheckIn" && stop != "preOrder" && stop != "preCheckOut" && stop != "postOrder")
                throw std::runtime_error("level " + std::to_string(level.level) + ": unknown stop \"" + stop +
                                         "\" (preCheckIn, preOrder, preCheckOut or postOrder)");
            level.stops[stop] = count.get<int>();
        }
        level.queue = l.value("queue", level.queue);
        level.orderInterval = l.value("orderInterval", level.orderInterval);
        if (level.time < 30 || level.time > 240)
            throw std::runtime_error("level " + std::to_string(level.level) + " lasts " +
                                     std::to_string(level.time) + " s: from 30 s to four minutes");
        // Zero orders are allowed, and MakeLevel copes with a guest who orders nothing. At least
        // one guest is required.
        if (level.guests < 1 || level.minOrders < 0 || level.maxOrders < level.minOrders)
            throw std::runtime_error("level " + std::to_string(level.level) + " needs guests and orders");
        plan.levels.push_back(level);
    }
    return plan;
}

// A missing field counts as zero or not won, and a file without levels gives an empty map. The
// keys are level numbers as text; one that isn't a number throws.
std::map<int, BotResult> ReadResults(const Json& json) {
    std::map<int, BotResult> results;
    if (!json.contains("levels"))
        return results;
    for (const auto& [key, r] : json.at("levels").items()) {
        BotResult b;
        b.coins = r.value("coins", 0);
        b.likes = r.value("likes", 0);
        b.happy = r.value("happy", 0);
        b.rooms = r.value("rooms", 0);
        b.guestOut = r.value("guestOut", 0);
        b.thrown = r.value("thrown", 0);
        b.unserved = r.value("unserved", 0);
        b.played = r.value("played", 0.0);
        b.won = r.value("won", false);
        b.ease = r.value("ease", 0);
        results[std::stoi(key)] = b;
    }
    return results;
}

// The field names must match those in ReadResults: a name changed on one side only would be read
// back as its default, without an error.
Json WriteResults(const std::map<int, BotResult>& results) {
    Json levels = Json::object();
    for (const auto& [level, b] : results)
        levels[std::to_string(level)] = {
            {"coins", b.coins},       {"likes", b.likes},   {"happy", b.happy},       {"rooms", b.rooms},
            {"guestOut", b.guestOut}, {"thrown", b.thrown}, {"unserved", b.unserved}, {"played", b.played},
            {"won", b.won},           {"ease", b.ease}};
    return {{"levels", levels}};
}

// A room without an unlock level is open from level 1.
std::vector<Room> RoomsOf(const Json& hotel) {
    std::vector<Room> rooms;
    for (const auto& r : hotel.at("rooms"))
        rooms.push_back({r.at("id").get<int>(), r.value("unlock", 1)});
    return rooms;
}

// With a share of 0.6, a gain of 87 coins gives 52.2, rounded to 52 and then cut to 50. On a hard
// level with 0.9 it gives 78.3, floored to 78 and cut to 75.
int ObjectiveFor(const LevelPlan& level, const Plan& plan, const BotResult& result) {
    const double share = level.hard ? plan.hardShare : plan.easyShare;
    // To the nearest on an easy level, which stays short of the bot's gain; down on a hard one, which
    // leaves the bot no more than its own result.
    const double exact = result.Gain(level.goal) * share;
    int objective = static_cast<int>(level.hard ? std::floor(exact) : std::round(exact));
    // Coin goals from 50 up drop to a multiple of five, so 53 becomes 50; smaller ones such as 49
    // stay as they are.
    if (level.goal == Goal::Coins && objective >= 50)
        objective -= objective % 5;
    // Even a gain of zero yields an objective of 1, so a written goal isn't met from the start.
    return std::max(objective, 1);
}

// Each step adds 2 to the pace and takes one guest away, but not below three, or below the planned
// number if that is smaller. Six guests at ease 2 become four, at ease 5 three; two guests stay
// two. Ease 0 changes nothing.
LevelPlan Eased(const LevelPlan& level, int ease) {
    LevelPlan eased = level;
    eased.pace += 2 * ease;
    eased.guests = std::max(std::min(level.guests, 3), level.guests - ease);
    return eased;
}

// A level is too hard when the bot breaks one of its conditions or gains less than 3. Gains that
// small hardly scale: with a share of 0.6, both 1 and 2 give an objective of 1.
bool NeedsEasing(const LevelPlan& level, const BotResult& result) {
    return !result.Broken(level.conditions).empty() || result.Gain(level.goal) < 3;
}

// With a result, its own ease is used and the `ease` argument is ignored. Measuring passes the
// ease directly and keeps it in the result, so the level written later has the same guests, rooms
// and orders as the one the bot played, and differs only in its objective.
Json MakeLevel(const Plan& plan, const LevelPlan& planned, const std::vector<Room>& rooms,
               const std::optional<BotResult>& result, int placeholder, int ease) {
    const LevelPlan level = Eased(planned, result ? result->ease : ease);
    // The level number is part of the seed, so editing one level's plan leaves the others as they
    // were. Seed 1, hotel 2, level 3 gives 1000003 + 2018 + 3 = 1002024.
    Dice dice(plan.seed * 1000003ull + uint64_t(plan.hotel) * 1009ull + uint64_t(level.level));

    // Singles ask for the open rooms in turn (the single ones, where there are any), pairs for the
    // open double rooms.
    std::vector<int> open, doubles;
    for (const Room& r : rooms)
        if (r.unlock <= level.level) {
            const bool isDouble =
                std::find(plan.doubles.begin(), plan.doubles.end(), r.id) != plan.doubles.end();
            (isDouble ? doubles : open).push_back(r.id);
        }
    // When only double rooms are open, single guests take those.
    if (open.empty())
        open = doubles;
    if (open.empty())
        throw std::runtime_error("no room is open at level " + std::to_string(level.level));
    if (level.pairs > 0 && doubles.empty())
        throw std::runtime_error("level " + std::to_string(level.level) +
                                 " has pairs and no double room open");
    // Which guests come as pairs and which stop on the way: dice of their own, so that a level
    // without them comes out as it always did.
    Dice extras(plan.seed * 7919ull + uint64_t(plan.hotel) * 104729ull + uint64_t(level.level));
    // Shuffles the guest numbers and keeps the first `count`, or all of them if `count` is larger.
    // The shuffle draws the same amount of dice whatever the count, so raising it from 2 to 3
    // keeps the first two guests, adds one, and leaves the later choices alone.
    auto chosen = [&](int count) {
        std::vector<int> order(static_cast<size_t>(level.guests));
        for (int g = 0; g < level.guests; ++g)
            order[static_cast<size_t>(g)] = g;
        for (int i = level.guests - 1; i > 0; --i)
            std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(extras.Between(0, i))]);
        order.resize(static_cast<size_t>(std::clamp(count, 0, level.guests)));
        return order;
    };
    auto among = [](const std::vector<int>& set, int g) {
        return std::find(set.begin(), set.end(), g) != set.end();
    };
    const std::vector<int> pairGuests = level.pairs > 0 ? chosen(level.pairs) : std::vector<int>{};
    std::map<std::string, std::vector<int>> stopping;
    // Each kind of stop gets a shuffle of its own, so one guest may make several. A count of zero
    // draws nothing.
    for (const auto& [stop, count] : level.stops)
        if (count > 0)
            stopping[stop] = chosen(count);
    auto stops = [&](const char* stop, int g) {
        auto found = stopping.find(stop);
        return found != stopping.end() && among(found->second, g) ? 1 : 0;
    };
    int pairsSoFar = 0;
    // Each item once, and the focus three times over.
    std::vector<int> menu;
    // An item joins from its `from` level on, and a non-empty `only` narrows the list further.
    // With three items, one of them the focus, the list has five entries, so about three orders in
    // five are for the focus.
    for (const MenuItem& m : plan.menu)
        if (m.from <= level.level && (level.only.empty() || std::find(level.only.begin(), level.only.end(),
                                                                      m.item) != level.only.end()))
            for (int n = m.item == level.focus ? 3 : 1; n > 0; --n)
                menu.push_back(m.item);
    if (menu.empty())
        throw std::runtime_error("nothing is on the menu at level " + std::to_string(level.level));

    Json customers = Json::array();
    Json orders = Json::array();
    // The dice pick only where the turn starts. With three open rooms and a start of 2, guests 0,
    // 1 and 2 get the rooms at 2, 0 and 1. A pair uses up its turn here although it goes to a
    // double room.
    const int firstRoom = dice.Between(0, static_cast<int>(open.size()) - 1);
    for (int g = 0; g < level.guests; ++g) {
        // The first guest comes after 1 without a draw, the others within one of the pace but not
        // under 1. The order of the draws (delay, order count, items) is part of the result:
        // swapping them would change the generated levels and put the kept bot results out of
        // date.
        const int delay = g == 0 ? 1 : std::max(1, level.pace + dice.Between(-1, 1));
        const bool pair = among(pairGuests, g);
        // The remainder by doubles.size() can't divide by zero: pairs without an open double room
        // have thrown above.
        const int room = pair ? doubles[static_cast<size_t>(pairsSoFar++) % doubles.size()]
                              : open[static_cast<size_t>(firstRoom + g) % open.size()];
        const int count = dice.Between(level.minOrders, level.maxOrders);
        customers.push_back({{"appearDelay", delay},
                             {"roomId", room},
                             {"follow", pair ? 1 : 0},
                             {"preOrder", stops("preOrder", g)},
                             {"totalOrder", count},
                             {"postOrder", stops("postOrder", g)},
                             {"preCheckIn", stops("preCheckIn", g)},
                             {"preCheckOut", stops("preCheckOut", g)}});
        Json ids = Json::array();
        for (int n = 0; n < count; ++n)
            ids.push_back(menu[static_cast<size_t>(dice.Between(0, static_cast<int>(menu.size()) - 1))]);
        // A guest without orders gets no entry, so `orders` can be shorter than `customers`.
        if (!ids.empty())
            orders.push_back({{"orderIds", ids}});
    }

    // Created as an array so that a level without conditions gets an empty list and not null; the
    // report reads this field as a list.
    Json conditions = Json::array();
    for (int c : level.conditions)
        conditions.push_back(c);
    // The number behind Goal goes into the file and main.cpp casts it back, so the enum's values
    // are part of the file format.
    return {{"objectiveId", static_cast<int>(level.goal)},
            {"chapter", plan.hotel},
            {"id", level.level},
            {"difficulty", level.hard ? 1 : 0},
            {"limitTime", level.time},
            {"objective", result ? ObjectiveFor(level, plan, *result) : placeholder},
            {"maxQueueCount", level.queue},
            {"suffix", ""},
            {"conditions", conditions},
            {"customers", customers},
            {"orderInterval", level.orderInterval},
            {"orders", orders}};
}

// Upgrades (level 3, item 12, to 2) and (level 5, item 10, to 3) become "3_12_2-5_10_3".
std::string RecommendsText(const std::vector<Upgrade>& upgrades) {
    std::string text;
    for (const Upgrade& u : upgrades) {
        if (!text.empty())
            text += "-";
        text += std::to_string(u.level) + "_" + std::to_string(u.item) + "_" + std::to_string(u.itemLevel);
    }
    return text;
}

// Takes the highest level recommended up to and including `level`, whatever the order of the list.
// If item 10 goes to 2 at level 2 and to 3 at level 6, level 4 gives 2 and level 6 gives 3. Items
// not yet recommended are absent.
std::map<int, int> RecommendedLevels(const std::vector<Upgrade>& upgrades, int level) {
    std::map<int, int> levels;
    for (const Upgrade& u : upgrades)
        if (u.level <= level)
            levels[u.item] = std::max(levels[u.item], u.itemLevel);
    return levels;
}

namespace {
// The sum of an item's `field` prices over the steps from `from` to `to`.
int StepsPrice(const Json& hotel, int id, int from, int to, const char* field) {
    const Json& item = ItemOf(hotel, id);
    const int top = static_cast<int>(item.at("upgradeDuration").size());
    // Checked before the prices, so a level past the item's top is reported even where the item
    // has no such price.
    if (to > top)
        throw std::runtime_error("item " + std::to_string(id) + " has " + std::to_string(top) +
                                 " levels, not " + std::to_string(to));
    if (!item.contains(field))
        return 0;
    const auto& prices = item.at(field);
    int cost = 0;
    // The price at index l pays for the step from l to l + 1: going from 1 to 3 adds the entries
    // at 1 and 2. The entry at 0 is not used, and `to` at or below `from` costs nothing.
    for (int l = std::max(from, 1); l < to; ++l)
        cost += prices.at(static_cast<size_t>(l)).get<int>();
    return cost;
}
} // namespace

int UpgradeCost(const Json& hotel, int id, int from, int to) {
    return StepsPrice(hotel, id, from, to, "upgradePrices");
}

int UpgradeGems(const Json& hotel, int id, int from, int to) {
    return StepsPrice(hotel, id, from, to, "upgradeGem");
}

// Sums the gems by the level count that opens the box; boxes with the same count add up. A box
// without a count is filed under 0, which Economy treats as open before level 1.
std::map<int, int> GiftBoxGems(const Json& giftBoxes, int hotel) {
    constexpr int GEM = 1; // the reward id of gems
    std::map<int, int> gems;
    for (const Json& entry : giftBoxes.value("arrGiftBoxHotel", Json::array())) {
        if (entry.value("idHotel", 0) != hotel)
            continue;
        for (const Json& box : entry.value("arrGiftBoxModel", Json::array()))
            for (const Json& bonus : box.value("arrGiftBoxBonus", Json::array()))
                if (bonus.value("idBonus", -1) == GEM)
                    gems[box.value("levelBonus", 0)] += bonus.value("amount", 0);
    }
    return gems;
}

std::map<int, int> StartLevels(const Json& hotel) {
    std::map<int, int> levels;
    for (const Json* item : ItemsOf(hotel))
        levels[item->at("id").get<int>()] = item->value("level", 1);
    return levels;
}

// The price of raising each item from its starting level to its top, recommended or not.
int TotalUpgradeCost(const Json& hotel) {
    int total = 0;
    for (const Json* item : ItemsOf(hotel)) {
        const int id = item->at("id").get<int>();
        total += UpgradeCost(hotel, id, item->value("level", 1),
                             static_cast<int>(item->at("upgradeDuration").size()));
    }
    return total;
}

// Gives one row per level of the plan, in the plan's order; the report pairs rows and levels by
// index. `owned` carries over from level to level, so a later upgrade pays only for the steps
// still to go.
std::vector<EconomyRow> Economy(const Plan& plan, const Json& hotel, const std::map<int, BotResult>& results,
                                const std::map<int, int>& giftGems) {
    std::vector<EconomyRow> rows;
    std::map<int, int> owned = StartLevels(hotel);
    int wins = 0, costs = 0, gemCosts = 0;
    for (const LevelPlan& level : plan.levels) {
        EconomyRow row;
        row.level = level.level;
        row.winsBefore = wins;
        // A gift box opens once its count of levels is passed: those of the earlier levels.
        for (auto& [passed, amount] : giftGems)
            if (passed < level.level)
                row.gemsBefore += amount;
        // An item raised to 2 earlier and recommended at 4 now costs just the steps from 2 to 4.
        // One already at that level is skipped and doesn't mark the row as recommended.
        for (const Upgrade& u : plan.upgrades) {
            if (u.level != level.level || owned[u.item] >= u.itemLevel)
                continue;
            row.recommended = true;
            row.costHere += UpgradeCost(hotel, u.item, owned[u.item], u.itemLevel);
            gemCosts += UpgradeGems(hotel, u.item, owned[u.item], u.itemLevel);
            owned[u.item] = u.itemLevel;
        }
        costs += row.costHere;
        row.costsSoFar = costs;
        row.gemsSoFar = gemCosts;
        rows.push_back(row);
        // Added after the row is stored, since a level's upgrades must be paid from earlier wins.
        // A level without a result adds nothing.
        if (auto found = results.find(level.level); found != results.end())
            wins += found->second.coins;
    }
    return rows;
}

std::vector<std::string> EconomyFaults(const std::vector<EconomyRow>& rows, int allWins, int totalCost) {
    std::vector<std::string> faults;
    for (const EconomyRow& row : rows) {
        if (!row.recommended)
            continue;
        const int spare = row.winsBefore - row.costsSoFar;
        // A tenth of the costs must be left over: upgrades of 500 coins need wins of at least 550.
        // Only rows that add an upgrade are judged.
        if (spare < row.costsSoFar / 10)
            faults.push_back("level " + std::to_string(row.level) + ": the wins before it bring " +
                             std::to_string(row.winsBefore) +
                             " coins, the upgrades recommended so far cost " +
                             std::to_string(row.costsSoFar));
        // The tenth is rounded up here, so even small sums need a spare gem: 5 gems of upgrades
        // need 6 in the boxes.
        if (row.gemsSoFar > 0 && row.gemsBefore - row.gemsSoFar < (row.gemsSoFar + 9) / 10)
            faults.push_back("level " + std::to_string(row.level) + ": the gift boxes before it hold " +
                             std::to_string(row.gemsBefore) + " gems, the upgrades recommended so far cost " +
                             std::to_string(row.gemsSoFar));
    }
    // The opposite limit: winning each level once must not pay for everything, and an exact match
    // already counts as a fault.
    if (allWins >= totalCost)
        faults.push_back("the wins bring " + std::to_string(allWins) +
                         " coins, enough for every upgrade there is (" + std::to_string(totalCost) + ")");
    return faults;
}

// main.cpp compares this text with the files exactly, so a change of indent or of the final
// newline would make --check report the files as different.
std::string Dump(const Json& json) {
    return json.dump(2) + "\n";
}

} // namespace levelgen
