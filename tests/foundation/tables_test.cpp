/*
 * Checks the data tables through the controllers that serve them: that the shipped files load,
 * that remote values replace them only when usable, and that the rules built on them give the
 * right answers. Most cases copy a built-in table, change one thing, hand it to a fresh World as a
 * patch or a remote value, and then boot. The order matters: patches and remote values go in
 * before Boot, while progress and maxLevels are overwritten after it, because Boot fills them.
 * Error counts are read from a LogCapture made before Boot, and a test that provokes an error also
 * has to allow it, or the World's destructor fails the test.
 */
#include "foundation/save/save_file.h"
#include "foundation/tables/unlock_rule.h"
#include "support.h"

#include <fstream>
#include <sstream>

using namespace brellow;
using namespace brellow::test;
using engine::Json;
using engine::LogLevel;

namespace {

// Reads the shipped file directly and not through the services, so it works before a World exists
// and isn't affected by patches.
Json BuiltIn(const std::string& name) {
    std::ifstream in(SourceDir() / "data" / (name + ".json"));
    std::ostringstream s;
    s << in.rdbuf();
    return Json::parse(s.str());
}

// Makes a level for any hotel and number out of level_1_1. The chapter and id inside have to agree
// with the asset's name; a remote level filed under another id is turned down further below.
std::string Level(int chapter, int id) {
    Json l = BuiltIn("LevelsData/level_1_1");
    l["chapter"] = chapter;
    l["id"] = id;
    // The rooms named in level_1_1 are hotel 1's, so for another hotel each customer gets room 0
    // instead.
    if (chapter != 1)
        for (auto& c : l["customers"])
            c["roomId"] = 0;
    return l.dump();
}

// Everything the game ships loads without a word, and every level the hotels count is there.
TEST(Tables, TheBuiltInTablesLoadAndCanBePlayed) {
    World w;
    // Made before Boot so that it hears everything logged while the tables load.
    LogCapture log;
    w.Boot();
    w.engine.LoadScene("Lobby");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    auto* hotels = HotelDataController::Instance();
    // An ASSERT, because the lines below index the first two hotels and would read past the end of
    // a shorter list.
    ASSERT_GE(hotels->hotelsData.size(), 2u);
    EXPECT_EQ(hotels->hotelsData[0].sceneName, "Hotel_1");
    EXPECT_EQ(hotels->hotelsData[1].sceneName, "Hotel_2");
    EXPECT_EQ(hotels->GetTipDataByHotelId(1)->id, TipStandId(1));
    EXPECT_EQ(hotels->GetTipDataByHotelId(2)->id, TipStandId(2));
    EXPECT_EQ(hotels->GetItemDataById(1200)->hotelId, 1);
    EXPECT_EQ(hotels->GetItemDataById(2200)->hotelId, 2);
    auto* levels = LevelDataController::Instance();
    // Paris's and LA's levels are built in; the later hotels' records open the map's cards before their
    // levels exist.
    ASSERT_EQ(levels->maxLevels.size(), hotels->hotelsData.size());
    // Hotels count from 1 and this vector from 0, so hotel 1's number of levels is at index 0.
    EXPECT_EQ(levels->maxLevels[0], 40);
    EXPECT_EQ(levels->maxLevels[1], 40);
    // Looks up all 80 levels by number, so a gap in the files shows up as the hotel and level that
    // is absent.
    for (int h = 1; h <= 2; ++h)
        for (int l = 1; l <= levels->maxLevels[h - 1]; ++l) {
            const LevelData* level = levels->GetLevelData(h, l);
            ASSERT_NE(level, nullptr) << h << "_" << l;
            EXPECT_LE(level->limitTime, 240) << "never over four minutes";
        }
    EXPECT_EQ(levels->GetLevelData(1, 1)->limitTime, 60);
    EXPECT_EQ(BoostDataController::Instance()->Boosts().size(), 5u);
    EXPECT_EQ(SpinDataController::Instance()->spinPacks.packs.size(), kWheelSectors);
    EXPECT_EQ(GiftBoxData::Instance()->giftBoxDatas.arrGiftBoxHotel.size(), 6u)
        << "one entry per hotel to come";
    EXPECT_NE(MarketDataController::Instance()->getPackDaily(2, 3), nullptr);
    EXPECT_NE(IAPPackController::Instance()->GetPackById(Constant::idPackVipmember), nullptr);
    EXPECT_EQ(SkinDataController::Instance()->GetCurrentSkinData()->idSkin, 0);
    // Counted a second time because the lookups above could have logged errors of their own.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// A remote hotel that doesn't parse, or that the game couldn't run on, is logged and the built-in one
// used; an empty one is simply absent.
TEST(Tables, ARemoteHotelIsUsedOnlyWhenItCanBePlayed) {
    // The faulty copies below start from this renamed hotel. If one were accepted, even in part,
    // the name would read "Paris Nord", so "Paris" shows that the built-in record was used.
    Json renamed = BuiltIn("HotelsData/hotel_1");
    renamed["hotelName"] = "Paris Nord";
    Json shortGolds = renamed;
    // Two golds where the built-in ingredients have five, as the check on ingredient 1100 shows.
    shortGolds["ingredients"][0]["golds"] = {6, 8};
    Json lostStation = renamed;
    lostStation["machines"].erase(0);
    Json otherHotel = renamed;
    // The content says hotel 2 while the key says hotel_1.
    otherHotel["id"] = 2;
    Json badRecommend = renamed;
    // An entry has three numbers, as in "3_1010_2"; this one has two.
    badRecommend["upgradeRecommends"] = "5_1200";
    Json highLevel = renamed;
    highLevel["rooms"][0]["level"] = 9;
    struct Case {
        std::string value;
        const char* name;
        bool logged;
    } cases[] = {
        {renamed.dump(), "Paris Nord", false},      {"", "Paris", false},
        {"{\"id\": 1, \"rooms\": ", "Paris", true}, {R"({"id": 1, "requirement": "thirty"})", "Paris", true},
        {shortGolds.dump(), "Paris", true},         {lostStation.dump(), "Paris", true},
        {otherHotel.dump(), "Paris", true},         {badRecommend.dump(), "Paris", true},
        {highLevel.dump(), "Paris", true},
    };
    for (auto& c : cases) {
        // A new World for each case, so neither the tables nor the error count carry over.
        World w;
        w.remote.values["hotel_1"] = c.value;
        LogCapture log;
        // Allowing the error only keeps the World's destructor from failing; the capture still
        // counts it, which is how the exact number is checked below.
        engine::AllowError("the remote value \"hotel_1\"");
        w.Boot();
        auto* hotels = HotelDataController::Instance();
        ASSERT_GE(hotels->hotelsData.size(), 2u);
        EXPECT_EQ(hotels->hotelsData[0].hotelName, c.name) << c.value.substr(0, 40);
        EXPECT_EQ(log.Count(LogLevel::Error), c.logged ? 1 : 0) << c.value.substr(0, 40);
        EXPECT_EQ(hotels->GetIngredientById(1100)->golds.size(), 5u);
    }
    // Before the fetch has completed no remote value counts.
    World w;
    // The same value that was accepted in the first case, so only the unfinished fetch can explain
    // the built-in name.
    w.remote.values["hotel_1"] = renamed.dump();
    w.remote.fetched = false;
    w.Boot();
    EXPECT_EQ(HotelDataController::Instance()->hotelsData[0].hotelName, "Paris");
}

TEST(Tables, RecommendedUpgradesAndTheMapBonus) {
    World w;
    Json hotel = BuiltIn("HotelsData/hotel_1");
    // Entries are parted by "-", and each reads level, item, item level: by level 3 item 1010
    // should be at 2 and item 1020 at 3, and by level 5 item 1010 at 4.
    hotel["upgradeRecommends"] = "3_1010_2-3_1020_3-5_1010_4";
    w.assets.patches["HotelsData/hotel_1"] = hotel.dump();
    auto& data = w.Boot();
    auto* hotels = HotelDataController::Instance();
    // This meets the first entry, so the answer for level 3 moves on to the second, item 1020 at
    // 3.
    data.SetItemLevel(1010, 2);
    EXPECT_EQ(hotels->GetUpgradeProgress(1, 3), (std::pair{1020, 3}));
    data.SetItemLevel(1020, 3);
    // Both entries for level 3 are now met. Level 5 still asks for 1010 at 4, because the item is
    // only at 2.
    EXPECT_EQ(hotels->GetUpgradeProgress(1, 3), std::nullopt);
    EXPECT_EQ(hotels->GetUpgradeProgress(1, 5), (std::pair{1010, 4}));
    EXPECT_EQ(hotels->GetUpgradeProgress(2, 3), std::nullopt);
    // Level 4 has no entry of its own, so the one for level 3 still holds and gives 2; from level
    // 5 on it is 4. An item in no entry, such as 1200, gives 1.
    EXPECT_EQ(hotels->GetItemRecommendLevel(1010, 1, 4), 2);
    EXPECT_EQ(hotels->GetItemRecommendLevel(1010, 1, 5), 4);
    EXPECT_EQ(hotels->GetItemRecommendLevel(1200, 1, 40), 1);

    EXPECT_LT(hotels->getTimeCountDown(1), 0) << "never claimed: ready";
    // Boot's frames have moved the clock on, so it is set back to get a stamp with known digits.
    w.engine.calendar().SetNow(851212345.25);
    hotels->SetTimeStartCountDownBonus(1, Utils::Now());
    EXPECT_EQ(w.prefs.GetString("TimeStartCountDownBonus_Map_1"), "851212345.25");
    // The bonus takes 14400 seconds, four hours, and the countdown falls to 0 as the clock
    // advances by that much.
    EXPECT_NEAR(hotels->getTimeCountDown(1), 14400, 1e-6);
    w.engine.calendar().Advance(14400);
    EXPECT_NEAR(hotels->getTimeCountDown(1), 0, 1e-6);
    // The same moment as before, so the countdown has to stay at 0. Losing the fraction would give
    // -0.25, which is outside the tolerance.
    w.prefs.SetString("TimeStartCountDownBonus_Map_1", "851212345,25"); // a stamp of a comma device
    EXPECT_NEAR(hotels->getTimeCountDown(1), 0, 1e-6);
}

TEST(Tables, TheNextLevelToPlay) {
    // done holds the levels finished in each hotel, and requirement is how many hotel 1 needs
    // before hotel 2 opens. With 12 done, a requirement of 12 leads to level 1 of hotel 2, and one
    // of 15 to level 13 of hotel 1. A hotel already begun stays open: {20, 5, 0} gives 2_6 even
    // with a requirement of 30. Counts out of range are tolerated: 99 ends at the last level, 20,
    // -3 starts at level 1, and a fourth entry for a hotel that isn't there is ignored.
    struct Case {
        std::vector<int> done;
        int requirement;
        int chapter, id;
    } cases[] = {
        {{0, 0, 0}, 12, 1, 1},    {{12, 0, 0}, 12, 2, 1}, {{12, 0, 0}, 15, 1, 13},
        {{20, 20, 30}, 5, 3, 30}, {{20, 5, 0}, 12, 2, 6}, {{20, 5, 0}, 30, 2, 6},
        {{99, 0, 0}, 30, 1, 20},  {{-3, 0, 0}, 12, 1, 1}, {{20, 20, 30, 4}, 12, 3, 30},
    };
    for (auto& c : cases) {
        World w;
        Json hotel = BuiltIn("HotelsData/hotel_1");
        hotel["requirement"] = c.requirement;
        w.assets.patches["HotelsData/hotel_1"] = hotel.dump();
        // These are the levels the cases expect, apart from 1_1, which the built-in files supply.
        // Hotel 3 has no levels of its own, so 3_30 exists only as a patch.
        for (auto [h, l] : {std::pair{1, 13}, {1, 20}, {2, 1}, {2, 6}, {3, 30}})
            w.assets.patches["LevelsData/level_" + std::to_string(h) + "_" + std::to_string(l)] = Level(h, l);
        auto& data = w.Boot();
        auto* levels = LevelDataController::Instance();
        // Replaces the counts Boot took from the tables, which are 40 for the first two hotels, so
        // that the cases can use small numbers.
        levels->maxLevels = {20, 20, 30};
        data.gameData().levelsDoneByHotel = c.done;
        const LevelData* next = levels->GetLatestLevel();
        ASSERT_NE(next, nullptr) << c.done[0] << " " << c.done[1];
        EXPECT_EQ(next->chapter, c.chapter) << c.done[0] << " " << c.done[1] << " req " << c.requirement;
        EXPECT_EQ(next->id, c.id) << c.done[0] << " " << c.done[1] << " req " << c.requirement;
    }
    {
        // A next hotel that has no levels yet doesn't open: the last level played stays current.
        World w;
        Json hotel = BuiltIn("HotelsData/hotel_1");
        hotel["requirement"] = 12;
        w.assets.patches["HotelsData/hotel_1"] = hotel.dump();
        w.assets.patches["LevelsData/level_1_20"] = Level(1, 20);
        auto& data = w.Boot();
        auto* levels = LevelDataController::Instance();
        // Hotel 1's 20 finished levels are past the requirement of 12, so only the zero for hotel
        // 2 keeps it from opening.
        levels->maxLevels = {20, 0};
        data.gameData().levelsDoneByHotel = {20, 0};
        const LevelData* next = levels->GetLatestLevel();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->chapter, 1);
        EXPECT_EQ(next->id, 20);
    }
    World w;
    auto& data = w.Boot();
    auto* levels = LevelDataController::Instance();
    // One past the last finished level would be 41, which doesn't exist, so the answer is held at
    // 40.
    data.gameData().levelsDoneByHotel = {40};
    EXPECT_EQ(levels->GetLatestLevelByHotel(1)->id, 40) << "a complete hotel: its last level";
    EXPECT_TRUE(levels->IsLevelCompleted(1, 40));
    EXPECT_EQ(levels->GetLatestLevelDoneByHotel(7), 0) << "a hotel that doesn't exist has nothing done";
    data.gameData().levelsDoneByHotel = {0};
    EXPECT_EQ(levels->GetLatestLevelByHotel(1)->id, 1);
    EXPECT_EQ(levels->GetNextIncompletedLevel(1, false)->id, 1);
}

// A remote level replaces the built-in one, and every lookup returns the same record; one the game
// couldn't play is logged and the built-in level stays.
TEST(Tables, RemoteLevelsReplaceBuiltInOnesThatCanBePlayed) {
    Json faster = BuiltIn("LevelsData/level_1_3");
    // The built-in limit is 70, so the limit alone tells which record was taken. The faulty copies
    // made from this one carry 45 as well.
    faster["limitTime"] = 45;
    Json unknownRoom = faster;
    // A customer sent to a room the hotel doesn't have.
    unknownRoom["customers"][0]["roomId"] = 1090;
    Json noGuests = faster;
    noGuests["customers"] = Json::array();
    Json misfiled = faster;
    // The content says level 4 while the key says level_1_3.
    misfiled["id"] = 4;
    struct Case {
        std::string value;
        int limitTime;
        bool logged;
    } cases[] = {
        {faster.dump(), 45, false},
        {"{\"limitTime\": 45", 70, true},
        {unknownRoom.dump(), 70, true},
        {noGuests.dump(), 70, true},
        {misfiled.dump(), 70, true},
        {R"({"chapter":1,"id":3,"customers":[{"appearDelay":-1}]})", 70, true},
    };
    for (auto& c : cases) {
        World w;
        w.remote.values["level_1_3"] = c.value;
        w.remote.values["level_extra"] = faster.dump(); // a key of no level: kept, never asked for
        LogCapture log;
        engine::AllowError("the remote level \"level_1_3\"");
        w.Boot();
        auto* levels = LevelDataController::Instance();
        LevelData* level = levels->GetLevelData(1, 3);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->limitTime, c.limitTime) << c.value.substr(0, 60);
        // Compares pointers, not contents: a second lookup has to return the very same record.
        EXPECT_EQ(levels->GetLevelData(1, 3), level);
        EXPECT_EQ(log.Count(LogLevel::Error), c.logged ? 1 : 0) << c.value.substr(0, 60);
    }
    World w;
    w.Boot();
    // One past the last level, and then a hotel below the first: both give null, not a
    // neighbouring record.
    EXPECT_EQ(LevelDataController::Instance()->GetLevelData(1, 41), nullptr);
    EXPECT_EQ(LevelDataController::Instance()->GetLevelData(0, 1), nullptr);
}

