/*
 * Carries out the commands of a character's ring: Execute starts the work on the actor, and
 * IsCompleted is then polled until it answers true, and again on later frames while the command
 * stays active. The walks hand a destination to the navigation agent and compare distances; waits,
 * orders and jobs are passed on to the guest, room or station. Where a needed component or partner
 * is lacking, the command counts as completed, so that the ring is not held up.
 */
#include "simulation/characters/command.h"

#include "engine/core/engine.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/floor/floor_links.h"
#include "simulation/stations/machine_base.h"

namespace brellow {
namespace {

float DistanceToDestination(const engine::Object& actor, const engine::NavAgent& agent) {
    // Measured to the agent's destination, not to the command's target: if no walkable point was
    // found, the old destination decides when the walk ends.
    return glm::distance(glm::vec2(actor.Position()), agent.destination());
}

void PlayOn(engine::Object& actor, const char* anim, bool isFlip = false) {
    if (auto* character = actor.GetComponent<CharacterBase>())
        character->PlayAnimation(anim, isFlip);
}

// The walk shared by MoveCommand and ConditionMoveCommand: the nearest walkable point within 4 of
// `target` becomes the destination; without one the agent keeps its old destination.
void WalkTowards(engine::Object& actor, engine::NavAgent& agent, glm::vec2& target) {
    if (auto* surface = engine::NavSurface::Current())
        if (auto point = surface->mesh().SamplePosition(target, WALKABLE_SEARCH_RADIUS)) {
            target = *point;
            agent.SetDestination(*point);
        }
    // A walk that starts within 0.2 of its destination plays no run animation, since it is about
    // to complete.
    if (DistanceToDestination(actor, agent) > ARRIVE_DISTANCE)
        PlayOn(actor, CharacterBase::RUN);
}

} // namespace

// --- MoveCommand

MoveCommand::MoveCommand(glm::vec2 p, engine::Ref<CommandIndexTag> t) : target(p) {
    name = "Move";
    tag = t;
}

MoveCommand::MoveCommand(glm::vec2 p, std::function<void(engine::Object&)> start)
    : target(p), onStartMoving(std::move(start)) {
    name = "Move";
}

MoveCommand::MoveCommand(glm::vec2 p, std::function<void()> complete)
    : target(p), onComplete(std::move(complete)) {
    name = "Move";
}

void MoveCommand::Execute(engine::Object& a) {
    actor = &a;
    // Called before the agent is looked up, so it runs for an actor without one too.
    if (onStartMoving)
        onStartMoving(a);
    navAgent = a.GetComponent<engine::NavAgent>();
    if (!navAgent)
        return;
    if (auto* customer = FindInterface<ICommandCustomer>(a))
        customer->FollowCompanion();
    WalkTowards(a, *navAgent, target);
}

bool MoveCommand::IsCompleted() {
    // An actor without an agent can't walk; the command ends at its first poll and still reports
    // to onComplete.
    if (!navAgent || !actor) {
        if (onComplete)
            std::exchange(onComplete, nullptr)();
        return true;
    }
    if (DistanceToDestination(*actor, *navAgent) >= ARRIVE_DISTANCE)
        return false;
    // The callback is emptied before it is called, because a completed command is polled again
    // while it stays active; this way it runs once.
    if (onComplete)
        std::exchange(onComplete, nullptr)();
    return true;
}

// --- MoveToQueueCommand

MoveToQueueCommand::MoveToQueueCommand(glm::vec2 p) : target(p) {
    name = "MoveToQueue";
}

void MoveToQueueCommand::Execute(engine::Object& a) {
    actor = &a;
    // No search for a walkable point here: the place in line is passed on exactly as given, and
    // the run animation starts whatever the distance.
    if (auto* agent = a.GetComponent<engine::NavAgent>())
        agent->SetDestination(target);
    PlayOn(a, CharacterBase::RUN);
    Links().AddCustomerToQueue(a);
}

bool MoveToQueueCommand::IsCompleted() {
    auto* agent = actor ? actor->GetComponent<engine::NavAgent>() : nullptr;
    return !agent || DistanceToDestination(*actor, *agent) < QUEUE_ARRIVE_DISTANCE;
}

// --- ConditionMoveCommand

ConditionMoveCommand::ConditionMoveCommand(glm::vec2 p, PrecheckDelegate check, int payload,
                                           engine::Ref<CommandIndexTag> t)
    : target(p), precheckDelegate(std::move(check)), payLoad(payload) {
    name = "ConditionMove";
    tag = t;
}

void ConditionMoveCommand::Execute(engine::Object& a) {
    actor = &a;
    // canProcess starts false and only the check can set it, so without a check the walk is
    // skipped and the command completes at its first poll.
    if (precheckDelegate)
        canProcess = precheckDelegate(payLoad);
    if (!canProcess)
        return;
    navAgent = a.GetComponent<engine::NavAgent>();
    if (navAgent)
        WalkTowards(a, *navAgent, target);
}

bool ConditionMoveCommand::IsCompleted() {
    if (!canProcess || !navAgent || !actor)
        return true;
    return DistanceToDestination(*actor, *navAgent) < ARRIVE_DISTANCE;
}

// --- OrderCommand

OrderCommand::OrderCommand(engine::Object& room) : restRoom(&room) {
    name = "Order";
}

void OrderCommand::Execute(engine::Object& a) {
    actor = &a;
    if (!restRoom)
        return;
    if (auto* room = FindInterface<IOrderRoom>(*restRoom)) {
        // The guest is set first, so that the room has it when DoOrders runs.
        room->SetCurrentCustomer(&a);
        room->DoOrders(false);
    }
}

// --- WaitCommand

WaitCommand::WaitCommand(engine::Object* t, std::array<float, 3> times) : waitTimes(times), target(t) {
    name = "Wait";
}

void WaitCommand::Execute(engine::Object& a) {
    actor = &a;
    auto* customer = FindInterface<ICommandCustomer>(a);
    if (!customer)
        return;
    customer->StartWait(target.Get(), waitTimes);
    PlayOn(a, CharacterBase::IDLE);
}

bool WaitCommand::IsCompleted() {
    auto* customer = actor ? FindInterface<ICommandCustomer>(*actor) : nullptr;
    return !customer || customer->IsWaitDone();
}

// --- WaitConditionCommand

WaitConditionCommand::WaitConditionCommand(CharacterBase& customer) : customerController(&customer) {
    name = "WaitCondition";
    // Cleared when the command is made, not when its turn comes: a release that arrives while the
    // command is still queued counts, and the wait then ends at its first poll.
    if (auto* c = FindInterface<ICommandCustomer>(customer.GetObject()))
        c->SetConditionWait(false);
}

bool WaitConditionCommand::IsCompleted() {
    if (!customerController)
        return true;
    auto* c = FindInterface<ICommandCustomer>(customerController->GetObject());
    return !c || c->ConditionWait();
}

// --- WorkCommand

WorkCommand::WorkCommand(MachineBase& m) : machine(&m) {
    name = "Work";
}

WorkCommand::WorkCommand(MachineBase& m, AssistantCharacter& a) : machine(&m), actor(&a) {
    name = "Work";
}

void WorkCommand::Execute(engine::Object&) {
    if (machine)
        machine->Work();
}

bool WorkCommand::IsCompleted() {
    // With no station to ask, the job counts as done; otherwise the answer is a flag on the
    // station itself, not on this command.
    return !machine || machine->isWorkDone;
}

// --- AnimateCommand

AnimateCommand::AnimateCommand(std::string a, bool flip) : anim(std::move(a)), isFlip(flip) {
    name = "Animate";
}

void AnimateCommand::Execute(engine::Object& a) {
    actor = &a;
    if (auto* character = a.GetComponent<CharacterBase>())
        character->PlayAnimation(anim, isFlip);
    timeStamp = engine::Engine::Get().time().time;
}

// --- DisposeCommand

void DisposeCommand::Execute(engine::Object& a) {
    engine::Engine::Get().Destroy(&a);
}

// --- AddToQueueCommand

AddToQueueCommand::AddToQueueCommand(IQueueMachine& queue)
    : queueMachine(&queue), queueOwner(dynamic_cast<engine::Component*>(&queue)) {}

void AddToQueueCommand::Execute(engine::Object& a) {
    // queueMachine is a plain pointer, so it is used only while queueOwner, the same station held
    // as a component, is set. A queue that is no component leaves queueOwner empty and takes no
    // guest, yet the command still completes.
    if (queueOwner)
        queueMachine->QueueCustomers().push_back(&a);
    isCompleted = true;
}

} // namespace brellow
