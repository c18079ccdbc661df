#include "screens/lobby/lobby_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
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
#include "screens/common/currency/currency_state.h"
#include "screens/lobby/feature_panels/feature_panels.h"
#include "screens/lobby/upgrade_complete/upgrade_complete_panel.h"
#include "screens/lobby/upgrades/upgrade_panel_state.h"
#include "screens/lobby/upgrades/upgrade_rules.h"
#include "simulation/level/game_controller.h"

#include <algorithm>

namespace brellow {

namespace {
LobbyServices& LobbyLinks() {
    static LobbyServices services;
    return services;
}

void SetShown(engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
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

int LobbyState::Total() const {
    auto* levels = Levels();
    return levels ? levels->GetCurrentTotalPassedLevel() : 0;
}

int LobbyState::WorldIndex() {
    auto& engine = engine::Engine::Get();
    if (auto* scene = engine.activeScene())
        if (int hotel = HotelOfSceneName(scene->name()); hotel > 0)
            return hotel;
    auto* levels = LevelDataController::Instance();
    return levels && levels->currentLevel ? levels->currentLevel->chapter : 1;
}

// --- entry and exit

void LobbyState::Awake() {
    // The level start panel opens the upgrade screen by its name; closing it then goes back there.
    auto* machine = subStateMachine.Get();
    if (!machine)
        return;
    subScreenBefore_ = machine->CurrentStateName();
    engine::Ref<LobbyState> self = this;
    machine->onStateChanged.AddListener([self](const std::string& state) {
        auto* lobby = self.Get();
        if (!lobby)
            return;
        if (state == "UpgradePanelState")
            if (auto* shown = lobby->subStateMachine ? lobby->subStateMachine.Get()->CurrentState() : nullptr)
                if (auto* screen = shown->GetComponent<UpgradePanelState>())
                    screen->shouldCloseToPlayPanel = lobby->subScreenBefore_ == "PlayPanelState" ? 1 : 0;
        lobby->subScreenBefore_ = state;
    });
}

void LobbyState::OnEnable() {
    auto* bus = MessageManager::Instance();
    if (bus) {
        bus->AddSubcriber(KivMessageType::OnBuyIAP, this);
        bus->AddSubcriber(KivMessageType::OnGoToHomeScreen, this);
    }
    auto* levels = Levels();
    latestPassLevel_ = levels ? levels->latestPassLevel : nullptr;

    if (auto* hand = handTut_.Get())
        engine::Engine::Get().Destroy(hand);
    handTut_ = {};

    SetBlocker(true);
    StartRoutine(FreezeGuard());
    SetShown(fog, false);

    if (levels)
        levels->boosts.clear();
    CheckForSubscription();
    if (LobbyLinks().startPopupChain)
        LobbyLinks().startPopupChain();
    else
        StartRoutine(CompletedUpgradesOnly());
    StartRoutine(SideArrows());
    RefreshGates();
    RefreshPlayButton();

    if (bus)
        bus->SendMessageWithDelay(Message(KivMessageType::OnGoToHomeScreen), HOME_DELAY);
    if (auto* bar = CurrencyState::Instance()) {
        bar->ChangeState("CoinGemEnergyState", true);
        bar->CatchUpHearts();
    }
    if (auto* audio = AudioController::Instance(); audio && !musicClip.empty())
        audio->PlayMusic(musicClip, true);
}

void LobbyState::OnDisable() {
    if (auto* bus = MessageManager::Instance()) {
        bus->RemoveSubcriber(KivMessageType::OnBuyIAP, this);
        bus->RemoveSubcriber(KivMessageType::OnGoToHomeScreen, this);
        bus->SendMessage(Message(KivMessageType::OnChangeScene));
    }
    StopAllRoutines();
}

void LobbyState::Handle(const Message& message) {
    if (message.type == KivMessageType::OnGoToHomeScreen)
        SetBlocker(false);
}

void LobbyState::Update() {
    auto& engine = engine::Engine::Get();
    if (engine.input().PointerDownThisFrame())
        inactiveTime_ = 0;
}

engine::Routine LobbyState::FreezeGuard() {
    co_await engine::RealSeconds(FREEZE_GUARD);
    engine::Engine::Get().time().timeScale = 1;
    SetBlocker(false);
}

void LobbyState::SetBlocker(bool on) {
    SetShown(blockRayCast, on);
}

// --- what the progress opens

void LobbyState::RefreshGates() {
    const int total = Total();
    const bool map = LobbyGates::Map(total);
    SetShown(textLevelUnlockMap, !map);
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
    const bool subscribed = data && data->HasGameData() && data->gameData().hasSubscribe;
    SetShown(subscribeBtn, !subscribed && LobbyGates::SideOffers(Total()));
}

void LobbyState::RefreshPlayButton() {
    auto* levels = Levels();
    if (!levels)
        return;
    LevelData* shown = latestPassLevel_ ? latestPassLevel_ : levels->currentLevel;
    const PlayButtonLook look = PlayButtonFor(*levels, WorldIndex(), shown ? shown->id : 1);
    if (auto* label = levelText.Get())
        label->SetText(look.text);
    UpdatePlayButtonImage(look.active);
}

void LobbyState::UpdatePlayButtonImage(bool isActive) {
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
    const int difficulty = levels && levels->currentLevel ? levels->currentLevel->difficulty : 0;
    if (!playIcons.empty())
        image->SetSprite(
            playIcons[static_cast<size_t>(std::clamp<int>(difficulty, 0, int(playIcons.size()) - 1))]);
}

void LobbyState::SetUIActive(bool isActive) {
    const int total = Total();
    SetShown(freeGemBtn, isActive && LobbyGates::SideOffers(total));
    if (isActive)
        CheckForSubscription();
    else
        SetShown(subscribeBtn, false);
    for (auto* bar : {&leftSideBtns, &rightSideBtns, &topSideBtns, &botSideBtns})
        SetShown(*bar, isActive);
}

engine::Routine LobbyState::SideArrows() {
    co_await engine::RealSeconds(ARROWS_FIRST);
    for (;;) {
        struct Column {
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
            engine::Object* content = scroll && scroll->content ? &scroll->content->GetObject() : list;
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
    if (!level || levels->IsLevelCompleted(*level))
        return;
    if (LobbyGates::DirectStart(Total())) {
        if (auto* game = GameController::Instance())
            game->StartGame();
        return;
    }
    auto* hotels = HotelDataController::Instance();
    auto* data = DataController::Instance();
    if (auto recommend = hotels ? hotels->GetUpgradeProgress(level->chapter, level->id) : std::nullopt) {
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
    if (auto* screen = subStateMachine.Get()->CurrentState()->GetComponent<UpgradePanelState>())
        screen->shouldCloseToPlayPanel = toPlayPanel ? 1 : 0;
}

void LobbyState::OnClickShop() {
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
    if (!OpenSubScreen("LockFeatureState"))
        return;
    if (auto* panel = subStateMachine.Get()->CurrentState()->GetComponent<LockFeaturePanel>())
        panel->Init(feature);
}

void LobbyState::OnClickChangeWorld() {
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

// --- fog and the change of hotel

void LobbyState::ChangeStateWithFogEffect(std::string subState) {
    StartAsync(Fog(std::move(subState), true));
}

engine::Async<> LobbyState::Fog(std::string subState, bool lead) {
    if (lead)
        co_await engine::RealSeconds(FOG_LEAD);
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
    if (WorldIndex() == index) {
        StartAsync(Fog("", false));
        return;
    }
    StopAllRoutines();
    auto* levels = Levels();
    auto* hotels = HotelDataController::Instance();
    auto* hotel = levels && levels->currentLevel && hotels
                      ? hotels->GetHotelDataById(levels->currentLevel->chapter)
                      : nullptr;
    if (auto* scenes = SceneController::Instance(); scenes && hotel)
        scenes->LoadScene(hotel->sceneName, false, true, true);
}

// --- the idle hint

void LobbyState::StartIdleHint(double initStamp) {
    StartRoutine(IdleHint(initStamp));
}

engine::Routine LobbyState::IdleHint(double initStamp) {
    if (!LobbyGates::IdleHint(Total()))
        co_return;
    while (inactiveTime_ <= initStamp + 2) {
        co_await engine::NextFrame();
        inactiveTime_ += engine::Engine::Get().time().unscaledDeltaTime;
    }
    auto* hand = suggestPlayTut.Get();
    auto* button = playBtn.Get();
    if (hand && button)
        handTut_ = engine::Engine::Get().Instantiate(*hand, &button->GetObject());
}

// --- the chain's announcement of finished deliveries

engine::Routine LobbyState::CompletedUpgradesOnly() {
    // The chain's ninth step comes after eight of its one-frame waits; like the chain's popups, it
    // shows once the loading scene has gone.
    co_await engine::RealSeconds(9.0 / 30);
    co_await engine::Until([] {
        auto* loading = engine::Engine::Get().FindScene("Loading");
        return !loading || !loading->loaded();
    });
    SpawnCompletedUpgrade();
}

void LobbyState::SpawnCompletedUpgrade() {
    auto* data = DataController::Instance();
    auto* hotels = HotelDataController::Instance();
    auto* panel =
        upgradeCompletePanel ? upgradeCompletePanel.Get()->GetComponent<UpgradeCompletePanel>() : nullptr;
    if (!data || !data->HasGameData() || !hotels || !panel)
        return;
    const std::vector<int> ids = FinishedDeliveries(data->gameData(), *hotels, Preferences(), Utils::Now());
    if (!ids.empty())
        panel->Spawn(ids);
}

// --- the companions

void LobbyEffect::IncreaseLevel(engine::ui::Label& levelText) {
    auto* levels = LevelDataController::Instance();
    LevelData* remembered = levels ? levels->currentLevel : nullptr;
    engine::Ref<engine::ui::Label> label = &levelText;
    engine::Ref<LobbyEffect> self = this;
    engine::Object& text = levelText.GetObject();
    engine::TweenScale(text, PEAK, GROW).OnComplete([label, self, remembered]() {
        auto* shown = label.Get();
        if (!shown)
            return;
        auto* lobby = self ? self->GetObject().GetComponent<LobbyState>() : nullptr;
        auto* levels = LevelDataController::Instance();
        if (levels) {
            const PlayButtonLook look =
                PlayButtonFor(*levels, LobbyState::WorldIndex(), remembered ? remembered->id : 1);
            shown->SetText(look.text);
            if (lobby)
                lobby->UpdatePlayButtonImage(look.active);
        }
        engine::TweenScale(shown->GetObject(), 1.0f, SHRINK).Delay(HOLD);
    });
}

void SpriteHotelController::OnEnable() {
    auto* image = GetObject().GetComponent<engine::ui::Image>();
    const int index = LobbyState::WorldIndex() - 1;
    if (image && index >= 0 && index < static_cast<int>(sprites.size()))
        image->SetSprite(sprites[static_cast<size_t>(index)]);
}

} // namespace brellow
