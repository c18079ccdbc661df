/*
 * Checks the player's record on its own, without an engine or files: small hotel tables are built
 * by hand, a record is made or filled in, one of its operations is run and the result is compared.
 * Make and Hotel give predictable ids, hotel number times 1000 plus an offset, so a test can name
 * the item it expects at a place in the list. The operations covered are a new record, migration
 * to changed tables, bringing values into range and jumping to a later level.
 */
#include "foundation/save/game_data.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/hotel_data.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace brellow;

namespace {

// Works for any table row with these three fields. The number of upgradeDuration entries stands
// for the item's levels: with the default four, the range test below sees level 9 lowered to 4.
template <class Item>
Item Make(int id, int level, int levels = 4) {
    Item item;
    item.id = id;
    item.level = level;
    item.upgradeDuration.assign(static_cast<size_t>(levels), 0);
    return item;
}

// Hotel h: stations h200 and h210 at level 1, ingredients h100..h120 at level 2, rooms h010..h040
// whose table says level 2, and the tip stand.
HotelData Hotel(int h) {
    HotelData hotel;
    hotel.id = h;
    for (int i = 0; i < 2; ++i)
        hotel.machines.push_back(Make<MachineData>(h * 1000 + 200 + 10 * i, 1));
    for (int i = 0; i < 3; ++i)
        hotel.ingredients.push_back(Make<IngredientData>(h * 1000 + 100 + 10 * i, 2));
    for (int i = 0; i < 4; ++i)
        hotel.rooms.push_back(Make<RoomData>(h * 1000 + 10 + 10 * i, 2));
    // That makes 2 + 3 + 4 + 1 = 10 items a hotel, which the sizes and positions in the tests rest
    // on.
    hotel.tipData = Make<TipData>(TipStandId(h), 1);
    return hotel;
}

std::vector<BoostData> FiveBoosts() {
    std::vector<BoostData> list;
    for (int id = 1000000; id <= 5000000; id += 1000000)
        list.push_back({id, "1_1", ""});
    return list;
}

TEST(GameData, ANewRecordListsStationsThenIngredientsRoomsAndTipStandsOfAllHotels) {
    const std::vector<HotelData> hotels = {Hotel(1), Hotel(2), Hotel(3)};
    GameData d = GameData::NewRecord(hotels, FiveBoosts(), {}, 1000.5);
    // Three hotels give 30 items, grouped by kind and not by hotel: stations at 0 to 5,
    // ingredients at 6 to 14, rooms at 15 to 26 and tip stands at 27 to 29.
    ASSERT_EQ(d.items.size(), 30u);
    EXPECT_EQ(d.items[0].id, 1200);
    EXPECT_EQ(d.items[5].id, 3210) << "every hotel's stations come first";
    EXPECT_EQ(d.items[6].id, 1100);
    EXPECT_EQ(d.items[6].level, 2) << "ingredients start at their table level";
    EXPECT_EQ(d.items[15].id, 1010);
    EXPECT_EQ(d.items[15].level, 1) << "rooms start at 1 whatever the table says";
    EXPECT_EQ(d.items[27].id, TipStandId(1));
    EXPECT_EQ(d.levelsDoneByHotel, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(d.skins, std::vector<int>{0});
    EXPECT_EQ(d.heart, 5);
    EXPECT_EQ(d.heartTimeStamp, 1000.5);
    EXPECT_EQ(d.firstDayTimeStamp, 1000.5);
    ASSERT_EQ(d.boosts.size(), 5u);
    EXPECT_EQ(d.boosts[4].quantity, 3);
    EXPECT_TRUE(d.boosts[4].firstTime);
}

TEST(GameData, MigrationKeepsSavedProgressAndFollowsTheTables) {
    std::vector<HotelData> hotels = {Hotel(1), Hotel(2)};
    // Hotel 2 lists hotel 1's first ingredient as well.
    hotels[1].ingredients.push_back(Make<IngredientData>(1100, 2));
    GameData d;
    // Covers the cases of a migration: progress to keep, an id no table has (9999) and one id
    // saved twice, at levels 3 and 4, of which a single item at level 4 has to remain.
    d.items = {{1200, 3, 777.5}, {1210, 1, 12}, {9999, 4, 0}, {1100, 3, 5}, {1100, 4, 6}};
    d.boosts = {{1000000, 0, false}, {2000000, 5, false}};
    d.levelsDoneByHotel = {20, 7, 3, 1, 9};
    d.skins = {2};
    // The migration runs on a copy, so the second part can start again from the same old record.
    GameData fresh = d;
    fresh.UpdateGamedata(hotels, FiveBoosts());

    EXPECT_EQ(fresh.GetItem(1200)->level, 3);
    EXPECT_EQ(fresh.GetItem(1200)->timeStamp, 777.5) << "a saved upgrade clock stays";
    EXPECT_EQ(fresh.GetItem(9999), nullptr) << "an item the tables dropped goes";
    EXPECT_EQ(fresh.GetItem(2120)->level, 2) << "a new item comes in at its start level";
    EXPECT_EQ(std::count_if(fresh.items.begin(), fresh.items.end(), [](auto& i) { return i.id == 1100; }), 1)
        << "an id listed by two hotels is kept once";
    EXPECT_EQ(fresh.GetItem(1100)->level, 4);
    EXPECT_EQ(fresh.items[0].id, 1200) << "the list follows the tables' order";
    ASSERT_EQ(fresh.boosts.size(), 5u);
    EXPECT_EQ(fresh.GetBoost(1000000)->quantity, 0);
    EXPECT_EQ(fresh.GetBoost(2000000)->quantity, 5);
    // A boost missing from the record comes in with the starting 3, while a saved 0 stays 0 and
    // isn't refilled.
    EXPECT_EQ(fresh.GetBoost(3000000)->quantity, 3);
    EXPECT_EQ(fresh.levelsDoneByHotel.size(), 5u) << "a longer list stays";
    EXPECT_EQ(fresh.skins, (std::vector<int>{2, 0}));
    // 20 + 7 + 3 + 1 + 9 = 40: the entries beyond the two hotels in the tables still count in the
    // total.
    EXPECT_EQ(fresh.GetTotalLevel(), 40);

    // A table that now starts the station above the saved level wins, and clears the clock.
    hotels[0].machines[0].level = 4;
    fresh = d;
    fresh.UpdateGamedata(hotels, FiveBoosts());
    // The table's 4 beats the saved 3. The clock of 777.5 goes too, since it belonged to an
    // upgrade from the old level.
    EXPECT_EQ(fresh.GetItem(1200)->level, 4);
    EXPECT_EQ(fresh.GetItem(1200)->timeStamp, 0);

    // A full boost list is left as it is; a short levels-done list is padded.
    GameData full;
    // All five ids are there in reverse order, so nothing is added, and the migration must not
    // sort them.
    full.boosts = {{5000000, 1, false},
                   {4000000, 2, false},
                   {3000000, 3, false},
                   {2000000, 4, false},
                   {1000000, 5, false}};
    full.levelsDoneByHotel = {20};
    full.UpdateGamedata(hotels, FiveBoosts());
    EXPECT_EQ(full.boosts[0].id, 5000000);
    EXPECT_EQ(full.levelsDoneByHotel, (std::vector<int>{20, 0}));
}

// Three in a row is the hard case for removing duplicates: a pass that erases one copy and then
// steps forward skips its neighbour and leaves two.
TEST(GameData, ThreeAdjacentCopiesOfAnIdEndAsOne) {
    HotelData hotel = Hotel(1);
    hotel.ingredients = {Make<IngredientData>(1100, 1), Make<IngredientData>(1100, 1),
                         Make<IngredientData>(1100, 1)};
    GameData d;
    d.items = {{1100, 2, 0}};
    d.UpdateGamedata({hotel}, {});
    EXPECT_EQ(std::count_if(d.items.begin(), d.items.end(), [](auto& i) { return i.id == 1100; }), 1);
    EXPECT_EQ(d.GetItem(1100)->level, 2);
}

TEST(GameData, ValuesTheGameCantRunOnAreBroughtIntoRange) {
    GameData d;
    d.heart = 99;
    d.coin = -5;
    d.gem = 7;
    d.lostCount = -1;
    d.boosts = {{1000000, -3, false}};
    d.items = {{1200, 0, 0}, {1210, 9, 0}, {1100, 2, 0}, {4242, 7, 0}};
    d.levelsDoneByHotel = {99, -4};
    // Expects seven fixes, one for each value changed: heart, coin, lostCount, the boost, items
    // 1200 and 1210, and the -4. The 99, the gems and the unknown item 4242 are left alone and
    // must not be reported.
    const auto fixes = d.KeepInRange({Hotel(1)});
    EXPECT_EQ(d.heart, 5);
    EXPECT_EQ(d.coin, 0);
    EXPECT_EQ(d.gem, 7);
    EXPECT_EQ(d.lostCount, 0);
    EXPECT_EQ(d.boosts[0].quantity, 0);
    EXPECT_EQ(d.items[0].level, 1);
    EXPECT_EQ(d.items[1].level, 4) << "no higher than the item's last level";
    EXPECT_EQ(d.items[2].level, 2);
    EXPECT_EQ(d.items[3].level, 7) << "an item the tables don't know is left to the migration";
    EXPECT_EQ(d.levelsDoneByHotel, (std::vector<int>{99, 0})) << "a count past the levels stays for later";
    EXPECT_EQ(fixes.size(), 7u);
}

// A player who comes to a level of the third hotel: both earlier hotels finished, whatever the record
// said; an item it owns higher keeps its level, one it lacks is added; the tutorial is seen once.
TEST(GameData, ARecordReachingALevelFinishesTheHotelsBefore) {
    GameData record = GameData::NewRecord({Hotel(1), Hotel(2), Hotel(3)}, FiveBoosts(), {}, 0);
    record.levelsDoneByHotel = {12, 3, 9};
    record.GetItem(3200)->level = 3;
    record.tutorialsData = {7};
    // Reaching level 5 of hotel 3 means four levels done there, so the saved 9 goes down to 4,
    // while hotels 1 and 2 go up to their full 40 and 38. Item 3200 is offered at 2 but keeps its
    // 3, and tutorial 7, already seen, isn't added again.
    record.ReachLevel(3, 5, {40, 38}, {{3200, 2}, {3210, 2}, {3999, 4}}, 7);
    EXPECT_EQ(record.levelsDoneByHotel, (std::vector<int>{40, 38, 4}));
    EXPECT_EQ(record.GetItem(3200)->level, 3);
    EXPECT_EQ(record.GetItem(3210)->level, 2);
    ASSERT_TRUE(record.GetItem(3999));
    EXPECT_EQ(record.GetItem(3999)->level, 4);
    EXPECT_EQ(std::count(record.tutorialsData.begin(), record.tutorialsData.end(), 7), 1);

    // With no lists at all, the levels-done list first has to grow to two entries. Hotel 1 then
    // gets its 40, and level 1 of hotel 2 means 0 done.
    GameData empty;
    empty.ReachLevel(2, 1, {40}, {}, 7);
    EXPECT_EQ(empty.levelsDoneByHotel, (std::vector<int>{40, 0}));
}

} // namespace
