/*
 * Builds the starting scene of a tutorial level shortly after its object is enabled. Enabling
 * starts a routine that waits a moment and then runs the set-up steps in a fixed order. A step
 * without its reference, count or manager returns, some with a log line, so a scene fills in just
 * the fields it needs. Guests come from one shared helper and are then entered in the room or the
 * desk and in the guest counts. The station's pace is the one change taken back here, at
 * OnCompleteTutorial or on disabling, whichever comes first, with scaled_ as the guard.
 */
#include "tutorial/prepare_level.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "screens/level/second_chance_state.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/level/game_controller.h"
#include "simulation/rooms/rest_room.h"
#include "simulation/stations/machine_base.h"
#include "simulation/stations/pattern_machine.h"

namespace brellow {
namespace {

// A copy of a guest look at `at`, a root of the scene, unrotated; nullptr when none can be made.
CustomerController* MakeGuest(CustomerFactory& desk, glm::vec3 at,
                              const std::function<void(CustomerController&)>& ready) {
    engine::Object* look = desk.GetRandomCustomerPrefab(0);
    if (!look) {
        engine::LogErrorF("{}: no guest look to place for the tutorial", desk.GetObject().Path());
        return nullptr;
    }
    CustomerController* made = nullptr;
    engine::Object* copy =
        engine::Engine::Get().Instantiate(*look, &desk.GetObject(), [&](engine::Object& o) {
            // The copy is made under the desk and detached before it is placed, so it does not
            // follow the desk afterwards.
            o.SetParent(nullptr);
            o.SetPosition(at);
            o.transform.localRotation = 0;
            made = o.GetComponent<CustomerController>();
            // An empty std::function tests false, which lets a caller with nothing to add pass {}.
            if (made && ready)
                ready(*made);
        });
    if (!copy || !made)
        return nullptr;
    // Switched on after `ready` has run, so whatever the caller fills in is there before this
    // activation.
    copy->SetActive(true);
    return made;
}

} // namespace

void PrepareLevelForTutorial::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnCompleteTutorial, this);
    StartRoutine(SetUp());
}

void PrepareLevelForTutorial::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnCompleteTutorial, this);
    // Left before its end was announced (the level lost or quit, another tutorial started): the
    // station must not keep the tutorial's pace into the rest of the game.
    RestoreWorkTime();
}

// Waits 0.1 game seconds and one more frame, then runs the steps in one go with no frame between
// them.
engine::Routine PrepareLevelForTutorial::SetUp() {
    co_await engine::GameSeconds(SETTLE_SECONDS);
    co_await engine::NextFrame();
    SetCustomerOrder();
    SetDirtyRoom();
    SetCustomerWaiting();
    SetWorkTimeReduce();
    SetAssistanceHaveFood();
    SetBoostFirstTime();
}

void PrepareLevelForTutorial::Handle(const Message& message) {
    if (message.type == KivMessageType::OnCompleteTutorial)
        RestoreWorkTime();
}

// Reached from both Handle and OnDisable, so a finished tutorial usually comes here twice. The
// flag turns the second call into a no-op; without it, a work time that the game has changed since
// would be overwritten with the old one.
void PrepareLevelForTutorial::RestoreWorkTime() {
    MachineBase* station = machine.Get();
    if (!station || !scaled_)
        return;
    scaled_ = false;
    // Must precede the recompute, which would otherwise count with the tutorial's ratio again.
    station->tutorialWorkRatio = 1;
    // A station that counts its work time anew (a boost or the energy buff since) counts it now;
    // a running cycle keeps its scaled remaining time.
    if (auto* counted = dynamic_cast<PatternMachine*>(station))
        counted->RecomputeWorkDuration();
    else
        station->workDuration = workTimeOriginal;
}

