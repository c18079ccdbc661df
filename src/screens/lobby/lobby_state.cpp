/*
 * Runs the lobby from entry to exit. OnEnable subscribes to the message bus, remembers the level
 * just won, draws the buttons from the player's progress and starts the routines for popups,
 * offers and side arrows; OnDisable takes the subscriptions back and stops the routines. In
 * between, messages lift the input blocker, refresh buttons or end the popup chain when a level
 * starts. The button handlers check their gate and then open a sub-screen by name. The popup steps
 * share latestPassLevel_ with the play button, and features outside the lobby are reached through
 * one static set of links.
 */
#include "screens/lobby/lobby_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/scroll_rect.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "platform/preferences.h"
#include "screens/common/currency/currency_state.h"
#include "screens/lobby/upgrades/upgrade_panel_state.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace brellow {

// Falls back to state 0, the same state OnCloseAllSubState enters, so an unknown name closes the
// current screen instead of leaving it open.
void EnterScreenOrClose(engine::ui::StateMachine& machine, const std::string& state) {
    for (int i = 0; i < machine.StateCount(); ++i)
        if (auto* s = machine.State(i); s && s->name == state) {
            machine.EnterState(i);
            return;
        }
    engine::LogInfoF("lobby: the {} screen is not in this hotel yet", state);
    machine.EnterState(0);
}

namespace {
LobbyServices& LobbyLinks() {
    // Built at first use, so links can be connected whatever the order in which other static
    // objects are set up. A reset assigns to this same object, which keeps references to it valid.
    static LobbyServices services;
    return services;
}

void SetShown(engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}

// An unconnected link counts as signed out, so the sign-in button is shown.
bool SignedIn() {
    auto& is = LobbyLinks().isLoggedIn;
    return is && is();
}

// The bars' "Appear" and "Disappear": they spring back into place, or shrink away and hide.
constexpr float BAR_APPEAR = 0.3f, BAR_DISAPPEAR = 0.18f;
// Running tweens are ended first, so a shrink under way doesn't work against the growth. A hidden
// bar starts from 0.4 of its size; a visible one grows on from its present scale without a jump.
void BarAppear(engine::Object& bar) {
    engine::Tween::KillAll(&bar);
    if (!bar.activeSelf()) {
        bar.transform.localScale = {0.4f, 0.4f, 1};
        bar.SetActive(true);
    }
    engine::TweenScale(bar, 1.0f, BAR_APPEAR).Ease(engine::Ease::OutBack).Realtime();
}
// The bar stays active until it has shrunk to nothing and is hidden at the end. The tween runs in
// real time, so a paused game doesn't leave it half way.
void BarDisappear(engine::Object& bar) {
    if (!bar.activeSelf())
        return;
    engine::Tween::KillAll(&bar);
    engine::Ref<engine::Object> held = &bar;
    engine::TweenScale(bar, 0.0f, BAR_DISAPPEAR).Ease(engine::Ease::InBack).Realtime().OnComplete([held] {
        if (auto* b = held.Get())
            b->SetActive(false);
    });
}

int ActiveChildren(engine::Object& column) {
    int count = 0;
    for (const auto& child : column.children())
        count += child->activeSelf() ? 1 : 0;
    return count;
}
} // namespace

LobbyServices& Lobby() {
    return LobbyLinks();
}

void ResetLobbyServices() {
    LobbyLinks() = {};
}

// --- who and where

LevelDataController* LobbyState::Levels() const {
    return LevelDataController::Instance();
}

// Without level tables the total is 0, which keeps the map, the missions and the market locked.
int LobbyState::Total() const {
    auto* levels = Levels();
    return levels ? levels->GetCurrentTotalPassedLevel() : 0;
}

// The scene's name comes first because currentLevel can already be in the next hotel while the old
// one is still open. In the scene "Hotel_3" the answer is 3 wherever currentLevel stands; only a
// name without a number falls back to it, and then to 1.
int LobbyState::WorldIndex() {
    auto& engine = engine::Engine::Get();
    if (auto* scene = engine.activeScene())
        if (int hotel = HotelOfSceneName(scene->name()); hotel > 0)
            return hotel;
    auto* levels = LevelDataController::Instance();
    return levels && levels->currentLevel ? levels->currentLevel->chapter : 1;
}

