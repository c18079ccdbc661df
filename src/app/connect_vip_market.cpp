#include "app/connect_vip_market.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "monetization/vip/vip_member.h"
#include "screens/common/currency/currency_state.h"
#include "screens/level/skin_controller.h"
#include "screens/lobby/lobby_state.h"

namespace app {
namespace {

// Shows the currency bar's VIP popup, handing it the queue holder that opened it (or none) and what
// to run after a purchase.
void OpenVip(engine::Object* holder, std::function<void()> afterPurchase) {
    auto* bar = brellow::CurrencyState::Instance();
    auto* popup = bar ? bar->popUpVipMember.Get() : nullptr;
    auto* offer = popup ? popup->GetComponent<brellow::VipMember>() : nullptr;
    if (!offer) {
        engine::LogInfo("the VIP offer is not in this hotel");
        if (holder)
            engine::Engine::Get().Destroy(holder);
        return;
    }
    popup->SetActive(true);
    if (holder)
        offer->popupHolder = holder;
    if (afterPurchase)
        offer->SetInSelectPlay(std::move(afterPurchase));
}

} // namespace

void ConnectVipMarket() {
    auto& lobby = brellow::Lobby();
    lobby.vipSaleOff = [] {
        auto* clock = brellow::VipMemberData::Instance();
        return clock ? clock->CheckSaleOff() : brellow::CheckVipSaleOff();
    };
    lobby.openVipPopup = [](engine::Object& holder) { OpenVip(&holder, {}); };
    lobby.closeVipPopup = [](engine::Object& holder) {
        auto* bar = brellow::CurrencyState::Instance();
        auto* popup = bar ? bar->popUpVipMember.Get() : nullptr;
        auto* offer = popup ? popup->GetComponent<brellow::VipMember>() : nullptr;
        // Only the popup that this holder opened; hiding it lets the holder go.
        if (offer && popup->activeSelf() && offer->popupHolder.Get() == &holder)
            popup->SetActive(false);
    };
    brellow::Skins().openVipOffer = [](std::function<void()> onBought) {
        OpenVip(nullptr, std::move(onBought));
    };
}

} // namespace app