TEST(Tables, BoostsAndSkinsOpenByHotelAndLevel) {
    // The level the player is about to play, 2_3. Hotels are compared first and levels only within
    // the same hotel, so "1_20" is open although 20 is above 3. The level named in the rule is
    // itself open.
    LevelData next;
    next.chapter = 2;
    next.id = 3;
    struct Case {
        const char* unlock;
        bool open;
    } cases[] = {{"1_20", true}, {"2_3", true}, {"2_4", false}, {"3_1", false}};
    for (auto& c : cases) {
        UnlockAt at;
        ASSERT_TRUE(ParseUnlock(c.unlock, at));
        EXPECT_EQ(IsUnlockedFor(at, next), c.open) << c.unlock;
    }
    UnlockAt at;
    // A missing half, a third part, letters and a hotel numbered 0 are all refused.
    for (const char* bad : {"", "1", "1_", "_2", "1_2_3", "0_4", "a_b"})
        EXPECT_FALSE(ParseUnlock(bad, at)) << bad;

    World w;
    auto& data = w.Boot();
    auto* boosts = BoostDataController::Instance();
    EXPECT_TRUE(boosts->UnlockedBoosts().empty());
    // With three levels done the next to play is 1_4, which opens just one boost. The list follows
    // the progress at once, without loading the tables again.
    data.gameData().levelsDoneByHotel = {3};
    ASSERT_EQ(boosts->UnlockedBoosts().size(), 1u);
    EXPECT_EQ(boosts->UnlockedBoosts()[0].id, 1000000);
    EXPECT_EQ(boosts->GetBoostUnlockMessage(2000000), "Unlock at Level 9 of Paris.");
    // An id in no table counts as locked.
    EXPECT_FALSE(boosts->IsBoostUnlocked(9000000));
}

