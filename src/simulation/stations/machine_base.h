#pragma once
// Every place on the floor where the assistant does a job is a station: it makes items, hands them
// out, serves guests on their route, or is a room or the receipt table. MachineBase holds what every
// station shares and the three operations the rest of the floor calls on any station; the station
// interfaces let the guest road, the front desk and the take-away point hand guests and items to a
// station without knowing its class.
#include "engine/core/object.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/level/level_parts.h"

#include <vector>

namespace brellow {

// The work state of the stations that keep one.
enum class MachineStates : int { Standby = 0, Working = 1, Completed = 2 };

class MachineBase : public engine::Component, public ILevelStation {
    COMPONENT(MachineBase, engine::Component)
public:
    int id = 0; // the station's item id in the hotel tables and the save
    std::vector<engine::Ref<engine::Object>> arrayTarget; // extra stand points for guests
    engine::Ref<AssistantCharacter> character;            // who works this station
    engine::Ref<engine::Object> target;                   // where the assistant stands to work
    bool isMachineUnlocked = false;
    bool isPlaying = false;
    float workDurationBase = 2; // seconds of one cycle at the station's level, before boosts and bonuses
    float clickTimeStamp = 0;
    float workDuration = 2; // seconds of one cycle after boost, energy buff, pass helper and skin
    // A tutorial's factor on the work time while it runs (1 otherwise); every recount keeps it.
    float tutorialWorkRatio = 1;
    float timeRemain = 0;
    bool isWorkDone = true; // false while a work call of the station is in progress
    FIELDS(id, arrayTarget, character, target)

    // The assistant's work command calls it, then waits until isWorkDone.
    virtual void Work() = 0;
    // Ends the running job early (the magic hat).
    virtual void CompleteWork() = 0;
    // Readies the station for the coming level (each level start and on the way home): the level
    // controller calls it on every station of the scene.
    void InitMachine() override = 0;

    // 0.5 while the level's boosts hold the time machine, else 1.
    static float TimeMultiplier();
    // 2 while they hold the coin doubler, else 1.
    static int CoinMultiplier();
};

// Route stations: the spawner, the rooms and the front desk hand a guest to them.
class IPreCheckInMachine {
public:
    virtual ~IPreCheckInMachine() = default;
    virtual void TakeCustomer(engine::Object& customer) = 0;
};
class IPreOrderMachine {
public:
    virtual ~IPreOrderMachine() = default;
    virtual void TakeCustomer(engine::Object& customer) = 0;
};
class IAfterOrderMachine {
public:
    virtual ~IAfterOrderMachine() = default;
    virtual void TakeCustomer(engine::Object& customer) = 0;
};
class IAfterCheckOutMachine {
public:
    virtual ~IAfterCheckOutMachine() = default;
    virtual void TakeCustomer(engine::Object& customer) = 0;
};

// A station's own line of guests, in queue order (the list itself, not a copy).
class IQueueMachine {
public:
    virtual ~IQueueMachine() = default;
    virtual std::vector<engine::Ref<engine::Object>>& QueueCustomers() = 0;
};

// Stations that take a cook or restock request.
class IRefillMachine {
public:
    virtual ~IRefillMachine() = default;
    virtual void Refill(int payload) = 0;
    virtual int ItemId() = 0;
};

// A production station that the take-away point hands out from.
class ITakeAway {
public:
    virtual ~ITakeAway() = default;
    virtual bool HasFood() = 0;
    virtual int GetItemId() = 0;
    // Puts one ready item into that assistant's hand.
    virtual void OnTakingItem(AssistantCharacter& character) = 0;
};

} // namespace brellow

ENUM_NAMES(brellow::MachineStates, Standby, Working, Completed)
