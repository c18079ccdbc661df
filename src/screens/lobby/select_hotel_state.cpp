/*
 * Runs the hotel map, its cards, the notices about a finished hotel and the automatic move to the
 * next one. A tapped card passes its hotel number to the map, which stores that hotel's latest
 * level as the current one and asks the lobby to change the world. The map and the cards share
 * IsHotelReady as their test for an open hotel. The map and the notices each change the currency
 * bar and keep a flag until they have given it back. Closing delays run in real seconds, while the
 * guard between choices reads game time.
 */
#include "screens/lobby/select_hotel_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/state_machine.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"
#include "liveops/events/events_controller.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/lobby/lobby_state.h"

#include <algorithm>
#include <fmt/format.h>
#include <utility>

namespace brellow {

namespace {
void Show(engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}
template <class C>
void ShowOf(engine::Ref<C>& component, bool shown) {
    if (auto* c = component.Get())
        c->GetObject().SetActive(shown);
}
std::string Text(const std::string& key, const std::string& english) {
    auto* texts = engine::Localization::Current();
    return texts ? texts->Get(key, english) : english;
}
double GameNow() {
    return engine::Engine::Get().time().time;
}
// The state machine a screen is a state of: its parent's.
engine::ui::StateMachine* MachineOf(engine::Object& screen) {
    auto* parent = screen.parent();
    return parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
}
void PlayAppear(engine::Object& screen) {
    // A popup set to appear on enable starts by itself, so playing it here too would start the
    // motion twice.
    if (auto* motion = screen.GetComponent<PopupAnimation>(); motion && !motion->appearOnEnable)
        motion->Appear();
}
void PlayDisappear(engine::Object& screen) {
    if (auto* motion = screen.GetComponent<PopupAnimation>())
        motion->Disappear();
}
} // namespace

std::string FormatBonusCountdown(double seconds) {
    // Negative time is raised to 0 first. For example, 3725 seconds become "01:02:05".
    const float s = static_cast<float>(std::max(0.0, seconds));
    return fmt::format("{:02}:{:02}:{:02}", Utils::GetHours(s), Utils::GetMinutes(s), Utils::GetSeconds(s));
}

// --- the map

bool SelectHotelState::IsHotelReady(int hotelId) {
    // Ids of 1 and below pass without a table lookup.
    if (hotelId <= 1)
        return true;
    // A hotel opens from the one before it, which must be in the tables, and once its levels exist.
    auto* levels = LevelDataController::Instance();
    auto* hotels = HotelDataController::Instance();
    // Hotel 3, for example, needs records for hotels 2 and 3, at least one level of its own, and
    // hotel 2 ready to be left. A missing controller leaves it closed.
    return levels && hotels && hotels->GetHotelDataById(hotelId - 1) && hotels->GetHotelDataById(hotelId) &&
           levels->GetTotalHotelLevels(hotelId) > 0 && levels->IsReadyToChangeWorld(hotelId - 1);
}

void SelectHotelState::Awake() {
    lobby_ = engine::Engine::Get().FindObjectOfType<LobbyState>(true);
}

LobbyState* SelectHotelState::Lobby() {
    // Looks again when the reference is empty. The result can still be null, so callers check it.
    if (!lobby_)
        lobby_ = engine::Engine::Get().FindObjectOfType<LobbyState>(true);
    return lobby_.Get();
}

void SelectHotelState::OnEnable() {
    if (auto* bar = CurrencyState::Instance()) {
        bar->ChangeState("CoinState", true);
        // Set only when there was a bar to change, so GiveBarBack never undoes a change that
        // wasn't made here.
        barOwed_ = true;
    }
    CloseInfos();
}

void SelectHotelState::OnDisable() {
    GiveBarBack();
}

void SelectHotelState::GiveBarBack() {
    if (!barOwed_)
        return;
    // The delayed return and OnDisable can both get here. Clearing the flag first lets only one of
    // them step the bar back.
    barOwed_ = false;
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
}

void SelectHotelState::CloseInfos() {
    for (auto& element : elements)
        if (auto* card = element.Get())
            card->CloseInfo();
}

void SelectHotelState::OnClickChangeWorld(int index) {
    // The stamp starts at -1, so a choice at game time 0 already passes: 0 - (-1) is 1, which is
    // not below the guard. After a choice accepted at 10.0, others are ignored until 11.0.
    if (!IsHotelReady(index) || GameNow() - timeStamp_ < CHOICE_GUARD)
        return;
    auto* levels = LevelDataController::Instance();
    auto* next = levels ? levels->GetLatestLevelByHotel(index) : nullptr;
    // Returns before the stamp is set, so a hotel without a playable level doesn't block the next
    // choice.
    if (!next) {
        engine::LogErrorF("the map: hotel {} has no level to play", index);
        return;
    }
    CloseInfos();
    timeStamp_ = GameNow();
    // The level is stored before the lobby is called, so both lobby calls run with the new current
    // level in place.
    levels->currentLevel = next;
    if (auto* lobby = Lobby()) {
        lobby->SetNotiMap();
        lobby->ChangeWorldWithDelay(index);
    }
    StartAsync(BarBackLater());
}

void SelectHotelState::OnClickClose() {
    if (auto* lobby = Lobby()) {
        lobby->SetNotiMap();
        lobby->ChangeStateWithFogEffect("EmptyState");
    }
    StartAsync(BarBackLater());
}

engine::Async<> SelectHotelState::BarBackLater() {
    co_await engine::RealSeconds(BAR_BACK);
    GiveBarBack();
}

void SelectHotelState::SwipeMap(bool leftToRight) {
    auto* scroll = hotelScrollView.Get();
    if (!scroll)
        return;
    const float from = leftToRight ? 0.0f : 1.0f;
    const float to = leftToRight ? 1.0f : 0.0f;
    // Swiping left to right takes the horizontal position from 0 to 1, the other way from 1 to 0.
    // The vertical position is held at 0 throughout.
    engine::Tween::To<float>(scroll, from, to, SWIPE_TIME,
                             [scroll](float x) {
                                 scroll->SetNormalizedPosition({x, 0});
                             })
        .Delay(SWIPE_DELAY)
        .Realtime();
}

// --- a card

void SelectHotelElement::Awake() {
    // The card's place among its siblings decides its hotel: the first child, index 0, is hotel 1.
    // Reordering the cards or putting another object before them changes their ids and pictures.
    hotelId_ = GetObject().SiblingIndex() + 1;
    const size_t picture = static_cast<size_t>(hotelId_ - 1);
    // A card beyond the end of the list keeps the pictures it already has.
    if (picture < hotelSprites.size()) {
        if (auto* image = hotelImg.Get())
            image->SetSprite(hotelSprites[picture]);
        if (auto* mask = blackMask.Get())
            mask->SetSprite(hotelSprites[picture]); // tinted dark by its colour
    }
}

void SelectHotelElement::OnEnable() {
    Build();
}

// Fills in the whole card from the tables and the save. It runs each time the card is enabled;
// between those times only the bonus part updates itself.
void SelectHotelElement::Build() {
    const bool open = SelectHotelState::IsHotelReady(hotelId_);
    Show(levelTextPanel, open);
    if (auto* button = coinBonusBtn.Get())
        button->GetObject().SetActive(open);
    Show(lockImg, !open);
    ShowOf(blackMask, !open);
    // Hidden for every card first, since only the branch for open hotels can show it again.
    Show(completedPanel, false);

    auto* hotels = HotelDataController::Instance();
    auto* hotel = hotels ? hotels->GetHotelDataById(hotelId_) : nullptr;
    if (auto* name = hotelText.Get())
        name->SetText(hotel ? HotelName(*hotel) : "");

    const bool here = hotelId_ == LobbyState::WorldIndex();
    Show(selection, here);
    Show(cano, here);

    if (open) {
        auto* levels = LevelDataController::Instance();
        const int done = levels ? levels->GetLatestLevelDoneByHotel(hotelId_) : 0;
        const int requirement = hotel ? hotel->requirement : 0;
        // The target is the requirement until it is met, then the hotel's full level count. With a
        // requirement of 20 and 30 levels, 12 done reads "12/20", 20 done reads "20/30" and 30
        // done reads "30/30".
        const int of =
            done < requirement ? requirement : (levels ? levels->GetTotalHotelLevels(hotelId_) : 0);
        if (auto* label = levelText.Get())
            label->SetText(fmt::format("{}/{}", done, of));
        // Without the test for a target above 0, a hotel with no levels to count would read "0/0"
        // and pass as completed.
        Show(completedPanel, of > 0 && done == of);
        BonusButtonState();
    }
    if (auto* image = banner.Get()) {
        const std::string& ribbon = open ? bannerSprite : bannerLockedSprite;
        if (!ribbon.empty())
            image->SetSprite(ribbon);
    }
    auto* events = EventsController::Instance();
    auto* record = events && ReputationEvent::Find()
                       ? events->GetEventProgressById(events::EventIdOf(hotelId_))
                       : nullptr;
    // The mark needs an existing progress record that isn't done; with no events controller,
    // reputation event or record it stays hidden.
    Show(reputationNoti, record && !record->isDone);
}

// Chooses between the two looks of the bonus: waiting, with the time shown and the button off, or
// ready, with the amount shown and the button on. All parts follow the same remaining time, so
// they can't disagree.
void SelectHotelElement::BonusButtonState() {
    auto* hotels = HotelDataController::Instance();
    const double left = hotels ? hotels->getTimeCountDown(hotelId_) : 0;
    if (left > 0)
        StartRoutine(BonusCountdown());
    if (auto* button = coinBonusBtn.Get())
        button->SetInteractable(left <= 0);
    ShowOf(textTime, left > 0);
    ShowOf(textCoinBonus, left <= 0);
    Show(coinBonusBg, left <= 0);
    // The cast drops any fraction, and OnClickBonusCoin pays with the same cast, so the amount
    // shown is the amount paid.
    if (auto* amount = textCoinBonus.Get(); amount && hotels)
        amount->SetText(std::to_string(static_cast<int>(hotels->coinBonus)));
}

engine::Routine SelectHotelElement::BonusCountdown() {
    for (;;) {
        auto* hotels = HotelDataController::Instance();
        // The remaining time is read afresh each frame instead of being counted down here, so the
        // label can't drift from the table's value. A missing controller counts as no time left
        // and ends the loop.
        const double left = hotels ? hotels->getTimeCountDown(hotelId_) : 0;
        if (left <= 0)
            break;
        if (auto* label = textTime.Get())
            label->SetText(FormatBonusCountdown(left));
        co_await engine::NextFrame();
    }
    // The wait is over, so the card changes to the ready look without a rebuild.
    if (auto* button = coinBonusBtn.Get())
        button->SetInteractable(true);
    ShowOf(textTime, false);
    ShowOf(textCoinBonus, true);
    Show(coinBonusBg, true);
}

void SelectHotelElement::OnClickBonusCoin() {
    auto* hotels = HotelDataController::Instance();
    auto* data = DataController::Instance();
    if (!hotels || !data || !data->HasGameData())
        return;
    if (auto* button = coinBonusBtn.Get())
        button->SetInteractable(false);
    Show(coinBonusBg, false);
    // The start is recorded before anything reads the countdown. Otherwise the routine started
    // below could still find no time left, end at once and turn the button on again.
    hotels->SetTimeStartCountDownBonus(hotelId_, Utils::Now());
    ShowOf(textTime, true);
    const int amount = static_cast<int>(hotels->coinBonus);
    if (auto* label = textTime.Get())
        label->SetText(FormatBonusCountdown(hotels->getTimeCountDown(hotelId_)));
    if (auto* bar = CurrencyState::Instance()) {
        glm::vec3 from{0, 0, 0};
        // The coins start from the amount label, whose position is taken before the label is
        // hidden below. Without a label they start from the world origin.
        if (auto* spot = textCoinBonus.Get())
            from = glm::vec3(engine::ui::UiToWorld(spot->GetObject()), 0);
        bar->IncreaseCoinEffect(from, amount);
    }
    ShowOf(textCoinBonus, false);
    StartRoutine(BonusCountdown());
    if (auto* audio = AudioController::Instance(); audio && !bonusClip.empty())
        audio->PlaySound(bonusClip);
    // The sum is made in long long, so a large balance plus the bonus doesn't overflow an int.
    data->SetCoin(static_cast<long long>(data->Coin()) + amount);
}

void SelectHotelElement::CloseInfo() {
    Show(infoPanel, false);
}

void SelectHotelElement::OnClickChangeWorld() {
    if (!SelectHotelState::IsHotelReady(hotelId_)) {
        if (auto* info = textInfo.Get())
            info->SetText(Text("info_hotel_" + std::to_string(hotelId_), ""));
        Show(infoPanel, true);
        StartAsync(InfoFor(INFO_TIME));
    }
    // A locked card gets here too; the map repeats the readiness test and ignores it.
    if (auto* map = GetObject().GetComponentInParent<SelectHotelState>())
        map->OnClickChangeWorld(hotelId_);
}

engine::Async<> SelectHotelElement::InfoFor(double seconds) {
    // Each note takes the next number. With taps at 0 s and 2 s, the first timer wakes at 3 s
    // holding 1 while the counter is 2 and does nothing; the second closes the note at 5 s.
    const int mine = ++infoShown_;
    co_await engine::RealSeconds(seconds);
    if (mine == infoShown_)
        CloseInfo();
}

// --- the finished hotel's popups

void QueuedNoticeState::OnEnable() {
    // The same notice can be opened again, so the mark left by its last closing is cleared, or its
    // button would stay dead.
    closing_ = false;
    PlayAppear(GetObject());
    // The flag keeps a second enable from changing the bar twice for a single return.
    if (auto* bar = CurrencyState::Instance(); bar && !barHidden_) {
        bar->ChangeState("", true);
        barHidden_ = true;
    }
}

void QueuedNoticeState::CloseNotice(double delay) {
    if (closing_)
        return;
    closing_ = true;
    PlayDisappear(GetObject());
    // The bar comes back as the exit motion starts, not after the delay. OnDisable then finds the
    // flag cleared and leaves the bar alone.
    GiveBarBack();
    StartAsync(Close(delay));
}

engine::Async<> QueuedNoticeState::Close(double delay) {
    co_await engine::RealSeconds(delay);
    if (auto* holder = popupHolder.Get())
        engine::Engine::Get().Destroy(holder);
    // Emptied so that a later opening without a holder doesn't keep the old one.
    popupHolder = {};
    if (auto* machine = MachineOf(GetObject()))
        machine->EnterState(0);
}

void NewHotelState::OnEnable() {
    // The override replaces the base version, so it must call it: that call resets the closing
    // mark, plays the entrance and hides the bar.
    QueuedNoticeState::OnEnable();
    const int world = LobbyState::WorldIndex();
    // The pictures are indexed by the hotel the player is in, the name by the one after it. In
    // hotel 2 this takes entry 1 of the list and the name of hotel 3.
    if (auto* image = hotelImage.Get(); image && world >= 1 && world - 1 < int(hotelSprites.size()))
        image->SetSprite(hotelSprites[static_cast<size_t>(world - 1)]);
    auto* hotels = HotelDataController::Instance();
    auto* next = hotels ? hotels->GetHotelDataById(world + 1) : nullptr;
    const std::string name = next ? HotelName(*next) : "";
    if (auto* label = hotelName.Get())
        label->SetText(name);
    if (auto* label = description.Get())
        label->SetText(engine::FormatText(
            Text("new_hotel_des", "Your hotel has reached unprecedented heights! It is time to expand your "
                                  "business . The {0} is waiting for you. Good luck!"),
            {name}));
}

void AutoChangeWorld::Start() {
    StartAsync(Change());
}

engine::Async<> AutoChangeWorld::Change() {
    auto* levels = LevelDataController::Instance();
    auto* lobby = engine::Engine::Get().FindObjectOfType<LobbyState>(true);
    // The current level's chapter serves as the hotel number, so that level must be set before
    // this component starts. If something is missing, no move is asked for, but the object still
    // removes itself after the delay.
    if (lobby && levels && levels->currentLevel)
        lobby->ChangeWorldWithDelay(levels->currentLevel->chapter);
    co_await engine::RealSeconds(LIFETIME);
    engine::Engine::Get().Destroy(&GetObject());
}

void QueuedNoticeState::OnDisable() {
    GiveBarBack();
}

void QueuedNoticeState::GiveBarBack() {
    // Reads and clears the flag in one step, so closing and disabling together return the bar
    // once.
    if (!std::exchange(barHidden_, false))
        return;
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
}

} // namespace brellow