// Ties one guest and one room together by hand, without passing through the desk's line. DoOrders
// comes last, when the room already has its guest, its Occupied state and its ShouldTimeRed flag.
void PrepareLevelForTutorial::SetCustomerOrder() {
    RestRoom* room = table.Get();
    auto* desk = CustomerFactory::Instance();
    if (!room || !desk)
        return;
    // The guest stands at the room's first target; a room with no targets, or an empty first one,
    // gives its own position instead.
    const glm::vec3 at = room->arrayTarget.empty() || !room->arrayTarget[0]
                             ? room->GetObject().Position()
                             : room->arrayTarget[0]->Position();
    CustomerController* guest = MakeGuest(*desk, at, {});
    if (!guest)
        return;
    guest->customerData.totalOrder = 1;
    room->currentCustomer = &guest->GetObject();
    guest->state = CustomerState::Ordering;
    desk->totalSpawnedCustomer += 1;
    room->state = RoomState::Occupied;
    if (auto* game = GameController::Instance())
        game->bonusCustomer += 1;
    room->ShouldTimeRed = shouldTimeRed;
    room->DoOrders(true);
}

void PrepareLevelForTutorial::SetDirtyRoom() {
    for (auto& room : dirtyTables)
        if (auto* r = room.Get())
            r->MakeRoomDirty();
}

// Zero or fewer guests means the tutorial wants no line and ends the step silently, while a
// missing level record is logged. Every guest gets the data of the level's first guest record, and
// is listed as active in PreCheckIn before TakeCustomer is called for it.
void PrepareLevelForTutorial::SetCustomerWaiting() {
    auto* desk = CustomerFactory::Instance();
    auto* levels = LevelDataController::Instance();
    const LevelData* level = levels ? levels->currentLevel : nullptr;
    if (waitingCustomers <= 0 || !desk)
        return;
    if (!level || level->customers.empty()) {
        engine::LogErrorF("{}: no level guest record for the tutorial's line", GetObject().Path());
        return;
    }
    // One point serves all the guests: with the line's head at x = 5, each of them appears at x =
    // 2.
    const glm::vec3 at = desk->TargetPos() + glm::vec3(LINE_OFFSET, 0, 0);
    for (int i = 0; i < waitingCustomers; ++i) {
        CustomerController* guest = MakeGuest(*desk, at, [&](CustomerController& c) {
            desk->activeCustomers.emplace_back(&c);
            c.state = CustomerState::PreCheckIn;
            c.customerData = level->customers[0];
        });
        if (guest)
            desk->TakeCustomer(*guest);
    }
    desk->totalSpawnedCustomer += waitingCustomers;
    if (auto* game = GameController::Instance())
        game->bonusCustomer += waitingCustomers;
    // Sent once after the loop, when both counts already include the new guests.
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnDataChange));
}

// Scales the whole work time and what is left of a running cycle by the same ratio, so the cycle
// keeps its progress. With a work time of 4, 3 remaining and a ratio of 0.5, they become 2 and
// 1.5, and three quarters are still to go.
void PrepareLevelForTutorial::SetWorkTimeReduce() {
    MachineBase* station = machine.Get();
    if (!station)
        return;
    // Read before scaling; RestoreWorkTime puts it back on stations that are not a PatternMachine.
    workTimeOriginal = station->workDuration;
    station->workDuration = workTimeRatio * workTimeOriginal;
    if (station->timeRemain > 0)
        station->timeRemain *= workTimeRatio;
    // Kept by the station, so that a pause and the next play, which count its work time anew, keep
    // the tutorial's pace.
    station->tutorialWorkRatio = workTimeRatio;
    scaled_ = true;
}

void PrepareLevelForTutorial::SetAssistanceHaveFood() {
    AssistantCharacter* staff = assistant.Get();
    if (!staff)
        return;
    auto* foods = FoodFactory::Instance();
    Food* food = foods ? foods->SpawnFoodById(itemId, &GetObject()) : nullptr;
    if (!food) {
        engine::LogErrorF("{}: no item {} to hand to the assistant", GetObject().Path(), itemId);
        return;
    }
    staff->TakeItem(food->GetObject());
}

void PrepareLevelForTutorial::SetBoostFirstTime() {
    if (!isBoostTutorial)
        return;
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    // Changes the loaded game data alone; this step does not call SaveData.
    if (auto* boost = data->gameData().GetBoost(static_cast<int>(boostType)))
        boost->firstTime = true;
}

void SecondChanceTutorial::OnClickSecondChance() {
    if (auto* screen = engine::Engine::Get().FindObjectOfType<SecondChanceState>())
        screen->OnClickBuy();
}

} // namespace brellow