TEST(Tables, OlderOwnedSkinsAreGrantedOnceAndSaved) {
    World w;
    auto& data = w.Boot();
    // Set after Boot but before the lobby loads, since the skins' controller starts there and
    // takes over the old key.
    w.prefs.SetInt("UnlockUseSkin_2", 1);
    w.engine.LoadScene("Lobby");
    // Comparing the whole vector also fails if skin 2 is added twice.
    EXPECT_EQ(data.gameData().skins, (std::vector<int>{0, 2}));
    GameData saved;
    std::string error;
    // Decodes the file on disk, so the grant must have been written and not just held in memory.
    ASSERT_TRUE(DecodeSaveFile(w.ReadSave(), data.KEY, saved, error));
    EXPECT_EQ(saved.skins, (std::vector<int>{0, 2}));
    EXPECT_EQ(w.prefs.GetInt("UnlockUseSkin_2"), 1) << "the old key stays";
    auto* skins = SkinDataController::Instance();
    // Selecting an id outside the table leaves no current skin.
    skins->SetSkinSelect(9);
    EXPECT_EQ(skins->GetCurrentSkinData(), nullptr);
    skins->SetSkinSelect(2);
    EXPECT_EQ(skins->GetCurrentSkinData()->workTimeBonus, 10);
}

