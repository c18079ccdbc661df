#pragma once
// The no-coin popup: a screen short of coins for an action offers to make them up with gems, one gem
// per started 100 coins plus the caller's own gem part. Buying takes every coin the player has and the
// gems, then lets the caller finish its action; without enough gems the gem shop opens instead.
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

#include <functional>
#include <string>

namespace brellow {

// Gems for `coinLack` missing coins: 1 to 100 cost 1, 101 to 200 cost 2, 0 costs 0.
int NoCoinGemPrice(int coinLack);

class NoCoinPanel : public engine::Component {
    COMPONENT(NoCoinPanel, engine::Component)
public:
    static constexpr double HIDE_DELAY = 0.25;  // real seconds from a purchase to hiding
    static constexpr double CLOSE_DELAY = 0.25; // real seconds from the close button to the end

    engine::Ref<engine::ui::Label> coinNeedText, coinRealText, gemText, buttonText;
    std::string openClip = "sound/effects/panel_open";
    engine::Ref<engine::ui::Button> buttonAction;
    int coinLack = 0;
    int gemCost = 0;
    std::function<void()> evtPurchase;
    std::function<void()> evtNoGem;
    std::string logSource = "NoCoinPanel";
    FIELDS(coinNeedText, coinRealText, gemText, buttonText, openClip, buttonAction, coinLack, gemCost,
           logSource)

    void SetPopup(std::function<void()> evt, int coinLack, std::string logSource,
                  std::function<void()> evtNoGem, const std::string& txtButton, int gemCost);
    void Evt_Purchase();
    void OnClickClose();
    OPERATIONS(Evt_Purchase, OnClickClose)

private:
    static engine::Async<> HideLater(engine::Ref<engine::Object> popup, double seconds);
    bool bought_ = false; // the popup is on its way out: a press while it fades buys nothing more
};

} // namespace brellow
