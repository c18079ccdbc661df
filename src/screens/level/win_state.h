#pragma once
// The result screens of the main state machine, at time scale 1. The win screen counts up the coins
// the level earned, adds the outfit's coin bonus, offers to double them for a video, and credits them
// on Continue, the one place a level's coins are credited; the lose screen shows how far the objective
// got and what broke, and leads back to the lobby or reloads the hotel.
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "screens/level/level_screen.h"

namespace brellow {

// A won level's coins for the multiplier m (1, or 2 after the video).
struct WinCoins {
    int base = 0;     // tips and bills, likes, happy and served guests, conditions
    int total = 0;    // m × base
    int credited = 0; // total with the outfit's bonus percent
};
// coins + 2 likes + 5 (happy + served) + perCondition × conditions, times m; the bonus is applied in
// single precision and rounded half to even, as the shop's prices are.
WinCoins ComputeWinCoins(int coins, int likes, int happy, int served, int conditions, int perCondition, int m,
                         int bonusPercent);

class WinState : public LevelScreen {
    COMPONENT(WinState, LevelScreen)
public:
    static constexpr double SHOW_DELAY = 0.2;       // real seconds before the buttons show
    static constexpr double BONUS_SHOW_DELAY = 1.5; // real seconds, after SHOW_DELAY
    static constexpr float COUNT_DELAY = 0.25f, COUNT_TIME = 1.25f;
    static constexpr float BONUS_RISE_AT = 2.5f, BONUS_RISE_TIME = 0.5f, BONUS_RISE = 60;
    static constexpr float BONUS_COUNT_AT = 3, BONUS_COUNT_TIME = 1;
    static constexpr float COUNT_DOWN_TIME = 1; // the flying coins leave the label
    static constexpr double LEAVE_WAIT = 2;     // real seconds from Continue to the lobby
    static constexpr double TAP_GUARD = 1;      // game seconds between two accepted Continue taps
    static constexpr double VIDEO_SETTLE = 0.1; // game seconds after the video's reward
    static constexpr int COIN_PIECES = 8;
    static constexpr int MISSION_CLEAN_ROOMS = 14, MISSION_DOUBLE_WIN = 16;

    std::string adsName = "x2Win";
    engine::Ref<engine::ui::Label> coinGain, coinBonus, coinGainInfo, likeGain, happyGain, serveGain,
        textBonus;
    std::vector<engine::Ref<engine::Object>> conditions; // condition slots by id
    engine::Ref<engine::Object> conditionRow;            // hidden for a level without conditions
    std::vector<std::string> conditionSprites, conditionOffSprites;
    engine::Ref<engine::Object> x2RewardBtn;
    engine::Ref<engine::Object> continueBtn;
    engine::Ref<engine::ui::CanvasGroup> infoPanel;
    std::vector<engine::Ref<engine::Object>>
        coinCurve;                                  // UI points the coins fly along; the first is the start
    std::vector<engine::Ref<engine::Object>> stars; // pop in one after another
    engine::Ref<engine::Object> shine;              // turns slowly behind the ribbon
    engine::Ref<engine::Object> confetti;           // its children fall
    std::string starClip = "sound/effects/star";
    std::string countClip = "sound/effects/coins";
    int conditionBonusMultiplier = 50;
    FIELDS(adsName, coinGain, coinBonus, coinGainInfo, likeGain, happyGain, serveGain, textBonus, conditions,
           conditionRow, conditionSprites, conditionOffSprites, x2RewardBtn, continueBtn, infoPanel,
           coinCurve, stars, shine, confetti, starClip, countClip, conditionBonusMultiplier)

    LevelData* currentLevel = nullptr;
    double timeStamp = 0; // game time of the last accepted Continue
    int totalCoin = 0;    // the total as last shown by the count-up
    bool credited = false;

    void OnClickInfo();
    void OnHideInfo();
    void ClickAd();
    void ClickContinue();
    void OnClickMenuTutorialContinue(const std::string& sceneName);
    void InitiatePanel(int multiply);
    OPERATIONS(OnClickInfo, OnHideInfo, ClickAd, ClickContinue, OnClickMenuTutorialContinue, InitiatePanel)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Opening();
    engine::Routine AfterVideo();
    engine::Routine Leave();
    void Continue(bool tutorial);
    void Celebrate();
    void ShowCoins(int value);
    void PlaceContinue(float x);
    std::vector<engine::Tween> panelTweens_;
    bool x2Taken_ = false;
    float continueX_ = 0;                 // Continue's place beside the video offer
    std::vector<glm::vec3> confettiHome_; // where each piece of confetti starts its fall
};

class LoseState : public LevelScreen {
    COMPONENT(LoseState, LevelScreen)
public:
    static constexpr double SHOW_DELAY = 0.2; // real seconds before the panel fills
    static constexpr double TAP_GUARD = 1;    // game seconds between two accepted taps

    std::vector<std::string> objectiveSprites, conditionSprites;
    engine::Ref<engine::ui::Image> objectiveIcon;
    engine::Ref<engine::ui::Label> objectiveCurrent, objectiveTarget;
    engine::Ref<engine::Object> conditionIcon, retryBtn, objectiveGroup;
    engine::Ref<engine::ui::Label> reasonText;
    FIELDS(objectiveSprites, conditionSprites, objectiveIcon, objectiveCurrent, objectiveTarget,
           conditionIcon, retryBtn, objectiveGroup, reasonText)

    double timeStamp = -1e9;

    void ClickRetry();
    void ClickQuit();
    OPERATIONS(ClickRetry, ClickQuit)

    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine Opening();
    engine::Routine Leave(bool retry);
    bool TakeTap();
};

} // namespace brellow
