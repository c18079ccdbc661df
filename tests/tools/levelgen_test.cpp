// levelgen's plan: the levels it lays out, the objectives it takes from the bot, and the economy it
// holds the recommended upgrades to.
#include "foundation/save/game_data.h"
#include "foundation/save/save_file.h"
#include "foundation/util/services.h"
#include "levelgen/bot_runs.h"
#include "levelgen/plan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace levelgen;

// A hotel of two rooms (the second from level 3), one dish, one station of three levels.
Json SmallHotel() {
    // Entry n of a price or duration list belongs to level n + 1, so the first is 0: level 1 comes
    // with the hotel. The machine costs 120 to reach level 2 and 300 more to reach level 3,
    // figures the economy tests add up.
    return Json::parse(R"({
      "id": 7, "rooms": [
        {"id": 7010, "unlock": 1, "upgradePrices": [0, 100], "upgradeDuration": [0, 5]},
        {"id": 7020, "unlock": 3, "upgradePrices": [0, 100], "upgradeDuration": [0, 5]}],
      "ingredients": [{"id": 7100, "upgradePrices": [0, 50, 80], "upgradeDuration": [0, 5, 30]}],
      "machines": [{"id": 7200, "upgradePrices": [0, 120, 300], "upgradeDuration": [0, 5, 30]}],
      "tipData": {"id": 2007999, "upgradePrices": [0], "upgradeDuration": [0]}})");
}

Plan SmallPlan() {
    // An upgrade is a triple of the level it is recommended at, the item, and the item level to
    // reach: [2, 7200, 2] asks for 7200 at level 2 when game level 2 comes. Game level 3 carries
    // two of them, so costs that fall together get tested as well.
    return ReadPlan(Json::parse(R"({
      "hotel": 7, "seed": 3,
      "menu": [{"item": 7100, "from": 1}, {"item": 7110, "from": 2}],
      "upgrades": [[2, 7200, 2], [3, 7200, 3], [3, 7100, 2]],
      "levels": [
        {"level": 1, "time": 60, "guests": 4, "orders": [1, 1]},
        {"level": 2, "time": 80, "guests": 6, "orders": [1, 3], "goal": "likes", "conditions": [0]},
        {"level": 3, "time": 90, "guests": 9, "orders": [0, 2], "goal": "rooms", "hard": true, "focus": 7110}]})"));
}

TEST(Levelgen, LaysOutEachLevelFromItsPlanAloneAndTheSameEachTime) {
    const Plan plan = SmallPlan();
    const auto rooms = RoomsOf(SmallHotel());
    for (const LevelPlan& level : plan.levels) {
        // Without a bot result the layout has to come from the plan alone. Comparing the dumped
        // text of two calls catches any randomness that does not come from the seed.
        const Json file = MakeLevel(plan, level, rooms, std::nullopt);
        EXPECT_EQ(Dump(file), Dump(MakeLevel(plan, level, rooms, std::nullopt))) << level.level;
        EXPECT_EQ(file["chapter"], 7);
        EXPECT_EQ(file["id"], level.level);
        EXPECT_EQ(file["limitTime"], level.time);
        ASSERT_EQ(file["customers"].size(), static_cast<size_t>(level.guests));
        // Orders are stored in groups, apart from the guests, so nothing in the format ties the
        // two counts together. Adding up both sides checks that no guest waits for a dish that
        // never comes and that none is left over.
        size_t ordered = 0;
        for (const Json& group : file["orders"])
            ordered += group["orderIds"].size();
        size_t asked = 0;
        for (const Json& guest : file["customers"]) {
            const int orders = guest["totalOrder"];
            EXPECT_GE(orders, level.minOrders);
            EXPECT_LE(orders, level.maxOrders);
            asked += static_cast<size_t>(orders);
            // Rooms not yet open and dishes not yet on the menu are never asked for.
            EXPECT_TRUE(guest["roomId"] == 7010 || (level.level >= 3 && guest["roomId"] == 7020));
        }
        EXPECT_EQ(ordered, asked) << "one order a visit to the room";
        for (const Json& group : file["orders"])
            for (int id : group["orderIds"])
                EXPECT_TRUE(id == 7100 || (level.level >= 2 && id == 7110)) << id;
    }
    // Index 2 is level 3, the one marked hard with the goal "rooms".
    const Json hard = MakeLevel(plan, plan.levels[2], rooms, std::nullopt);
    EXPECT_EQ(hard["difficulty"], 1);
    EXPECT_EQ(hard["objectiveId"], 3);
    EXPECT_NE(Dump(MakeLevel(plan, plan.levels[1], rooms, std::nullopt)),
              Dump(MakeLevel(plan, plan.levels[2], rooms, std::nullopt)));
}