// --- entry and exit

void LobbyState::OnEnable() {
    auto* bus = MessageManager::Instance();
    if (bus) {
        bus->AddSubcriber(KivMessageType::OnBuyIAP, this);
        bus->AddSubcriber(KivMessageType::OnGoToHomeScreen, this);
        bus->AddSubcriber(KivMessageType::OnDataChange, this);
        bus->AddSubcriber(KivMessageType::OnStartLevel, this);
    }
    auto* levels = Levels();
    // A copy for this visit: the popup chain clears the shared pointer once the win is settled,
    // while later steps and the play button still need the level.
    latestPassLevel_ = levels ? levels->latestPassLevel : nullptr;

    // The hand of an earlier visit taps in an endless loop, so it has to be removed here.
    if (auto* hand = handTut_.Get())
        engine::Engine::Get().Destroy(hand);
    handTut_ = {};
    ResetOffers();

    // Input stays blocked until the delayed OnGoToHomeScreen message comes back to Handle or
    // FreezeGuard runs out, whichever is first.
    SetBlocker(true);
    StartRoutine(FreezeGuard());
    SetShown(fog, false);

    RefreshVip();
    sideUiShown_ = true;
    // The side buttons go with the currency bar: a popup that hides the bar hides them too, and
    // they come back with it.
    if (auto* bar = CurrencyState::Instance(); bar && barListener_ < 0) {
        engine::Ref<LobbyState> self(this);
        // The number is kept for OnDisable to remove the listener. -1 means none is registered,
        // and the test above stops a second one from being added.
        barListener_ = bar->onSidePanelsShown.AddListener([self](bool shown) {
            if (auto* me = self.Get())
                me->SetUIActive(shown);
        });
    }
    SetShown(facebookBtn, !SignedIn());
    if (levels)
        levels->boosts.clear();
    const bool newDay = SetUserProperties();
    SetShown(newVerNoti, LobbyLinks().hasNewerVersion && LobbyLinks().hasNewerVersion());
    CheckForSubscription();
    // The handle is kept so that a starting level can stop this chain alone and leave the other
    // routines running.
    popupChain_ = StartRoutine(SpawnPopupOnMenu());
    StartRoutine(SideArrows());
    Preferences().SetInt(FIRST_LOGIN_KEY, 0);
    // Needed by the chain as well: its sale step waits for progressOffersReady_, which ResetOffers
    // has cleared and this routine sets at its end.
    StartRoutine(ProgressOffers());
    RefreshGates();
    SetNotiMap();
    RefreshPlayButton();
    UpdateReputationNotiButton(false);
    UpdateReputationButton(false);

    // Sent after the subscription above, so the lobby receives its own message and lifts the
    // blocker.
    if (bus)
        bus->SendMessageWithDelay(Message(KivMessageType::OnGoToHomeScreen), HOME_DELAY);
    if (auto* bar = CurrencyState::Instance()) {
        bar->ChangeState("CoinGemEnergyState", true);
        bar->CatchUpHearts();
    }
    // The hearts' count saves only when it changes something; a day joined the days played is kept
    // all the same.
    if (auto* data = DataController::Instance(); newDay && data && data->HasGameData())
        data->SaveData();
    // Comes after the bar has caught up on hearts, so the notice is counted from the present
    // number.
    ScheduleHeartsNotice();
    if (auto* audio = AudioController::Instance(); audio && !musicClip.empty())
        audio->PlayMusic(musicClip, true);
}

void LobbyState::OnDisable() {
    if (auto* bar = CurrencyState::Instance(); bar && barListener_ >= 0)
        bar->onSidePanelsShown.RemoveListener(barListener_);
    // Back to -1, or the next entry would take the listener as still registered and not add it.
    barListener_ = -1;
    if (auto* bus = MessageManager::Instance()) {
        bus->RemoveSubcriber(KivMessageType::OnBuyIAP, this);
        bus->RemoveSubcriber(KivMessageType::OnGoToHomeScreen, this);
        bus->RemoveSubcriber(KivMessageType::OnDataChange, this);
        bus->RemoveSubcriber(KivMessageType::OnStartLevel, this);
        // Sent once the lobby has left its own four subscriptions, and before its routines stop.
        bus->SendMessage(Message(KivMessageType::OnChangeScene));
    }
    StopAllRoutines();
}