// The wheel's day counter starts again on a new day, and on the same day of the year a year later; a
// bare day of the year from an older build still counts as its day.
TEST(Tables, TheWheelResetsOnANewDay) {
    engine::LocalDate newYear;
    newYear.year = 2027, newYear.month = 1, newYear.day = 1, newYear.hour = 9;
    engine::LocalDate day100;
    day100.year = 2027, day100.month = 4, day100.day = 10; // day 100
    // A stamp is the year times 1000 plus the day of the year, so 2027100 is day 100 of 2027. For
    // day100 a stored 2026100 resets the spins, because the year differs, while a bare 100 or
    // 2027100 keeps the 4. On the first day of the year a stored 365 resets them too, although it
    // is the larger number.
    struct Case {
        engine::LocalDate today;
        int storedDay;
        int spinsAfter;
    } cases[] = {{newYear, 365, 0},     {newYear, 1, 4},       {day100, 100, 4},     {day100, 99, 0},
                 {newYear, 2027001, 4}, {newYear, 2026365, 0}, {day100, 2026100, 0}, {day100, 2027100, 4}};
    for (auto& c : cases) {
        World w(Utils::ConvertToUnixTime(c.today));
        // Both keys go in before Boot, so the controller finds them when it starts.
        w.prefs.SetInt("CountDay_Spin", c.storedDay);
        w.prefs.SetInt("CountSpinInDay_LuckyWhell", 4);
        w.Boot();
        EXPECT_EQ(SpinDataController::Instance()->countSpinInDay(), c.spinsAfter) << c.storedDay;
        // A day kept stays as it was stored; a new one is stored with its year.
        EXPECT_EQ(SpinDataController::Instance()->CountDay(),
                  c.spinsAfter > 0 ? c.storedDay : 2027000 + Utils::DayOfYear())
            << c.storedDay;
    }
}