TEST(Levelgen, PairsTakeTheDoubleRoomsAndStopsGoToAsManyGuestsAsPlanned) {
    Json hotel = SmallHotel();
    // The plan has a single level, so the second room must be open from level 1 for pairs to be
    // able to use it.
    hotel["rooms"][1]["unlock"] = 1;
    const Plan plan = ReadPlan(Json::parse(R"({
      "hotel": 7, "menu": [{"item": 7100}], "doubles": [7020],
      "levels": [{"level": 1, "guests": 8, "pairs": 3, "stops": {"preOrder": 2, "postOrder": 8}}]})"));
    const Json file = MakeLevel(plan, plan.levels[0], RoomsOf(hotel), std::nullopt);
    int pairs = 0, preOrders = 0, postOrders = 0;
    // Of eight guests three are pairs, which leaves five singles for room 7010. Every guest gets a
    // postOrder stop, since 8 were planned, and two of them a preOrder one.
    for (const Json& guest : file["customers"]) {
        const bool pair = guest["follow"] == 1;
        pairs += pair;
        EXPECT_EQ(guest["roomId"], pair ? 7020 : 7010) << "a pair in the double room, a single in the other";
        preOrders += guest["preOrder"].get<int>();
        postOrders += guest["postOrder"].get<int>();
        // A stop the plan does not mention must stay at zero.
        EXPECT_EQ(guest["preCheckIn"], 0);
    }
    EXPECT_EQ(pairs, 3);
    EXPECT_EQ(preOrders, 2);
    EXPECT_EQ(postOrders, 8);

    const Json noDouble = Json::parse(R"({"hotel": 7, "menu": [{"item": 7100}],
      "levels": [{"level": 1, "pairs": 1}]})");
    // The plan reads without complaint; the missing double room is noticed only when the level is
    // laid out. An unknown stop name, tested last, is already refused on reading.
    const Plan lonely = ReadPlan(noDouble);
    EXPECT_THROW(MakeLevel(lonely, lonely.levels[0], RoomsOf(hotel), std::nullopt), std::runtime_error)
        << "pairs need a double room";
    EXPECT_THROW(ReadPlan(Json::parse(R"({"hotel": 7, "menu": [],
      "levels": [{"level": 1, "stops": {"spa": 1}}]})")),
                 std::runtime_error);
}

