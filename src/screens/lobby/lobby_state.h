#pragma once
// The hotel's hub: the main state machine's "LobbyState". It shows the play button with the number
// of the next level, the side columns and the top and bottom bars of feature buttons, and owns the
// lobby's two screen machines (its sub-screens, and the gem shop over everything). Each entry empties
// the boosts picked for the next level, blocks input until the floor has settled, starts the music
// and shows what the player's progress opens.
//
// Screens of later features open as named states of `subStateMachine`; until a feature has filled
// its state, its button logs that and does nothing. Each entry also runs the popup chain
// (lobby_popup_chain.cpp), which stops, with the queue dropped, the moment a level is started: the
// lobby stays on the screen while the camera closes in, but nothing of it may open over the level. What the
// lobby cannot reach itself (the feature lock panel, the chain's steps of later features, analytics) goes
// through LobbyServices; the currency bar counts the hearts that came back while the player was away.
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"
#include "monetization/offers/pack_offers.h"
#include "screens/lobby/lobby_rules.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

class LevelDataController;
class LobbyEffect;
class LobbyState;
struct LevelData;

// Which feature a lock panel explains.
enum class FeatureType : int { Mission = 0, Market = 1, Map = 2, LuckyWheel = 3 };

} // namespace brellow

ENUM_NAMES(brellow::FeatureType, Mission, Market, Map, LuckyWheel)

namespace brellow {

// The lobby's links to screens above it; app/ or a later screen fills them. Empty ones do nothing.
struct LobbyServices {
    // Opens the lock panel for a feature the player has not reached yet, once its state is entered.
    std::function<void(FeatureType)> initLockFeature;
    // --- steps of the popup chain that later features connect; an empty one is skipped
    std::function<void(LobbyState&)> spawnFullGiftBox;
    // Introduces a boost that has just opened, pointing at the play button.
    std::function<void(int boostId, engine::Object& playButton)> spawnBoostUnlock;
    // Whether an item that has just opened is worth introducing, and the introduction itself.
    std::function<bool(int itemId)> itemUpgradable;
    std::function<void(const std::vector<int>& itemIds, engine::Object& upgradeButton)> spawnItemUnlocks;
    std::function<void()> spawnDailyReward;
    // Announces the upgrades that were delivered.
    std::function<void(const std::vector<int>& itemIds)> spawnUpgradeComplete;
    // Whether the VIP offer's sale runs now, opening its popup through a queue holder, and closing
    // the popup that holder opened (the queue was dropped under it).
    std::function<bool()> vipSaleOff;
    std::function<void(engine::Object& holder)> openVipPopup;
    std::function<void(engine::Object& holder)> closeVipPopup;
    std::function<void()> spawnEvents;
    // The reputation buttons' refresh, with or without a like prop on its way.
    std::function<void(bool propInFlight)> updateReputationButtons;
    // --- reports
    std::function<void(const std::string& name, const std::string& value)> setUserProperty;
    std::function<void()> logTutorialComplete;
    std::function<int()> playerClassifyLevel;
    // Whether the store has a newer version of the game than this one.
    std::function<bool()> hasNewerVersion;
    // A local notification `id` on `channel` at the stamp `at`, replacing one of the same id.
    std::function<void(int id, const std::string& channel, const std::string& title, const std::string& body,
                       double at)>
        scheduleNotice;
    // Whether the player is signed in to an account (the login button shows only while not).
    std::function<bool()> isLoggedIn;
};
LobbyServices& Lobby();
void ResetLobbyServices();

// Enters the named state of a lobby screen machine, or its empty state 0 when this hotel has no such
// screen yet (logged).
void EnterScreenOrClose(engine::ui::StateMachine& machine, const std::string& state);

class LobbyState : public engine::Component, public IMessageHandle {
    COMPONENT(LobbyState, engine::Component)
public:
    static constexpr double FREEZE_GUARD = 1.2; // real seconds before the time scale is put back
    static constexpr float HOME_DELAY = 1;      // game seconds to OnGoToHomeScreen
    static constexpr float PLAY_MESSAGE_DELAY = 0.25f;
    static constexpr double FOG_LEAD = 0.1;   // real seconds before the fog shows
    static constexpr double FOG_HALF = 0.667; // real seconds the fog takes to cover or clear
    static constexpr double ARROWS_FIRST = 0.1, ARROWS_EVERY = 0.25;
    static constexpr double IDLE_HINT_AFTER = 4;     // seconds without a tap
    static constexpr float FIRST_ZOOM_OUT_DELAY = 1; // seconds before the camera frames the lobby
    static constexpr float HAND_TAP_SCALE = 0.85f, HAND_TAP_TIME = 0.45f;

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
    // --- the popup chain's templates and what it points at
    engine::Ref<engine::Object> popupHolder;     // a queued holder that opens a lobby screen
    engine::Ref<engine::Object> autoChangeWorld; // the queued change of hotel
    engine::Ref<engine::Object> ratePrefab;      // the rating request
    engine::Ref<engine::Object> upgradeBtn;
    engine::Ref<engine::Object> vipIcon;
    engine::Ref<engine::Object> newVerNoti;
    // --- the account: the login button, and the sign-in and sign-out panels it copies
    engine::Ref<engine::Object> facebookBtn;
    engine::Ref<engine::Object> loginPrefab, logoutPrefab;
    // --- the timed offers: the hotel gift's button, the weekend and flash sales, and the offer
    // buttons that are shown again at each entry (each hides itself when its offer isn't on)
    engine::Ref<engine::Object> progressPackControllerPrefab;
    engine::Ref<WeekendPackController> weekendPackController;
    engine::Ref<FlashPackController> flashPackController;
    std::vector<engine::Ref<engine::Object>> offerButtons;
    // --- the reputation event: the running event's button, the coming event's button, the running
    // button's reward pictures by stars earned, and the map's badge
    engine::Ref<engine::Object> reputationBtn, reputationNotiBtn;
    std::vector<std::string> rewardSprite;
    engine::Ref<engine::Object> reputationNotiWorld;
    FIELDS(playBtn, playButton, levelText, playIcons, disabledPlaySprite, switchWorldBtn, textLevelUnlockMap,
           missionIcon, marketIcon, textTimeMarket, subscribeBtn, freeGemBtn, leftSideBtns, rightSideBtns,
           leftSideArrowUp, leftSideArrowDown, leftSideBg, rightSideArrowUp, rightSideArrowDown, rightSideBg,
           topSideBtns, botSideBtns, subStateMachine, sub2StateMachine, blockRayCast, fog, musicClip,
           suggestPlayTut, popupHolder, autoChangeWorld, ratePrefab, upgradeBtn, vipIcon, newVerNoti,
           facebookBtn, loginPrefab, logoutPrefab, progressPackControllerPrefab, weekendPackController,
           flashPackController, offerButtons, reputationBtn, reputationNotiBtn, rewardSprite,
           reputationNotiWorld)

