#pragma once
// A guest room (in some hotels a table): the station where a checked-in guest sits down, places its
// orders one after another, each with its own patience clock, and is served by the assistant. Once
// the guest has gone the room is dirty until the assistant cleans it with the housekeeping cart's
// item. The player gives a room to the guest at the head of the check-in line by tapping it while the
// front desk highlights the rooms.
//
// The whole stay runs as timed routines of the room, which the level's end stops. Everything a stay
// adds to the level's tallies carries the ticket of the level its wait began in, so a stay cut short
// counts nowhere, and the next level starts with the room clean, free and knowing no guest.
#include "engine/render/color.h"
#include "simulation/characters/command.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/level/game_controller.h"
#include "simulation/stations/pattern_machine.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace brellow {

class CustomerController;

enum class RoomState : int {
    Idle = 0,     // free and clean
    Occupied = 1, // a guest has taken it
    Dirt = 2,     // left by a guest, waiting to be cleaned
};

// The green phase of a room order: the room's own seconds at its level, the pass helper's and the
// skin's, summed as whole seconds.
float OrderGreenSeconds(int roomSeconds, int helperSeconds, int skinSeconds);

class RestRoom : public PatternMachine, public IOrderRoom, public IDeskRoom {
    COMPONENT(RestRoom, PatternMachine)
public:
    static constexpr float ORDER_YELLOW = 7, ORDER_RED = 4; // seconds after the green phase
    static constexpr double CHECK_IN_PAUSE = 0.15;          // real seconds from the tap to the walk
    static constexpr double SETTLE_SECONDS = 1;             // seated before the first order, after the last
    static constexpr double ORDER_SHOW_DELAY = 0.1;
    static constexpr double READ_SECONDS = 1;
    static constexpr float ORDER_MESSAGE_DELAY = 0.5f;
    static constexpr double LIKED_PAUSE = 1.2; // before eating what came while it still liked the wait
    static constexpr double MAD_PAUSE = 0.66;
    static constexpr double AFTER_ORDER_PAUSE = 3;
    static constexpr float SERVE_FAIL_HOLD = 0.5f;
    static constexpr float EFFECT_RISE = 0.75f; // the cleaning effects sit this high over the room
    static constexpr float TIDY_DEPTH = 0.1f;   // the magic hat's tidy effect, this much further back
    static constexpr float PROP_DEPTH = 0.05f;  // the order's picture, this much in front of its clock
    static constexpr float TIDY_SECONDS = 2;
    static constexpr float GUEST_SEATED_YAW = 180; // the guest faces +x at its seat, its companion -x
    static constexpr int COMPANION_SITTING_ORDER = 0, COMPANION_STANDING_ORDER = 0;
    // Mission progress the room reports.
    static constexpr int MISSION_ROOM_ASKED_FOR = 4, MISSION_SERVED_RED = 6, MISSION_FOOD = 12,
                         MISSION_DRINK = 13;

    bool isDoubleTable = false; // seats a pair guest
    int cleanRoomId = 0;        // the housekeeping cart's machine record: its level sets the cleaning time
    int cleanItemId = 0;        // what the assistant must carry to clean
    engine::Ref<engine::Object> clock;       // the order's patience clock over the room
    engine::Ref<engine::Object> arrowEffect; // over a free room while the rooms are highlighted
    engine::Ref<engine::Object> trash;       // the dirty look
    engine::Ref<engine::Object> cleanEffectPrefab, tidyEffectPrefab;
    engine::Ref<engine::Object> bookedSign; // from the room's assignment until the guest has sat down
    engine::Ref<engine::Object> fxBorder;   // the highlight; its sprites take the tint
    std::string takeRoomClip;
    engine::Color idleColor, busyColor; // the highlight of a free room and of any other
    FIELDS(isDoubleTable, cleanRoomId, cleanItemId, clock, arrowEffect, trash, cleanEffectPrefab,
           tidyEffectPrefab, bookedSign, fxBorder, takeRoomClip, idleColor, busyColor)

    RoomState state = RoomState::Idle; // the room's own state; the cleaning cycle keeps the pattern's
    float timeWaitEslapse = 0;         // game seconds waited in the current order
    engine::Ref<engine::Object> currentCustomer;
    std::array<float, 3> waitTimes{0, 0, 0}; // the current order's green, yellow and red seconds
    int currentOrderIndex = 0;
    int currentActiveOrder = -1;              // the item the guest waits for; -1 when none
    std::vector<bool> ordersRecord;           // per order of the guest: served
    engine::Ref<engine::Object> activeProp;   // the order's picture over the room
    engine::Ref<engine::Object> activeEffect; // the cleaning effect while cleaning
    bool ShouldTimeRed = false;               // the next order starts at the beginning of red (the tutorial)

    RestRoom();

    // --- the station
    void Work() override;
    // The magic hat: a dirty room is clean at once.
    void CompleteWork() override;
    void InitMachine() override;
    void Handle(const Message& message) override;

    // --- the stay
    // The player's tap on the room.
    void OnSelectRoom();
    OPERATIONS(OnSelectRoom)
    // Gives the room to `customer`, walks it (and its companion) to the seats and seats it.
    engine::Routine CustomerTakeRoom(engine::Ref<engine::Object> customer);
    // Starts the orders of the current guest (the order command on arrival; the tutorial fast).
    void DoOrders(bool fastForward) override;
    void SetCurrentCustomer(engine::Object* customer) override { currentCustomer = customer; }
    void MakeRoomDirty();
    void SetWaitingRed();
    // The walk's check: the assistant holds `itemId`.
    bool AssistantHaveItem(int itemId);
    // The total wait of the current order.
    float TotalWait() const { return waitTimes[0] + waitTimes[1] + waitTimes[2]; }
    CustomerController* CurrentGuest() const;

    // --- what the front desk asks (IDeskRoom)
    bool IsFree() const override { return state == RoomState::Idle && isMachineUnlocked; }
    bool IsDoubleTable() const override { return isDoubleTable; }
    void ShowFocusEffect(bool visibility) override;

protected:
    void TapHandler() override { OnSelectRoom(); }
    // The cleaning cycle's precondition: the assistant carries the cleaning item.
    std::optional<Refusal> CheckJob() override;
    void BeginCycle() override;
    void ShowProgress(float fill) override;
    void DeliverResult() override;

private:
    engine::Routine IterateOrders(bool fastForward);
    engine::Routine Order(bool fastForward);
    void Serve();
    void HandOn(CustomerController& guest);
    void SeatCompanion(CustomerController& guest);
    void OnLevelEnded();
    void EndStay(bool seated);
    void HideFocus();
    void HideOrder();
    float CleaningTime() const;
    float GreenSeconds() const;
    void Unlock();

    LevelTicket orderTicket_; // the level the current order's wait began in
    bool reportedMissingData_ = false;
};

} // namespace brellow

ENUM_NAMES(brellow::RoomState, Idle, Occupied, Dirt)
