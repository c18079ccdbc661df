/*
 * Turns ingredients laid on plates into dishes. Work on an empty plate lays down the ingredient
 * and calls the kitchen's Refill, which records the dish and prepares walks and one work cycle for
 * the kitchen's character. When a cycle delivers, DeliverResult takes the oldest request and has
 * the matching plates replace their food. Requests and work commands are made in pairs and kept in
 * the same order, which is all that ties a cycle to its dish.
 */
#include "simulation/stations/kitchen.h"

#include "simulation/floor/floor_links.h"

namespace brellow {

int FreeSlots(const CharacterBase& character) {
    int queued = 0;
    character.ForEachQueued([&](const Command&) { ++queued; });
    return character.RingLength() - queued;
}

// --- the plate

KitchenSlot::KitchenSlot() {
    // The plate hears the level always; it is open when its kitchen is.
    ignoresMessagesWhileLocked = false;
}

// False for an ingredient too, which is how a plate still waiting for its cycle is told from a
// ready one.
bool KitchenSlot::HoldsDish() const {
    return currentFood && Links().FoodId(*currentFood) == itemId;
}

void KitchenSlot::OnMachineSelect() {
    // The lock is copied from the kitchen at each tap; a plate without a kitchen counts as locked.
    isMachineUnlocked = kitchen && kitchen->isMachineUnlocked;
    QueueTask([this](int id) { return CanCharacterHoldItem(id); });
}

// Must accept the same cases as CheckJob: an empty plate needs the ingredient in hand, a ready
// dish needs room in the hands, and a plate with an ingredient on it takes nobody.
bool KitchenSlot::CanCharacterHoldItem(int) {
    if (!character)
        return false;
    if (HoldsDish())
        return character->CanHoldItem();
    return IsEmpty() && character->HaveItem(conditionItemId);
}

std::optional<PatternMachine::Refusal> KitchenSlot::CheckJob() {
    if (IsEmpty()) {
        if (character && character->HaveItem(conditionItemId))
            return std::nullopt;
        return Refusal{BubbleType::MISSING, conditionItemId};
    }
    if (HoldsDish()) {
        if (character && character->CanHoldItem())
            return std::nullopt;
        return Refusal{BubbleType::FULLHAND, 0};
    }
    // Neither empty nor holding the dish: the food here has yet to be turned by a kitchen cycle.
    return Refusal{BubbleType::WORKING, 0};
}

void KitchenSlot::Work() {
    isWorkDone = false;
    // Passing this check also proves that character is set, since both accepting branches of
    // CheckJob test it; the code below relies on that.
    if (auto refusal = CheckJob()) {
        if (feedback_)
            StopRoutine(feedback_);
        feedback_ = StartRoutine(FailureFeedback(*refusal));
        return;
    }
    if (IsEmpty()) {
        character->RemoveItem(conditionItemId);
        Place(conditionItemId);
        if (kitchen)
            kitchen->Refill(itemId);
    } else {
        engine::Object* dish = currentFood.Get();
        // The plate lets go before the character takes the dish. A reference left here would keep
        // the plate occupied and let ReplaceFood or OnLevelEnd dispose of food already carried
        // away.
        currentFood = nullptr;
        character->TakeItem(*dish);
    }
    isWorkDone = true;
}

// Overwrites currentFood without disposing of it, so the caller must have an empty plate or have
// disposed of the old food, as ReplaceFood does.
void KitchenSlot::Place(int id) {
    engine::Object& under = spawnPos ? *spawnPos : GetObject();
    currentFood = Links().SpawnFoodById(id, under);
}

void KitchenSlot::ReplaceFood() {
    if (currentFood)
        Links().DisposeFood(*currentFood);
    Place(itemId);
}

void KitchenSlot::InitMachine() {
    isWorkDone = true;
    if (indexTag)
        indexTag->GetObject().SetActive(false);
    if (feedback_)
        StopRoutine(feedback_);
    feedback_ = {};
}

void KitchenSlot::Handle(const Message& message) {
    // The plate follows the level's end, play and pause only.
    if (message.type == KivMessageType::OnGameStart || message.type == KivMessageType::OnActivateEnergyBuff)
        return;
    PatternMachine::Handle(message);
}

void KitchenSlot::OnLevelEnd() {
    if (currentFood)
        Links().DisposeFood(*currentFood);
    currentFood = nullptr;
}

// --- the kitchen

Kitchen::Kitchen() {
    state = MachineStates::Working;
}

void Kitchen::Refill(int dishId) {
    toppingRequests.push_back(dishId);
    Batch batch;
    // One walk for each plate of the dish, then a single cycle: two such plates make a batch of 3
    // commands.
    for (auto& slot : kitchenSlots)
        if (slot && slot->itemId == dishId) {
            const engine::Object& stand = slot->target ? *slot->target : slot->GetObject();
            batch.push_back(std::make_shared<MoveCommand>(glm::vec2(stand.Position())));
        }
    batch.push_back(std::make_shared<WorkCommand>(*this));
    // Mended: a batch that meets a full ring waits for room instead of losing its commands; later
    // requests wait behind it so that cycles keep the order of the requests.
    if (!waiting_.empty() || !TryQueue(batch))
        waiting_.push_back(std::move(batch));
}

bool Kitchen::TryQueue(Batch& batch) {
    // All or nothing: with 2 free slots a batch of 3 stays whole. Queuing a part could lose the
    // work command, and later cycles would then deliver the wrong request.
    if (!character || FreeSlots(*character) < static_cast<int>(batch.size()))
        return false;
    for (auto& command : batch)
        character->AddCommand(command);
    return true;
}

void Kitchen::Update() {
    // Strictly first in, first out: a batch that doesn't fit holds back shorter ones behind it.
    while (!waiting_.empty() && TryQueue(waiting_.front()))
        waiting_.pop_front();
}

void Kitchen::CompleteWork() {
    // Only a cycle with time left is touched, and no plate turns here; that is left to
    // DeliverResult.
    if (timeRemain > 0)
        timeRemain = HAT_REMAIN;
}

void Kitchen::DeliverResult() {
    if (toppingRequests.empty())
        return; // a cycle without a request turns no plate
    const int dish = toppingRequests.front();
    toppingRequests.pop_front();
    // Turns each plate of this dish, whatever it holds, so one request covers them all.
    for (auto& slot : kitchenSlots)
        if (slot && slot->itemId == dish)
            slot->ReplaceFood();
}

void Kitchen::OnLevelStart() {
    toppingRequests.clear();
    waiting_.clear();
}

void Kitchen::OnLevelEnd() {
    // Stops a running cycle before it can deliver. Its request stays in toppingRequests until
    // OnLevelStart clears the list.
    StopAllRoutines();
    HideWorkClock();
    waiting_.clear(); // the ring is emptied with the level; nothing more joins it
}

} // namespace brellow
