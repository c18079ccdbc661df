#pragma once
// The currency bar over every screen of a hotel: gem, coin and heart panels, each shown or hidden
// whole. A screen that opens sets the panels it wants with ChangeState(name, true) and puts back the
// previous ones with ReturnToPreviousState when it closes. The bar also brings hearts back, one per
// 1800 s while it is shown and all that came back while the game was away, and plays the rewards'
// flight to their icons.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/core/single_instance.h"
#include "engine/tween/ease.h"
#include "engine/tween/spline.h"
#include "engine/ui/graphic.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace brellow {

// The name of a panel set: the words of its shown panels in the order Gem, Coin, Energy, or "Empty".
std::string PanelSetName(bool gem, bool coin, bool energy);

// Hearts that came back between the heart clock's stamp and `now`, one per `interval`. The stamp
// moves on by the whole intervals counted, so the part of the next heart already waited is kept; a
// full bar starts its clock at `now`. A clock set back by whole intervals takes that many hearts
// (never below 0) and starts the heart clock again at `now`.
struct HeartsBack {
    int hearts;
    double stamp;
};
HeartsBack CountHeartsBack(int hearts, double stamp, double now, int interval, int maxHearts);

// Seconds as "mm:ss"; minutes go past 59 (7199 s is "119:59"); never below "00:00".
std::string FormatBarCountdown(int seconds);

class CurrencyState : public engine::SingleInstance<CurrencyState>, public IMessageHandle {
    COMPONENT(CurrencyState, engine::SingleInstance<CurrencyState>)
public:
    static constexpr double REPLENISH_STEP = 1;  // real seconds between heart ticks
    static constexpr double PUSH_DELAY = 0.02;   // real seconds before a saving change lands
    static constexpr float TOP_SLIDE = 0.35f;    // real seconds of the bar sliding in
    static constexpr float TOP_SLIDE_FROM = 160; // canvas units above its place
    static constexpr float BURST_SPREAD = 1.5f;  // world units a prop may burst from its spawn
    static constexpr float SPAWN_NEARER = 0.1f;  // props start this much nearer than their spawn
    static constexpr float SPARKLE_NEARER = 0.01f;
    static constexpr float COUNTER_DELAY = 1; // game seconds before an increase counts
    static constexpr float COUNTER_TIME = 1;  // game seconds of counting
    static constexpr int MAX_GEM_PROPS = 5;
    static constexpr int COIN_PROPS = 5;
    static constexpr int UNLIMITED_PROPS = 10;
    static constexpr const char* EMPTY = "Empty";

    engine::Ref<engine::Object> gemPanel, coinPanel, energyPanel;
    engine::Ref<engine::Object> topPanel; // slides in again at every change
    engine::Ref<engine::ui::Label> gemCount, coinCount, heartCount, heartCountDown;
    engine::Ref<engine::Object> unlimitedHeartIcon; // a bar without it brings no hearts back
    engine::Ref<engine::Object> buyEnergyBtn, plusIcon, shopNoti;
    engine::Ref<engine::Object> gemIcon, coinIcon, heartIcon; // where the props fly
    engine::Ref<engine::Object> coinProp, gemProp, heartProp, heartUnlimitedProp, coinAddEffect;
    std::string rewardClip;                     // as the coins burst out
    std::string increaseResourceClip;           // as each coin lands
    engine::Ref<engine::Object> popUpVipMember; // held for the screens that open it
    // Whether the lobby's side buttons show: true while any panel does. The lobby listens.
    engine::Signal<bool> onSidePanelsShown;
    FIELDS(gemPanel, coinPanel, energyPanel, topPanel, gemCount, coinCount, heartCount, heartCountDown,
           unlimitedHeartIcon, buyEnergyBtn, plusIcon, shopNoti, gemIcon, coinIcon, heartIcon, coinProp,
           gemProp, heartProp, heartUnlimitedProp, coinAddEffect, rewardClip, increaseResourceClip,
           popUpVipMember, onSidePanelsShown)

    // Found when the bar wakes: the lobby's sub-screen machine and the overlay that holds the shop.
    engine::Ref<engine::ui::StateMachine> subStateMachine, sub2StateMachine;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void Handle(const Message& message) override;

    // --- panel sets
    // Shows the panels whose words ("Gem", "Coin", "Energy") the name holds. Saving, the set shown
    // 20 ms later is pushed first and the change lands then.
    void ChangeState(std::string state, bool saveToStack);
    void ChangeStateSaved(std::string state) { ChangeState(std::move(state), true); }
    // Shows the set on top of the back stack and drops it; nothing happens when the stack is empty.
    void ReturnToPreviousState();
    std::string ActiveStates() const;
    const std::vector<std::string>& stateQueue() const { return stateQueue_; }

    // --- display and buttons
    void UpdateStatus();
    void SetNotiShop();
    void OnClickBuyEnergy();
    void OnClickShop();
    OPERATIONS(ChangeStateSaved, ReturnToPreviousState, UpdateStatus, SetNotiShop, OnClickBuyEnergy,
               OnClickShop)

    // One step of the heart clock (the tick runs it once a second while the bar is shown).
    void ReplenishStep();
    // Credits every heart that came back since the heart clock's stamp (or takes those a clock set
    // back costs), and runs unlimited-heart time down by the time since it was last counted.
    void CatchUpHearts();

    // --- rewards flying to the bar. Increases only animate: the caller credits after the call.
    // Decreases subtract themselves.
    void IncreaseCoinEffect(glm::vec3 spawnPos, int totalCoin);
    void IncreaseCoinCurveEffect(glm::vec3 spawnPos, int totalCoin, int splitNumber,
                                 const engine::Spline& curve);
    void DecreaseCoinWithEffect(int amount);
    void IncreaseGemEffect(glm::vec3 spawnPos, int amount);
    void DecreaseGemWithEffect(int amount);
    void IncreaseHeartEffect(glm::vec3 spawnPos, int amount);
    void UnlimitedHeartEffect(glm::vec3 spawnPos);
    void UnlimitedHeart(glm::vec3 spawnPos) { UnlimitedHeartEffect(spawnPos); }

private:
    void FindMachines();
    void ShowPanels(const std::string& state);
    void SlideIn();
    engine::Routine ReplenishEnergy();
    engine::Async<> PushThenShow(std::string state);
    // A prop from `prop` at `from`; after `burst` seconds at `burstTo` it flies to `icon` in `flight`.
    void FlyProp(const engine::Ref<engine::Object>& prop, glm::vec3 from, glm::vec3 burstTo, float burst,
                 engine::Ease burstEase, bool burstRealtime, float flight, float flightDelay,
                 engine::Ease flightEase, bool flightRealtime, const engine::Ref<engine::Object>& icon,
                 float sparkleLife, bool landingSound);
    void Land(glm::vec3 at, float sparkleLife, bool landingSound);
    void Count(const engine::Ref<engine::ui::Label>& label, int from, int to, float delay);
    glm::vec3 IconPoint(const engine::Ref<engine::Object>& icon, float z) const;
    glm::vec3 BurstPoint(glm::vec3 from);
    void PlaySound(const std::string& clip) const;

    std::vector<std::string> stateQueue_;
    bool subscribed_ = false;
};

// A screen's turn with the top bar: Take shows the screen's panel set with the previous one kept,
// GiveBack shows the previous set again, once however often it is called.
class TopBarTurn {
public:
    void Take(std::string state);
    void GiveBack();

private:
    bool taken_ = false;
};

} // namespace brellow
