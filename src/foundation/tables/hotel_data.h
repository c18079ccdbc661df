#pragma once
// A hotel's design record and its upgradable items: rooms, ingredients, stations and the tip stand.
#include "engine/core/reflect.h"

#include <string>
#include <vector>

namespace brellow {

// The upgrade arrays are indexed by the item's current level (index L prices the step from L to
// L + 1; index 0 is unused). The per-level arrays of the kinds are indexed by level - 1.
struct ItemData {
    int hotelId = 0; // set at load to the hotel that lists the item
    int id = 0;
    int level = 1;  // a new player's level
    int unlock = 1; // level of the hotel from which the item is in play
    std::string name;
    std::vector<int> upgradePrices;
    std::vector<int> upgradeGem = {0, 0, 0, 0, 0}; // 0: no gem price
    std::vector<int> upgradeDuration;              // minutes; its length is the highest level
    RECORD(ItemData, hotelId, id, level, unlock, name, upgradePrices, upgradeGem, upgradeDuration)

    int HighestLevel() const { return static_cast<int>(upgradeDuration.size()); }
};

struct MachineData : ItemData {
    std::vector<float> workTimes; // seconds of one work cycle
    std::vector<int> count;       // items held at once
    std::vector<float> activeTimes = {0, 0, 0, 0, 0};
    DERIVED_RECORD(MachineData, ItemData, workTimes, count, activeTimes)
};

struct RoomData : ItemData {
    std::vector<int> ordersWaitTime; // seconds of the green phase of each order's patience
    DERIVED_RECORD(RoomData, ItemData, ordersWaitTime)
};

struct IngredientData : ItemData {
    std::vector<int> golds; // coins for one served item
    DERIVED_RECORD(IngredientData, ItemData, golds)
};

struct TipData : ItemData {
    std::vector<int> greenTips, yellowTips;
    DERIVED_RECORD(TipData, ItemData, greenTips, yellowTips)
};

struct HotelData {
    int id = 0;
    int requirement = 10; // levels done here before the next hotel opens
    std::string hotelName;
    std::string sceneName;
    std::string upgradeRecommends; // "level_item_itemLevel" entries joined by "-"
    std::vector<RoomData> rooms;
    std::vector<IngredientData> ingredients;
    std::vector<MachineData> machines;
    TipData tipData;
    RECORD(HotelData, id, requirement, hotelName, sceneName, upgradeRecommends, rooms, ingredients, machines,
           tipData)
};

// The tip stand's item id of hotel `hotel`.
constexpr int TipStandId(int hotel) {
    return 2000999 + 1000 * hotel;
}

// One entry of `upgradeRecommends`.
struct UpgradeRecommend {
    int level = 0;
    int itemId = 0;
    int itemLevel = 0;
};
// The entries of a recommendation text; false, with `error`, for one that isn't three whole numbers.
bool ParseUpgradeRecommends(const std::string& text, std::vector<UpgradeRecommend>& out, std::string& error);

// What makes a hotel record unplayable ("" when it is fine): per-level arrays shorter than an item's
// levels, levels outside them, negative prices or times, a tip stand with the wrong id, a bad
// recommendation text.
std::string CheckHotel(const HotelData& hotel);
// The same, and a replacement (a remote value) must keep the hotel's id and every item id of `builtIn`.
std::string CheckHotelReplacement(const HotelData& candidate, const HotelData& builtIn);

// The names the player reads, in the current language: the text of "item_<id>" or "hotel_<id>", else
// the table's own name (a hotel whose texts aren't written yet still shows its name).
std::string ItemTextKey(int itemId);
std::string HotelTextKey(int hotelId);
std::string ItemName(const ItemData& item);
std::string HotelName(const HotelData& hotel);

} // namespace brellow
