#pragma once
// The player's progress: the one record the save file and the cloud copy hold.
#include "foundation/save/progress_records.h"
#include "foundation/tables/gift_box_data.h"

#include <map>
#include <string>
#include <vector>

namespace brellow {

struct HotelData;
struct BoostData;

struct BoostState {
    int id = 0; // a BoostType value
    int quantity = 0;
    bool firstTime = false; // the first use is free
    RECORD(BoostState, id, quantity, firstTime)
};

struct ItemState {
    int id = 0;
    int level = 0;
    double timeStamp = 0; // when the running upgrade is delivered; 0: none was started
    RECORD(ItemState, id, level, timeStamp)
};

// Fields read from a text that lacks them stay empty (0, false, empty); a new player's record is
// made by NewRecord.
struct GameData {
    int heart = 0;
    int unlimitedHeartDuration = 0; // seconds left as of unlimitedHeartTimeStamp
    int coin = 0;
    int gem = 0;
    int lostCount = 0; // levels lost or quit since the last win
    double heartTimeStamp = 0;
    double unlimitedHeartTimeStamp = 0;
    double firstDayTimeStamp = 0;
    std::vector<BoostState> boosts;
    std::vector<ItemState> items;
    std::vector<int> tutorialsData;
    std::vector<int> dayPlayed; // year * 10000 + month * 100 + day
    bool hasSubscribe = false;
    std::vector<EventProgress> eventProgresses;
    std::vector<MissionProgress> missionProgresses;
    GiftBoxDatas giftBoxData; // a copy of the gift-box table; nothing reads it
    std::vector<std::string> packsHaveBuy;
    std::vector<ProgressSale> progressSales;
    std::vector<int> skins;
    bool haveUnlockInstantUpgrade = false;
    std::vector<int> levelsDoneByHotel;
    // The store transactions already granted, newest last, so that one delivered again after a restart
    // (its confirmation lost) is not granted twice. Written in the same save as the grant.
    std::vector<std::string> grantedTransactions;
    RECORD(GameData, heart, unlimitedHeartDuration, coin, gem, lostCount, heartTimeStamp,
           unlimitedHeartTimeStamp, firstDayTimeStamp, boosts, items, tutorialsData, dayPlayed, hasSubscribe,
           eventProgresses, missionProgresses, giftBoxData, packsHaveBuy, progressSales, skins,
           haveUnlockInstantUpgrade, levelsDoneByHotel, grantedTransactions)

    // A new player's record for these tables, stamped `now`.
    static GameData NewRecord(const std::vector<HotelData>& hotels, const std::vector<BoostData>& boostsData,
                              const GiftBoxDatas& giftBoxes, double now);
    // Brings a loaded record in line with the current tables.
    void UpdateGamedata(const std::vector<HotelData>& hotels, const std::vector<BoostData>& boostsData);
    // Pulls values that the game can't run on back into range (hearts, negative balances, stocks and
    // counts, item levels outside the tables); returns what was changed, for the log.
    std::vector<std::string> KeepInRange(const std::vector<HotelData>& hotels);

    // Makes this the record of a player who has just come to `level` of hotel `hotel` (1 for Paris):
    // every hotel before it finished (`hotelLevels[h - 1]` levels done in hotel h), the levels of this
    // one before `level` done, `seenTutorial` seen, and each item of `items` (id -> level) at least at
    // its level. The level tools play every level as such a player.
    void ReachLevel(int hotel, int level, const std::vector<int>& hotelLevels,
                    const std::map<int, int>& items, int seenTutorial);

    BoostState* GetBoost(int boostType);
    ItemState* GetItem(int id);
    int GetTotalLevel() const;

    // One item state per station, then ingredient, room and tip stand of the tables.
    static std::vector<ItemState> TableItems(const std::vector<HotelData>& hotels);
};

} // namespace brellow
