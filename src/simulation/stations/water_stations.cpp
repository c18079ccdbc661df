/*
 * Fills drink trays and moves their items into the assistant's hands. The automatic dispenser
 * counts its fill down in Update, renews the whole tray in CompleteWork, and starts the next
 * countdown when TakeJob removes an item. The manual dispenser adds one item per assistant cycle,
 * and the take-away point reaches that tray through ITakeAway. For both dispensers, InitMachine
 * must choose the layout and tray size before items can be placed, and activeFoods is the one
 * record of what is on the tray.
 */
#include "simulation/stations/water_stations.h"

#include "engine/core/engine.h"
#include "foundation/tables/hotel_data_controller.h"
#include "simulation/floor/floor_links.h"
#include "simulation/floor/floor_state.h"
#include "simulation/level/floor_services.h"

#include <algorithm>

namespace brellow {
namespace {

const MachineData* MachineTable(int id) {
    auto* hotels = HotelDataController::Instance();
    return hotels ? hotels->GetMachineDataById(id) : nullptr;
}

// The tray size at the station's level: MachineData.count, 1 without a table.
int TraySize(int id) {
    const MachineData* data = MachineTable(id);
    if (!data || data->count.empty())
        return 1;
    return data->count[LevelIndex(ItemLevel(id), data->count.size())];
}

} // namespace

// --- the trays

void tray::Clear(std::vector<engine::Ref<engine::Object>>& items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (engine::Object* item = it->Get())
            Links().DisposeFood(*item);
    items.clear();
}

void tray::Add(std::vector<engine::Ref<engine::Object>>& items, int itemId, engine::Object& layout,
               size_t place) {
    // With three child places, places 0 to 2 get their own parent and place 3 falls back to the
    // layout itself. A food that can't be spawned isn't recorded, so a tray may hold fewer items
    // than asked for.
    auto& places = layout.children();
    engine::Object& parent = place < places.size() ? *places[place] : layout;
    if (engine::Object* food = Links().SpawnFoodById(itemId, parent))
        items.push_back(food);
}

// --- the automatic dispenser

WaterMachine::WaterMachine() {
    lifetime = Lifetime::UntilDestroyed;
    listensToDataChange = true;
    // Update counts down only in this state, so the first fill needs no take to start it.
    state = MachineStates::Working;
}

bool WaterMachine::CanCharacterHoldItem(int) const {
    return character && character->CanHoldItem();
}

void WaterMachine::OnMachineSelect() {
    QueueTask([this](int id) { return CanCharacterHoldItem(id); });
}

void WaterMachine::InitMachine() {
    // The pattern's initialisation, except that the fill's state and time stand as they are.
    const MachineStates keptState = state;
    const float keptTime = timeRemain;
    PatternMachine::InitMachine();
    state = keptState;
    timeRemain = keptTime;

    // Emptying the tray and stopping a take come before the lock test, so a locked station keeps
    // neither. The new tray size then applies from the next completed fill.
    tray::Clear(activeFoods);
    if (take_)
        StopRoutine(take_);
    take_ = {};
    if (!isMachineUnlocked)
        return;
    maxFood = TraySize(id);
    currentSpawnPos = ShowLevelLook(spawnsPos, ItemLevel(id));
    StartRoutine(ApplySkinLater());
}

engine::Routine WaterMachine::ApplySkinLater() {
    co_await engine::RealSeconds(SKIN_DELAY);
    ApplyLevelSkin();
}

void WaterMachine::OnLevelStart() {
    state = MachineStates::Working;
    PlayStationAnimation(WORK_STATE);
    // The duration must be recomputed before it is copied into timeRemain, or the first fill would
    // run on the old upgrade level's time.
    RecomputeWorkDuration();
    timeRemain = workDuration;
    SetSmoke(true);
}

void WaterMachine::OnLevelEnd() {
    if (animationController)
        animationController->Pause();
}

void WaterMachine::Update() {
    // This stands before the early return so that the tick still disappears after one play while
    // the game is stopped or the next fill hasn't begun.
    if (tick && tick->GetObject().activeSelf() && tick->CurrentStateTime() >= tick->CurrentStateLength())
        tick->GetObject().SetActive(false);
    if (!isPlaying || !isMachineUnlocked || state != MachineStates::Working)
        return;
    timeRemain -= static_cast<float>(engine::Engine::Get().time().deltaTime);
    // With a duration of 4 and 1 second left the clock shows 1 - 1/4 = 0.75. The clamp matters on
    // the last frame, when timeRemain can fall below zero, and the zero test avoids dividing by no
    // duration.
    ShowProgress(workDuration == 0 ? 1.0f : std::clamp(1.0f - timeRemain / workDuration, 0.0f, 1.0f));
    if (timeRemain <= 0)
        CompleteWork();
}

void WaterMachine::CompleteWork() {
    if (workClock) {
        Links().SetWorkFill(*workClock, 1, false);
        Links().HideClock(*workClock);
    }
    // Leaving Working stops the countdown in Update; it stays stopped until a take or a level
    // start sets the state back.
    state = MachineStates::Completed;
    PlayStationAnimation(COMPLETED_STATE);
    if (tick) {
        tick->GetObject().SetActive(true);
        tick->Play(tick->defaultState, true);
    }
    SetSmoke(false);
    // What is left of the old tray is disposed, not topped up: with a tray size of 3 and two items
    // left, those two go and three new ones appear. Without a layout the tray stays empty and the
    // ready sound isn't played.
    tray::Clear(activeFoods);
    if (!currentSpawnPos)
        return;
    for (int k = 0; k < maxFood; ++k)
        tray::Add(activeFoods, itemId, *currentSpawnPos, static_cast<size_t>(k));
    PlayFloorSound(readyClip);
}

// The empty tray is tested first, so an assistant with full hands at an empty tray gets WORKING,
// not FULLHAND.
std::optional<PatternMachine::Refusal> WaterMachine::CheckJob() {
    if (activeFoods.empty())
        return Refusal{BubbleType::WORKING, 0, TAKE_FAIL_HOLD};
    if (!CanCharacterHoldItem(0))
        return Refusal{BubbleType::FULLHAND, 0, TAKE_FAIL_HOLD};
    return std::nullopt;
}

void WaterMachine::Work() {
    SetSmoke(true);
    if (take_)
        StopRoutine(take_);
    take_ = StartRoutine(TakeJob());
}

engine::Routine WaterMachine::TakeJob() {
    isWorkDone = false;
    if (auto refusal = CheckJob()) {
        // The failure feedback, but the smoke stays until the next completed fill.
        if (character)
            character->FailFeedback(refusal->bubble, refusal->itemId);
        co_await engine::GameSeconds(refusal->hold);
        isWorkDone = true;
        co_return;
    }
    // The item leaves the tray before it is handed over, so the tray and the hand never both hold
    // it. An empty reference is dropped the same way, and the fill still restarts.
    engine::Object* oldest = activeFoods.front().Get();
    activeFoods.erase(activeFoods.begin());
    if (oldest && character)
        character->TakeItem(*oldest);
    state = MachineStates::Working;
    PlayStationAnimation(WORK_STATE);
    PlayFloorSound(startClip); // the next fill starts pouring
    // The countdown starts from the full time even when a fill was under way: with a duration of
    // 10 and 3 seconds left, a take sets it back to 10.
    timeRemain = workDuration;
    isWorkDone = true;
}

void WaterMachine::OnDisable() {
    take_ = {};
    PatternMachine::OnDisable();
}

// --- the manual dispenser

bool WaterManualMachine::CanWork(int) const {
    // The cast keeps the comparison signed. A tray of 2 with maxFood 2 refuses, and so does a
    // maxFood of 0.
    return static_cast<int>(activeFoods.size()) < maxFood;
}

void WaterManualMachine::OnSelectMachine() {
    QueueTask([this](int id) { return CanWork(id); }, itemId);
}

std::optional<PatternMachine::Refusal> WaterManualMachine::CheckJob() {
    if (CanWork(itemId))
        return std::nullopt;
    return Refusal{BubbleType::WORKING, 0, FULL_TRAY_HOLD};
}

void WaterManualMachine::InitMachine() {
    PatternMachine::InitMachine();
    if (!isMachineUnlocked)
        return;
    tray::Clear(activeFoods);
    maxFood = TraySize(id);
    currentSpawnPos = ShowLevelLook(spawnsPos, ItemLevel(id));
    SetSmoke(false);
}

void WaterManualMachine::Work() {
    // CheckJob is true here when it refuses, so a full tray goes through the base class and its
    // feedback even when the work takes no time. Only a job with room and no duration continues
    // below.
    if (workDuration > 0 || CheckJob()) {
        PatternMachine::Work();
        return;
    }
    if (character)
        character->PlayAnimation(AssistantCharacter::WORK, false);
    BeginCycle();
    PlayFloorSound(startClip);
    // Setting this before CompleteWork keeps the timeRemain test there false, so the work
    // animation just started isn't replaced by the idle one.
    timeRemain = workDuration;
    HideWorkClock();
    CompleteWork();
    isWorkDone = true;
}

void WaterManualMachine::ShowProgress(float fill) {
    if (workClock)
        Links().SetClockFill(*workClock, fill, PROGRESS_FACE);
}

void WaterManualMachine::CompleteWork() {
    // This method is reached from DeliverResult, from a cycle of no time and from the magic hat,
    // so the room test here is what keeps the tray within maxFood.
    if (!CanWork(itemId))
        return;
    if (timeRemain > 0 && character)
        character->PlayAnimation(AssistantCharacter::IDLE, false);
    SetSmoke(false);
    timeRemain = 0;
    // The item count is also the next free place: two items fill places 0 and 1, and the new one
    // goes to place 2.
    if (currentSpawnPos)
        tray::Add(activeFoods, itemId, *currentSpawnPos, activeFoods.size());
}

void WaterManualMachine::OnTakingItem(AssistantCharacter& taker) {
    if (activeFoods.empty())
        return;
    // Taking from the back keeps the remaining items in places 0 to n-1, so the next item lands in
    // the place just emptied. Taking from the front would put it on top of another.
    engine::Object* newest = activeFoods.back().Get();
    activeFoods.pop_back();
    if (newest)
        taker.TakeItem(*newest);
}

void WaterManualMachine::OnLevelEnd() {
    StopAllRoutines();
    HideWorkClock();
}

// --- the take-away point

TakeAwayMachine::TakeAwayMachine() {
    ignoresMessagesWhileLocked = false;
}

// ITakeAway isn't a component type, so each component is cast in turn and the first match is kept.
// The pointer is not owned and stays null when nothing matches.
void TakeAwayMachine::Awake() {
    if (productionMachineGO)
        for (auto* component : productionMachineGO->GetComponents<engine::Component>())
            if (auto* takeAway = dynamic_cast<ITakeAway*>(component)) {
                productionMachine = takeAway;
                break;
            }
}

bool TakeAwayMachine::CanCharacterHoldItem(int) const {
    return character && character->CanHoldItem();
}

void TakeAwayMachine::OnMachineSelect() {
    // The tap rule reads the production station's lock, not the point's own.
    auto* production = productionMachineGO ? productionMachineGO->GetComponent<MachineBase>() : nullptr;
    // The flag is copied anew on every tap, so an unlock of the production station counts from the
    // next tap. Without a production station the point counts as locked.
    isMachineUnlocked = production && production->isMachineUnlocked;
    QueueTask([this](int id) { return CanCharacterHoldItem(id); });
}

void TakeAwayMachine::InitMachine() {
    isWorkDone = true;
    if (indexTag)
        indexTag->GetObject().SetActive(false);
    if (pickUp_)
        StopRoutine(pickUp_);
    pickUp_ = {};
}

std::optional<PatternMachine::Refusal> TakeAwayMachine::CheckJob() {
    if (!productionMachine || !productionMachine->HasFood())
        return Refusal{BubbleType::MISSING, productionMachine ? productionMachine->GetItemId() : 0,
                       FAIL_HOLD_SECONDS};
    if (!CanCharacterHoldItem(0))
        return Refusal{BubbleType::FULLHAND, 0, FAIL_HOLD_SECONDS};
    return std::nullopt;
}

void TakeAwayMachine::Work() {
    isWorkDone = false;
    if (pickUp_)
        StopRoutine(pickUp_);
    pickUp_ = {};
    // On a refusal this returns with isWorkDone still false, so the assistant stays while the
    // feedback routine runs. Passing the check also proves that productionMachine isn't null, has
    // food and meets a free hand, which OnTakingItem relies on.
    if (auto refusal = CheckJob()) {
        pickUp_ = StartRoutine(FailureFeedback(*refusal));
        return;
    }
    if (character)
        productionMachine->OnTakingItem(*character);
    isWorkDone = true;
}

void TakeAwayMachine::Handle(const Message& message) {
    // Only play and pause reach the point, whatever its lock.
    if (message.type == KivMessageType::OnGamePlay)
        isPlaying = true;
    else if (message.type == KivMessageType::OnGamePause)
        isPlaying = false;
}

void TakeAwayMachine::OnDisable() {
    pickUp_ = {};
    PatternMachine::OnDisable();
}

} // namespace brellow