void LobbyState::Handle(const Message& message) {
    if (message.type == KivMessageType::OnGoToHomeScreen)
        SetBlocker(false);
    else if (message.type == KivMessageType::OnBuyIAP)
        RefreshVip();
    else if (message.type == KivMessageType::OnDataChange) {
        // sideUiShown_ keeps the button hidden when data changes while a popup has the side
        // buttons put away.
        SetShown(facebookBtn, sideUiShown_ && !SignedIn()); // signed in or out meanwhile
        RefreshGates();                                     // the map's lock note, in a new language too
    } else if (message.type == KivMessageType::OnStartLevel)
        StopPopupsForLevel();
}

void LobbyState::Start() {
    StartAsync(ZoomOutSoon());
}

engine::Async<> LobbyState::ZoomOutSoon() {
    // The link is tried one frame later, so a floor that connects it during the same frame is
    // still found.
    co_await engine::NextFrame();
    if (Floor().zoomOut)
        Floor().zoomOut(FIRST_ZOOM_OUT_DELAY);
}

// The argument is ignored, so the preference is set to 1 on pausing and on coming back; OnEnable
// sets it to 0.
void LobbyState::OnApplicationPause(bool) {
    Preferences().SetInt(FIRST_LOGIN_KEY, 1);
}

void LobbyState::OnApplicationQuit() {
    Preferences().SetInt(FIRST_LOGIN_KEY, 1);
}

void LobbyState::RefreshVip() {
    auto* levels = Levels();
    auto* data = DataController::Instance();
    // The offer shows once level 15 of hotel 2 is completed and while instant upgrades aren't
    // owned. It is worked out again after a purchase, so buying them hides the icon at once.
    const bool offered = levels && data && data->HasGameData() && levels->IsLevelCompleted(2, 15) &&
                         !data->HaveUnlockInstantUpgrade();
    SetShown(vipIcon, offered);
}

void LobbyState::ScheduleHeartsNotice() {
    auto& notice = LobbyLinks().scheduleNotice;
    auto* data = DataController::Instance();
    if (!notice || !data || !data->HasGameData())
        return;
    const int hearts = data->Heart();
    // With full hearts there is nothing to announce, and the time computed below would be now.
    if (hearts >= DataController::MAX_ENERGY)
        return;
    auto* words = engine::Localization::Current();
    const std::string title = words ? words->Get("noti_tittle_3") : "noti_tittle_3";
    const std::string body = words ? words->Get("noti_des_3") : "noti_des_3";
    // Due after one whole replenish time per missing heart: with 2 missing, two periods from now.
    // Time already spent on the heart in progress is not taken off.
    notice(HEARTS_NOTICE_ID, HEARTS_NOTICE_CHANNEL, title, body,
           Utils::Now() +
               double(DataController::HEART_REPLENISH_TIME) * (DataController::MAX_ENERGY - hearts));
}

// Reports the player's properties and adds today to the days played. True only when the day is
// new, which tells OnEnable that a save is needed; the day is added even when the property link is
// unconnected.
bool LobbyState::SetUserProperties() {
    auto& set = LobbyLinks().setUserProperty;
    auto* levels = Levels();
    auto* data = DataController::Instance();
    if (!levels || !data || !data->HasGameData())
        return false;
    auto& record = data->gameData();
    if (set) {
        if (auto* latest = levels->GetLatestLevel())
            set("restaurant", std::to_string(latest->chapter));
        // The level just won goes before the next one, written as hotel and level: level 5 of
        // hotel 2 is "2_5".
        if (LevelData* shown = latestPassLevel_ ? latestPassLevel_ : levels->currentLevel)
            set("level", fmt::format("{}_{}", shown->chapter, shown->id));
        if (LobbyLinks().playerClassifyLevel)
            set("paying_type", std::to_string(LobbyLinks().playerClassifyLevel()));
        // Whole days since the first one: 200000 seconds are 2.31 days and give 2.
        const float away = static_cast<float>(Utils::Now() - record.firstDayTimeStamp);
        set("retent_type", std::to_string(static_cast<long long>(std::floor(away / 86400.0f))));
    }
    const auto today = engine::Engine::Get().calendar().Date();
    const int key = DayKey(today.year, today.month, today.day);
    // A second entry on the same day stops here, so a day is counted once.
    if (std::find(record.dayPlayed.begin(), record.dayPlayed.end(), key) != record.dayPlayed.end())
        return false;
    record.dayPlayed.push_back(key); // saved at the end of the entry
    if (set)
        set("days_played", std::to_string(record.dayPlayed.size()));
    return true;
}