// The small tables take a remote value only when the game can run on it.
TEST(Tables, RemoteSmallTablesFallBackWhenTheyCantBePlayed) {
    Json spin = BuiltIn("spin_packs");
    Json nineSectors = spin;
    // Takes out the tenth pack, so the count no longer matches kWheelSectors.
    nineSectors["packs"].erase(9);
    Json coinItem = spin;
    // Item id 0 is the coin, put here among a pack's items.
    coinItem["packs"][0]["items"] = {0};
    coinItem["packs"][0]["amounts"] = {50};
    Json gemsForAll = spin;
    // The one change the game accepts. The built-in first pack has 0 gems, so 999 there shows that
    // the remote table is in use.
    gemsForAll["packs"][0]["gem"] = 999;
    Json boosts = BuiltIn("boost_data");
    Json fourBoosts = boosts;
    fourBoosts["boosts"].erase(4);
    Json market = BuiltIn("market_data");
    Json unknownPrice = market;
    // The built-in entry has 1 here, which is what every case expects to read back.
    unknownPrice["arrPackChange2"][0]["idItemChange"] = 5;
    Json gifts = BuiltIn("gift_box_data");
    Json wrongHotel = gifts;
    wrongHotel["arrGiftBoxHotel"][0]["idHotel"] = 2;
    struct Case {
        const char* key;
        std::string value;
        bool used;
    } cases[] = {
        {"spin_packs", gemsForAll.dump(), true},
        {"spin_packs", nineSectors.dump(), false},
        {"spin_packs", coinItem.dump(), false},
        {"boost_data", fourBoosts.dump(), false},
        {"market_data", unknownPrice.dump(), false},
        {"gift_box_data", wrongHotel.dump(), false},
        {"skin_data", R"({"arrSkin":[{"idSkin":1}]})", false},
    };
    for (auto& c : cases) {
        World w;
        w.remote.values[c.key] = c.value;
        LogCapture log;
        engine::AllowError(std::string("the remote value \"") + c.key + "\"");
        w.Boot();
        // Needed for the skin_data case, because skins load with the lobby.
        w.engine.LoadScene("Lobby");
        EXPECT_EQ(log.Count(LogLevel::Error), c.used ? 0 : 1) << c.key << " " << c.value.substr(0, 50);
        // All five tables are checked in each case, so a faulty value for one must leave the other
        // four as they were.
        EXPECT_EQ(SpinDataController::Instance()->spinPacks.packs[0].gem, c.used ? 999 : 0);
        EXPECT_EQ(BoostDataController::Instance()->Boosts().size(), 5u);
        EXPECT_EQ(MarketDataController::Instance()->marketData.arrPackChange2[0].idItemChange, 1);
        EXPECT_EQ(GiftBoxData::Instance()->giftBoxDatas.arrGiftBoxHotel[0].idHotel, 1);
        EXPECT_EQ(SkinDataController::Instance()->skinData.arrSkin.size(), 5u);
    }
}