// The objective is a share of what the bot gained in the level's own goal. For level 2 that is
// likes: 9 * 0.6 = 5.4 gives 5, and the 500 coins play no part. Each case also goes through
// MakeLevel, so the number written to the file cannot drift from what ObjectiveFor says.
TEST(Levelgen, TakesItsShareOfTheBotsGainForTheObjective) {
    const Plan plan = SmallPlan();
    struct Case {
        int level;
        BotResult bot;
        int objective;
    } cases[] = {
        {1, {.coins = 200}, 120},           // easy: 60 %, coins in fives
        {1, {.coins = 99}, 55},             // 59.4, down to a five
        {1, {.coins = 40}, 24},             // small sums stay as they are
        {1, {.coins = 3}, 2},               // 1.8: to the nearest
        {2, {.coins = 500, .likes = 9}, 5}, // the goal's own tally
        {3, {.rooms = 10}, 9},              // hard: 90 %
        {3, {.rooms = 5}, 4},               // 4.5: down, within the bot's reach
        {3, {.rooms = 0}, 1},               // never nothing to do
    };
    for (const Case& c : cases) {
        // Levels count from 1 without gaps, so level n sits at index n - 1.
        const LevelPlan& level = plan.levels[static_cast<size_t>(c.level - 1)];
        EXPECT_EQ(ObjectiveFor(level, plan, c.bot), c.objective) << "level " << c.level;
        EXPECT_EQ(MakeLevel(plan, level, RoomsOf(SmallHotel()), c.bot)["objective"], c.objective);
    }
    // Returns those of the given conditions the run failed to keep. A lost guest and an unserved
    // one break 0 and 2 between them, while 1, which is about thrown dishes, holds because thrown
    // is still zero.
    const BotResult broke{.guestOut = 1, .unserved = 2};
    EXPECT_EQ(broke.Broken({0, 1, 2}), (std::vector<int>{0, 2}));
}

