/*
 * Keeps the assistant at the receipt table for as long as a check-out runs. A tap queues a walk,
 * or an empty command when the assistant is already there; Work then starts a routine that fires
 * workEvent and polls the desk every frame until isWorkDone can be set. At most one such routine
 * is tracked in work_.
 */
#include "simulation/stations/virtual_machine.h"

#include "engine/core/engine.h"
#include "foundation/util/services.h"
#include "simulation/floor/floor_state.h"
#include "simulation/guests/customer_factory.h"

namespace brellow {
namespace {

// With no desk in the scene this is false, so the work ends instead of waiting forever.
bool CheckOutRunning() {
    auto* desk = CustomerFactory::Instance();
    return desk && desk->CheckoutCoroutine;
}

} // namespace

VirtualMachine::VirtualMachine() {
    // The table has no lock: it serves from the first level on.
    isMachineUnlocked = true;
    ignoresMessagesWhileLocked = false;
    listensToDataChange = true;
}

void VirtualMachine::OnSelectReceiptTable() {
    if (!character)
        return;
    // Only x and y count; a difference in depth never causes a walk.
    const glm::vec2 stand(target ? target->Position() : GetObject().Position());
    std::shared_ptr<Command> walk;
    if (glm::distance(glm::vec2(character->GetObject().Position()), stand) < AT_TABLE)
        walk = std::make_shared<NullCommand>();
    else
        walk = std::make_shared<MoveCommand>(stand, indexTag);
    // The empty command is queued too, so a tap made at the table still leads to the work and its
    // event.
    QueueTask(std::move(walk));
}

void VirtualMachine::Work() {
    if (work_)
        StopRoutine(work_);
    work_ = StartRoutine(WorkWhileCheckingOut());
}

engine::Routine VirtualMachine::WorkWhileCheckingOut() {
    isWorkDone = false;
    workEvent.Invoke();
    // The wait comes before the first test, which gives the handlers of workEvent a frame to start
    // a check-out. Testing at once would end the work before it began.
    do {
        co_await engine::NextFrame();
        isWorkDone = !CheckOutRunning();
    } while (!isWorkDone);
}

void VirtualMachine::InitMachine() {
    isWorkDone = true;
    if (indexTag)
        indexTag->GetObject().SetActive(false);
    if (work_)
        StopRoutine(work_);
    work_ = {};
    ShowLevelLook();
}

void VirtualMachine::ShowLevelLook() {
    if (!levelLooks.empty())
        brellow::ShowLevelLook(levelLooks, ItemLevel(id));
}

void VirtualMachine::Handle(const Message& message) {
    switch (message.type) {
    case KivMessageType::OnGameStart:
        isPlaying = true;
        if (auto* prefs = Services().preferences;
            prefs && prefs->GetInt(UpgradeKey(), -1) == UPGRADE_POP_ARMED)
            StartRoutine(PopAfterDelay());
        break;
    case KivMessageType::OnGameEnd: isPlaying = false; break;
    case KivMessageType::OnDataChange: ShowLevelLook(); break;
    default: break;
    }
}

void VirtualMachine::OnEnable() {
    PatternMachine::OnEnable();
    // A routine cut off by disabling would leave this false, and the table would look busy for
    // good.
    isWorkDone = true;
}

void VirtualMachine::OnDisable() {
    work_ = {};
    PatternMachine::OnDisable();
}

} // namespace brellow