TEST(Tables, PacksAndTheDailyMarketIds) {
    Packs packs;
    std::string error;
    // Two packs share the id "a", and the second has another price and no lifeTime, so the checks
    // can tell which one a lookup finds.
    ASSERT_TRUE(engine::ParseJson(R"({"packs":[{"id":"a","price":1.5,"lifeTime":60},{"id":"a","price":9},
                                   {"id":"b","gem":5}]})",
                                  packs, error));
    EXPECT_EQ(packs.GetPackPrice("a"), 1.5f) << "the first of two with one id";
    EXPECT_EQ(packs.GetPackLifeTime("a"), 60.f);
    // An unknown id gives a price and lifetime of 0, not an error.
    EXPECT_EQ(packs.GetPackPrice("c"), 0.f);
    EXPECT_EQ(packs.GetPackLifeTime("c"), 0.f);
    EXPECT_EQ(packs.GetPackById("A"), nullptr) << "ids are compared exactly";
    EXPECT_TRUE(packs.GetPackById("b")->items.empty());
    // Kind 2 gives "medium" and kind 0 "super", each followed by the number. Kinds outside the
    // range, 4 and -1, give the bare "daily" with no number.
    EXPECT_EQ(MarketDataController::DailyPackId(2, 7), "com.lumetra.brellow.restaurant.dailymedium7");
    EXPECT_EQ(MarketDataController::DailyPackId(0, 2), "com.lumetra.brellow.restaurant.dailysuper2");
    EXPECT_EQ(MarketDataController::DailyPackId(4, 7), "com.lumetra.brellow.restaurant.daily");
    EXPECT_EQ(MarketDataController::DailyPackId(-1, 7), "com.lumetra.brellow.restaurant.daily");

    World w;
    w.Boot();
    auto* market = MarketDataController::Instance();
    // Kinds 1 to 3 with numbers 1 to 5 make fifteen packs, each of which has to be in the table.
    for (int n = 1; n <= 5; ++n)
        for (int kind = 1; kind <= 3; ++kind)
            EXPECT_NE(market->getPackDaily(kind, n), nullptr) << kind << " " << n;
    EXPECT_EQ(market->getPackDaily(0, 3), nullptr);
    for (const auto& pack : IAPPackController::Instance()->packs.packs)
        EXPECT_EQ(pack.coin, 0) << pack.id << ": a purchase doesn't credit coins";
}

} // namespace
