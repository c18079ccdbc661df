#pragma once
// What the level's framing screens share: their panel springs in and out, their buttons answer once
// while the panel closes, and the links to services that live above or beside this layer.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace brellow {

struct LevelData;

// What the level's framing screens reach in features built later: the hotel's reputation event,
// which asks before a level is given up. app/ or the feature fills it in; left empty, a level is given
// up at once.
struct LevelFlowServices {
    std::function<bool(int hotel)> hasReputationEvent;
    std::function<void(std::function<void()> confirm)> confirmReputationEvent;
};
LevelFlowServices& LevelFlow();
void ResetLevelFlowServices();
// Runs `giveUp` now, or once the reputation event's confirmation says so.
void ConfirmGivingUp(int hotel, std::function<void()> giveUp);

// A rewarded video may be offered for the placement now: its quota allows one and one is ready.
bool CanOfferVideo(const std::string& placement);
// Hands an interstitial trigger (0 pause, 1 win, 2 lose, 3 quit) to the ad service.
void ShowInterstitial(int trigger);
// Plays a rewarded video; `onReward` once it was watched to the end, never when none could show.
void ShowRewardVideo(std::function<void()> onReward);
// Counts a watched video against the placement's quota.
void CountWatchedVideo(const std::string& placement);

// Analytics the screens send: an event alone, or with one counted parameter.
void LogScreenEvent(const std::string& event);
void LogScreenCount(const std::string& event, const std::string& parameter, int value);
// The level record posted to the tracking server: "hotel_level" with a value and a number.
void TrackScreenLevel(const LevelData* level, const std::string& value, int num);
// A one-shot sound effect under the player's switch.
void PlayScreenSound(const std::string& clip);
// The localized text of `key`, or `english` when no language has it.
std::string ScreenText(const std::string& key, const std::string& english);

// The lobby's reading of a level that ended without a win (LevelDataController.totalCoinGain).
constexpr int LOST_COIN_GAIN = -9;

// Loads the scene of the level's hotel again through the loading scene, without saving first.
void ReloadHotel(const LevelData* level);

// The state machine a screen is a state of.
engine::ui::StateMachine* OwnMachine(engine::Component& screen);
void SendLevelMessage(KivMessageType type);
bool LevelHasCondition(const LevelData& level, int condition);
// The entry of a by-id list, or none past its end.
template <class T>
const T* EntryAt(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

// The base of a framing screen. `panel` springs in when the screen opens ("Appear") and shrinks away
// ("Disappear"); `dim` is the backdrop that fades in behind it. Every wait counts real time, since most
// of these screens hold the level at time scale 0.
class LevelScreen : public engine::Component {
    COMPONENT(LevelScreen, engine::Component)
public:
    static constexpr float APPEAR_TIME = 0.3f;    // real seconds
    static constexpr float DISAPPEAR_TIME = 0.2f; // real seconds
    static constexpr double CLOSE_WAIT = 0.25;    // real seconds between "Disappear" and the switch
    static constexpr float DIM_ALPHA = 0.52f;     // a light wash: the floor stays readable behind the panel

    engine::Ref<engine::Object> panel;
    engine::Ref<engine::Object> dim;
    std::string openClip;
    FIELDS(panel, dim, openClip)

    void Appear();
    void Disappear();
    // The first press of a closing button takes the screen; every later one, until the screen opens
    // again, gets false and does nothing.
    bool TakeClose();
    bool closing() const { return closing_; }

    void OnEnable() override;

protected:
    bool closing_ = false;
};

} // namespace brellow
