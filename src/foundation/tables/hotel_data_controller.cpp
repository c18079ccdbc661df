/*
 * Reads the hotel records, then builds flat lists of pointers to their items and the parsed
 * recommendations. The records in `hotelsData` own everything; the lists only point into them, and
 * `recommends_` runs parallel to them by position. Lookups walk these lists from the front.
 * Upgrade progress also needs the player's items from DataController, while the claim times of the
 * coin bonus live in the preferences.
 */
#include "foundation/tables/hotel_data_controller.h"

#include "foundation/save/data_controller.h"
#include "foundation/tables/table_source.h"
#include "foundation/util/utils.h"

#include <algorithm>
#include <fmt/format.h>

namespace brellow {
namespace {
constexpr std::string_view kHotelFolder = "HotelsData";

std::string BonusKey(int chapter) {
    return "TimeStartCountDownBonus_Map_" + std::to_string(chapter);
}

template <class T>
T* FirstWithId(const std::vector<T*>& list, int id) {
    for (auto* item : list)
        if (item->id == id)
            return item;
    return nullptr;
}
} // namespace

void HotelDataController::LoadTables() {
    // This destroys the old records, so every item pointer obtained before a reload is invalid
    // from here on.
    hotelsData.clear();
    for (const auto& asset : Assets().List(kHotelFolder)) {
        // Drops the folder and the slash after it: "HotelsData/abc" becomes "abc".
        const std::string name = asset.substr(kHotelFolder.size() + 1);
        HotelData hotel;
        // When there is a built-in record to compare with, its item ids must all be kept;
        // otherwise the record is judged alone.
        const TableCheck<HotelData> check = [](const HotelData& h, const HotelData* builtIn) {
            return builtIn ? CheckHotelReplacement(h, *builtIn) : CheckHotel(h);
        };
        // A hotel that can't be read is left out. Positions in `hotelsData` therefore need not
        // match hotel numbers, and hotels are looked up by id.
        if (ReadDesignTable(name, asset, hotel, check))
            hotelsData.push_back(std::move(hotel));
    }
    roomsData.clear();
    ingredientsData.clear();
    machinesData.clear();
    tipsData.clear();
    recommends_.clear();
    // Addresses are taken only after the last push_back, because growing `hotelsData` would move
    // the records and with them each `tipData`. The loop must go by reference, or the lists would
    // point into copies.
    for (auto& hotel : hotelsData) {
        for (auto& r : hotel.rooms) {
            r.hotelId = hotel.id;
            roomsData.push_back(&r);
        }
        for (auto& i : hotel.ingredients) {
            i.hotelId = hotel.id;
            ingredientsData.push_back(&i);
        }
        for (auto& m : hotel.machines) {
            m.hotelId = hotel.id;
            machinesData.push_back(&m);
        }
        hotel.tipData.hotelId = hotel.id;
        tipsData.push_back(&hotel.tipData);
        std::vector<UpgradeRecommend> parsed;
        std::string error;
        ParseUpgradeRecommends(hotel.upgradeRecommends, parsed, error); // checked when the hotel was read
        // Added for every hotel, even with an empty list, so that index i here belongs to
        // hotelsData[i].
        recommends_.push_back(std::move(parsed));
    }
}

HotelData* HotelDataController::GetHotelDataById(int chapter) {
    for (auto& h : hotelsData)
        if (h.id == chapter)
            return &h;
    return nullptr;
}

RoomData* HotelDataController::GetRoomDataById(int id) {
    return FirstWithId(roomsData, id);
}
IngredientData* HotelDataController::GetIngredientById(int id) {
    return FirstWithId(ingredientsData, id);
}
MachineData* HotelDataController::GetMachineDataById(int id) {
    return FirstWithId(machinesData, id);
}

// Takes the hotel number, not the tip stand's item id; GetItemDataById accepts the latter.
TipData* HotelDataController::GetTipDataByHotelId(int id) {
    auto* hotel = GetHotelDataById(id);
    return hotel ? &hotel->tipData : nullptr;
}

ItemData* HotelDataController::GetItemDataById(int id) {
    if (auto* r = GetRoomDataById(id))
        return r;
    if (auto* i = GetIngredientById(id))
        return i;
    if (auto* m = GetMachineDataById(id))
        return m;
    return FirstWithId(tipsData, id);
}

std::vector<ItemData*> HotelDataController::GetAllItem() {
    std::vector<ItemData*> all;
    all.insert(all.end(), roomsData.begin(), roomsData.end());
    all.insert(all.end(), ingredientsData.begin(), ingredientsData.end());
    all.insert(all.end(), machinesData.begin(), machinesData.end());
    all.insert(all.end(), tipsData.begin(), tipsData.end());
    return all;
}

const std::vector<UpgradeRecommend>* HotelDataController::Recommends(int chapter) {
    const std::vector<UpgradeRecommend>* found = nullptr;
    for (size_t i = 0; i < hotelsData.size() && i < recommends_.size(); ++i)
        if (hotelsData[i].id == chapter)
            found = &recommends_[i];
    return found;
}

std::optional<std::pair<int, int>> HotelDataController::GetUpgradeProgress(int chapter, int level) {
    const auto* entries = Recommends(chapter);
    auto* data = DataController::Instance();
    if (!entries || !data)
        return std::nullopt;
    // Entries are tried in table order and must name exactly this level. Items the player doesn't
    // have are passed over, as are those already at the recommended level.
    for (const auto& e : *entries) {
        if (e.level != level)
            continue;
        if (data->HasItem(e.itemId) && data->GetItemLevel(e.itemId) < e.itemLevel)
            return std::pair{e.itemId, e.itemLevel};
    }
    return std::nullopt;
}

// Adds up the advice so far, unlike GetUpgradeProgress, which looks at one level. With
// "3_1002_2-5_1002_3", item 1002 gives 1 at level 2, 2 at level 4 and 3 from level 5.
int HotelDataController::GetItemRecommendLevel(int id, int chapter, int level) {
    int result = 1;
    if (const auto* entries = Recommends(chapter))
        for (const auto& e : *entries)
            if (e.level <= level && e.itemId == id)
                result = std::max(result, e.itemLevel);
    return result;
}

double HotelDataController::getTimeStartCountDownBonus(int chapter) {
    // A hotel without a stored claim reads as stamp 0.
    return ParseStamp(Preferences().GetString(BonusKey(chapter), "0"), 0);
}

void HotelDataController::SetTimeStartCountDownBonus(int chapter, double timeStamp) {
    Preferences().SetString(BonusKey(chapter), FormatStamp(timeStamp));
}

double HotelDataController::getTimeCountDown(int chapter) {
    // With the default wait of 14400, a claim at 1000 and the time now 5000, 14400 - 4000 = 10400
    // seconds remain. The value goes below 0 once the wait is over.
    return timeCountDownGetCoin - (Utils::Now() - getTimeStartCountDownBonus(chapter));
}

} // namespace brellow
