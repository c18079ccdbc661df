#pragma once
// One level's design record: its objective, clock, guests and orders.
#include "engine/core/reflect.h"

#include <string>
#include <vector>

namespace brellow {

enum class ObjectiveKind : int { Coins = 0, Likes = 1, HappyGuests = 2, RequestedRooms = 3 };
enum class LevelCondition : int { NoGuestLeaves = 0, NoItemThrown = 1, NoGuestUnserved = 2 };

// One guest of a level, in spawning order.
struct CustomerData {
    float appearDelay = 5; // seconds after the previous guest (the first: after spawning starts)
    int roomId = 0;        // the room asked for; its request shows product roomId + follow
    int follow = 0;        // 1: comes with a companion and needs a double table
    int preOrder = 0;      // > 0: visits the pre-order station after taking the room
    int totalOrder = 0;    // orders at the room
    int postOrder = 0;     // > 0: visits the after-check-out station
    int preCheckIn = 0;    // != 0: visits the pre-check-in station before the desk
    int preCheckOut = 0;   // > 0: visits the after-order station before the check-out line
    RECORD(CustomerData, appearDelay, roomId, follow, preOrder, totalOrder, postOrder, preCheckIn,
           preCheckOut)
};

// One order group: item ids handed out one by one.
struct OrderData {
    std::vector<int> orderIds;
    RECORD(OrderData, orderIds)
};

struct LevelData {
    int objectiveId = 0; // an ObjectiveKind
    int chapter = 0;     // hotel number, from 1
    int id = 0;          // level number in the hotel, from 1
    int difficulty = 0;  // index of the difficulty artwork
    int limitTime = 0;   // seconds of game time
    int objective = 0;   // amount to reach
    int maxQueueCount = 4;
    std::string suffix;
    std::vector<int> conditions; // LevelCondition values
    std::vector<CustomerData> customers;
    float orderInterval = 0; // seconds between one order group's last order and the next group
    std::vector<OrderData> orders;
    RECORD(LevelData, objectiveId, chapter, id, difficulty, limitTime, objective, maxQueueCount, suffix,
           conditions, customers, orderInterval, orders)
};

} // namespace brellow
