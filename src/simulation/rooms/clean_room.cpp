/*
 * Hands out the cart's item in one call: a tap queues the assistant's walk, and Work then spawns
 * the item into its hand or leaves a full-handed assistant to the base class.
 */
#include "simulation/rooms/clean_room.h"

#include "simulation/floor/floor_links.h"

namespace brellow {

void CleanRoom::OnSelectRoom() {
    QueueTask([this](int id) { return CanCharacterHoldItem(id); });
}

bool CleanRoom::CanCharacterHoldItem(int) {
    return character && character->CanHoldItem();
}

std::optional<PatternMachine::Refusal> CleanRoom::CheckJob() {
    if (CanCharacterHoldItem(0))
        return std::nullopt;
    return Refusal{BubbleType::FULLHAND, 0};
}

void CleanRoom::Work() {
    if (!CanCharacterHoldItem(0)) {
        PatternMachine::Work();
        return;
    }
    isWorkDone = false;
    if (engine::Object* item = Links().SpawnFoodById(itemId, GetObject()))
        character->TakeItem(*item);
    // No timed cycle runs here, so the job is closed at once, even if no item could be spawned.
    timeRemain = 0;
    isWorkDone = true;
}

void CleanRoom::Handle(const Message& message) {
    // A locked cart skips the start message, so isPlaying is not set here.
    if (!isMachineUnlocked)
        return;
    switch (message.type) {
    case KivMessageType::OnGameStart:
        isPlaying = true;
        PatternMachine::Handle(message); // the upgrade pop, as at every station
        break;
    case KivMessageType::OnGameEnd: isPlaying = false; break;
    default: break;
    }
}

} // namespace brellow
