#pragma once
// The hotel's hub: the main state machine's "LobbyState". It shows the play button with the number
// of the next level, the side columns and the top and bottom bars of feature buttons, and owns the
// lobby's two screen machines (its sub-screens, and the gem shop over everything). Each entry empties
// the boosts picked for the next level, blocks input until the floor has settled, starts the music
// and shows what the player's progress opens.
//
// Screens of later features open as named states of `subStateMachine`; until a feature has filled
// its state, its button logs that and does nothing. What the lobby cannot reach itself
// (the popup chain) goes through LobbyServices; the currency bar counts the
// hearts that came back while the player was away.
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"
#include "screens/lobby/lobby_rules.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

class LevelDataController;
class LobbyEffect;
struct LevelData;

// Which feature a lock panel explains.
enum class FeatureType : int { Mission = 0, Market = 1, Map = 2, LuckyWheel = 3 };

} // namespace brellow

ENUM_NAMES(brellow::FeatureType, Mission, Market, Map, LuckyWheel)

namespace brellow {

// The lobby's links to screens above it; app/ or a later screen fills them. Empty ones do nothing.
struct LobbyServices {
    // Starts the popup chain of this visit. Until a chain fills it, each visit runs only the chain's
    // step that announces finished deliveries.
    std::function<void()> startPopupChain;
};
LobbyServices& Lobby();
void ResetLobbyServices();

class LobbyState : public engine::Component, public IMessageHandle {
    COMPONENT(LobbyState, engine::Component)
public:
    static constexpr double FREEZE_GUARD = 1.2; // real seconds before the time scale is put back
    static constexpr float HOME_DELAY = 1;      // game seconds to OnGoToHomeScreen
    static constexpr float PLAY_MESSAGE_DELAY = 0.25f;
    static constexpr double FOG_LEAD = 0.1;   // real seconds before the fog shows
    static constexpr double FOG_HALF = 0.667; // real seconds the fog takes to cover or clear
    static constexpr double ARROWS_FIRST = 0.1, ARROWS_EVERY = 0.25;
    static constexpr double IDLE_HINT_AFTER = 4; // seconds without a tap

    // --- the play button
    engine::Ref<engine::ui::Image> playBtn;
    engine::Ref<engine::ui::Button> playButton;
    engine::Ref<engine::ui::Label> levelText;
    std::vector<std::string> playIcons; // by the level's difficulty
    std::string disabledPlaySprite;
    // --- gated buttons and labels
    engine::Ref<engine::Object> switchWorldBtn;
    engine::Ref<engine::Object> textLevelUnlockMap;
    engine::Ref<engine::Object> missionIcon;
    engine::Ref<engine::Object> marketIcon;
    engine::Ref<engine::ui::Label> textTimeMarket;
    engine::Ref<engine::Object> subscribeBtn;
    engine::Ref<engine::Object> freeGemBtn;
    // --- layout
    engine::Ref<engine::Object> leftSideBtns, rightSideBtns;
    engine::Ref<engine::Object> leftSideArrowUp, leftSideArrowDown, leftSideBg;
    engine::Ref<engine::Object> rightSideArrowUp, rightSideArrowDown, rightSideBg;
    engine::Ref<engine::Object> topSideBtns, botSideBtns;
    // --- machines and effects
    engine::Ref<engine::ui::StateMachine> subStateMachine;
    engine::Ref<engine::ui::StateMachine> sub2StateMachine;
    engine::Ref<engine::Object> blockRayCast;
    engine::Ref<engine::Object> fog;
    std::string musicClip;
    engine::Ref<engine::Object> suggestPlayTut; // template of the idle hint's hand
    // --- popups of the chain: templates that the chain's steps spawn
    engine::Ref<engine::Object> upgradeCompletePanel; // holds an UpgradeCompletePanel
    engine::Ref<engine::Object> unlockFeaturePanel;   // holds an UnlockFeaturePanel
    engine::Ref<engine::Object> upgradeBtn;           // where newly upgradable items fly
    FIELDS(playBtn, playButton, levelText, playIcons, disabledPlaySprite, switchWorldBtn, textLevelUnlockMap,
           missionIcon, marketIcon, textTimeMarket, subscribeBtn, freeGemBtn, leftSideBtns, rightSideBtns,
           leftSideArrowUp, leftSideArrowDown, leftSideBg, rightSideArrowUp, rightSideArrowDown, rightSideBg,
           topSideBtns, botSideBtns, subStateMachine, sub2StateMachine, blockRayCast, fog, musicClip,
           suggestPlayTut, upgradeCompletePanel, unlockFeaturePanel, upgradeBtn)