    // The hotel gifts' buttons now in the right column.
    std::vector<engine::Ref<ProgressPackController>> progressPackControllers;
    static constexpr double PROGRESS_OFFERS_FIRST = 0.3, PROGRESS_OFFERS_THEN = 0.1; // real seconds
    static constexpr int PROGRESS_SALE_LEVEL = 11;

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
    // The VIP button: the currency bar's VIP offer.
    void OnClickVIP();
    void OnCloseAllSubState();
    void ChangeStateWithFogEffect(std::string subState);
    void ChangeWorldWithDelay(int index);
    void SetUIActive(bool isActive);
    void UpdatePlayButtonImage(bool isActive);
    void CheckForSubscription();
    // The login button: the sign-out panel when signed in, else the sign-in panel.
    void OnClickLogBtn();
    // --- the reputation event (lobby_reputation.cpp)
    static constexpr double LIKE_REFRESH = 1; // real seconds from the like prop's take-off to the refresh
    void SetNotiMap();
    void UpdateReputationNotiButton(bool isBeforePropReaching);
    void UpdateReputationButton(bool isBeforePropReaching);
    void SpawnEffectReputation();
    // The two buttons: the running event's panel, and the coming event's notice.
    void OnClickReputationEvent();
    void OnClickReputationNoti();
    OPERATIONS(OnClickReputationEvent, OnClickReputationNoti, OnClickLogBtn, OnClickPlay, OnClickUpgrade,
               OnClickShop, OnClickSetting, OnClickSubscribe, OnClickFreeGem, OnClickChangeWorld,
               OnClickDailyMission, OnClickMarket, OnClickVIP, OnCloseAllSubState, ChangeStateWithFogEffect,
               ChangeWorldWithDelay, SetUIActive, UpdatePlayButtonImage)

