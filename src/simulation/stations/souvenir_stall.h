#pragma once
// The souvenir stall, the stop some guests make between their last order and check-out, and its
// refill crate. The room hands the guest over; at the stall it queues with the front desk's patience
// and the head asks for a souvenir. Each work cycle of the assistant sells one, from a stock that starts
// every level empty: the assistant fills it by bringing the refill item to the crate, which puts the
// stock back to full at once. A sold souvenir joins the guest's completed orders and is billed at
// check-out. Served or out of patience, the guest goes on to the check-out line, one guest a frame.
#include "simulation/stations/route_machine.h"

namespace brellow {

class CustomerController;
class SouvenirRefillMachine;

class SouvenirStall : public RouteMachine, public IAfterOrderMachine, public IRefillMachine {
    COMPONENT(SouvenirStall, RouteMachine)
public:
    static constexpr int NEW_ITEM_MAX = 6;       // the full stock of a stall not yet readied
    static constexpr int SERVED_DELAY_MS = 1333; // the served wait's end
    static constexpr glm::vec3 QUEUE_STEP{-0.5f, 0, 0.01f};
    static constexpr const char* REFILL_STATE = "Refill";
    static constexpr const char* SOLD_STATE = "Completed";

    engine::Ref<engine::Object> items; // one child per unit of stock shown
    engine::Ref<SouvenirRefillMachine> refiller;
    std::string sellClip, refillClip; // a sale rings up; a restock
    FIELDS(items, refiller, sellClip, refillClip)

    std::vector<engine::Ref<CustomerController>> pendingCheckOutCustomers; // done here, for the desk
    int itemMax = NEW_ITEM_MAX;
    int itemLeft = 0; // may fall below 0: the magic hat sells from an empty stall

    SouvenirStall();

    // The room's hand-over after the last order, once per guest, in state AfterOrder. A stall that is
    // not in the scene sends the guest straight on to check-out.
    void TakeCustomer(engine::Object& customer) override;
    // The stock back to full; the argument is not read.
    void Refill(int itemId) override;
    int ItemId() override { return itemId; }

    // The tap: the stall's own task, then the crate's.
    void OnSelectAfterOrderMachine();
    // The walk's precheck and the cycle's start test: stock left and somebody waiting (the id is not read).
    bool CanProcessWork(int id);
    // Sells to the earliest guest handed over (also the magic hat, with or without stock).
    void CompleteWork() override;
    void CompleteTakingCustomer(CustomerController& guest);
    // The guest's wait has ended, served or not.
    void RemoveCustomerFromWaiting(engine::Object& customer);
    // The guest is done here: on to check-out, handed to the desk by the next upkeep steps.
    void RemoveCustomerFromQueue(engine::Object& customer);

    // Readied for the level: an open stall starts with its full stock at its level and none of it in.
    void InitMachine() override;

protected:
    void TapHandler() override;
    bool CanProcessWork() override { return CanProcessWork(0); }
    // One guest done here goes to the check-out line.
    void AfterUpkeep() override;

private:
    void ShowStock(bool shown);
    void HideOneUnit();
};

// The stall's refill point: a job of the assistant with the refill item in hand restocks the stall at
// once and takes the item. No level, no lock, no messages and no tap of its own: the stall's tap queues
// it.
class SouvenirRefillMachine : public MachineBase {
    COMPONENT(SouvenirRefillMachine, MachineBase)
public:
    engine::Ref<engine::Object> refillMachine; // whose IRefillMachine it refills: the stall
    engine::Ref<CommandIndexTag> indexTag;
    int itemId = 0; // the refill item the assistant must bring
    FIELDS(refillMachine, indexTag, itemId)

    void InitMachine() override;
    void Work() override;
    // Restocks the stall and takes the refill item out of the assistant's hands, if it is there.
    void CompleteWork() override;

    // Queues the walk to the crate (only when the refill item is in hand) and the job, without asking
    // whether the ring has room: a command that finds it full is dropped.
    void OnSelectRefiller();
    bool CharacterHaveItem(int id) const;

private:
    engine::Routine ProcessWork();
    engine::RoutineId job_;
};

} // namespace brellow