    // The level just won, read at each entry; none after a loss or a quit.
    LevelData* LatestPassLevel() const { return latestPassLevel_; }
    // The hotel whose scene is open.
    static int WorldIndex();

    void OnClickPlay();
    void OnClickUpgrade();
    void OnClickShop();
    void OnClickSetting();
    void OnClickSubscribe();
    void OnClickFreeGem();
    void OnClickChangeWorld();
    void OnClickDailyMission();
    void OnClickMarket();
    void OnCloseAllSubState();
    void ChangeStateWithFogEffect(std::string subState);
    void ChangeWorldWithDelay(int index);
    void SetUIActive(bool isActive);
    void UpdatePlayButtonImage(bool isActive);
    void CheckForSubscription();
    OPERATIONS(OnClickPlay, OnClickUpgrade, OnClickShop, OnClickSetting, OnClickSubscribe, OnClickFreeGem,
               OnClickChangeWorld, OnClickDailyMission, OnClickMarket, OnCloseAllSubState,
               ChangeStateWithFogEffect, ChangeWorldWithDelay, SetUIActive, UpdatePlayButtonImage)

    // Opens a sub-screen by name; false (logged) when no feature has built that screen yet.
    bool OpenSubScreen(const std::string& name);
    // Opens the upgrade screen; closing it goes on to the level start panel when `toPlayPanel`.
    void OpenUpgrades(bool toPlayPanel);
    // Starts the idle hint on the play button (the popup chain's second step).
    void StartIdleHint(double initStamp);
    // The popup chain's step that announces the deliveries that came due while the upgrade screen was
    // closed, in one popup.
    void SpawnCompletedUpgrade();

    void Handle(const Message& message) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    LevelDataController* Levels() const;
    int Total() const;
    void RefreshPlayButton();
    void RefreshGates();
    void SetBlocker(bool on);
    void OpenLock(FeatureType feature);
    engine::Routine FreezeGuard();
    engine::Routine SideArrows();
    engine::Routine IdleHint(double initStamp);
    engine::Routine CompletedUpgradesOnly();
    engine::Async<> Fog(std::string subState, bool loadLead);

    LevelData* latestPassLevel_ = nullptr;
    engine::Ref<engine::Object> handTut_;
    double inactiveTime_ = 0;
    std::string subScreenBefore_; // the sub-screen shown before the current one
};

// The play number's bump after a win, and the like prop's flight.
class LobbyEffect : public engine::Component {
    COMPONENT(LobbyEffect, engine::Component)
public:
    static constexpr float GROW = 0.25f, HOLD = 0.25f, SHRINK = 0.15f, PEAK = 1.25f;
    std::string likeProp;
    FIELDS(likeProp)

    // Grows the play number and, as it settles, shows the level that play now starts, or
    // "Coming Soon" with the button off once the open hotel has none left.
    void IncreaseLevel(engine::ui::Label& levelText);
};

// An image that shows the open hotel: one sprite per hotel in hotel order.
class SpriteHotelController : public engine::Component {
    COMPONENT(SpriteHotelController, engine::Component)
public:
    std::vector<std::string> sprites;
    FIELDS(sprites)
    void OnEnable() override;
};

} // namespace brellow
