#pragma once
// The commands a character's ring runs one after another, and what the guests' commands ask of a
// guest and of a room. A command is a plain object made by whoever queues it and never reused: the
// ring owns it from AddCommand until PopCommand, then it stays the character's activeCommand until the
// next pop.
#include "engine/core/object.h"
#include "engine/nav/navigation.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace brellow {

class AssistantCharacter;
class CharacterBase;
class CommandIndexTag;
class IQueueMachine;
class MachineBase;

// A station's own check, run when the assistant's walk to it starts, with the station's payload.
using PrecheckDelegate = std::function<bool(int id)>;

// What the wait commands ask of a guest; the guest character implements it.
class ICommandCustomer {
public:
    virtual ~ICommandCustomer() = default;
    // `target` = the transform to face; then DoWait(waitTimes).
    virtual void StartWait(engine::Object* target, const std::array<float, 3>& waitTimes) = 0;
    virtual bool IsWaitDone() = 0;
    // Released by the taxi.
    virtual bool ConditionWait() const = 0;
    virtual void SetConditionWait(bool value) = 0;
    // A pair guest's companion follows it (FollowerState.Follow); nothing without one.
    virtual void FollowCompanion() = 0;
};

// What the order command asks of a guest room (RestRoom).
class IOrderRoom {
public:
    virtual ~IOrderRoom() = default;
    virtual void SetCurrentCustomer(engine::Object* customer) = 0;
    virtual void DoOrders(bool isTutorial) = 0;
};

// The first component of `object` that implements I, or nullptr.
template <class I>
I* FindInterface(const engine::Object& object) {
    for (auto& c : object.components())
        if (!c->destroyQueued())
            if (auto* i = dynamic_cast<I*>(c.get()))
                return i;
    return nullptr;
}

class Command {
public:
    virtual ~Command() = default;
    std::string name;
    engine::Ref<CommandIndexTag> tag; // the label of the station this command leads the assistant to
    virtual void Execute(engine::Object& actor) = 0;
    virtual bool IsCompleted() = 0;
};

// Distances on the floor: between the actor and its agent's destination, z ignored.
inline constexpr float ARRIVE_DISTANCE = 0.2f;
inline constexpr float QUEUE_ARRIVE_DISTANCE = 0.1f;
inline constexpr float WALKABLE_SEARCH_RADIUS = 4.0f;

// Walks to the nearest walkable point within 4 of `target`.
class MoveCommand : public Command {
public:
    MoveCommand(glm::vec2 target, engine::Ref<CommandIndexTag> tag = {});
    MoveCommand(glm::vec2 target, std::function<void(engine::Object& actor)> onStartMoving);
    MoveCommand(glm::vec2 target, std::function<void()> onComplete);
    glm::vec2 target;
    engine::Ref<engine::Object> actor;
    std::function<void(engine::Object&)> onStartMoving;
    engine::Ref<engine::NavAgent> navAgent;
    std::function<void()> onComplete;
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override;
};

// Walks straight to a place in a line and joins the guest spawner's queue.
class MoveToQueueCommand : public Command {
public:
    explicit MoveToQueueCommand(glm::vec2 target);
    glm::vec2 target;
    engine::Ref<engine::Object> actor;
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override;
};

// A station's walk: only when its check agrees; otherwise it ends at once where the actor stands.
class ConditionMoveCommand : public Command {
public:
    ConditionMoveCommand(glm::vec2 target, PrecheckDelegate precheckDelegate, int payLoad,
                         engine::Ref<CommandIndexTag> tag);
    glm::vec2 target;
    engine::Ref<engine::Object> actor;
    PrecheckDelegate precheckDelegate;
    int payLoad = 0;
    bool canProcess = false;
    engine::Ref<engine::NavAgent> navAgent;
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override;
};

// Seats the guest at its room, which starts taking its orders.
class OrderCommand : public Command {
public:
    explicit OrderCommand(engine::Object& room);
    engine::Ref<engine::Object> restRoom;
    engine::Ref<engine::Object> actor;
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override { return true; }
};

// A guest's patience wait, facing `target`.
class WaitCommand : public Command {
public:
    WaitCommand(engine::Object* target, std::array<float, 3> waitTimes);
    std::array<float, 3> waitTimes;
    engine::Ref<engine::Object> actor;
    engine::Ref<engine::Object> target;
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override;
};

// Holds a guest until the taxi releases it.
class WaitConditionCommand : public Command {
public:
    // Sets the guest's conditionWait to false.
    explicit WaitConditionCommand(CharacterBase& customerController);
    engine::Ref<CharacterBase> customerController;
    void Execute(engine::Object&) override {}
    bool IsCompleted() override;
};

// The assistant's job at a station: Work(), then waiting for isWorkDone.
class WorkCommand : public Command {
public:
    explicit WorkCommand(MachineBase& machine);
    WorkCommand(MachineBase& machine, AssistantCharacter& actor);
    engine::Ref<MachineBase> machine;
    engine::Ref<AssistantCharacter> actor;
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override;
};

// Plays an animation on the character.
class AnimateCommand : public Command {
public:
    AnimateCommand(std::string anim, bool isFlip);
    std::string anim;
    double timeStamp = 0; // game time of execution
    float clipLength = 0;
    engine::Ref<engine::Object> actor;
    bool isFlip = false;
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override { return true; }
};

// Destroys the character.
class DisposeCommand : public Command {
public:
    DisposeCommand() { name = "Dispose"; }
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override { return true; }
};

// Does nothing; it only takes its frame.
class NullCommand : public Command {
public:
    void Execute(engine::Object&) override { name = "Null"; }
    bool IsCompleted() override { return true; }
};

// Puts the guest at the end of a station's queue.
class AddToQueueCommand : public Command {
public:
    explicit AddToQueueCommand(IQueueMachine& queueMachine);
    IQueueMachine* queueMachine = nullptr;
    engine::Ref<engine::Component> queueOwner; // the station behind `queueMachine`
    bool isCompleted = false;
    void Execute(engine::Object& actor) override;
    bool IsCompleted() override { return isCompleted; }
};

} // namespace brellow
