/*
 * Drives a station from tap to result. A tap puts a walk and a work command into the assistant's
 * ring; the work command calls Work(), whose routine checks the job, counts timeRemain down and
 * delivers the result. InitMachine has to run before a level's messages arrive, since it settles
 * the lock and the base seconds from the item's level; OnGamePlay then allows taps and derives
 * workDuration. The work command waits on isWorkDone, so each way a job can end has to set it
 * again. Bus messages reach a running cycle through the shared fields, not through the routine
 * itself.
 */
#include "simulation/stations/pattern_machine.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/pointer.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/util/services.h"
#include "simulation/floor/floor_state.h"
#include "simulation/level/floor_services.h"

#include <algorithm>

namespace brellow {
namespace {

// The upgrade pop: up, down, back, each step's scale and timing.
constexpr float kPopUp = 1.15f, kPopDown = 0.93f;
constexpr float kPopUpSeconds = 0.15f, kPopDownSeconds = 0.2f, kPopBackSeconds = 0.15f;
// The step down starts as the step up ends and would last until 0.35, so the step back at 0.3 cuts
// it short by 0.05 seconds.
constexpr float kPopDownAt = 0.15f, kPopBackAt = 0.3f;

platform::Preferences* Prefs() {
    return Services().preferences;
}

} // namespace

// The time machine and the energy buff don't stack: the smaller factor wins. The two percentages
// add up instead of compounding. With a base of 2, factors 0.5 and 1, helper 10 and skin 5, the
// result is 2 x 0.5 x 0.85 = 0.85 seconds.
float MachineWorkDuration(float workDurationBase, float timeMultiplier, float energyBuff, int helperPercent,
                          int skinPercent) {
    const float help =
        (1.0f - static_cast<float>(helperPercent) / 100.0f) - static_cast<float>(skinPercent) / 100.0f;
    return workDurationBase * std::min(timeMultiplier, energyBuff) * help;
}

// Levels count from 1, entries from 0: in a list of three, level 1 gives 0 and level 5 gives 2,
// and level 0 also gives 0. An empty list gives 0 too, which is no valid index, so callers test
// for empty first.
size_t LevelIndex(int level, size_t size) {
    return static_cast<size_t>(std::clamp(level - 1, 0, std::max(0, static_cast<int>(size) - 1)));
}

engine::Object* ShowLevelLook(const std::vector<engine::Ref<engine::Object>>& looks, int level) {
    // All looks are hidden before one is shown, so an object listed for several levels still ends
    // up visible.
    for (auto& look : looks)
        if (look)
            look->SetActive(false);
    if (looks.empty())
        return nullptr;
    engine::Object* shown = looks[LevelIndex(level, looks.size())].Get();
    if (shown)
        shown->SetActive(true);
    return shown;
}

engine::Object* SpawnEffect(const engine::Object& prefab, engine::Object& owner, glm::vec3 at, float life) {
    engine::Object* effect = engine::Engine::Get().Instantiate(prefab, &owner);
    if (!effect)
        return nullptr;
    // Detached before it is placed, so that the owner's scale, which the upgrade pop animates,
    // doesn't carry over to the effect, and so that the zero rotation below is no longer relative
    // to the owner.
    effect->SetParent(nullptr); // a root of the owner's own scene
    effect->SetActive(true);
    effect->SetPosition(at);
    effect->transform.localRotation = 0;
    if (life > 0)
        engine::Tween::Timer(effect, life).OnComplete([effect] { engine::Engine::Get().Destroy(effect); });
    return effect;
}

float MachineBase::TimeMultiplier() {
    return WorkSpeedMultiplier();
}

int MachineBase::CoinMultiplier() {
    return GoldEarnMultiplier();
}

// --- initialisation and duration

void PatternMachine::ShowLockedOrOpen(int level) {
    auto& children = GetObject().children();
    if (children.size() > 0)
        children[0]->SetActive(!isMachineUnlocked);
    if (children.size() > 1)
        children[1]->SetActive(isMachineUnlocked);
    if (!levelLooks.empty())
        ShowLevelLook(levelLooks, level);
}

// Runs again for each level, so it also clears what the last one left behind. Missing table data
// counts as unlock level 1 and is logged only once per station. Without a current level the level
// id is 0, which keeps a station with unlock 1 locked.
void PatternMachine::InitMachine() {
    state = MachineStates::Standby;
    const MachineData* data = nullptr;
    if (auto* hotels = HotelDataController::Instance())
        data = hotels->GetMachineDataById(id);
    if (!data && !reportedMissingData_) {
        reportedMissingData_ = true;
        engine::LogErrorF("{}: no station {} in the hotel tables; it stays open with its own work time",
                          GetObject().Path(), id);
    }
    const int level = ItemLevel(id);
    const LevelData* current = CurrentLevel();
    const int currentId = current ? current->id : 0;
    const int unlock = data ? data->unlock : 1;
    isMachineUnlocked = currentId >= unlock;
    // Only the level that opens the station arms the pop: with unlock 5, level 5 arms it and level
    // 6 does not. Handle uses the mark up at OnGameStart.
    if (currentId == unlock)
        if (auto* prefs = Prefs())
            prefs->SetInt(UpgradeKey(), UPGRADE_POP_ARMED);

    ShowLockedOrOpen(level);

    // A job stopped below never reaches its own closing lines, so the flag is raised here;
    // otherwise a work command waiting on it would wait on.
    isWorkDone = true;
    timeRemain = 0;
    if (indexTag)
        indexTag->GetObject().SetActive(false);
    StopJob();
    HideWorkClock();

    // A locked station, or one without work times, keeps the base seconds it had. Levels past the
    // list use its last entry. workDuration itself is not touched here; it follows when
    // RecomputeWorkDuration runs.
    if (isMachineUnlocked && data && !data->workTimes.empty()) {
        const size_t index = static_cast<size_t>(std::clamp(level - 1, 0, int(data->workTimes.size()) - 1));
        workDurationBase = data->workTimes[index];
    }
}

// A running cycle keeps its timeRemain; the new length is loaded by the next cycle. The clock's
// fill, however, divides by the new length at once.
void PatternMachine::RecomputeWorkDuration() {
    const SkinModel* skin = CurrentSkin();
    workDuration = MachineWorkDuration(workDurationBase, TimeMultiplier(), Links().EnergyBuff(),
                                       CurrentHelp().workTimeMult, skin ? skin->workTimeBonus : 0) *
                   tutorialWorkRatio;
}

void PatternMachine::ChangeClock() {
    // The old clock is hidden while workClock still points to it; after the switch nothing here
    // would reach it.
    HideWorkClock();
    workClock = TimeMultiplier() < 1 ? workClockBoost : workClockNormal;
}

void PatternMachine::HideWorkClock() {
    if (workClock)
        Links().HideClock(*workClock);
}

void PatternMachine::SetSmoke(bool on) {
    if (smoke)
        smoke->SetActive(on);
}

// --- the tap

void PatternMachine::OnSelect() {
    TapHandler();
}

// The stand point is read at the tap, and a station without a target is worked from its own
// position.
bool PatternMachine::QueueTask(PrecheckDelegate check, int payLoad) {
    const glm::vec2 stand = glm::vec2(target ? target->Position() : GetObject().Position());
    return QueueTask(std::make_shared<ConditionMoveCommand>(stand, std::move(check), payLoad, indexTag));
}

// All conditions are tested before the first command is added, so a refused tap leaves the ring as
// it was and a walk is not queued without its work.
bool PatternMachine::QueueTask(std::shared_ptr<Command> walk) {
    if (!character || !character->CanAddCommand() || !isPlaying || !isMachineUnlocked)
        return false;
    character->AddCommand(std::move(walk));
    character->AddCommand(std::make_shared<WorkCommand>(*this));
    return true;
}

// --- the job

void PatternMachine::Work() {
    isWorkDone = false;
    StartJob(WorkCycle());
}

void PatternMachine::StartJob(engine::Routine job) {
    StopJob();
    job_ = StartRoutine(std::move(job));
}

void PatternMachine::StopJob() {
    // Stopping skips the job's closing steps, so a caller that starts no new job restores
    // isWorkDone and the clock itself, as InitMachine does.
    if (job_)
        StopRoutine(job_);
    job_ = {};
}

engine::Routine PatternMachine::WorkCycle() {
    // Tested here again although the walk may have had a check of its own, because stock, hands or
    // guests can change before the work begins. A refusal leaves state and timeRemain alone.
    if (auto refusal = CheckJob()) {
        co_await FailureFeedback(*refusal);
        co_return;
    }
    state = MachineStates::Working;
    timeRemain = workDuration;
    if (character)
        character->PlayAnimation(AssistantCharacter::WORK, false);
    BeginCycle();
    PlayFloorSound(startClip);
    // Waiting one frame first keeps the frame in which the cycle began from being subtracted from
    // its time.
    co_await engine::NextFrame();
    for (;;) {
        timeRemain -= static_cast<float>(engine::Engine::Get().time().deltaTime);
        // The fill rises as time runs out: 0.5 left of 2 seconds gives 0.75. A zero duration shows
        // a full clock instead of dividing by zero, and the clamp takes care of a last step that
        // overshoots.
        ShowProgress(workDuration == 0 ? 1.0f : std::clamp(1.0f - timeRemain / workDuration, 0.0f, 1.0f));
        if (timeRemain <= 0)
            state = MachineStates::Completed;
        // The loop leaves on state, not on the time, so other code can end a cycle either by
        // zeroing timeRemain or by moving state off Working.
        if (state != MachineStates::Working)
            break;
        co_await engine::NextFrame();
    }
    HideWorkClock();
    // The result is delivered before isWorkDone rises, so the assistant's next command can't start
    // ahead of it.
    DeliverResult();
    PlayFloorSound(readyClip);
    isWorkDone = true;
    SetSmoke(false);
}

engine::Routine PatternMachine::FailureFeedback(Refusal refusal) {
    if (character)
        character->FailFeedback(refusal.bubble, refusal.itemId);
    // isWorkDone stays false during the hold, and that is what keeps the assistant standing at the
    // station.
    co_await engine::GameSeconds(refusal.hold);
    isWorkDone = true;
    SetSmoke(false);
}

// DeliverResult shows the hidden items again; a station that overrides one of the two has to keep
// the pair matched.
void PatternMachine::BeginCycle() {
    SetSmoke(true);
    if (character)
        character->HideItems();
}

void PatternMachine::ShowProgress(float fill) {
    if (workClock)
        Links().SetWorkFill(*workClock, fill, true);
}

void PatternMachine::DeliverResult() {
    if (character)
        character->ShowItems();
}

// --- the station's own animation

void PatternMachine::OnPlayResumed() {
    if (animationController)
        animationController->Resume();
}

void PatternMachine::OnPlayPaused() {
    if (animationController)
        animationController->Pause();
}

void PatternMachine::OnItemDataChanged() {
    ApplyLevelSkin();
}

void PatternMachine::ApplyLevelSkin() {
    if (animationController)
        animationController->SetMachineSkin(std::to_string(ItemLevel(id)));
}

void PatternMachine::PlayStationAnimation(const std::string& name) {
    if (animationController)
        animationController->PlayAnimation(name);
}

// --- the upgrade pop

engine::Routine PatternMachine::DelayUpgradeEffect() {
    co_await engine::GameSeconds(UPGRADE_POP_DELAY);
    PlayUpgradePop();
}

engine::Routine PatternMachine::PopAfterDelay() {
    co_await engine::GameSeconds(UPGRADE_POP_DELAY);
    // Cleared after the wait, so a routine cut off during the delay leaves the pop armed.
    if (auto* prefs = Prefs())
        prefs->SetInt(UpgradeKey(), 0);
    PlayUpgradePop();
}

void PatternMachine::PlayUpgradePop() {
    auto& self = GetObject();
    if (upgradeEffectPrefab)
        SpawnEffect(*upgradeEffectPrefab, self, self.Position(), UPGRADE_EFFECT_LIFE);
    // This scale is taken as the rest size that the pop returns to, so the station should not be
    // in mid-pop here.
    const glm::vec3 s = self.transform.localScale;
    auto* raw = &self;
    auto set = [raw](const glm::vec3& v) { raw->transform.localScale = v; };
    // Up, down, and back; the step back starts before the step down has finished and takes over from
    // where that has got to.
    const float downShare = (kPopBackAt - kPopDownAt) / kPopDownSeconds;
    // downShare is (0.3 - 0.15) / 0.2 = 0.75, so this is the scale the step down has reached three
    // quarters of the way along its curve.
    const float handOver =
        engine::Tween::Mix(kPopUp, kPopDown, engine::ApplyEase(engine::Ease::EaseInOut, downShare));
    engine::Tween::To<glm::vec3>(raw, s, s * kPopUp, kPopUpSeconds, set).Ease(engine::Ease::EaseOut);
    // Runs for 0.15 seconds and maps its progress onto the first 0.75 of the curve, ending exactly
    // at handOver. The step back starts from there, so the scale doesn't jump.
    engine::Tween::Timer(raw, kPopBackAt - kPopDownAt)
        .Delay(kPopDownAt)
        .OnUpdate([raw, s, downShare](float p) {
            raw->transform.localScale =
                s * engine::Tween::Mix(kPopUp, kPopDown,
                                       engine::ApplyEase(engine::Ease::EaseInOut, p * downShare));
        });
    engine::Tween::To<glm::vec3>(raw, s * handOver, s, kPopBackSeconds, set)
        .Delay(kPopBackAt)
        .Ease(engine::Ease::EaseIn);
}

// --- messages

std::vector<KivMessageType> PatternMachine::Kinds() const {
    // Subscribing and unsubscribing both build this list, so listensToDataChange must not change
    // in between, or the two would not match.
    std::vector<KivMessageType> kinds{KivMessageType::OnGameStart, KivMessageType::OnGameEnd,
                                      KivMessageType::OnGamePlay, KivMessageType::OnGamePause,
                                      KivMessageType::OnActivateEnergyBuff};
    if (listensToDataChange)
        kinds.push_back(KivMessageType::OnDataChange);
    return kinds;
}

void PatternMachine::Handle(const Message& message) {
    // A locked station also misses OnGamePlay, so InitMachine must have opened it before that
    // message, or isPlaying stays false and taps queue nothing.
    if (ignoresMessagesWhileLocked && !isMachineUnlocked)
        return;
    switch (message.type) {
    case KivMessageType::OnGameStart:
        OnLevelStart();
        if (auto* prefs = Prefs(); prefs && prefs->GetInt(UpgradeKey(), -1) == UPGRADE_POP_ARMED) {
            // Cleared before the pop starts, so another OnGameStart doesn't repeat it unless
            // InitMachine arms it again.
            prefs->SetInt(UpgradeKey(), 0);
            StartRoutine(DelayUpgradeEffect());
        }
        break;
    case KivMessageType::OnGameEnd: OnLevelEnd(); break;
    case KivMessageType::OnGamePlay:
        isPlaying = true;
        OnPlayResumed();
        RecomputeWorkDuration();
        ChangeClock();
        break;
    case KivMessageType::OnGamePause:
        isPlaying = false;
        OnPlayPaused();
        break;
    case KivMessageType::OnActivateEnergyBuff:
        RecomputeWorkDuration();
        // A buff of 0 makes the duration 0, and zeroing the remaining time ends a running cycle at
        // its next step as well. Other buff values count from the next cycle.
        if (Links().EnergyBuff() == 0)
            timeRemain = 0;
        break;
    case KivMessageType::OnDataChange: OnItemDataChanged(); break;
    default: break;
    }
}

void PatternMachine::Subscribe(bool on) {
    // Makes repeated calls harmless. Without a bus the flag stays unchanged, so a later call tries
    // again.
    if (on == subscribed_)
        return;
    auto* bus = MessageManager::Instance();
    if (!bus)
        return;
    for (auto kind : Kinds())
        on ? bus->AddSubcriber(kind, this) : bus->RemoveSubcriber(kind, this);
    subscribed_ = on;
}

void PatternMachine::AttachTap(bool on) {
    if (on && !tapListener_) {
        tapListener_ =
            engine::ui::PointerEvents::On(GetObject())
                .onPointerClick.AddListener([this](const engine::ui::PointerData&) { OnSelect(); });
    } else if (!on && tapListener_) {
        // The listener captures this station, so it has to go before the station does; the
        // component is looked up afresh because it may already be gone.
        if (auto* events = GetComponent<engine::ui::PointerEvents>())
            events->onPointerClick.RemoveListener(tapListener_);
        tapListener_ = 0;
    }
}

void PatternMachine::OnEnable() {
    Subscribe(true);
    AttachTap(true);
}

void PatternMachine::OnDisable() {
    job_ = {};
    // An UntilDestroyed station goes on hearing the bus while inactive, and its next OnEnable
    // finds everything attached.
    if (lifetime != Lifetime::WhileActive)
        return;
    Subscribe(false);
    AttachTap(false);
}

void PatternMachine::OnDestroy() {
    Subscribe(false);
    AttachTap(false);
}

} // namespace brellow
