// The lobby's popup chain: thirteen steps run at every entry, each deciding from the player's progress
// whether something is due and, if so, queueing its popup (the popup queue shows them one at a time)
// or doing its work at once. After a lost or quit level the new-hotel, subscribe and rating steps
// stay quiet. Steps of features that are not in the game yet are connected through LobbyServices and
// are skipped while unconnected.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "platform/preferences.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/select_hotel_state.h"
#include "screens/lobby/subscribe/subscribe_state.h"

#include <charconv>

namespace brellow {

namespace {
// Missing level tables count as no win, so the steps that ask this stay quiet instead of failing.
bool WonLevelWithCoins() {
    auto* levels = LevelDataController::Instance();
    return levels && levels->totalCoinGain > 0;
}
// The hotel and level of an unlock text "H_L"; false when it isn't one.
bool ParseUnlock(const std::string& text, int& hotel, int& level) {
    // "2_5" gives hotel 2 and level 5. Text with no "_" leaves both numbers as they were.
    const auto cut = text.find('_');
    if (cut == std::string::npos)
        return false;
    const char* a = text.data();
    auto [endA, errA] = std::from_chars(a, a + cut, hotel);
    auto [endB, errB] = std::from_chars(a + cut + 1, a + text.size(), level);
    // from_chars stops at the first character it can't use, so each end is compared with where its
    // number should finish: "2_5x", "_5" and "2_" are refused. After a refusal the numbers may be
    // half written ("2_x" leaves hotel at 2), so callers use them only when the answer is true.
    return errA == std::errc() && errB == std::errc() && endA == a + cut && endB == a + text.size();
}
} // namespace

// Looks a screen up by name without entering it, so SpawnHolder can refuse before it puts a popup
// into the queue.
bool LobbyState::HasSubScreen(const std::string& name) const {
    auto* machine = subStateMachine.Get();
    if (!machine)
        return false;
    for (int i = 0; i < machine->StateCount(); ++i)
        if (auto* state = machine->State(i); state && state->name == name)
            return true;
    return false;
}

// Queues a copy of the holder popup that stands for a sub-screen. When the holder starts, it opens
// the screen and hands `give` the opened state and the holder, so the screen can be told which
// popup it belongs to. With no template or no such screen it returns null and queues nothing,
// which keeps an empty popup out of the queue.
engine::Object* LobbyState::SpawnHolder(const std::string& screen,
                                        const std::function<void(engine::Object&, engine::Object&)>& give) {
    auto* holderTemplate = popupHolder.Get();
    if (!holderTemplate || !HasSubScreen(screen))
        return nullptr;
    auto* copy = QueuePopupController::Spawn(*holderTemplate, GetObject());
    auto* holder = copy ? copy->GetComponent<PopupHolder>() : nullptr;
    if (!holder)
        return copy;
    // onStart runs later, when the lobby or the copy may be gone, hence the Refs checked inside
    // it. The name and the function are captured by value because the parameters may refer to
    // temporaries of the caller.
    engine::Ref<LobbyState> self = this;
    engine::Ref<engine::Object> held = copy;
    holder->onStart = [self, screen, give, held] {
        auto* lobby = self.Get();
        auto* me = held.Get();
        if (!lobby || !me || !lobby->OpenSubScreen(screen))
            return;
        // The current state is the one OpenSubScreen has just entered, so this has to come after
        // it.
        if (auto* machine = lobby->subStateMachine.Get(); machine && machine->CurrentState() && give)
            give(*machine->CurrentState(), *me);
    };
    return copy;
}

// The hotel of the highest level in the tables. Without one it falls back to the number of hotels,
// and to 1 when there is no hotel table.
int LobbyState::LastHotel() const {
    auto* levels = Levels();
    auto* last = levels ? levels->GetMaxLevelData() : nullptr;
    if (last)
        return last->chapter;
    auto* hotels = HotelDataController::Instance();
    return hotels ? static_cast<int>(hotels->hotelsData.size()) : 1;
}

// The order of the steps matters: SpawnDelayReward moves currentLevel on to the next level, and
// the subscribe, boost, item and rating steps after it compare their conditions with that new
// level.
engine::Routine LobbyState::SpawnPopupOnMenu() {
    // The reference may be held across the waits: Lobby() returns a static object that a reset
    // assigns in place.
    auto& links = Lobby();
    co_await engine::RealSeconds(CHAIN_STEP);
    if (links.spawnFullGiftBox)
        links.spawnFullGiftBox(*this);
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnDelayReward();
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnNewHotelPanel();
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnAutoChangeWorld();
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnSubscribe();
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnBoostTutorial();
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnItemUnlockTutorial();
    co_await engine::RealSeconds(CHAIN_STEP);
    if (links.spawnDailyReward)
        links.spawnDailyReward();
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnCompletedUpgrade();
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnOutsidePanel();
    co_await engine::RealSeconds(CHAIN_STEP);
    // The sale step sees the hotel gifts' buttons of this visit.
    co_await engine::Until([this] { return progressOffersReady_; });
    SpawnSale();
    co_await engine::RealSeconds(CHAIN_STEP);
    SpawnSaleVip();
    co_await engine::RealSeconds(CHAIN_STEP);
    if (links.spawnEvents)
        links.spawnEvents();
}

// The chain is stopped before the queue is emptied, otherwise a later step could queue a popup
// again while the level starts.
void LobbyState::StopPopupsForLevel() {
    StopRoutine(popupChain_);
    popupChain_ = {};
    if (auto* queue = QueuePopupController::Instance())
        queue->DropAll();
}

// Settles a win once: moves currentLevel on, gives the heart back, starts the effects and saves.
// Without a win it just arms the idle hint.
void LobbyState::SpawnDelayReward() {
    LevelData* won = latestPassLevel_;
    if (!won) {
        StartIdleHint(2);
        return;
    }
    if (won->chapter == 0 || won->id == 0)
        return;
    auto* levels = Levels();
    auto* hotels = HotelDataController::Instance();
    auto* hotel = hotels ? hotels->GetHotelDataById(won->chapter) : nullptr;
    // True when the level won is the one the hotel requires: with a requirement of 15, winning
    // level 15 passes true to the search for the next level. If the search finds nothing,
    // currentLevel stays as it was.
    const bool opensNext = hotel && won->id == hotel->requirement;
    if (auto* next = levels->GetNextIncompletedLevel(won->chapter, opensNext))
        levels->currentLevel = next;
    if (won->chapter == 1 && won->id == 10 && Lobby().logTutorialComplete)
        Lobby().logTutorialComplete();
    if (Lobby().updateReputationButtons)
        Lobby().updateReputationButtons(true);
    if (auto* label = levelText.Get())
        label->SetText(std::to_string(won->id));
    auto* data = DataController::Instance();
    if (data && data->HasGameData()) {
        // The heart the level cost comes back; the bar hears of it a second later.
        auto& record = data->gameData();
        // The sum is capped, so a player who is already full stays at MAX_ENERGY. The change is in
        // memory until SaveData at the end of this step.
        record.heart = std::min(DataController::MAX_ENERGY, record.heart + 1);
        if (auto* bus = MessageManager::Instance())
            bus->SendMessageWithDelay(Message(KivMessageType::OnDataChange), HEART_MESSAGE_DELAY);
    }
    SpawnEffectReputation();
    // The number on the play button grows to the next level only when that level is in the open
    // hotel; otherwise the label keeps the level just won.
    if (levels->currentLevel && levels->currentLevel->chapter == WorldIndex())
        if (auto* effect = GetObject().GetComponent<LobbyEffect>(); effect && levelText)
            effect->IncreaseLevel(*levelText);
    StartIdleHint(2);
    // Clearing the shared pointer makes the next entry see no win, so the heart isn't given twice.
    // The lobby's own latestPassLevel_ stays set, because the later steps of this chain still ask
    // for it.
    levels->latestPassLevel = nullptr;
    if (data && data->HasGameData())
        data->SaveData();
}

// Due when the number of the level won equals the open hotel's requirement. In the last hotel the
// coming soon screen takes the place of the new hotel's.
void LobbyState::SpawnNewHotelPanel() {
    auto* won = latestPassLevel_;
    auto* hotels = HotelDataController::Instance();
    auto* hotel = hotels ? hotels->GetHotelDataById(WorldIndex()) : nullptr;
    if (!WonLevelWithCoins() || !won || !hotel || won->id != hotel->requirement)
        return;
    const bool last = WorldIndex() == LastHotel();
    const std::string screen = last ? "ComingSoonState" : "NewHotelState";
    // `last` is captured by value since the function runs when the holder starts, long after this
    // step has returned.
    SpawnHolder(screen, [last](engine::Object& opened, engine::Object& holder) {
        if (last) {
            if (auto* popup = opened.GetComponent<ComingSoonState>())
                popup->popupHolder = &holder;
        } else if (auto* popup = opened.GetComponent<NewHotelState>()) {
            popup->popupHolder = &holder;
        }
    });
}

// Takes the hotel from the level won, not from the open scene, and doesn't ask for a coin gain as
// the new-hotel step does.
void LobbyState::SpawnAutoChangeWorld() {
    auto* won = latestPassLevel_;
    auto* hotels = HotelDataController::Instance();
    auto* hotel = won && hotels ? hotels->GetHotelDataById(won->chapter) : nullptr;
    if (!won || won->chapter <= 0 || !hotel || won->id != hotel->requirement)
        return;
    if (auto* change = autoChangeWorld.Get())
        QueuePopupController::Spawn(*change, GetObject());
}

// Offered to a player without a subscription whose current level is in the last hotel and whose
// latest finished level there is that hotel's requirement.
void LobbyState::SpawnSubscribe() {
    auto* levels = Levels();
    auto* data = DataController::Instance();
    auto* hotels = HotelDataController::Instance();
    if (!WonLevelWithCoins() || !levels || !levels->currentLevel || !data || !data->HasGameData() || !hotels)
        return;
    const int last = LastHotel();
    auto* hotel = hotels->GetHotelDataById(last);
    if (levels->currentLevel->chapter != last || data->gameData().hasSubscribe || !hotel ||
        levels->GetLatestLevelDoneByHotel(last) != hotel->requirement)
        return;
    SpawnHolder("SubscribeState", [](engine::Object& opened, engine::Object& holder) {
        if (auto* page = opened.GetComponent<SubscribeState>())
            page->popupHolder = &holder;
    });
}

// Compares with the level about to be played, which SpawnDelayReward has already set. The first
// match ends the search, so one boost at most is announced per entry.
void LobbyState::SpawnBoostTutorial() {
    auto* levels = Levels();
    auto* boosts = BoostDataController::Instance();
    auto* button = playBtn.Get();
    if (!latestPassLevel_ || !levels || !levels->currentLevel || !boosts || !button ||
        !Lobby().spawnBoostUnlock)
        return;
    for (const auto& boost : boosts->Boosts()) {
        int hotel = 0, level = 0;
        // A boost with the unlock text "2_5" is due when the next level is level 5 of hotel 2.
        // Text that can't be parsed is passed over.
        if (ParseUnlock(boost.unlock, hotel, level) && hotel == levels->currentLevel->chapter &&
            level == levels->currentLevel->id) {
            Lobby().spawnBoostUnlock(boost.id, button->GetObject());
            return;
        }
    }
}

void LobbyState::SpawnItemUnlockTutorial() {
    auto* levels = Levels();
    auto* hotels = HotelDataController::Instance();
    auto& links = Lobby();
    if (!latestPassLevel_ || !levels || !levels->currentLevel || !hotels || Total() < 2 ||
        !links.itemUpgradable || !links.spawnItemUnlocks || !upgradeBtn)
        return;
    std::vector<int> ids;
    // `unlock` is the level before the one that announces the item: an item with unlock 4 is due
    // when the next level is 5. Matches are gathered and shown in one call.
    for (auto* item : hotels->GetAllItem())
        if (item->hotelId == levels->currentLevel->chapter && item->unlock + 1 == levels->currentLevel->id &&
            links.itemUpgradable(item->id))
            ids.push_back(item->id);
    if (!ids.empty())
        links.spawnItemUnlocks(ids, *upgradeBtn);
}

std::vector<int> DeliveredUpgrades(const GameData& record, HotelDataController& hotels,
                                   const platform::Preferences& prefs, double now) {
    std::vector<int> ids;
    for (const auto& item : record.items) {
        // A stamp of 1 or less means no delivery is running, and the preference must be 1 for the
        // delivery to count as announced.
        if (item.timeStamp <= 1 || prefs.GetInt(std::to_string(item.id) + "_noti_upgrade") != 1)
            continue;
        auto* data = hotels.GetItemDataById(item.id);
        if (!data || item.level < 0 || item.level >= static_cast<int>(data->upgradeDuration.size()))
            continue; // not in the tables, or past its last level
        // The durations are in minutes, the stamps in seconds. An item stamped 1000 with a
        // duration of 5 is over after 1000 + 300 = 1300: at 1300 the difference is 0 and it still
        // waits, at 1301 it is listed.
        if (item.timeStamp + 60.0 * data->upgradeDuration[static_cast<size_t>(item.level)] - now < 0)
            ids.push_back(item.id);
    }
    return ids;
}

void LobbyState::SpawnCompletedUpgrade() {
    auto* data = DataController::Instance();
    auto* hotels = HotelDataController::Instance();
    if (!data || !data->HasGameData() || !hotels || !Lobby().spawnUpgradeComplete)
        return;
    auto ids = DeliveredUpgrades(data->gameData(), *hotels, Preferences(), Utils::Now());
    if (!ids.empty())
        Lobby().spawnUpgradeComplete(ids);
}

// The rating popup goes by the level to be played next, not by the one just won, and stays away
// once the rated preference is 1.
void LobbyState::SpawnOutsidePanel() {
    auto* levels = Levels();
    auto* rate = ratePrefab.Get();
    if (!rate || !levels || !levels->currentLevel || Preferences().GetInt(RATED_KEY) == 1 ||
        !WonLevelWithCoins())
        return;
    const auto& level = *levels->currentLevel;
    if ((level.chapter == 1 && level.id == RATE_LEVEL_PARIS) ||
        (level.chapter > 1 && level.id == RATE_LEVEL_LATER))
        QueuePopupController::Spawn(*rate, GetObject());
}

void LobbyState::SpawnSaleVip() {
    auto& links = Lobby();
    auto* levels = Levels();
    auto* data = DataController::Instance();
    if (!links.vipSaleOff || !links.openVipPopup || !levels || !data || !data->HasGameData() ||
        !links.vipSaleOff())
        return;
    const double now = Utils::Now();
    // The difference is taken in double and narrowed afterwards, so the narrowing touches the
    // small result and not the current time.
    const float since = static_cast<float>(now - Preferences().GetFloat(VIP_STAMP_KEY));
    if (since <= VIP_SALE_EVERY || data->HaveUnlockInstantUpgrade() || !levels->IsLevelCompleted(2, 15))
        return;
    auto* holderTemplate = popupHolder.Get();
    if (!holderTemplate)
        return;
    // Stamped only after the template is known to exist, so an entry that can't show the offer
    // doesn't use up the wait. The wait runs from the queueing, not from the moment the popup
    // opens.
    Preferences().SetFloat(VIP_STAMP_KEY, static_cast<float>(now));
    auto* copy = QueuePopupController::Spawn(*holderTemplate, GetObject());
    engine::Ref<engine::Object> held = copy;
    if (auto* holder = copy ? copy->GetComponent<PopupHolder>() : nullptr) {
        // The link is tested again here because the services may have been reset between queueing
        // and showing.
        holder->onStart = [held] {
            if (auto* me = held.Get(); me && Lobby().openVipPopup)
                Lobby().openVipPopup(*me);
        };
        // The popup is on the currency bar, which stays when the lobby goes.
        holder->onDrop = [held] {
            if (auto* me = held.Get(); me && Lobby().closeVipPopup)
                Lobby().closeVipPopup(*me);
        };
    }
}

// With two or more popups in the queue the click is ignored; with one or none it goes on to the
// lobby's own play button.
void OpenPlayPanel::OnClickPlay() {
    auto* queue = QueuePopupController::Instance();
    if (queue && queue->Count() > 1)
        return;
    if (auto* lobby = engine::Engine::Get().FindObjectOfType<LobbyState>())
        lobby->OnClickPlay();
}

} // namespace brellow
