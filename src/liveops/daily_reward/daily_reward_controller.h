#pragma once
// The login calendar: a popup in the lobby once a day, with a strip of seven day rewards taken one a
// day in a weekly cycle and a 30-day counter that, once full, gives the premium staff outfit and a
// bonus pack, once per install. The day's reward is claimed plainly or doubled by a video, and every
// reward reaches the player through the reward panel.
//
// The lobby holds the popup as an inactive template; its popup chain calls Spawn on it when
// ShouldOpenDailyReward holds. The copy waits its turn in the lobby's popup queue, hides the top
// currency bar while it shows and gives it back once, and destroys itself when its last reward panel
// has closed.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "screens/common/popup/popup_animation.h"

#include <string>
#include <vector>

namespace brellow {

// One day of the strip: the pack of the table it shows, its lines of icon and amount, the tick of a
// day taken and the glow of the day to claim.
class DailyRewardElement : public engine::Component {
    COMPONENT(DailyRewardElement, engine::Component)
public:
    int index = 0;
    std::vector<engine::Ref<engine::ui::Label>> contents;
    std::vector<engine::Ref<engine::ui::Image>> icons; // one per text slot
    std::vector<std::string> itemIcons;                // by reward icon index
    engine::Ref<engine::Object> tickIcon;              // optional
    std::vector<engine::Ref<engine::Object>> effects;
    FIELDS(index, contents, icons, itemIcons, tickIcon, effects)

    // Fills the card from the table's pack `index` and marks it against the cycle's next day.
    void Init();
    void Awake() override;
};

class DailyRewardController : public engine::Component {
    COMPONENT(DailyRewardController, engine::Component)
public:
    // Preferences keys.
    static constexpr const char* DAILY_REWARD_PROGRESS = "reward_progress"; // the cycle's next day, 0..6
    static constexpr const char* LAST_REWARD_DAY = "last_reward_day";       // day of the year; -1 never
    static constexpr const char* COUNT_REWARD = "count_reward_day";         // toward the bonus; -1 done
    static constexpr const char* CLAIM_EVENT = "lucky_wheel";
    static constexpr const char* CLAIM_PARAMETER = "wheel_action";
    static constexpr const char* CLAIM_VALUE = "freespin_reward";
    static constexpr const char* PANEL_ADS = "x2Lobby"; // the reward panel's own doubling video
    static constexpr int PANEL_SKIN = 2;
    static constexpr double GRANT_WAIT = 0.25;       // real seconds from the claim to the reward panel
    static constexpr double BONUS_FULL_WAIT = 1;     // game seconds the full bar stays before "30/30"
    static constexpr double BONUS_TEXT_WAIT = 0.5;   // game seconds "30/30" stays before the popup goes
    static constexpr double BONUS_CLOSE_WAIT = 0.25; // real seconds from Disappear to the bonus panel
    static constexpr float BAR_SPEED = 2;            // the bar fills in half a second

    std::string adsName = "x2Rewards";
    std::string openClip;
    std::vector<engine::Ref<DailyRewardElement>> elements;
    engine::Ref<engine::ui::Label> txtCountDayBonus;
    engine::Ref<engine::ui::RectTransform> maskBonusBar;
    engine::Ref<engine::Object> buttonClaim, buttonX2;
    engine::Ref<engine::Object> popUpBonus, popUpDefault;
    engine::Ref<PopupAnimation> animator; // the animated child's "Appear" and "Disappear"
    FIELDS(adsName, openClip, elements, txtCountDayBonus, maskBonusBar, buttonClaim, buttonX2, popUpBonus,
           popUpDefault, animator)

    float originMaskWidth = 0, originMaskHeight = 0;

    // The 30-day counter ("count_reward_day").
    static int countReward();
    static void setCountReward(int count);
    static bool ShouldOpenDailyReward();

    // The lobby's hidden template (not a copy waiting in the popup queue); none when the open scene has none.
    static DailyRewardController* FindTemplate();
    // On the template: a copy that joins the popup queue. Returns the copy.
    DailyRewardController* Spawn();
    void OnClickClaim();
    void OnclickClaimX2();
    // Animates the counter's bar from empty to `_countDay` / 30.
    void UpdateBonusBar(int _countDay);
    OPERATIONS(OnClickClaim, OnclickClaimX2)

    void Start() override;
    // However the popup goes, a bar it set aside comes back.
    void OnDestroy() override;

private:
    static bool TakenToday();
    void ShowButtons(bool shown);
    // The day's claim was made elsewhere: the popup goes at once, giving the bar back.
    void CloseAtOnce();
    void ReturnCurrencyBar();
    void StartBar(float from, float to);
    engine::Async<> AnimUpdateBar(float from, float to);
    engine::Async<> DelayClose(bool isX2);
    engine::Async<> CheckBonus();
    void Finish();

    bool granting_ = false;
    bool barTaken_ = false; // the currency bar was set aside and not yet given back
    engine::RoutineId barRoutine_{};
};

} // namespace brellow
