#pragma once
// The level records: parsed once and cached, the next level to play from the levels done per hotel,
// and the choices the lobby, the level and the result screens hand to each other.
#include "foundation/tables/boost_type.h"
#include "foundation/tables/level_data.h"
#include "foundation/util/registered_controller.h"

#include <map>
#include <memory>
#include <string>

namespace brellow {

struct HotelData;

// What makes a level unplayable ("" when fine): a number that doesn't match where it is filed, an
// unknown objective or condition, no time, no guests, an order group without items, or a guest
// asking for a room the hotel lacks (`hotel` may be nullptr when the hotel isn't known).
std::string CheckLevel(const LevelData& level, int chapter, int number, const HotelData* hotel);

class LevelDataController : public RegisteredController<LevelDataController> {
    COMPONENT(LevelDataController, RegisteredController<LevelDataController>)
public:
    // Levels of each hotel, index 0 for hotel 1. Left empty, it is counted from the built-in levels.
    std::vector<int> maxLevels;
    FIELDS(maxLevels)

    LevelData* latestPassLevel = nullptr; // the level just won
    LevelData* currentLevel = nullptr;    // the level the play button starts
    int totalCoinGain = 0;                // coins of the level just finished; -9 after a loss
    std::vector<BoostType> boosts;        // picked for the next level

    // The cache, by "level_{hotel}_{level}". Records stay put for the run: callers may keep them.
    std::map<std::string, std::unique_ptr<LevelData>> levelDatas;

    // Caches every remote value whose key contains "level_" and that the game can play.
    void UpdateRemoteConfig();
    // The cached record, else the built-in one (then cached); nullptr when there is none.
    LevelData* GetLevelData(int chapter, int level);
    void InitCurrentLevel() { currentLevel = GetLatestLevel(); }
    // The next level to play.
    LevelData* GetLatestLevel();
    // The last level of the last hotel.
    LevelData* GetMaxLevelData();
    int GetLatestLevelDoneByHotel(int hotelId);
    int GetTotalHotelLevels(int hotelId) const;
    int GetCurrentTotalPassedLevel();
    // The next level of that hotel, or its last when it is complete.
    LevelData* GetLatestLevelByHotel(int hotelId);
    LevelData* GetNextIncompletedLevel(int hotelId, bool isCompletedHotel);
    // The hotel's done count has reached its requirement: the next hotel may open.
    bool IsReadyToChangeWorld(int chapter);
    bool IsLevelCompleted(int chapter, int level);
    bool IsLevelCompleted(const LevelData& level) { return IsLevelCompleted(level.chapter, level.id); }

    static std::string Key(int chapter, int level);

protected:
    void Register() override;

private:
    int Done(int hotelId);
    // Hotels that can be played: from the first, up to the last one whose levels exist. A hotel whose
    // record is in the tables before its levels are shows on the map but opens nothing yet.
    int PlayableHotels() const;
    int Requirement(int hotelId) const;
    void CountBuiltInLevels();
};

} // namespace brellow
