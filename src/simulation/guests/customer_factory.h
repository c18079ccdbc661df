#pragma once
// The guest spawner and the front desk of a hotel scene (one per scene, a bus subscriber): it brings
// the level's guests in one after another, gives each its look, its record and, for pairs, a
// companion, sends it on its first step, knows which station serves each optional stop of the route,
// runs the two desk lines with their patience, the room highlight of a check-in and the check-out with
// its rising payment items, and takes guests out again.
#include "engine/core/single_instance.h"
#include "foundation/bus/message.h"
#include "foundation/tables/level_data.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/characters/command.h"
#include "simulation/clocks/round_clock_controller.h"
#include "simulation/level/level_parts.h"

#include <memory>
#include <string>
#include <vector>

namespace brellow {

class CustomerController;
class MachineBase;

// What the front desk asks of a guest room.
class IDeskRoom {
public:
    virtual ~IDeskRoom() = default;
    virtual bool IsFree() const = 0;        // room state 0
    virtual bool IsDoubleTable() const = 0; // seats a pair
    virtual void ShowFocusEffect(bool visible) = 0;
};

class CustomerFactory : public engine::SingleInstance<CustomerFactory>,
                        public IMessageHandle,
                        public IGuestSpawner {
    COMPONENT(CustomerFactory, engine::SingleInstance<CustomerFactory>)
public:
    static constexpr float CHECKOUT_WORK_SECONDS = 2; // workTime when created
    static constexpr int CHECKOUT_HOOK_DELAY_MS = 1300;
    static constexpr double ROOM_FOCUS_SECONDS = 2;
    static constexpr int CHECKOUT_REQUEST_PRODUCT = 190;
    static constexpr float LINE_YELLOW = 10, LINE_RED = 8;      // the desk lines' patience
    static constexpr float STATION_YELLOW = 7, STATION_RED = 4; // the route stations'

    // --- scene data
    engine::Ref<AssistantCharacter> clerkCharacter;
    int receiptTableId = 0;
    engine::Ref<engine::Object> spawnPos, disposePos, targetPos, targetOutPos, clerkPos;
    std::vector<engine::Ref<engine::Object>> customerPrefabs; // each with a CustomerController of its look id
    std::string guestCheckInClip, guestCheckOutClip;
    engine::Ref<RoundClockController> workClockNormal, workClockBoost;
    engine::Ref<engine::Object> orderPaymentItemHolder, orderPaymentItemPrefab;
    // The desk's moving parts: the bell dips as its sound rings, the register's drawer slides out while
    // a guest pays.
    engine::Ref<engine::Object> bell, registerDrawer;
    FIELDS(clerkCharacter, receiptTableId, spawnPos, disposePos, targetPos, targetOutPos, clerkPos,
           customerPrefabs, guestCheckInClip, guestCheckOutClip, workClockNormal, workClockBoost,
           orderPaymentItemHolder, orderPaymentItemPrefab, bell, registerDrawer)

    // --- route stations, bound by InitMachines (the station's object; none when the hotel has none)
    engine::Ref<engine::Object> PreOrderMachine, AfterOrderMachine, PreCheckInMachine, AfterCheckOutMachine;

    // --- state
    int totalCompletedCustomer = 0;
    int totalSpawnedCustomer = 0;
    std::vector<engine::Ref<CustomerController>> activeCustomers; // on the floor, in spawn order
    std::vector<engine::Ref<CustomerController>> queueCustomers;  // the check-in line, head first
    std::vector<engine::Ref<CustomerController>> waitingCustomers;
    std::vector<engine::Ref<CustomerController>> queueOutCustomers; // the check-out line
    std::vector<engine::Ref<CustomerController>> waitingOutCustomers;
    std::vector<engine::Ref<CustomerController>> uncheckedCustomer;
    engine::Ref<RoundClockController> workClock;
    bool isRoomEffectActive = false;
    double timeStamp = 0;
    std::vector<engine::Ref<engine::Component>> restRooms; // active rooms (IDeskRoom), rebuilt from the scene
    std::vector<int> customerIds;
    int totalQueueIn = 0, totalQueueOut = 0;
    engine::RoutineId CheckoutCoroutine;
    float workTime = CHECKOUT_WORK_SECONDS;

    const std::vector<engine::Ref<CustomerController>>& ActiveCustomers() const { return activeCustomers; }
    glm::vec3 SpawnPos() const;
    glm::vec3 TargetPos() const;
    // The guest a room tap checks in: the first waiting guest while the rooms are highlighted.
    CustomerController* ActiveCustomer() const;

    // --- the spawner (IGuestSpawner)
    void StartSpawn() override;
    void SpawnCustomers(int total) override;
    int TotalCompletedCustomer() const override { return totalCompletedCustomer; }
    void ResetFactory() override;
    engine::Routine SpawnLoop(int totalCustomers);
    engine::Routine SpawnCustomer(int index);
    // A guest look other than `excludeId`, preferring one nobody on the floor wears; nullptr for none.
    engine::Object* GetRandomCustomerPrefab(int excludeId);
    void InitMachines();
    // The walk out of the hotel (a DisposeCommand always follows it).
    std::shared_ptr<MoveCommand> GetMoveOutCommand();
    void AddCustomerToUnchecked(CustomerController& c);
    void RemoveCustomerFromUnchecked(CustomerController& c);
    void DisposeCustomer(CustomerController& c);

    // --- the front desk
    // Puts a guest on the desk route: the check-in line, or the check-out line by its stage.
    void TakeCustomer(CustomerController& c);
    // The desk patience: green from the receipt table's level, then 10 and 8 seconds.
    std::shared_ptr<WaitCommand> GetReceiptWaitCommand();
    // The receipt table's green seconds: the route stations' patience starts with it too.
    float ReceiptGreenTime() const;
    void AddCustomerToQueue(CustomerController& c);
    void AddCustomerToWaiting(CustomerController& c);
    void RemoveCustomerFromWaiting(CustomerController& c);
    void RemoveCustomerFromQueue(CustomerController& c);
    int GetQueueIndex(const CustomerController& c) const;
    void OnSelectCheckInLine();
    void SetRoomFocusEffect(bool visibility, bool isShow1Customer);
    // A free room tapped that can't take the guest waiting at the desk (not chosen, or chosen more than
    // ROOM_FOCUS_SECONDS ago, or a pair for a single room): the clerk's "no" sounds and that guest
    // hops, so the player sees whom to tap first. Nothing when nobody waits to check in.
    void NudgeCheckIn();
    void OnSelectCheckOutLine();
    OPERATIONS(OnSelectCheckInLine, OnSelectCheckOutLine)
    engine::Routine CheckCompleteOrders();
    void SpawnOrderPaymentItems(int itemId, int index);
    engine::Routine UpdateQueue();
    void ChangeClock();
    void Handle(const Message& message) override;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Subscribe(bool on);
    void HideWorkClocks();
    void RebuildRooms();
    // The most guests that may wait unchecked before spawning holds.
    int QueueLimit(const LevelData& level);
    // Drops the guests that are gone from every list; a waiting list that lost one shows its next
    // head's request.
    void DropGone();
    void SteerLine(const std::vector<engine::Ref<CustomerController>>& line, glm::vec3 head, float step);
    // The head of `line` shows its request once it waits at the head.
    void ShowRequest(const std::vector<engine::Ref<CustomerController>>& line,
                     const std::vector<engine::Ref<CustomerController>>& waiting, int& shown, int productId);
    void Greet(const Message& message, bool unlessCheckingOut);
    void SendToFirstStop(CustomerController& c);
    void HandToAfterCheckOut(CustomerController& c);
    void LeaveHotel(CustomerController& c);
    engine::Object* PrefabOf(int look) const;
    bool HasFreeRoom(bool doubleOnly) const;
    void RingBell();
    void SlideDrawer(bool open);

    engine::Ref<CustomerController> checkoutGuest_; // the guest being checked out
    glm::vec3 bellScale_{1, 1, 1}, drawerClosed_{0, 0, 0};
    engine::RoutineId lineRoutine_;
    bool subscribed_ = false;
    mutable bool reportedNoReceiptTable_ = false;
    bool reportedQueueLimit_ = false, reportedLevel_ = false;
};

} // namespace brellow
