/*
 * Sells souvenirs from a limited stock and passes the guests on to check-out. A guest enters
 * through TakeCustomer, is sold to in CompleteWork, and leaves in two steps driven by hooks on the
 * guest: first off the waiting list, later off the line and into pendingCheckOutCustomers, which
 * AfterUpkeep empties one at a time. itemLeft decides whether the assistant's cycle may start, and
 * the crate's job restores it through Refill. After InitMachine the stock is 0, so a refill has to
 * come before the assistant can sell.
 */
#include "simulation/stations/souvenir_stall.h"

#include "engine/core/log.h"
#include "foundation/tables/hotel_data_controller.h"
#include "simulation/floor/floor_state.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/level/floor_services.h"

#include <algorithm>

namespace brellow {
namespace {

void ToCheckOut(CustomerController& guest) {
    if (auto* desk = CustomerFactory::Instance())
        desk->TakeCustomer(guest);
    else
        engine::LogErrorF("{}: no front desk to check out at", guest.GetObject().Path());
}

} // namespace

// --- the stall

SouvenirStall::SouvenirStall() {
    offSet = QUEUE_STEP;
}

void SouvenirStall::TakeCustomer(engine::Object& customer) {
    auto* guest = HandedGuest(customer);
    if (!guest)
        return;
    if (!GetObject().activeInHierarchy()) {
        guest->state = CustomerState::PreCheckOut;
        ToCheckOut(*guest);
        return;
    }
    // The front desk's patience, in an array of the guest's own.
    std::array<float, 3> patience{};
    // Without a front desk all three values stay 0.
    if (auto* desk = CustomerFactory::Instance())
        patience = desk->GetReceiptWaitCommand()->waitTimes;
    // The waiting count is read before the guest is taken: with two already waiting, it heads for
    // place 2, the third from the front. Served guests still standing in the line are not counted,
    // and the upkeep's steering settles the final places.
    line.Take(*guest, glm::vec2(QueuePlace(line.waitingCustomers.size())), *this, target.Get(), patience);
    // The hooks stay with the guest and can fire after the stall has gone, so each tests this
    // reference before using it.
    engine::Ref<SouvenirStall> self(this);
    AppendHook(guest->onWaitTimeOut, [self](engine::Object& c) {
        if (self)
            self->RemoveCustomerFromWaiting(c);
    });
    AppendHook(guest->onCompletedAnimTimeOut, [self](engine::Object& c) {
        if (self)
            self->RemoveCustomerFromQueue(c);
    });
}

void SouvenirStall::TapHandler() {
    // The crate is asked even when the line is empty, so the stall can be restocked before guests
    // come.
    OnSelectAfterOrderMachine();
    if (refiller)
        refiller->OnSelectRefiller();
}

void SouvenirStall::OnSelectAfterOrderMachine() {
    // This looks at the whole line, including guests already served; whether somebody still waits
    // is left to the precheck in CanProcessWork.
    if (line.queueCustomers.empty())
        return;
    QueueTask([this](int id) { return CanProcessWork(id); });
}

bool SouvenirStall::CanProcessWork(int) {
    return itemLeft > 0 && line.HasWaiting();
}

void SouvenirStall::CompleteWork() {
    // Unlike ServeFirstWaiting, this ends the assistant's cycle even when nobody is left to serve.
    EndServing();
    // Kept as it was: the stock is not tested here, so the magic hat sells from an empty stall and
    // leaves the stock below 0 until the next refill.
    if (CustomerController* guest = line.FirstWaiting())
        CompleteTakingCustomer(*guest);
}

void SouvenirStall::CompleteTakingCustomer(CustomerController& guest) {
    // The count and the display drop together: a sale from 6 leaves 5 and hides one unit. No coins
    // are counted here, since the item joins the guest's completed orders.
    itemLeft -= 1;
    HideOneUnit();
    guest.completedOrderIds.push_back(itemId);
    guest.SpawnTargetProp(static_cast<int>(TargetPropKind::Coins));
    guest.PlayAnimation(CustomerController::LIKE, false);
    PlayStationAnimation(SOLD_STATE);
    PlayFloorSound(sellClip);
    // Its first part ends the wait here at once (RemoveCustomerFromWaiting); the guest leaves the line
    // 1333 ms later (RemoveCustomerFromQueue).
    guest.StopWaiting(SERVED_DELAY_MS);
}

void SouvenirStall::RemoveCustomerFromWaiting(engine::Object& customer) {
    line.RemoveWaiting(customer);
}

void SouvenirStall::RemoveCustomerFromQueue(engine::Object& customer) {
    auto* guest = customer.GetComponent<CustomerController>();
    if (guest)
        guest->state = CustomerState::PreCheckOut;
    // The object leaves the line even if it has no guest component; only a real guest goes on to
    // the pending list.
    line.Remove(customer);
    if (guest)
        pendingCheckOutCustomers.emplace_back(guest);
}

void SouvenirStall::AfterUpkeep() {
    if (pendingCheckOutCustomers.empty())
        return;
    // The entry is copied out and erased before the hand-over, so a guest that has gone uses up
    // its turn and cannot block those behind it. Guests leave in the order they finished.
    engine::Ref<CustomerController> next = pendingCheckOutCustomers.front();
    pendingCheckOutCustomers.erase(pendingCheckOutCustomers.begin());
    if (next) // a guest that has gone meanwhile is passed over
        ToCheckOut(*next);
}

void SouvenirStall::Refill(int) {
    // Sets the stock rather than adding to it: 2 left or -1 left both become itemMax, so sales
    // below 0 are not carried over.
    itemLeft = itemMax;
    ShowStock(true);
    PlayStationAnimation(REFILL_STATE);
    PlayFloorSound(refillClip);
}

void SouvenirStall::InitMachine() {
    RouteMachine::InitMachine();
    if (!isMachineUnlocked)
        return;
    itemLeft = 0;
    const MachineData* data = nullptr;
    if (auto* hotels = HotelDataController::Instance())
        data = hotels->GetMachineDataById(id);
    if (data && !data->count.empty()) {
        const int last = static_cast<int>(data->count.size()) - 1;
        // Levels count from 1 and the list from 0. With counts of 4, 6 and 8, level 2 gives 6,
        // level 5 is held at the last entry, 8, and level 0 at the first, 4. With no data, itemMax
        // keeps the value it had.
        itemMax = data->count[static_cast<size_t>(std::clamp(ItemLevel(id) - 1, 0, last))];
    }
    ShowStock(false);
}

void SouvenirStall::ShowStock(bool shown) {
    if (items)
        for (auto& unit : items->children())
            unit->SetActive(shown);
}

void SouvenirStall::HideOneUnit() {
    if (!items)
        return;
    auto& units = items->children();
    // Searches from the last child back, so units vanish in reverse order. When none is left
    // showing, nothing happens, which covers sales below 0.
    for (auto it = units.rbegin(); it != units.rend(); ++it)
        if ((*it)->activeSelf()) {
            (*it)->SetActive(false);
            return;
        }
}

// --- the refill crate

void SouvenirRefillMachine::InitMachine() {
    isWorkDone = true;
    if (indexTag)
        indexTag->GetObject().SetActive(false);
}

void SouvenirRefillMachine::OnSelectRefiller() {
    if (!character)
        return;
    const glm::vec2 stand(target ? target->Position() : GetObject().Position());
    character->AddCommand(std::make_shared<ConditionMoveCommand>(
        stand, [this](int id) { return CharacterHaveItem(id); }, 0, indexTag));
    // The job is queued without a test of its own, so ProcessWork asks again whether the item is
    // in hand.
    character->AddCommand(std::make_shared<WorkCommand>(*this));
}

bool SouvenirRefillMachine::CharacterHaveItem(int) const {
    return character && character->HaveItem(itemId);
}

void SouvenirRefillMachine::Work() {
    if (job_)
        StopRoutine(job_);
    job_ = StartRoutine(ProcessWork());
}

engine::Routine SouvenirRefillMachine::ProcessWork() {
    isWorkDone = false;
    if (CharacterHaveItem(itemId))
        CompleteWork();
    timeRemain = 0;
    // The job lasts until the next frame whether or not anything was refilled, and isWorkDone
    // turns true either way, so the assistant is not held up by a missing item.
    co_await engine::NextFrame();
    isWorkDone = true;
}

void SouvenirRefillMachine::CompleteWork() {
    // The stall is looked up by interface at each job, so any object that offers IRefillMachine
    // can be refilled.
    IRefillMachine* stall = refillMachine ? FindInterface<IRefillMachine>(*refillMachine) : nullptr;
    if (stall)
        stall->Refill(0);
    else
        engine::LogErrorF("{}: has no stall to refill", GetObject().Path());
    if (character)
        character->RemoveItem(itemId);
}

} // namespace brellow
