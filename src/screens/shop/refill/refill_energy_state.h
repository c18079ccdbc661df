#pragma once
// The energy refill panel, "RefillEnergyState" of the lobby's sub-screens: one heart for 5 gems, one
// heart for a rewarded video, or two hours of unlimited hearts from the store's unlimited-hearts pack,
// with the countdown to the next heart that comes back by itself. The currency bar's plus button and
// the start panel's play button (with no heart left) open it.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message.h"
#include "screens/common/currency/currency_state.h"

#include <string>

namespace brellow {

// Hearts after one bought or watched heart: never above the full bar, however many came back while a
// video played.
int HeartsAfterRefill(int hearts);
// The panel's countdown: seconds until the next heart, from the heart clock's stamp (never below 0).
int RefillCountdown(double heartTimeStamp, double now);

class RefillEnergyState : public engine::Component, public IMessageHandle {
    COMPONENT(RefillEnergyState, engine::Component)
public:
    static constexpr int HEART_PRICE = 5;             // gems for one heart
    static constexpr int UNLIMITED_PACK_TIME = 7200;  // seconds of unlimited hearts
    static constexpr float PACK_REDRAW_DELAY = 0.75f; // game seconds after the pack's burst
    static constexpr double CLOSE_DELAY = 0.25;       // real seconds from "Disappear" to the empty state
    static constexpr const char* ENERGY_BAR = "EnergyGemState";

    std::string adsName = "heart";
    engine::Ref<engine::ui::Label> countDownText;
    engine::Ref<engine::Object> gemButton, adButton, unlimitedButton;
    engine::Ref<engine::ui::StateMachine> sub2StateMachine; // the overlay with the gem shop; found when empty
    std::string openClip = "sound/effects/panel_open";
    int countDownTimer = 1800;
    FIELDS(adsName, countDownText, gemButton, adButton, unlimitedButton, sub2StateMachine, openClip,
           countDownTimer)

    void ClickBuyGem();
    void ClickWatchAd();
    void ClickBuyPack();
    void ClickClose();
    OPERATIONS(ClickBuyGem, ClickWatchAd, ClickBuyPack, ClickClose)

    void InitiatePanel();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void Handle(const Message& message) override;

private:
    static engine::Async<> RewardNextFrame(engine::Ref<RefillEnergyState> self);
    static engine::Async<> CloseLater(engine::Ref<RefillEnergyState> self);
    void GiveHeart(const engine::Ref<engine::Object>& from);
    void SendDataChange();
    void ShowBuyEnergyButton(bool shown);

    bool subscribed_ = false, closing_ = false;
    TopBarTurn barTurn_;
    int purchaseListener_ = 0;
};

} // namespace brellow
