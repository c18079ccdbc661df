/*
 * Runs one hotel level as a chain of routines. StartGame resets the level and shows the target
 * screen; StartGameLoop then plays until time or guests run out or a condition breaks, and ends in
 * a win, a loss or a pause for a second chance. During that pause the loop polls
 * waitForSecondChance, which the second-chance methods clear from outside. Count() adds to the
 * tallies only while playSerial_ matches the caller's ticket, from GameStart to GameEnd.
 */
#include "simulation/level/game_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/level_parts.h"
#include "simulation/orders/order_factory.h"

#include <fmt/format.h>

namespace brellow {

namespace {

// The scaled game clock: it stops at scale 0, so time spent on the second-chance screens needs no
// correction in startTimeStamp.
double Now() {
    return engine::GameTime().time;
}

bool IsTester() {
    auto& s = Services();
    return s.isTester && s.isTester();
}

void LogLevelEvent(const char* event, const std::string& levelName) {
    if (!IsTester() && Services().logLevelEvent)
        Services().logLevelEvent(event, levelName);
}

void TrackLevel(const std::string& name, const std::string& value, int num) {
    if (Floor().trackLevel)
        Floor().trackLevel(name, value, num);
}

void ChangeCurrencyState(const std::string& state) {
    if (Floor().changeCurrencyState)
        Floor().changeCurrencyState(state, true);
}

} // namespace

// Remembers whether the pause came from here, so that OnDisable lifts only a pause of the loop's
// own.
void GameController::SetTimeScale(double scale) {
    engine::GameTime().timeScale = scale;
    pausedByLoop_ = scale == 0;
}

IGuestSpawner* GameController::Spawner(bool search) const {
    if (auto* c = spawner_.Get(); c && c->IsActiveAndEnabled())
        return dynamic_cast<IGuestSpawner*>(c);
    // A spawner that is gone or disabled is forgotten; callers that don't search then get nullptr
    // until a searching call finds another.
    spawner_.Reset();
    if (!search)
        return nullptr;
    for (auto* c : engine::Engine::Get().FindObjectsOfType<engine::Component>())
        if (auto* s = dynamic_cast<IGuestSpawner*>(c); s && c->IsActiveAndEnabled()) {
            spawner_ = c;
            return s;
        }
    return nullptr;
}

// --- derived values

float GameController::RemainTime() const {
    // With a limit of 60, 10 bonus seconds and a start at 100, the clock at 130 leaves 100 + 70 -
    // 130 = 40 seconds.
    return static_cast<float>(startTimeStamp + TotalTime() - Now());
}

float GameController::TotalTime() const {
    return static_cast<float>((currentLevel ? currentLevel->limitTime : 0) + bonusTime);
}

int GameController::TotalCustomers() const {
    return (currentLevel ? static_cast<int>(currentLevel->customers.size()) : 0) + bonusCustomer;
}

int GameController::TotalConditions() const {
    return currentLevel ? static_cast<int>(currentLevel->conditions.size()) : 0;
}

std::string GameController::LevelName() const {
    return currentLevel ? fmt::format("{}_{}", currentLevel->chapter, currentLevel->id) : std::string();
}

// --- tallies

bool GameController::Count(int GameController::*tally, int amount, LevelTicket ticket) {
    // Between levels playSerial_ is 0 and would equal an empty ticket's serial, so the empty
    // ticket is turned away first. A ticket with serial 7 that arrives during serial 8 fails the
    // second test.
    if (!ticket || ticket.serial != playSerial_)
        return false;
    this->*tally += amount;
    return true;
}

bool GameController::CountOn(int GameController::*tally, int amount, LevelTicket ticket) {
    auto* game = Instance();
    return game && game->Count(tally, amount, ticket);
}

LevelTicket GameController::CurrentTicket() {
    auto* game = Instance();
    return game ? game->Ticket() : LevelTicket{};
}

// --- tests

int GameController::GetObjectiveGain() const {
    if (!currentLevel)
        return 0;
    switch (static_cast<ObjectiveKind>(currentLevel->objectiveId)) {
    case ObjectiveKind::Coins: return coinGain;
    case ObjectiveKind::Likes: return likeGain;
    case ObjectiveKind::HappyGuests: return happyGain;
    case ObjectiveKind::RequestedRooms: return servedGain;
    }
    // An objectiveId outside the cases above gains nothing, so a positive objective can then never
    // be reached.
    return 0;
}

bool GameController::LimitReach() const {
    if (RemainTime() <= 0)
        return true;
    // The spawner was found at the level's start: no scene search in a frame.
    auto* spawner = Spawner(false);
    // Bonus guests raise the mark: 10 in the level and 3 added end play at 13 guests gone. Without
    // a known spawner only the clock counts here.
    return spawner && spawner->TotalCompletedCustomer() >= TotalCustomers();
}

bool GameController::IsConditionViolate() {
    if (!currentLevel)
        return false;
    bool broken = false;
    // Every condition is tested even after one fails, which leaves the last broken one in
    // violatedId. When none is broken, violatedId keeps its earlier value.
    for (int condition : currentLevel->conditions) {
        bool b = false;
        switch (static_cast<LevelCondition>(condition)) {
        case LevelCondition::NoGuestLeaves: b = guestOut > 0; break;
        case LevelCondition::NoItemThrown: b = throwCount > 0; break;
        case LevelCondition::NoGuestUnserved: b = noServeCount > 0; break;
        }
        if (b) {
            violatedId = condition;
            broken = true;
        }
    }
    return broken;
}

bool GameController::Won() {
    // A broken condition denies the win even with the objective reached. Short of the objective,
    // the conditions aren't tested and violatedId stays as it is.
    const bool reached = currentLevel && GetObjectiveGain() >= currentLevel->objective;
    return reached && !IsConditionViolate();
}

// --- starting a level

void GameController::ResetGame() {
    servedGain = likeGain = happyGain = guestOut = throwCount = noServeCount = 0;
    violatedId = retryCount = bonusCustomer = bonusTime = coinGain = 0;
    playSerial_ = 0;
    ResetStaff();
}

void GameController::StartGame() {
    // Whatever of an earlier level still runs here ends now, and a level never starts paused.
    StopAllRoutines();
    loop_ = {};
    // Must come before the target screen's delay, which runs in game seconds and would not pass at
    // scale 0.
    SetTimeScale(1);
    ResetGame();
    // The lobby stays on the screen while the camera closes in, but it is being left: it must open
    // nothing more that would stand over the level.
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnStartLevel));
    StartRoutine(StartGameAfterDelay());
}