void LobbyState::Update() {
    auto& engine = engine::Engine::Get();
    // A press restarts the idle time, which CheckForInactive adds up frame by frame.
    if (engine.input().PointerDownThisFrame())
        inactiveTime_ = 0;
    // Clamped at 0, so the text doesn't turn negative if the day's end has just passed.
    if (auto* label = textTimeMarket.Get())
        label->SetText(Utils::FormatTimeSecond(std::max(0, static_cast<int>(Utils::timeCountDownNextDay()))));
}

engine::Routine LobbyState::FreezeGuard() {
    // Waits in real time: if the time scale was left at 0, a wait in game time would not end and
    // the scale would stay stuck.
    co_await engine::RealSeconds(FREEZE_GUARD);
    engine::Engine::Get().time().timeScale = 1;
    SetBlocker(false);
}

void LobbyState::SetBlocker(bool on) {
    SetShown(blockRayCast, on);
}

// --- what the progress opens

void LobbyState::RefreshGates() {
    // Runs at entry and after data changes, so crossing a limit or switching language shows
    // without entering the lobby again.
    const int total = Total();
    const bool map = LobbyGates::Map(total);
    SetShown(textLevelUnlockMap, !map);
    if (auto* at = textLevelUnlockMap.Get())
        if (auto* label = at->GetComponent<engine::ui::Label>()) {
            auto* texts = engine::Localization::Current();
            label->SetText((texts ? texts->Get("level", "Level") : "Level") + " " +
                           std::to_string(LobbyGates::MAP_MIN));
        }
    if (auto* button = switchWorldBtn.Get()) {
        if (auto* name = button->Child("txtName"))
            name->SetActive(map);
        if (auto* image = button->GetComponent<engine::ui::Image>())
            image->SetGreyed(!map);
    }
    SetShown(freeGemBtn, LobbyGates::SideOffers(total));
}

void LobbyState::CheckForSubscription() {
    auto* data = DataController::Instance();
    // Missing save data counts as not subscribed, which leaves the decision to the total of passed
    // levels.
    const bool subscribed = data && data->HasGameData() && data->gameData().hasSubscribe;
    SetShown(subscribeBtn, !subscribed && LobbyGates::SideOffers(Total()));
}

void LobbyState::RefreshPlayButton() {
    auto* levels = Levels();
    if (!levels)
        return;
    // After a win the button first shows the level just won; LobbyEffect::IncreaseLevel later
    // changes it to the next one. With no level at all it shows 1.
    LevelData* shown = latestPassLevel_ ? latestPassLevel_ : levels->currentLevel;
    const PlayButtonLook look = PlayButtonFor(*levels, WorldIndex(), shown ? shown->id : 1);
    if (auto* label = levelText.Get())
        label->SetText(look.text);
    UpdatePlayButtonImage(look.active);
}

void LobbyState::UpdatePlayButtonImage(bool isActive) {
    // The button is switched even when the picture is missing, so a finished hotel can't be played
    // through a button without an image.
    if (auto* button = playButton.Get())
        button->SetInteractable(isActive);
    auto* image = playBtn.Get();
    if (!image)
        return;
    auto* levels = Levels();
    if (!isActive) {
        if (!disabledPlaySprite.empty())
            image->SetSprite(disabledPlaySprite);
        return;
    }
    // The icon follows the level to be played, even while the label still shows the one just won.
    const int difficulty = levels && levels->currentLevel ? levels->currentLevel->difficulty : 0;
    // The difficulty is clamped to the list: with 3 icons, 5 takes the last one (index 2) and -1
    // the first. An empty list is skipped because it has no index to clamp to.
    if (!playIcons.empty())
        image->SetSprite(
            playIcons[static_cast<size_t>(std::clamp<int>(difficulty, 0, int(playIcons.size()) - 1))]);
}

