#pragma once
// The missions popup, the lobby screen "DailyMissionState": the day's missions as rows (claimable
// first, then those in progress, claimed last), how many were claimed of the day's, the bar of the
// day and the countdown to midnight. A claim pays 3 gems; finishing now costs 10 and makes the row
// claimable; Go leaves for the screen where the mission is played. The claim that leaves nothing
// unclaimed pays the day's bonus, 10 gems through the reward panel.
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "foundation/save/progress_records.h"
#include "liveops/missions/mission_controller.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"

#include <string>
#include <vector>

namespace brellow {

class DailyMissionState;

namespace missions {

inline constexpr int CLAIM_GEMS = 3, FINISH_PRICE = 10, BONUS_GEMS = 10;
inline constexpr const char* BONUS_PACK = "daily_mission";

enum class RowKind { Claimable, InProgress, Claimed };
RowKind KindOf(const MissionProgress& progress, int target);
// The day's missions in the order the rows show them: claimable, in progress, claimed, each kind in
// the list's order.
std::vector<int> RowOrder(const std::vector<MissionProgress>& day, const std::function<int(int id)>& target);

} // namespace missions

class DailyMissionElement : public engine::Component {
    COMPONENT(DailyMissionElement, engine::Component)
public:
    engine::Ref<DailyMissionState> dailyMissionState;
    engine::Ref<engine::ui::Label> title, description, progressText;
    engine::Ref<engine::Object> finishBtn, goBtn, claimBtn, completedPanel;
    engine::Ref<engine::Object> gemProp; // template of the gem that flies on a claim
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::Object> gemIcon; // where the gems fly from
    engine::Ref<engine::ui::RectTransform> progressMask;
    std::string rewardClip = "sound/effects/reward";
    FIELDS(dailyMissionState, title, description, progressText, finishBtn, goBtn, claimBtn, completedPanel,
           gemProp, icon, gemIcon, progressMask, rewardClip)

    int id = 0;
    float originMaskWidth = 0, originMaskHeight = 0;
    MissionSO mission;
    MissionProgress* missionProgress = nullptr; // the day's entry in the record; redrawn by InitElement

    void InitElement(int missionId);
    void OnClickClaim();
    void OnClickFinish();
    void OnClickGo();
    void SpawnEffect(int amount);
    OPERATIONS(OnClickClaim, OnClickFinish, OnClickGo)

    void Awake() override;

private:
    MissionProgress* Progress();
};

class DailyMissionState : public engine::Component {
    COMPONENT(DailyMissionState, engine::Component)
public:
    static constexpr double OPEN_DELAY = 0.067; // real seconds from the opening to the layout
    static constexpr double CLOSE_DELAY = 0.25; // real seconds from "Disappear" to the switch
    static constexpr double BONUS_DELAY = 1;
    static constexpr float BAR_DELAY = 0.5f, BAR_TIME = 1, SCROLL_TIME = 0.5f;

    engine::Ref<PopupAnimation> animator;
    engine::Ref<engine::ui::Label> timeText, progressTextMain;
    std::vector<engine::Ref<DailyMissionElement>> missionPanels; // row 0 at the top
    engine::Ref<engine::ui::RectTransform> progressMask;
    engine::Ref<engine::Object> completedMask, tickCompleted, gemCompletedText;
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    engine::Ref<engine::Object> rewardPanel; // the reward panel's template; none: the game's own
    FIELDS(animator, timeText, progressTextMain, missionPanels, progressMask, completedMask, tickCompleted,
           gemCompletedText, scrollRect, rewardPanel)

    float originMaskWidth = 0, originMaskHeight = 0;

    static bool IsUnlock();
    void InitPanel(bool justClaim);
    void OnClickClose();
    // Go: closes the popup towards `state` of its machine ("" or unknown: the empty state).
    void LeaveTo(std::string state);
    OPERATIONS(OnClickClose)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Async<> DelayReward();
    engine::Routine CountDown();
    void ScrollToTop(bool animated);

private:
    engine::Routine Open();
    engine::Async<> Close(std::string state);
    void SetBar(float unclaimed, float total);
    TopBarTurn barTurn_;
    bool closing_ = false;
};

} // namespace brellow
