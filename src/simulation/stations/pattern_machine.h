#pragma once
// The station pattern, written once for every station: initialisation from the item's level, the work
// duration, the tap that queues the assistant's walk and work, the timed work cycle with its clock, the
// failure feedback and the upgrade pop, and the bus messages that drive them. A station class says only
// where it differs: its check, its result, its extras at the start of a cycle, its messages.
#include "engine/core/routine.h"
#include "foundation/anim/animation_controllers.h"
#include "foundation/bus/message.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/characters/command_index_tag.h"
#include "simulation/stations/machine_base.h"

#include <optional>
#include <vector>

namespace brellow {

// workDurationBase x min(time multiplier, energy buff) x ((1 - helper% / 100) - skin% / 100). No lower
// bound: at 100 percent or more of help the duration is 0 or less and a cycle ends at its first step.
float MachineWorkDuration(float workDurationBase, float timeMultiplier, float energyBuff, int helperPercent,
                          int skinPercent);

// The index of an upgrade level's entry in a per-level list of `size`, clamped into it.
size_t LevelIndex(int level, size_t size);
// A station's look per upgrade level: only the look of `level` stays active (the last one beyond the
// list's end); returns it.
engine::Object* ShowLevelLook(const std::vector<engine::Ref<engine::Object>>& looks, int level);
// A copy of the effect template `prefab` at `at`, a root of `owner`'s scene, destroyed `life` game
// seconds later (kept until destroyed when `life` is 0).
engine::Object* SpawnEffect(const engine::Object& prefab, engine::Object& owner, glm::vec3 at,
                            float life = 0);

class PatternMachine : public MachineBase, public IMessageHandle {
    COMPONENT(PatternMachine, MachineBase)
public:
    static constexpr float FAIL_HOLD = 1;             // game seconds the assistant stands after a failed job
    static constexpr float UPGRADE_POP_DELAY = 0.25f; // game seconds after the level starts
    static constexpr float UPGRADE_EFFECT_LIFE = 1;
    static constexpr int UPGRADE_POP_ARMED = 1;

    MachineStates state = MachineStates::Standby;
    engine::Ref<engine::Object> workClockNormal,
        workClockBoost; // the boost clock shows under the time machine
    engine::Ref<CommandIndexTag> indexTag;
    engine::Ref<engine::Object> smoke;               // shown while the station works
    engine::Ref<engine::Object> upgradeEffectPrefab; // spawned by the upgrade pop
    // The station's own animation, at the stations that have one: it pauses with the level, and its skin
    // is the item's level.
    engine::Ref<MecanimAnimationController> animationController;
    // The open look's parts per upgrade level, at stations drawn anew for each level: only the one of
    // the item's level shows (the last one for any level beyond).
    std::vector<engine::Ref<engine::Object>> levelLooks;
    // Sounds of a work cycle, at the stations that have them: as it starts (a drink pours), and as its
    // result is ready (the food is done).
    std::string startClip, readyClip;
    FIELDS(state, workClockNormal, workClockBoost, indexTag, smoke, upgradeEffectPrefab, animationController,
           levelLooks, startClip, readyClip)

    engine::Ref<engine::Object> workClock; // the clock in use

    // A job that can't be done: the bubble and item the assistant shows, and how long it stands.
    struct Refusal {
        BubbleType bubble;
        int itemId = 0;
        float hold = FAIL_HOLD;
    };

    void Work() override;
    void InitMachine() override;
    void Handle(const Message& message) override;

    // The tap: the assistant's walk to `target` with the station's check, then its work, when the ring
    // has room for both, the level plays and the station is open. Returns whether it queued them.
    bool QueueTask(PrecheckDelegate check, int payLoad = 0);
    // The same with another walk (the welcome gate's plain move, the receipt table's).
    bool QueueTask(std::shared_ptr<Command> walk);

    void RecomputeWorkDuration();
    void ChangeClock();
    engine::Routine DelayUpgradeEffect();
    // The same, writing 0 under the key only as the pop starts (the receipt table and the rooms).
    engine::Routine PopAfterDelay();
    // The pop itself: the effect at the station, and its scale up, down and back.
    void PlayUpgradePop();
    // The preferences key of the upgrade pop: the id as decimal text.
    std::string UpgradeKey() const { return std::to_string(id); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The select event's handler: the station's tap handler.
    void OnSelect();
    OPERATIONS(OnSelect)

protected:
    enum class Lifetime {
        WhileActive,    // subscribe when active, unsubscribe when deactivated
        UntilDestroyed, // subscribe when (first) active, unsubscribe when destroyed
    };
    // Subscription lifetime of the bus kinds and the tap; a station sets it in its constructor.
    Lifetime lifetime = Lifetime::WhileActive;
    // Whether OnDataChange is among the kinds.
    bool listensToDataChange = false;
    // While locked every message is ignored, except at stations without that gate.
    bool ignoresMessagesWhileLocked = true;

    // The station's first child shows while it is locked, its second once it is open; the level look
    // of the item's level shows.
    void ShowLockedOrOpen(int level);

    // --- what each station says for itself
    // The tap handler (OnSelectTopping and the like); usually QueueTask with the station's check.
    virtual void TapHandler() = 0;
    // The precondition, tested at the start of the job: nothing when it can go ahead.
    virtual std::optional<Refusal> CheckJob() = 0;
    // Extras as the cycle starts, after the assistant began "Work": by default the smoke shows and the
    // held items hide.
    virtual void BeginCycle();
    // The cycle's progress on the work clock: by default the work form, cooking.
    virtual void ShowProgress(float fill);
    // The result, after the clock is hidden: by default the held items show again.
    virtual void DeliverResult();
    // Message hooks, after the pattern's own step. By default the station's animation, if any, goes on
    // with play, stops with a pause, and takes the item's level as its skin on OnDataChange.
    virtual void OnLevelStart() {}
    virtual void OnLevelEnd() {}
    virtual void OnPlayResumed();
    virtual void OnPlayPaused();
    virtual void OnItemDataChanged();
    // The station animation's skin = the item's level as decimal text.
    void ApplyLevelSkin();
    void PlayStationAnimation(const std::string& state);

    // The job's routine; Work() starts it and InitMachine stops it.
    engine::Routine WorkCycle();
    // Runs `job` as the station's one job, in place of any still running.
    void StartJob(engine::Routine job);
    engine::Routine FailureFeedback(Refusal refusal);
    void HideWorkClock();
    void SetSmoke(bool on);
    void StopJob();

private:
    void Subscribe(bool on);
    void AttachTap(bool on);
    std::vector<KivMessageType> Kinds() const;
    engine::RoutineId job_;
    int tapListener_ = 0;
    bool subscribed_ = false;
    bool reportedMissingData_ = false;
};

} // namespace brellow