void LobbyState::OnClickLogBtn() {
    auto* panel = SignedIn() ? logoutPrefab.Get() : loginPrefab.Get();
    if (!panel) {
        engine::LogInfo("lobby: this hotel has no account panel");
        return;
    }
    engine::Engine::Get().Instantiate(*panel, nullptr, [](engine::Object& copy) { copy.SetActive(true); });
}

void LobbyState::SetUIActive(bool isActive) {
    const int total = Total();
    // Remembered for the OnDataChange handler, which would otherwise bring the sign-in button back
    // while the side buttons are hidden.
    sideUiShown_ = isActive;
    SetShown(facebookBtn, isActive && !SignedIn());
    SetShown(freeGemBtn, isActive && LobbyGates::SideOffers(total));
    if (isActive)
        CheckForSubscription();
    else
        SetShown(subscribeBtn, false);
    // The badge's parent is switched and not the badge, so the badge keeps the answer found at
    // entry and returns with it.
    if (auto* badge = newVerNoti.Get(); badge && badge->parent())
        badge->parent()->SetActive(isActive);
    for (auto* bar : {&leftSideBtns, &rightSideBtns, &topSideBtns, &botSideBtns})
        if (auto* object = bar->Get())
            isActive ? BarAppear(*object) : BarDisappear(*object);
}

engine::Routine LobbyState::SideArrows() {
    // Looks at both columns again at a fixed interval, since offers add and remove buttons during
    // a visit. It has no end of its own and runs until the lobby's routines are stopped.
    co_await engine::RealSeconds(ARROWS_FIRST);
    for (;;) {
        struct Column {
            // Pointers to the lobby's Refs and not to the objects, so each use finds out afresh
            // whether the object still exists.
            engine::Ref<engine::Object>* list;
            engine::Ref<engine::Object>* up;
            engine::Ref<engine::Object>* down;
            engine::Ref<engine::Object>* bg;
        };
        for (Column c : {Column{&leftSideBtns, &leftSideArrowUp, &leftSideArrowDown, &leftSideBg},
                         Column{&rightSideBtns, &rightSideArrowUp, &rightSideArrowDown, &rightSideBg}}) {
            auto* list = c.list->Get();
            if (!list)
                continue;
            auto* scroll = list->GetComponent<engine::ui::ScrollRect>();
            // Buttons are counted in the scrolled content where there is one, otherwise in the
            // column itself.
            engine::Object* content = scroll && scroll->content ? &scroll->content->GetObject() : list;
            // Two active buttons fit without arrows; from the third on the arrows and background
            // appear and the column scrolls.
            const bool many = ActiveChildren(*content) > 2;
            SetShown(*c.up, many);
            SetShown(*c.down, many);
            SetShown(*c.bg, many);
            if (scroll)
                scroll->vertical = many;
        }
        co_await engine::RealSeconds(ARROWS_EVERY);
    }
}

// --- buttons

bool LobbyState::OpenSubScreen(const std::string& name) {
    // Returns what EnterState answers for the first state of that name, and false when there is
    // none. Callers use this to hold back work that needs the screen to be open.
    auto* machine = subStateMachine.Get();
    if (!machine)
        return false;
    for (int i = 0; i < machine->StateCount(); ++i)
        if (auto* state = machine->State(i); state && state->name == name)
            return machine->EnterState(i);
    engine::LogInfoF("lobby: the {} screen is not in this hotel yet", name);
    return false;
}

void LobbyState::OnCloseAllSubState() {
    if (auto* machine = subStateMachine.Get())
        machine->EnterState(0);
}

void LobbyState::OnClickPlay() {
    auto* levels = Levels();
    LevelData* level = levels ? levels->currentLevel : nullptr;
    // currentLevel can stay on a finished level when there is no next one; the click then does
    // nothing.
    if (!level || levels->IsLevelCompleted(*level))
        return;
    // At a total of 3 the level starts at once; from 4 on the player goes through the upgrade
    // advice or the start panel.
    if (LobbyGates::DirectStart(Total())) {
        if (auto* game = GameController::Instance())
            game->StartGame();
        return;
    }
    auto* hotels = HotelDataController::Instance();
    auto* data = DataController::Instance();
    if (auto recommend = hotels ? hotels->GetUpgradeProgress(level->chapter, level->id) : std::nullopt) {
        // The sum of the pair is the key looked up in tutorialsData: a pair of 20 and 3 gives 23.
        // If it isn't there, or there is no save data to look in, the upgrade screen opens instead
        // of the start panel.
        const int key = recommend->first + recommend->second;
        if (!data || !data->HasGameData()) {
            OpenUpgrades(true);
            return;
        }
        const auto& seen = data->gameData().tutorialsData;
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
            OpenUpgrades(true);
            return;
        }
    }
    // The message goes out only if the panel has opened, so its listeners don't react to a missing
    // screen.
    if (OpenSubScreen("PlayPanelState"))
        if (auto* bus = MessageManager::Instance())
            bus->SendMessageWithDelay(Message(KivMessageType::OnClickPlay), PLAY_MESSAGE_DELAY);
}

