#pragma once
// Every hotel's design record, read once at registration, with flat lists of all their items and
// lookups by id. Also the recommended upgrades per level and the hotel map's timed coin bonus.
#include "foundation/tables/hotel_data.h"
#include "foundation/util/registered_controller.h"

#include <optional>

namespace brellow {

class HotelDataController : public RegisteredController<HotelDataController> {
    COMPONENT(HotelDataController, RegisteredController<HotelDataController>)
public:
    float coinBonus = 400;               // coins of the map's timed bonus
    double timeCountDownGetCoin = 14400; // seconds between two claims of it
    FIELDS(coinBonus, timeCountDownGetCoin)

    std::vector<HotelData> hotelsData; // in the order the built-in folder lists them
    // Every item of every hotel, hotel by hotel. Records live in `hotelsData`; never resized after
    // registration, so the pointers stay good for the run.
    std::vector<RoomData*> roomsData;
    std::vector<IngredientData*> ingredientsData;
    std::vector<MachineData*> machinesData;
    std::vector<TipData*> tipsData;

    // First match, or nullptr.
    HotelData* GetHotelDataById(int chapter);
    RoomData* GetRoomDataById(int id);
    IngredientData* GetIngredientById(int id);
    MachineData* GetMachineDataById(int id);
    TipData* GetTipDataByHotelId(int id);
    // Rooms first, then ingredients, stations, tip stands.
    ItemData* GetItemDataById(int id);
    std::vector<ItemData*> GetAllItem();

    // [item id, recommended level] of the first recommendation for `level` that the player's item
    // hasn't reached yet; nothing when none.
    std::optional<std::pair<int, int>> GetUpgradeProgress(int chapter, int level);
    // The highest level recommended for item `id` up to `level`, at least 1.
    int GetItemRecommendLevel(int id, int chapter, int level);

    // The map's coin bonus: claim stamp per hotel, and seconds until the next claim (<= 0: ready).
    double getTimeStartCountDownBonus(int chapter);
    void SetTimeStartCountDownBonus(int chapter, double timeStamp);
    double getTimeCountDown(int chapter);

    // Reads the hotel texts and rebuilds the lists (registration; tests).
    void LoadTables();

protected:
    void Register() override { LoadTables(); }

private:
    const std::vector<UpgradeRecommend>* Recommends(int chapter);
    std::vector<std::vector<UpgradeRecommend>> recommends_; // parsed, per hotel
};

} // namespace brellow
