/*
 * Fills and shows a popup that trades gems for missing coins. SetPopup stores the caller's
 * callbacks and amounts and wires the button to Evt_Purchase, which reads them back, so it has to
 * run before a press. A purchase spends through the currency bar, or straight in the game data
 * when there is no bar, then logs both amounts, runs evtPurchase and hides the object. The close
 * button destroys it instead.
 */
#include "screens/common/popups/no_coin_panel.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/ui/state_machine.h"
#include "foundation/save/data_controller.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/panel_motion.h"
#include "services/backend/firebase_service_controller.h"

#include <cmath>

namespace brellow {
namespace {

void SetLabel(engine::Ref<engine::ui::Label>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}

void OpenGemShop() {
    auto* holder = engine::Engine::Get().FindObject("Sub2Canvas");
    auto* machine = holder ? holder->GetComponent<engine::ui::StateMachine>() : nullptr;
    if (!machine || !machine->EnterState("ShopPanel"))
        engine::LogWarning("the gem shop can't open here: no ShopPanel state");
}

} // namespace

int NoCoinGemPrice(int coinLack) {
    // Dividing as float keeps the part that ceil rounds up: 250 / 100.0f is 2.5 and gives 3, where
    // integer division would already have cut it to 2.
    return static_cast<int>(std::ceil(static_cast<float>(coinLack) / 100.0f));
}

void NoCoinPanel::SetPopup(std::function<void()> evt, int lack, std::string source,
                           std::function<void()> noGem, const std::string& txtButton, int extraGems) {
    coinLack = lack;
    evtPurchase = std::move(evt);
    evtNoGem = std::move(noGem);
    gemCost = extraGems;
    // A purchase hides the object without destroying it, so it can be filled again; without this
    // reset Evt_Purchase would return at once.
    bought_ = false;
    logSource = std::move(source);
    SetLabel(buttonText, txtButton);
    SetLabel(coinNeedText, std::to_string(coinLack));
    auto* data = DataController::Instance();
    SetLabel(coinRealText, std::to_string(data && data->HasGameData() ? data->Coin() : 0));
    SetLabel(gemText, std::to_string(NoCoinGemPrice(coinLack)));
    GetObject().SetActive(true);
    PanelAppear(GetObject());
    KitPanelMotion::Play(openClip);
    // Filled twice, the popup still acts once per press.
    if (auto* button = buttonAction.Get()) {
        button->onClick.RemoveAllListeners();
        engine::Ref<NoCoinPanel> self = this;
        button->onClick.AddListener([self] {
            if (auto* p = self.Get())
                p->Evt_Purchase();
        });
    }
}

void NoCoinPanel::Evt_Purchase() {
    auto* data = DataController::Instance();
    if (bought_ || !data || !data->HasGameData())
        return;
    const int price = NoCoinGemPrice(coinLack);
    // For coinLack 250 and gemCost 5 the player needs 3 + 5 = 8 gems. With 7 the shop opens and
    // bought_ stays false, as nothing was spent.
    if (data->Gem() < price + gemCost) {
        if (evtNoGem)
            evtNoGem();
        GetObject().SetActive(false);
        OpenGemShop();
        return;
    }
    bought_ = true;
    PanelDisappear(GetObject());
    // Read before the spend, since the log below needs the amount taken.
    const int coins = data->Coin();
    if (auto* bar = CurrencyState::Instance()) {
        bar->DecreaseCoinWithEffect(coins);
        bar->DecreaseGemWithEffect(price + gemCost);
    } else {
        data->AddCoin(-coins);
        data->AddGem(-(price + gemCost));
    }
    FirebaseServiceController::LogGoldSpend(logSource, coins);
    FirebaseServiceController::LogGemSpend(logSource, price + gemCost);
    if (evtPurchase)
        evtPurchase();
    StartAsync(HideLater(&GetObject(), HIDE_DELAY));
}

engine::Async<> NoCoinPanel::HideLater(engine::Ref<engine::Object> popup, double seconds) {
    // HIDE_DELAY outlasts the spring's 0.16 s and the kit's 0.2 s fade. The Ref covers a popup
    // destroyed during the wait.
    co_await engine::RealSeconds(seconds);
    if (auto* p = popup.Get())
        p->SetActive(false);
}

void NoCoinPanel::OnClickClose() {
    PanelDisappear(GetObject());
    KitPanelMotion::DestroyAfter(GetObject(), static_cast<float>(CLOSE_DELAY));
}

} // namespace brellow
