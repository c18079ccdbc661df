#pragma once
// The lobby's missions button as a widget: the locked text until the missions open, then its label
// and the countdown to midnight, a dot while a mission waits to be claimed, and a toast that
// replays what the day's missions gained since the last level started, one mission after another.
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "foundation/bus/message.h"
#include "foundation/save/progress_records.h"

#include <vector>

namespace brellow {

namespace missions {
// Whether the dot shows: some mission other than `except` (0: none excepted) is open, not claimed
// and at its target. `target` and `open` look the definition up.
bool AnyClaimable(const std::vector<MissionProgress>& day, int except, const std::function<int(int)>& target,
                  const std::function<bool(int)>& open);
// Whether mission `id` reaches its target with `amount` more.
bool Reaches(const std::vector<MissionProgress>& day, int id, int amount,
             const std::function<int(int)>& target, const std::function<bool(int)>& open);
} // namespace missions

class DailyMissionLobby : public engine::Component, public IMessageHandle {
    COMPONENT(DailyMissionLobby, engine::Component)
public:
    static constexpr double CREATE_DELAY = 0.5, CHECK_DELAY = 0.5; // real seconds
    static constexpr double TOAST_DELAY = 1, TOAST_SHOW = 2;
    static constexpr float TOAST_BAR_TIME = 1;

    engine::Ref<engine::ui::Label> missionText, countDownText, unlockText;
    engine::Ref<engine::Object> missionPanel, missionNoti, tick, missionRealText, timeMask;
    engine::Ref<engine::ui::RectTransform> progressMask;
    engine::Ref<engine::ui::Image> missionDailyBtnImage;
    FIELDS(missionText, countDownText, unlockText, missionPanel, missionNoti, tick, missionRealText, timeMask,
           progressMask, missionDailyBtnImage)

    float originMaskWidth = 0, originMaskHeight = 0;

    static bool IsUnlock();
    void Handle(const Message& message) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Routine DisplayCompleteMissions();
    engine::Routine CheckForMissionActive();
    engine::Routine CountDown();

private:
    // The day's list, read from the mission service each time: a tester's wipe replaces it.
    std::vector<MissionProgress>& missions();
    void RestartToast();
    engine::Routine RestartLater();
    void ShowDot(bool shown);
    // The locked or open look: the level that opens the missions, or their label and picture.
    void ShowLockLook();
    engine::RoutineId displayCoroutine_;
    bool toastRunning_ = false;
    bool subscribed_ = false;
};

} // namespace brellow