TEST(Levelgen, TheObjectivesStandOnTheWorstOfThePlayers) {
    // The result is put together field by field and need not match any one player: coins come from
    // the second, likes from the first, rooms from the third. Gains take the lowest value, while
    // faults and the time played take the highest.
    const BotResult worst = Worst({
        {.coins = 300,
         .likes = 4,
         .happy = 9,
         .rooms = 6,
         .guestOut = 0,
         .thrown = 2,
         .played = 90,
         .won = true},
        {.coins = 250,
         .likes = 7,
         .happy = 8,
         .rooms = 7,
         .guestOut = 1,
         .thrown = 0,
         .played = 95,
         .won = false},
        {.coins = 280, .likes = 5, .happy = 9, .rooms = 5, .unserved = 3, .played = 80, .won = true},
    });
    EXPECT_EQ(worst.coins, 250);
    EXPECT_EQ(worst.likes, 4);
    EXPECT_EQ(worst.happy, 8);
    EXPECT_EQ(worst.rooms, 5);
    // Each fault comes from a different player, so a condition counts as kept only if all of them
    // kept it.
    EXPECT_EQ(worst.Broken({0, 1, 2}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(worst.played, 95);
    EXPECT_FALSE(worst.won);
    // With a single player the win passes through, so won is false above because of the one who
    // lost and not by default.
    EXPECT_TRUE(Worst({{.coins = 5, .won = true}}).won);
}

TEST(Levelgen, RecommendationsReadAsTheGameReadsThem) {
    const Plan plan = SmallPlan();
    // Level, item and item level joined by underscores, with dashes between the recommendations,
    // in the plan's order.
    EXPECT_EQ(RecommendsText(plan.upgrades), "2_7200_2-3_7200_3-3_7100_2");
    EXPECT_EQ(RecommendedLevels(plan.upgrades, 1), (std::map<int, int>{}));
    // The level asked for is included: at level 2 its own recommendation already counts. By level
    // 9 the later step for 7200 has replaced the earlier one, so each item shows its highest
    // level.
    EXPECT_EQ(RecommendedLevels(plan.upgrades, 2), (std::map<int, int>{{7200, 2}}));
    EXPECT_EQ(RecommendedLevels(plan.upgrades, 9), (std::map<int, int>{{7200, 3}, {7100, 2}}));
    // Both steps from level 1 to 3 are paid: 120 + 300. Asking for level 4 has no price to read
    // and throws instead of counting as free.
    EXPECT_EQ(UpgradeCost(SmallHotel(), 7200, 1, 3), 420);
    EXPECT_THROW(UpgradeCost(SmallHotel(), 7200, 1, 4), std::runtime_error) << "past its last level";
    // The two rooms, then the dish with 50 + 80, then the machine with 120 + 300: 750 in all. The
    // tip entry has only its free first level and adds nothing.
    EXPECT_EQ(TotalUpgradeCost(SmallHotel()), 100 + 100 + 130 + 420);
}

TEST(Levelgen, TheWinsBeforeEachRecommendationPayForItWithSomeToSpare) {
    const Plan plan = SmallPlan();
    const Json hotel = SmallHotel();
    // Level 2 asks for 120, level 3 for 300 + 50 more: 470 in all.
    const auto rows = [&](int first, int second) {
        return Economy(plan, hotel, {{1, {.coins = first}}, {2, {.coins = second}}, {3, {.coins = 10}}});
    };
    const auto held = rows(140, 400);
    ASSERT_EQ(held.size(), 3u);
    // Level 3's own 10 coins are not in the 540, since they are won after its upgrades are needed.
    // costHere is what level 3 alone asks for, and costsSoFar adds the 120 from level 2.
    EXPECT_EQ(held[2].winsBefore, 540);
    EXPECT_EQ(held[2].costsSoFar, 470);
    EXPECT_EQ(held[2].costHere, 350);
    // The second argument is the sum of all wins, 140 + 400 + 10, and the third what the whole
    // hotel costs. The wins have to stay below that cost, so that something is left to buy.
    EXPECT_TRUE(EconomyFaults(held, 550, TotalUpgradeCost(hotel)).empty());

    // Just one fault is expected, so level 3 must pass here with 525 for 470. The next line fails
    // with 500 for the same 470, which puts the required margin between the two.
    EXPECT_EQ(EconomyFaults(rows(125, 400), 535, 750).size(), 1u) << "level 2: 125 for 120 leaves too little";
    EXPECT_EQ(EconomyFaults(rows(140, 360), 510, 750).size(), 1u) << "level 3: 500 for 470";
    EXPECT_EQ(EconomyFaults(rows(400, 400), 810, 750).size(), 1u) << "the wins buy everything";
}

TEST(Levelgen, TheGiftBoxesBeforeEachRecommendationPayForItsGems) {
    const Plan plan = SmallPlan();
    Json hotel = SmallHotel();
    hotel["machines"][0]["upgradeGem"] = {0, 0, 6}; // only the second step asks for gems
    // The coins are those that passed in the economy test, so any fault found here comes from the
    // gems.
    const std::map<int, BotResult> wins{{1, {.coins = 140}}, {2, {.coins = 400}}, {3, {.coins = 10}}};
    const auto gifts = GiftBoxGems(Json::parse(R"({"arrGiftBoxHotel": [
      {"idHotel": 1, "arrGiftBoxModel": [{"levelBonus": 1, "arrGiftBoxBonus": [{"idBonus": 1, "amount": 50}]}]},
      {"idHotel": 7, "arrGiftBoxModel": [
        {"levelBonus": 1, "arrGiftBoxBonus": [{"idBonus": 0, "amount": 100}, {"idBonus": 1, "amount": 4}]},
        {"levelBonus": 2, "arrGiftBoxBonus": [{"idBonus": 1, "amount": 3}]},
        {"levelBonus": 3, "arrGiftBoxBonus": [{"idBonus": 1, "amount": 20}]}]}]})"),
                                   7);
    // idBonus 1 stands for gems, so the 100 with idBonus 0 is left out, as are the 50 gems of
    // hotel 1.
    EXPECT_EQ(gifts, (std::map<int, int>{{1, 4}, {2, 3}, {3, 20}})) << "the hotel's own boxes, gems only";
    const auto rows = Economy(plan, hotel, wins, gifts);
    EXPECT_EQ(rows[2].gemsBefore, 7) << "the box of level 3 opens after it";
    EXPECT_EQ(rows[2].gemsSoFar, 6);
    // Seven gems for six pass. Exactly six, tried below, count as a fault, so at least one has to
    // be left over.
    EXPECT_TRUE(EconomyFaults(rows, 550, 1000).empty());
    // {gift boxes, faults}: short, paid to the last gem, and a box that comes too late.
    for (auto [boxes, faults] : {std::pair{std::map<int, int>{{1, 4}}, 1u},
                                 {std::map<int, int>{{2, 6}}, 1u},
                                 {std::map<int, int>{{3, 30}}, 1u}})
        EXPECT_EQ(EconomyFaults(Economy(plan, hotel, wins, boxes), 550, 1000).size(), faults);
    EXPECT_EQ(UpgradeGems(hotel, 7200, 1, 3), 6);
    EXPECT_EQ(UpgradeGems(hotel, 7100, 1, 3), 0) << "no gem prices";
}

