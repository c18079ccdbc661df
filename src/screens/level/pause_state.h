#pragma once
// The pause screen and the quit confirmation of the main state machine. Both hold the level at time
// scale 0; the pause settles the boosts picked on it when it closes (a boost picked before the pause
// is locked on; one picked on it is spent by Continue and dropped by Close or Quit), the confirmed quit
// ends the level as a loss and reloads the hotel.
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "foundation/tables/boost_type.h"
#include "screens/level/level_screen.h"
#include "screens/level/play_state.h"

namespace brellow {

struct LevelData;

class PauseState : public LevelScreen {
    COMPONENT(PauseState, LevelScreen)
public:
    engine::Ref<engine::Object> musicOnPanel, musicOffPanel;
    engine::Ref<engine::Object> sfxOnPanel, sfxOffPanel;
    engine::Ref<engine::Object> vibrationOnPanel, vibrationOffPanel;
    engine::Ref<engine::ui::Image> titleBanner;
    std::vector<std::string> titleBanners; // by difficulty
    engine::Ref<engine::ui::Label> levelText;
    std::vector<engine::Ref<BoostScript>> boosts; // the toggles, each with this screen as its boostState
    FIELDS(musicOnPanel, musicOffPanel, sfxOnPanel, sfxOffPanel, vibrationOnPanel, vibrationOffPanel,
           titleBanner, titleBanners, levelText, boosts)

    void ClickContinue();
    void OnClickClose();
    void ClickQuit();
    void ChangeMusic();
    void ChangeSfx();
    void ChangeVibration();
    OPERATIONS(ClickContinue, OnClickClose, ClickQuit, ChangeMusic, ChangeSfx, ChangeVibration)

    // Consumes the boosts picked during this pause and locks their toggles; saves.
    void LockBoosts();
    // Drops the boosts picked during this pause.
    void UnlockBoosts();
    void DrawSwitches();

    void OnEnable() override;

private:
    enum class Leave { Continue, Close, Quit };
    void Close(Leave leave);
    engine::Routine Leaving(Leave leave);
};

class QuitState : public LevelScreen {
    COMPONENT(QuitState, LevelScreen)
public:
    std::vector<std::string> objectiveSprites; // by objective id
    engine::Ref<engine::ui::Image> objectiveIcon;
    engine::Ref<engine::ui::Label> objectiveCurrent;
    engine::Ref<engine::ui::Label> objectiveTarget;
    std::vector<engine::Ref<engine::Object>> conditionImages; // by condition id
    engine::Ref<engine::Object> infoGoalsPopup;
    FIELDS(objectiveSprites, objectiveIcon, objectiveCurrent, objectiveTarget, conditionImages,
           infoGoalsPopup)

    LevelData* currentLevel = nullptr;

    void ClickConfirm();
    void ClickCancel();
    void ClickInfo() {}
    void btnShowInfoGoals();
    void btnHideInfoGoals();
    // The quit itself: the level ends as a loss and the hotel's scene loads again.
    void ClosePanel();
    OPERATIONS(ClickConfirm, ClickCancel, ClickInfo, btnShowInfoGoals, btnHideInfoGoals, ClosePanel)

    void OnEnable() override;

private:
    engine::Routine Cancel();
    engine::Routine Quit();
};

} // namespace brellow