    // Opens a sub-screen by name; false (logged) when no feature has built that screen yet.
    bool OpenSubScreen(const std::string& name);
    // Opens the upgrade screen; closing it goes on to the level start panel when `toPlayPanel`.
    void OpenUpgrades(bool toPlayPanel);
    // Starts the idle hint on the play button (the popup chain's second step).
    void StartIdleHint(double initStamp);
    // Whether this hotel has built the named lobby screen.
    bool HasSubScreen(const std::string& name) const;
    // A queued holder that opens `screen` when its turn comes and hands it the holder; none when the
    // screen isn't built or there is no holder template.
    engine::Object*
    SpawnHolder(const std::string& screen,
                const std::function<void(engine::Object& screen, engine::Object& holder)>& give);
    static constexpr double CHAIN_STEP = 1.0 / 30; // real seconds before each step of the popup chain
    static constexpr float HEART_MESSAGE_DELAY = 1;
    static constexpr int RATE_LEVEL_PARIS = 13, RATE_LEVEL_LATER = 4;
    static constexpr double VIP_SALE_EVERY = 21600;
    static constexpr const char* VIP_STAMP_KEY = "vip_member_timestamp";
    static constexpr const char* RATED_KEY = "rate_us";
    static constexpr const char* FIRST_LOGIN_KEY = "First_Login";
    static constexpr int HEARTS_NOTICE_ID = 1;
    static constexpr const char* HEARTS_NOTICE_CHANNEL = "news_channel2";

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void Start() override;

private:
    LevelDataController* Levels() const;
    int Total() const;
    void RefreshPlayButton();
    void RefreshGates();
    void SetBlocker(bool on);
    void OpenLock(FeatureType feature);
    engine::Routine FreezeGuard();
    engine::Routine SideArrows();
    engine::Routine CheckForInactive(double initStamp);
    engine::Async<> Fog(std::string subState, bool loadLead);
    void RefreshVip();
    // After the hearts are counted: with a heart or more missing, the notice for the moment they are full.
    void ScheduleHeartsNotice();
    engine::Async<> ZoomOutSoon();
    // True when today joined the days played.
    bool SetUserProperties();
    // --- the popup chain
    engine::Routine SpawnPopupOnMenu();
    engine::RoutineId popupChain_{};
    // A level is started: the chain stops and the queue is dropped.
    void StopPopupsForLevel();
    void SpawnDelayReward();
    void SpawnNewHotelPanel();
    void SpawnAutoChangeWorld();
    void SpawnSubscribe();
    void SpawnBoostTutorial();
    void SpawnItemUnlockTutorial();
    void SpawnCompletedUpgrade();
    void SpawnOutsidePanel();
    void SpawnSaleVip();
    int LastHotel() const;
    // --- the timed offers (lobby_offers.cpp)
    void ResetOffers();
    engine::Routine ProgressOffers();
    void SpawnSale();
    bool progressOffersReady_ = false;
    // --- the reputation event
    engine::Routine ReputationCountDown(double end);
    engine::Async<> RefreshAfterLike();
    engine::RoutineId reputationCountDown{};

    LevelData* latestPassLevel_ = nullptr;
    engine::Ref<engine::Object> handTut_;
    double inactiveTime_ = 0;
    bool sideUiShown_ = true; // the side interface, which the login button belongs to
    int barListener_ = -1;    // on the currency bar: its panels shown or all hidden
};

// The play number's bump after a win, and the like prop's flight.
// The play button's tap: it plays only while no popup waits behind the one showing.
class OpenPlayPanel : public engine::Component {
    COMPONENT(OpenPlayPanel, engine::Component)
public:
    void OnClickPlay();
    OPERATIONS(OnClickPlay)
};

class LobbyEffect : public engine::Component {
    COMPONENT(LobbyEffect, engine::Component)
public:
    static constexpr float GROW = 0.25f, HOLD = 0.25f, SHRINK = 0.15f, PEAK = 1.25f;
    static constexpr float LIKE_FLIGHT = 1; // game seconds
    std::string likeProp = "LikeProp";      // the flying like's template root
    FIELDS(likeProp)

    // One like prop from over `spawnPos` to over `target`, gone when it lands.
    void SpawnLikeEffect(engine::Object& spawnPos, engine::Object& target);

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