void LobbyState::OnClickUpgrade() {
    OpenUpgrades(false);
}

void LobbyState::OpenUpgrades(bool toPlayPanel) {
    if (!OpenSubScreen("UpgradePanelState"))
        return;
    // OpenSubScreen has succeeded, so the machine and its current state are there to be used. The
    // value 1 marks a visit that came from the play button, 0 one from the upgrade button.
    if (auto* screen = subStateMachine.Get()->CurrentState()->GetComponent<UpgradePanelState>())
        screen->shouldCloseToPlayPanel = toPlayPanel ? 1 : 0;
}

void LobbyState::OnClickShop() {
    // The shop has a state machine of its own, so opening it doesn't replace the sub-screen open
    // in the other one.
    auto* machine = sub2StateMachine.Get();
    if (!machine)
        return;
    for (int i = 0; i < machine->StateCount(); ++i)
        if (auto* state = machine->State(i); state && state->name == "ShopPanel") {
            machine->EnterState(i);
            return;
        }
    engine::LogInfo("lobby: the gem shop is not in this hotel yet");
}

void LobbyState::OnClickSetting() {
    OpenSubScreen("SettingState");
}

void LobbyState::OnClickSubscribe() {
    OpenSubScreen("SubscribeState");
}

void LobbyState::OnClickFreeGem() {
    OpenSubScreen("FreeGemState");
}

void LobbyState::OpenLock(FeatureType feature) {
    // The feature is passed on after the lock screen has opened, and not at all if the hotel lacks
    // it.
    if (OpenSubScreen("LockFeatureState") && LobbyLinks().initLockFeature)
        LobbyLinks().initLockFeature(feature);
}

void LobbyState::OnClickChangeWorld() {
    // With 12 levels passed the lock screen opens, with 13 the hotel choice does, behind the fog.
    // The missions and the market work the same way with their own limits, without fog.
    if (!LobbyGates::Map(Total()))
        OpenLock(FeatureType::Map);
    else
        ChangeStateWithFogEffect("SelectHotelState");
}

void LobbyState::OnClickDailyMission() {
    if (!LobbyGates::Missions(Total()))
        OpenLock(FeatureType::Mission);
    else
        OpenSubScreen("DailyMissionState");
}

void LobbyState::OnClickMarket() {
    if (!LobbyGates::Market(Total()))
        OpenLock(FeatureType::Market);
    else
        OpenSubScreen("MarketState");
}

void LobbyState::OnClickVIP() {
    auto* bar = CurrencyState::Instance();
    if (auto* popup = bar ? bar->popUpVipMember.Get() : nullptr)
        popup->SetActive(true);
    else
        engine::LogInfo("lobby: the VIP offer is not in this hotel yet");
}

// --- fog and the change of hotel

void LobbyState::ChangeStateWithFogEffect(std::string subState) {
    // The name is passed by value and moved, because the coroutine goes on after this call has
    // returned and needs a string of its own.
    StartAsync(Fog(std::move(subState), true));
}

engine::Async<> LobbyState::Fog(std::string subState, bool lead) {
    if (lead)
        co_await engine::RealSeconds(FOG_LEAD);
    // The screen changes between the two halves, while the fog covers it and input is blocked. An
    // empty name closes the sub-screen instead of opening one.
    SetShown(fog, true);
    SetBlocker(true);
    co_await engine::RealSeconds(FOG_HALF);
    if (subState.empty())
        OnCloseAllSubState();
    else
        OpenSubScreen(subState);
    co_await engine::RealSeconds(FOG_HALF);
    SetShown(fog, false);
    SetBlocker(false);
}