TEST(Levelgen, APlanThatCantBePlayedIsRefused) {
    const char* plans[] = {
        R"({"hotel": 1, "menu": [], "levels": [{"level": 2}]})",                  // a gap
        R"({"hotel": 1, "menu": [], "levels": [{"level": 1, "time": 300}]})",     // over four minutes
        R"({"hotel": 1, "menu": [], "levels": [{"level": 1, "goal": "stars"}]})", // no such goal
        R"({"hotel": 1, "menu": [], "upgrades": [[1, 2]], "levels": []})",        // half an upgrade
    };
    // The texts are well-formed JSON, so each refusal comes from a rule in ReadPlan and not from
    // the parser.
    for (const char* text : plans)
        EXPECT_THROW(ReadPlan(Json::parse(text)), std::runtime_error) << text;
}

// The player levelgen plays has passed the levels before, owns the recommended items and has no free
// second chance left: a miss ends the level, so no objective stands on a forgiven one.
TEST(Levelgen, ThePlayerHasTheRecommendedItemsAndNoFreeSecondChance) {
    BotJob job;
    job.hotel = 2;
    job.level = 12;
    job.items = {{2200, 2}, {2300, 2}};
    // One entry for each hotel before the job's own: hotel 1 was finished with 40 levels.
    job.hotelLevels = {40};
    brellow::GameData record;
    std::string error;
    // The record arrives as an encoded save, so it is decoded with the default settings' key
    // before its fields can be read.
    ASSERT_TRUE(brellow::DecodeSaveFile(RecordFor(job), brellow::FoundationSettings{}.saveKey, record, error))
        << error;
    // In the current hotel the levels before the one to play are done: 12 - 1 = 11.
    EXPECT_EQ(record.levelsDoneByHotel, (std::vector<int>{40, 11}));
    EXPECT_NE(std::find(record.tutorialsData.begin(), record.tutorialsData.end(), kFreeSecondChanceSpent),
              record.tutorialsData.end());
    // Has to stop the test if the item is missing, because the next line dereferences it.
    ASSERT_TRUE(record.GetItem(2300));
    EXPECT_EQ(record.GetItem(2300)->level, 2);
}

// The hotels before are counted as the game counts them: level files from 1 on, up to the first gap.
TEST(Levelgen, TheHotelsBeforeCountTheirLevelsUpToAGap) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const fs::path tables = fs::temp_directory_path() / ("levelgen-count-" + std::to_string(::getpid()));
    fs::create_directories(tables / "LevelsData");
    // Hotel 2 has files for 1 and 3 but not 2, so its count stops at 1. Hotel 3 has a file too,
    // but it is the hotel asked about and must not appear in the result.
    for (const char* name : {"level_1_1", "level_1_2", "level_1_3", "level_2_1", "level_2_3", "level_3_1"})
        std::ofstream(tables / "LevelsData" / (std::string(name) + ".json")) << "{}";
    EXPECT_EQ(HotelLevelsBefore(tables, 3), (std::vector<int>{3, 1}));
    EXPECT_TRUE(HotelLevelsBefore(tables, 1).empty());
    fs::remove_all(tables);
}

} // namespace
