#pragma once
// What the stations on the guests' route share beyond the station pattern: a line of guests (the
// GuestQueue) with its upkeep from level start to level end, and their work cycle. The cycle differs
// from the pattern's: no work state and no failure feedback (a cycle that can't start just ends), the
// work clock shows its progress on face 1, and a cycle of no time (the energy buff) ends inside the
// Work() call. Each station says who may be served, how a head is announced or let through, and what
// serving does (CompleteWork).
#include "simulation/stations/guest_queue.h"
#include "simulation/stations/pattern_machine.h"

namespace brellow {

class RouteMachine : public PatternMachine, public IQueueMachine {
    COMPONENT(RouteMachine, PatternMachine)
public:
    static constexpr int PROGRESS_FACE = 1; // the work clock's face that shows a cycle

    int itemId = 0;                          // the request shown over the head guest
    engine::Ref<engine::Object> queueTarget; // place 0 of the line
    std::string workClip;                    // the station's sound as a cycle starts
    FIELDS(itemId, queueTarget, workClip)

    GuestQueue line;
    glm::vec3 offSet{0, 0, 0}; // from one place of the line to the next; each station sets its own

    // The look follows the item's level: the station's animation takes the level as its skin.
    RouteMachine();

    std::vector<engine::Ref<engine::Object>>& QueueCustomers() override { return line.queueCustomers; }
    // Place k of the line.
    glm::vec3 QueuePlace(size_t k) const;

    // The route cycle: when it may start, the assistant plays "Work" for workDuration seconds, the clock
    // fills on face 1, then the clock hides and CompleteWork serves.
    void Work() override;
    // The pattern's initialisation, the running cycle stopped, and the open station in its level's look.
    void InitMachine() override;
    void OnDisable() override;
    // The walk's precheck: somebody waits (the id is not read).
    bool HasWaitingCustomer(int id) const;

protected:
    // The guest component of what the road hands to the station; nullptr, logged, for anything else.
    CustomerController* HandedGuest(engine::Object& customer);
    // A tap sends the assistant here when somebody waits.
    void TapHandler() override;
    // Serving ends the assistant's cycle: an assistant still at work turns idle and the clock is spent.
    void EndServing();
    // The earliest guest handed over, off the waiting list with its wait ending `servedDelayMs` later,
    // and the cycle ended; nullptr, with nothing done, when nobody waits.
    CustomerController* ServeFirstWaiting(int servedDelayMs);
    // The item's value goes into the coins of the level the guest came in (a level that has ended
    // takes nothing) and shows over the guest.
    void PayForItem(CustomerController& guest);
    // Whether a cycle may start; by default, somebody waits to be served.
    virtual bool CanProcessWork() { return line.HasWaiting(); }

    // The line's upkeep, once a frame from OnGameStart to OnGameEnd. By default: the gone heads are
    // dropped where `dropsGoneHeads` says so, every guest is steered to its place, and a head standing
    // at place 0 that HeadReady accepts is let through (PassHead) or, when the line changed, announced
    // (BeforeAnnounce, then the announcement). AfterUpkeep runs in every step that announced nobody.
    virtual engine::Routine UpdateQueue();
    virtual bool HeadReady(const CustomerController& head) const { return true; }
    virtual bool PassHead(CustomerController& head) { return false; }
    virtual void BeforeAnnounce(CustomerController& head) {}
    virtual void AfterUpkeep() {}
    bool dropsGoneHeads = false;

    // Level start: the upkeep starts. Level end: every routine of the station stops (its real-time
    // continuations go on), the work clock hides and the line empties.
    void OnLevelStart() override;
    void OnLevelEnd() override;
    // The route cycle has no refusal.
    std::optional<Refusal> CheckJob() override { return std::nullopt; }
    // The station's own animation, if any, while a cycle runs: "Work", then "Idle"; its sound as it
    // starts.
    virtual void ShowWorking(bool working);

private:
    engine::Routine CountDown();
    void EndCycle();
    engine::RoutineId cycle_;
};

} // namespace brellow