void LobbyState::ChangeWorldWithDelay(int index) {
    // Choosing the hotel that is already open loads nothing: the fog passes once and the
    // sub-screens close behind it.
    if (WorldIndex() == index) {
        StartAsync(Fog("", false));
        return;
    }
    // Popups, offers and countdowns end here, so none of them acts while the scene is being
    // changed.
    StopAllRoutines();
    auto* levels = Levels();
    auto* hotels = HotelDataController::Instance();
    // The scene is that of currentLevel's hotel; `index` only serves the comparison above. A
    // caller must therefore have moved currentLevel to the chosen hotel first.
    auto* hotel = levels && levels->currentLevel && hotels
                      ? hotels->GetHotelDataById(levels->currentLevel->chapter)
                      : nullptr;
    if (auto* scenes = SceneController::Instance(); scenes && hotel)
        scenes->LoadScene(hotel->sceneName, false, true, true);
}

// --- the idle hint

void LobbyState::StartIdleHint(double initStamp) {
    StartRoutine(CheckForInactive(initStamp));
}

engine::Routine LobbyState::CheckForInactive(double initStamp) {
    // The hint is for totals from 3 to 5; outside that range the routine ends without waiting.
    if (!LobbyGates::IdleHint(Total()))
        co_return;
    // With initStamp 2 the hand appears after more than 4 seconds without a press. Real frame time
    // is added, so a changed time scale doesn't alter the wait.
    while (inactiveTime_ <= initStamp + 2) {
        co_await engine::NextFrame();
        inactiveTime_ += engine::Engine::Get().time().unscaledDeltaTime;
    }
    auto* hand = suggestPlayTut.Get();
    auto* button = playBtn.Get();
    if (!hand || !button)
        co_return;
    auto* shown = engine::Engine::Get().Instantiate(*hand, &button->GetObject());
    // Kept so that the next entry can destroy the hand.
    handTut_ = shown;
    if (shown) {
        shown->SetActive(true);
        // The hand taps at the button until the lobby opens again.
        engine::TweenScale(*shown, HAND_TAP_SCALE, HAND_TAP_TIME)
            .Ease(engine::Ease::InOutQuad)
            .Realtime()
            .Loop(-1, true);
    }
}

// --- the companions

void LobbyEffect::IncreaseLevel(engine::ui::Label& levelText) {
    auto* levels = LevelDataController::Instance();
    // Taken when the effect starts, after SpawnDelayReward has moved currentLevel on, so this is
    // the next level and not the one won.
    LevelData* remembered = levels ? levels->currentLevel : nullptr;
    engine::Ref<engine::ui::Label> label = &levelText;
    engine::Ref<LobbyEffect> self = this;
    engine::Object& text = levelText.GetObject();
    // The number grows, holds, and takes its new value as it shrinks back.
    engine::TweenScale(text, PEAK, GROW).OnComplete([label, self, remembered]() {
        // Each stage checks its Ref again, since the label may go during the growth or the hold;
        // the chain then just ends.
        auto* grown = label.Get();
        if (!grown)
            return;
        engine::Tween::Timer(grown, HOLD).OnComplete([label, self, remembered]() {
            auto* shown = label.Get();
            if (!shown)
                return;
            auto* lobby = self ? self->GetObject().GetComponent<LobbyState>() : nullptr;
            if (auto* levels = LevelDataController::Instance()) {
                // Asked for at the moment of the change, so a hotel whose last level was just won
                // turns to "Coming Soon" and the button's picture is disabled with it.
                const PlayButtonLook look =
                    PlayButtonFor(*levels, LobbyState::WorldIndex(), remembered ? remembered->id : 1);
                shown->SetText(look.text);
                if (lobby)
                    lobby->UpdatePlayButtonImage(look.active);
            }
            engine::TweenScale(shown->GetObject(), 1.0f, SHRINK);
        });
    });
}

void SpriteHotelController::OnEnable() {
    auto* image = GetObject().GetComponent<engine::ui::Image>();
    // Hotels count from 1 and the list from 0: hotel 3 takes sprites[2]. A hotel beyond the list
    // keeps the picture it has.
    const int index = LobbyState::WorldIndex() - 1;
    if (image && index >= 0 && index < static_cast<int>(sprites.size()))
        image->SetSprite(sprites[static_cast<size_t>(index)]);
}

} // namespace brellow
