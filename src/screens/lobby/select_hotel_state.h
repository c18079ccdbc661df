#pragma once
// The hotel map and the change of hotel. The map ("SelectHotelState", a lobby screen) shows one card
// per hotel: its name, the levels passed towards the next hotel, whether it is open, and a coin bonus
// that each open hotel gives every four hours. Tapping an open hotel moves the player there; a locked
// one says how it opens. The new-hotel and coming-soon popups announce a finished hotel, and
// AutoChangeWorld then takes the player into the next hotel's scene when its turn in the popup queue
// comes.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "foundation/bus/message.h"

#include <string>
#include <vector>

namespace brellow {

class LobbyState;
class SelectHotelState;

// The bonus countdown as "hh:mm:ss" from seconds left (never below "00:00:00").
std::string FormatBonusCountdown(double seconds);

class SelectHotelElement : public engine::Component {
    COMPONENT(SelectHotelElement, engine::Component)
public:
    static constexpr double INFO_TIME = 3; // real seconds a locked hotel's note shows

    engine::Ref<engine::ui::Label> levelText, hotelText, textTime, textCoinBonus, textInfo;
    engine::Ref<engine::Object> lockImg, completedPanel, selection, cano, infoPanel, reputationNoti;
    engine::Ref<engine::Object> levelTextPanel, coinBonusBg;
    engine::Ref<engine::ui::Button> coinBonusBtn;
    engine::Ref<engine::ui::Image> banner, hotelImg, blackMask;
    std::vector<std::string> hotelSprites; // one per hotel, in hotel order
    std::string bonusClip = "sound/effects/coins";
    // The banner's ribbon for an open hotel and for a locked one (grey art: an image can't be greyed).
    std::string bannerSprite = "ui/ribbon", bannerLockedSprite = "ui/ribbon_grey";
    FIELDS(levelText, hotelText, textTime, textCoinBonus, textInfo, lockImg, completedPanel, selection, cano,
           infoPanel, reputationNoti, levelTextPanel, coinBonusBg, coinBonusBtn, banner, hotelImg, blackMask,
           hotelSprites, bonusClip, bannerSprite, bannerLockedSprite)

    int hotelId() const { return hotelId_; }

    void OnClickChangeWorld();
    void OnClickBonusCoin();
    void CloseInfo();
    OPERATIONS(OnClickChangeWorld, OnClickBonusCoin, CloseInfo)

    void Awake() override;
    void OnEnable() override;

private:
    void Build();
    void BonusButtonState();
    engine::Routine BonusCountdown();
    engine::Async<> InfoFor(double seconds);

    int hotelId_ = 0;
    int infoShown_ = 0; // counts the notes shown, so an older note's timer leaves a newer one alone
};

class SelectHotelState : public engine::Component {
    COMPONENT(SelectHotelState, engine::Component)
public:
    static constexpr float CHOICE_GUARD = 1;    // game seconds between two accepted choices
    static constexpr double BAR_BACK = 0.667;   // real seconds before the bar's previous set returns
    static constexpr float SWIPE_DELAY = 0.25f; // real seconds
    static constexpr float SWIPE_TIME = 1;      // real seconds

    engine::Ref<engine::ui::ScrollRect> hotelScrollView;
    std::vector<engine::Ref<SelectHotelElement>> elements;
    FIELDS(hotelScrollView, elements)

    // Hotel 1 always; another once the hotel before it has passed the levels it requires.
    static bool IsHotelReady(int hotelId);

    void OnClickChangeWorld(int index);
    void OnClickClose();
    void SwipeMap(bool leftToRight);
    OPERATIONS(OnClickChangeWorld, OnClickClose, SwipeMap)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override; // gives the currency bar back however the map was left

private:
    LobbyState* Lobby();
    void CloseInfos();
    engine::Async<> BarBackLater();
    void GiveBarBack();
    bool barOwed_ = false; // the map changed the currency bar and owes it back
    double timeStamp_ = -CHOICE_GUARD;
    engine::Ref<LobbyState> lobby_;
};

// "A new hotel is waiting": opened by the popup chain when the open hotel's required levels are passed.
// A notice that the popup queue opened on the lobby's sub-screen machine: it hides the currency bar
// while it shows, and its one button closes it once, releases the queue and returns the machine to
// its empty state.
class QueuedNoticeState : public engine::Component {
    COMPONENT(QueuedNoticeState, engine::Component)
public:
    engine::Ref<engine::Object> popupHolder; // the queue's holder that opened it, or none

    void OnEnable() override;
    void OnDisable() override; // gives the currency bar back however the notice was left

protected:
    // Plays "Disappear", gives the bar back and, `delay` real seconds later, closes; once per opening.
    void CloseNotice(double delay);

private:
    engine::Async<> Close(double delay);
    void GiveBarBack();
    bool closing_ = false;
    bool barHidden_ = false; // this notice hid the currency bar and owes it back
};

// The notice that the next hotel has opened.
class NewHotelState : public QueuedNoticeState {
    COMPONENT(NewHotelState, QueuedNoticeState)
public:
    static constexpr double CLOSE_DELAY = 0.15; // real seconds
    engine::Ref<engine::ui::Image> hotelImage;
    std::vector<std::string> hotelSprites; // the next hotel's picture, one per hotel in hotel order
    engine::Ref<engine::ui::Label> description, hotelName;
    FIELDS(hotelImage, hotelSprites, description, hotelName)

    void OnClickNext() { CloseNotice(CLOSE_DELAY); }
    OPERATIONS(OnClickNext)
    void OnEnable() override;
};

// Shown instead in the last hotel: more hotels are on their way.
class ComingSoonState : public QueuedNoticeState {
    COMPONENT(ComingSoonState, QueuedNoticeState)
public:
    static constexpr double CLOSE_DELAY = 0.25; // real seconds

    void OnClickOk() { CloseNotice(CLOSE_DELAY); }
    OPERATIONS(OnClickOk)
};

// Moves the player into the current level's hotel when its turn in the popup queue comes, then goes.
class AutoChangeWorld : public engine::Component {
    COMPONENT(AutoChangeWorld, engine::Component)
public:
    static constexpr double LIFETIME = 2; // real seconds
    void Start() override;

private:
    engine::Async<> Change();
};

} // namespace brellow
