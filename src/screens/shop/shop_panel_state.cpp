/*
 * Runs the gem shop's screen and grants what its purchase buttons sell. Enabling the panel resets
 * it to the first page, and both Back and More play the disappear motion at once, then finish in a
 * coroutine after CLOSE_DELAY. Those coroutines hold a Ref and look the shop up again after the
 * wait, since it may be gone by then. A purchase goes from the button's event through ShopElement
 * into DataController, is saved, and only then is displayed and announced on the message bus.
 */
#include "screens/shop/shop_panel_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "monetization/store/kiv_iap_button.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/shop/item_spin.h"
#include "services/backend/firebase_service_controller.h"

namespace brellow {
namespace {

void Log(const char* event) {
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({event, {}});
}

// An empty reference is skipped, so a scene may leave any of these fields unset.
void SetShown(engine::Ref<engine::Object>& o, bool shown) {
    if (auto* p = o.Get())
        p->SetActive(shown);
}

} // namespace

void ShopPanelState::OnEnable() {
    // Cleared only here: once Back is tapped, further taps on Back and More are ignored until the
    // shop is enabled again.
    closing_ = false;
    PanelAppear(GetObject());
    SetShown(firstPanel, true);
    SetShown(secondPanel, false);
    KitPanelMotion::Play(openClip);
    Log("shop_panel_open");
    // BackLater undoes this with ReturnToPreviousState, so the two must stay paired.
    if (auto* bar = CurrencyState::Instance())
        bar->ChangeState("GemCoinState", true);
    ShowPlusIcon(false);
    auto* levels = LevelDataController::Instance();
    const auto* next = levels ? levels->currentLevel : nullptr;
    // Chapter 1, level 18 gives false, chapter 1, level 19 gives true, and chapter 2, level 1
    // gives true. Without a level table or a current level the wheel counts as hidden.
    const bool wheel = next && WheelEntriesShown(next->chapter, next->id);
    for (auto& entry : itemsSpin) {
        SetShown(entry, wheel);
        // The condition groups as (wheel && entry.Get()), so hidden or unset entries are not
        // refreshed.
        if (auto* item = wheel && entry.Get() ? entry.Get()->GetComponent<ItemSpin>() : nullptr)
            item->SetItem();
    }
    // Takes the place of the wheel entries: exactly one of the two is asked to show.
    SetShown(itemMaster, !wheel);
    // The wheel is the shop's own popup: it never stays open over a fresh visit.
    SetShown(luckyWheel, false);
}

// Done here and not in BackLater, so the plus icon returns however the panel gets disabled.
void ShopPanelState::OnDisable() {
    ShowPlusIcon(true);
}

void ShopPanelState::ShowPlusIcon(bool shown) {
    if (auto* bar = CurrencyState::Instance())
        SetShown(bar->plusIcon, shown);
}

void ShopPanelState::OnClickBack() {
    if (closing_)
        return;
    // Set before the wait, or a second tap within the 0.25 s would start another BackLater and
    // step the currency bar back twice.
    closing_ = true;
    PanelDisappear(GetObject());
    StartAsync(BackLater(this));
}

engine::Async<> ShopPanelState::BackLater(engine::Ref<ShopPanelState> self) {
    co_await engine::RealSeconds(CLOSE_DELAY);
    auto* shop = self.Get();
    if (!shop)
        co_return;
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
    // The shop is a child of the object that carries the state machine; entering state 0 there is
    // what leaves the shop.
    auto* parent = shop->GetObject().parent();
    if (auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr)
        machine->EnterState(0);
}

void ShopPanelState::OnClickMore() {
    if (closing_)
        return;
    Log("shop_panel_more");
    PanelDisappear(GetObject());
    StartAsync(MoreLater(this));
}

engine::Async<> ShopPanelState::MoreLater(engine::Ref<ShopPanelState> self) {
    co_await engine::RealSeconds(CLOSE_DELAY);
    auto* shop = self.Get();
    if (!shop)
        co_return;
    // Both pages live in this one panel, so they are swapped after the disappear motion has had
    // its time, and the same object then appears again. OnEnable brings the first page back.
    SetShown(shop->firstPanel, false);
    SetShown(shop->secondPanel, true);
    PanelAppear(shop->GetObject());
}

// Makes no level test of its own, unlike OnEnable: whoever calls it has already decided that the
// entries should show.
void ShopPanelState::SetStateBtnSpin() {
    for (auto& entry : itemsSpin) {
        SetShown(entry, true);
        if (auto* item = entry.Get() ? entry.Get()->GetComponent<ItemSpin>() : nullptr)
            item->SetItem();
    }
    if (auto* bar = CurrencyState::Instance())
        bar->SetNotiShop();
}

// --- the shop's purchase buttons

void ShopElement::Awake() {
    auto* button = GetComponent<KivIAPButton>();
    if (!button) {
        engine::LogErrorF("shop element {} has no purchase button", GetObject().Path());
        return;
    }
    // The listeners capture a Ref instead of the raw pointer, so an event that arrives after this
    // element is gone does nothing.
    engine::Ref<ShopElement> self = this;
    completeListener_ = button->onPurchaseComplete.AddListener([self](const std::string& id) {
        if (auto* e = self.Get())
            e->OnCompletePurchase(id);
    });
    failListener_ = button->onPurchaseFailed.AddListener([self](const std::string& id, int reason) {
        if (auto* e = self.Get())
            e->OnFailPurchase(id, reason);
    });
}

// The label keeps the text it has in the scene when the button or its product's pack can't be
// found.
void ShopElement::Start() {
    auto* button = GetComponent<KivIAPButton>();
    auto* catalogue = IAPPackController::Instance();
    const Pack* pack = button && catalogue ? catalogue->GetPackById(button->productId) : nullptr;
    if (auto* label = amountLabel.Get(); label && pack)
        label->SetText(std::to_string(pack->gem));
}

void ShopElement::OnDestroy() {
    if (auto* button = GetComponent<KivIAPButton>()) {
        button->onPurchaseComplete.RemoveListener(completeListener_);
        button->onPurchaseFailed.RemoveListener(failListener_);
    }
}

void ShopElement::OnCompletePurchase(const std::string& productId) {
    auto* catalogue = IAPPackController::Instance();
    const Pack* found = catalogue ? catalogue->GetPackById(productId) : nullptr;
    if (!found) {
        engine::LogErrorF("the shop sells \"{}\", which the pack catalogue lacks; nothing is granted",
                          productId);
        return;
    }
    // A copy, so the grant and the reward panel below don't depend on the catalogue's entry
    // staying in place.
    const Pack pack = *found;
    auto& data = DataController::Required();
    // The product id itself is the preference key that marks the pack as bought.
    Preferences().SetInt(productId, 1);
    if (pack.gem > 0) {
        data.AddGem(pack.gem);
        FirebaseServiceController::LogGemEarn("IAP", pack.gem);
    }
    data.AddUnlimitedHeartDuration(pack.unlimitedHeartTime);
    // Stops at the shorter list: three items with two amounts grant the first two.
    for (size_t j = 0; j < pack.items.size() && j < pack.amounts.size(); ++j)
        data.AddBoost(pack.items[j], pack.amounts[j]);
    // Saved before the panel and the message, so that a listener of OnBuyIAP finds the purchase
    // already credited.
    data.SaveData();
    // Display only: everything is credited above.
    if (auto* panel =
            rewardPanelPrefab.Get() ? rewardPanelPrefab.Get()->GetComponent<RewardPanel>() : nullptr)
        panel->Spawn(pack, false, {}, false, false, "default", 2);
    else
        RewardPanel::SpawnDefault(pack, false, {}, false, false, "default", 2);
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnBuyIAP, {productId}));
}

} // namespace brellow