engine::Routine GameController::StartGameAfterDelay() {
    if (auto* levels = LevelDataController::Instance())
        currentLevel = levels->currentLevel;
    ChangeCurrencyState("");
    if (Floor().zoomIn)
        Floor().zoomIn(ZOOM_IN_DELAY);
    co_await engine::GameSeconds(TARGET_DELAY);
    EnterMain("TargetState");
    LetGoPastScreenPages();
}

void GameController::StartGameLoop() {
    // A second loop would take another serial, use the boosts again and restart the clock.
    if (loop_ && engine::Engine::Get().scheduler().IsRunning(loop_)) {
        engine::LogWarningF("{}: the level loop runs already", GetObject().Path());
        return;
    }
    loop_ = StartRoutine(GameLoop());
}

// --- the loop

engine::Routine GameController::GameLoop() {
    co_await GameStart();
    if (retryCount >= MAX_RETRY) {
        co_await GameEnd();
        co_return;
    }
    co_await GamePlay();
    for (;;) {
        // Reaching the objective doesn't stop play, so the win is judged only once time, guests or
        // a broken condition has ended the run.
        if (Won()) {
            co_await GameEnd();
            co_return;
        }
        // A miss. Play stops on its own only for these, so they always hold here.
        if (LimitReach() || IsConditionViolate())
            ++retryCount;
        SetTimeScale(0);
        EnterSub("ViolateState");
        // Real seconds, because the pause just set stops game-time waits; the poll below waits the
        // same way.
        co_await engine::RealSeconds(VIOLATION_TIME);
        const bool video =
            Floor().shouldShowSecondChanceWithVideo && Floor().shouldShowSecondChanceWithVideo();
        EnterSub(video ? "AdsSecondChanceState" : "SecondChanceState");
        // Cleared by SecondChance, AddCustomerAndTime or OnPlayerCloseSecondChancePanel. They only
        // wake the loop; the test after the wait decides whether play goes on.
        waitForSecondChance = true;
        while (waitForSecondChance)
            co_await engine::RealSeconds(SECOND_CHANCE_POLL);
        SetTimeScale(1);
        // Closing the panel changes no limit or tally, so the same miss still holds here and ends
        // the level. With retryCount at 6 the level ends even if a second chance has mended the
        // miss.
        if (LimitReach() || IsConditionViolate() || retryCount >= MAX_RETRY) {
            co_await GameEnd();
            co_return;
        }
        co_await GamePlay();
    }
}

