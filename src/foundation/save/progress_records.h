#pragma once
// Progress of live features that the player's record keeps: reputation events, daily missions and
// running progress sales.
#include "engine/core/reflect.h"

#include <cstdint>
#include <vector>

namespace brellow {

struct EventProgress {
    int id = 0;
    int progress = 0;  // wins in a row in the event's hotel
    int milestone = 0; // stars earned; never goes down
    std::vector<int> rewardProgress;
    int lifeTime = 0;      // seconds
    double firstSpawn = 0; // time stamp of the start
    bool isDone = false;
    RECORD(EventProgress, id, progress, milestone, rewardProgress, lifeTime, firstSpawn, isDone)
};

enum class MissionType : int32_t { Daily = 0 };

struct MissionProgress {
    int id = 0;
    MissionType type = MissionType::Daily;
    int progress = 0;
    int time = 0; // day of the year on which the day's missions were drawn
    bool isDone = false;
    RECORD(MissionProgress, id, type, progress, time, isDone)
};

struct ProgressSale {
    int iapType = 0;
    int hotel = 0;
    float timeStamp = 0;
    std::vector<int> packs;
    RECORD(ProgressSale, iapType, hotel, timeStamp, packs)
};

} // namespace brellow
