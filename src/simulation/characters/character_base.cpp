/*
 * Runs a character's commands one at a time from a ring of slots: PlayerLoop calls RunStep once a
 * frame, which waits for the running command, pops the next one or lets the character rest.
 * Storing writes at `lastIndex` and taking reads at `firstIndex`; an empty pointer marks a free
 * slot, so no count is kept.
 */
#include "simulation/characters/character_base.h"

#include "engine/core/engine.h"

namespace brellow {

bool CharacterBase::SlotFree(int index) const {
    return index >= 0 && index < RingLength() && !commands[index];
}

void CharacterBase::MakeRing(int length) {
    commands.assign(static_cast<size_t>(std::max(length, 0)), nullptr);
    firstIndex = 0;
    lastIndex = 0;
}

void CharacterBase::EmptyRing() {
    for (auto& slot : commands)
        slot.reset();
    firstIndex = 0;
    lastIndex = 0;
}

bool CharacterBase::StoreCommand(std::shared_ptr<Command>& command) {
    if (!command || !SlotFree(lastIndex))
        return false;
    // The move happens only on success; on false the caller's pointer is left as it was.
    commands[lastIndex] = std::move(command);
    return true;
}

void CharacterBase::AdvanceLast() {
    // Needs a ring of at least one slot, as the remainder divides by its length; with 4 slots,
    // index 3 wraps to 0.
    lastIndex = (lastIndex + 1) % RingLength();
}

const std::shared_ptr<Command>& CharacterBase::Oldest() const {
    static const std::shared_ptr<Command> none;
    return RingLength() == 0 ? none : commands[firstIndex];
}

std::shared_ptr<Command> CharacterBase::TakeOldest() {
    if (RingLength() == 0 || !commands[firstIndex])
        return nullptr;
    auto command = std::move(commands[firstIndex]);
    firstIndex = (firstIndex + 1) % RingLength();
    return command;
}

engine::Routine CharacterBase::PlayerLoop() {
    for (;;) {
        RunStep();
        co_await engine::NextFrame();
    }
}

bool CharacterBase::RunStep() {
    if (auto running = activeCommand) {
        // A command that fails to answer counts as completed, so that the ring goes on.
        bool completed = true;
        engine::Engine::Guard(this, "command", [&] { completed = running->IsCompleted(); });
        if (!completed)
            return false;
        // activeCommand stays set after completion, so while nothing can be popped this is reached
        // again on each frame, not once per command.
        if (!CanPopCommand())
            FinishedLastCommand();
    }
    if (CanPopCommand()) {
        activeCommand = PopCommand();
        // The local copy keeps the command alive even if its own work empties the ring.
        if (auto started = activeCommand)
            engine::Engine::Guard(this, "command", [&] { started->Execute(GetObject()); });
        return true;
    }
    if (currentAnim != IDLE)
        RestWhenIdle();
    return false;
}

} // namespace brellow