engine::Routine GameController::GameStart() {
    // The counter is shared by all controllers, so a ticket from an earlier scene's controller
    // can't match this level.
    playSerial_ = ++lastSerial_;
    if (auto* levels = LevelDataController::Instance())
        for (BoostType boost : levels->boosts)
            DataController::Required().UseBoost(boost);
    startTimeStamp = Now();
    co_await engine::NextFrame();
    // This search also fills the cache that LimitReach relies on during play.
    if (auto* spawner = Spawner(true))
        spawner->StartSpawn();
    HearGameStartFirst();
    if (auto* bus = MessageManager::Instance()) {
        const std::vector<int> conditions = currentLevel ? currentLevel->conditions : std::vector<int>{};
        bus->SendMessage(Message(KivMessageType::OnGameStart, std::vector<std::any>{std::any(conditions)}));
    }
    Send(KivMessageType::OnGamePlay);
    LogLevelEvent(LEVEL_START_EVENT, LevelName());
    TrackLevel(LevelName(), "start", 0);
}

engine::Routine GameController::GamePlay() {
    bool timeOutPlayed = false, objectivePlayed = false;
    Send(KivMessageType::OnGamePlay);
    for (bool first = true;; first = false) {
        // The first pass only tests the limits, so a run that is already over ends without a
        // sound. The flags start afresh with each run, so both sounds can play again after a
        // second chance.
        if (!first) {
            if (RemainTime() < TIME_OUT_WARNING && !timeOutPlayed) {
                timeOutPlayed = true;
                PlayFloorSound(timeOutClip);
            }
            if (!objectivePlayed && currentLevel && GetObjectiveGain() >= currentLevel->objective) {
                objectivePlayed = true;
                PlayFloorSound(objectiveGainClip);
            }
        }
        if (LimitReach() || IsConditionViolate()) {
            Send(KivMessageType::OnGamePause);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine GameController::GameEnd() {
    // From here on no wait of this level adds to a tally, whatever the end sets off.
    playSerial_ = 0;
    Send(KivMessageType::OnGameEnd);
    auto& data = DataController::Required();
    auto* bus = MessageManager::Instance();
    // The result is judged once, before the bookkeeping below changes anything. The payload is a
    // const LevelData*, null without a level, and std::any gives it back only as that exact type.
    const Message levelMessage(Won() ? KivMessageType::OnWinGame : KivMessageType::OnLoseGame,
                               std::vector<std::any>{std::any(static_cast<const LevelData*>(currentLevel))});
    if (levelMessage.type == KivMessageType::OnWinGame) {
        if (bus)
            bus->SendMessage(levelMessage);
        PlayFloorSound(endGameClip);
        // Reads the streak before it is reset below: a win after two losses sends 3.
        TrackLevel("fw_" + LevelName(), "firstwin", data.gameData().lostCount + 1);
        if (currentLevel)
            data.CompleteLevel(*currentLevel);
        data.gameData().lostCount = 0;
        if (auto* levels = LevelDataController::Instance())
            levels->latestPassLevel = currentLevel;
        // Saved before the wait, so the progress doesn't depend on this routine lasting until the
        // result screen.
        data.SaveData();
        LogLevelEvent(LEVEL_END_EVENT, LevelName());
        co_await engine::GameSeconds(RESULT_DELAY);
        EnterMain("WinState");
    } else {
        if (bus)
            bus->SendMessage(levelMessage);
        // PassHelperController::Current() reads this streak, so a third loss in a row selects help
        // entry 3 from then on.
        data.gameData().lostCount += 1;
        data.SaveData();
        co_await engine::GameSeconds(RESULT_DELAY);
        EnterMain("LoseState");
    }
}

// --- second chances

void GameController::SecondChance() {
    // Only the tallies behind the conditions are cleared; the gains stay, and time or guests that
    // have run out still end the level.
    guestOut = throwCount = noServeCount = 0;
    waitForSecondChance = false;
}

void GameController::AddCustomerAndTime(int totalCustomer, int totalTime) {
    // The loop looks at the flag only at its next poll, so the bonuses below are in place before
    // it tests the limits again.
    waitForSecondChance = false;
    bonusCustomer += totalCustomer;
    bonusTime += totalTime;
    if (auto* spawner = Spawner(true))
        spawner->SpawnCustomers(totalCustomer);
}

void GameController::OnPlayerCloseSecondChancePanel() {
    waitForSecondChance = false;
}

// --- the lobby

void GameController::ShowLobbyState() {
    EnterMain("LobbyState");
    LetGoPastScreenPages();
    ChangeCurrencyState("CoinGemEnergyState");
    if (Floor().zoomOut)
        Floor().zoomOut(0);
    ResetStaff();
    ResetFactories();
}

void GameController::ResetFactories() {
    if (auto* spawner = Spawner(true))
        spawner->ResetFactory();
    if (auto* orders = OrderFactory::Instance())
        orders->ResetOrderFactory();
}

void GameController::ResetStaff() {
    for (auto* staff : FindAllInScenes<ILevelStaff>())
        staff->ResetState();
}

void GameController::InitMachines() {
    for (auto* station : FindAllInScenes<ILevelStation>())
        station->InitMachine();
}

// --- the bus and the scene

void GameController::Handle(const Message& message) {
    if (message.type == KivMessageType::OnGameStart || message.type == KivMessageType::OnGoToHomeScreen)
        InitMachines();
}

void GameController::HearGameStartFirst() {
    // The bus calls the last subscriber first. Stations open and lock on OnGameStart by what
    // InitMachine has just read, so the controller joins again to be the one that hears it first.
    if (auto* bus = MessageManager::Instance()) {
        // Leaving the list first is what lets the controller go back in as the last subscriber.
        bus->RemoveSubcriber(KivMessageType::OnGameStart, this);
        bus->AddSubcriber(KivMessageType::OnGameStart, this);
    }
}

void GameController::Send(KivMessageType type) {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(type));
}

void GameController::LetGoPastScreenPages() {
    // The lobby's screens and the level's draw from many pages the other doesn't: the first frame of
    // either gives back what it doesn't draw.
    if (auto* renderer = engine::RenderSystem::Current())
        renderer->LetGoUndrawnPages();
}

void GameController::EnterMain(const char* state) {
    if (auto* machine = mainStateMachine.Get())
        machine->EnterState(state);
}

void GameController::EnterSub(const char* state) {
    if (auto* machine = subStateMachine.Get())
        machine->EnterState(state);
}

void GameController::Awake() {
    ReplaceInstance();
}

void GameController::OnDestroy() {
    ClearInstance();
}

void GameController::OnEnable() {
    // Lets TotalTime, TotalCustomers and LevelName answer for the chosen level before StartGame
    // runs.
    if (auto* levels = LevelDataController::Instance())
        currentLevel = levels->currentLevel;
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnGoToHomeScreen, this);
        bus->AddSubcriber(KivMessageType::OnGameStart, this);
    }
}

void GameController::OnDisable() {
    // A level left during its miss screens leaves the game running for the next scene.
    if (pausedByLoop_)
        SetTimeScale(1);
    if (auto* bus = MessageManager::Instance()) {
        bus->SendMessage(Message(KivMessageType::OnChangeScene));
        bus->RemoveSubcriber(KivMessageType::OnGoToHomeScreen, this);
        bus->RemoveSubcriber(KivMessageType::OnGameStart, this);
    }
}

} // namespace brellow
