#pragma once
// Every character on the hotel floor (each guest, the assistant and the front-desk clerk) is driven
// by a fixed ring of queued commands. Stations, rooms and the desk push commands into the ring; the
// per-frame loop starts the oldest queued one once the running one reports completion, at most one
// command per frame.
//
// The ring: a slot is free exactly when it holds nothing; queued commands sit from `firstIndex` on,
// wrapping at the ring length; `lastIndex` is the slot after the newest (when the ring is full it
// equals `firstIndex`, whose slot is taken).
#include "foundation/bus/message.h"
#include "simulation/characters/command.h"

#include <memory>
#include <string>
#include <vector>

namespace brellow {

class CharacterBase : public engine::Component, public IMessageHandle {
    COMPONENT(CharacterBase, engine::Component)
public:
    static constexpr const char* IDLE = "Idle";
    static constexpr const char* RUN = "Run";
    static constexpr const char* SIT_LOOP = "SitLoop";

    int id = 0;            // kind of character; for guests the look the spawner matches
    int commandLength = 4; // ring length (the assistant's is commandLength x commandRatio)
    int commandRatio = 1;
    FIELDS(id, commandLength, commandRatio)

    std::vector<std::shared_ptr<Command>> commands; // the ring; an empty slot holds nothing
    int firstIndex = 0;
    int lastIndex = 0;
    // The command being executed; it stays set after it completes until the next pop.
    std::shared_ptr<Command> activeCommand;
    std::string currentAnim;

    virtual bool CanAddCommand() = 0;
    virtual void AddCommand(std::shared_ptr<Command> command) = 0;
    virtual bool CanPopCommand() = 0;
    virtual std::shared_ptr<Command> PopCommand() = 0;
    virtual void PlayAnimation(const std::string& animName, bool isFlip) = 0;

    // The per-frame loop; runs until it is stopped or the character goes.
    engine::Routine PlayerLoop();

    int RingLength() const { return static_cast<int>(commands.size()); }
    bool SlotFree(int index) const;
    // Queued commands, oldest first.
    template <class F>
    void ForEachQueued(F&& f) const;

protected:
    // A new ring of `length` free slots, indices 0.
    void MakeRing(int length);
    // Every slot freed, indices 0; `activeCommand` stays.
    void EmptyRing();
    // Stores `command` at `lastIndex` when that slot is free; false (dropped) when it is taken. Leaves
    // `lastIndex` where it is, so that the subclass can renumber before moving on.
    bool StoreCommand(std::shared_ptr<Command>& command);
    void AdvanceLast();
    // The command at `firstIndex` without freeing it; nullptr for an empty ring.
    const std::shared_ptr<Command>& Oldest() const;
    // Frees the slot at `firstIndex` and moves on; returns what it held.
    std::shared_ptr<Command> TakeOldest();
    // The loop found nothing to run and the last animation is not "Idle": the character's own rule.
    // A guest standing plays "Idle" with its figure drawn at order 1; a seated one keeps its animation
    // and its figure goes to order 0. The assistant and the clerk play "Idle" unless they are greeting.
    virtual void RestWhenIdle() = 0;
    // The running command has completed and nothing is queued behind it: nothing by default.
    virtual void FinishedLastCommand() {}

private:
    bool RunStep();
};

template <class F>
void CharacterBase::ForEachQueued(F&& f) const {
    const int n = RingLength();
    if (n == 0)
        return;
    for (int k = 0, i = firstIndex; k < n; ++k, i = (i + 1) % n) {
        if (!commands[i])
            break;
        f(*commands[i]);
    }
}

} // namespace brellow
