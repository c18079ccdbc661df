/*
 * Links a UI button to one store product, from the tap to the recorded purchase. While enabled, a
 * purchase button is registered with the store under its product id, and the store's answers come
 * back as listener calls. PurchaseProduct opens the overlay and asks the store; a completed
 * purchase goes through CompleteTransaction, in which the listeners of onPurchaseComplete make the
 * grant. SetupIAP swaps the product and has to keep both the click binding and the store
 * registration single.
 */
#include "monetization/store/kiv_iap_button.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/util/services.h"
#include "monetization/store/iap_transaction_status.h"
#include "monetization/store/purchase_grant.h"
#include "monetization/store/store_services.h"
#include "services/api/tracking_records.h"

#include <fmt/format.h>

namespace brellow {
namespace {

// For " $4.99" and a line break, first is 1 and the last kept index is 5, so 5 characters remain:
// "$4.99". An all-blank string returns early, because substr would throw on npos.
std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

void Track(const std::string& name, const std::string& value, int num, const std::string& numstr) {
    if (auto& track = StoreLinks().trackIAP)
        track(name, value, num, numstr);
}

} // namespace

void KivIAPButton::Start() {
    // Such a button has nothing to sell yet; SetupIAP binds it when the product is known.
    if (isNullProduct)
        return;
    Bind();
}

void KivIAPButton::Bind() {
    auto* button = GetComponent<engine::ui::Button>();
    if (button) {
        // Start and SetupIAP can both come here; without the removal one tap would ask the store
        // twice.
        if (clickListener_)
            button->onClick.RemoveListener(clickListener_);
        // The listener holds a Ref, so a tap after this component is gone does nothing.
        engine::Ref<KivIAPButton> self = this;
        clickListener_ = button->onClick.AddListener([self] {
            if (auto* b = self.Get())
                b->buttonType == IAPButtonType::Purchase ? b->PurchaseProduct() : b->Restore();
        });
    }
    if (buttonType == IAPButtonType::Purchase)
        CheckProduct();
}

// Only logs. A product the store doesn't know is reported once the store is initialized, since
// before that its absence says nothing.
void KivIAPButton::CheckProduct() const {
    auto* store = StoreLinks().store;
    if (productId.empty())
        engine::LogErrorF("purchase button {} has no product id", GetObject().Path());
    else if (store && store->IsInitialized() && !store->HasProduct(productId))
        engine::LogWarningF("the store sells no product \"{}\" (button {})", productId, GetObject().Path());
}

void KivIAPButton::SetupIAP(const std::string& id) {
    engine::LogInfoF("purchase button {}: product {}", GetObject().Path(), id);
    Unregister();
    productId = id;
    // A slot that is given a new product each day would otherwise pile up one more grant per change.
    onPurchaseComplete.RemoveAllListeners();
    onPurchaseFailed.RemoveAllListeners();
    Bind();
    // An inactive button is left unregistered here; OnEnable registers it under the new product.
    if (GetObject().activeInHierarchy())
        Register();
    if (isNullProduct)
        UpdateText();
}

void KivIAPButton::UpdateText() {
    auto* store = StoreLinks().store;
    const platform::StoreProduct* product = store ? store->FindProduct(productId) : nullptr;
    if (!product)
        return;
    if (auto* l = titleLabel.Get())
        l->SetText(product->localizedTitle);
    if (auto* l = descriptionLabel.Get())
        l->SetText(product->localizedDescription);
    if (auto* l = priceLabel.Get())
        l->SetText(Trimmed(product->localizedPriceString));
}

void KivIAPButton::OnEnable() {
    if (buttonType != IAPButtonType::Purchase)
        return;
    Register();
    if (auto* store = StoreLinks().store; store && store->IsInitialized())
        UpdateText();
}

void KivIAPButton::OnDisable() {
    Unregister();
}
void KivIAPButton::OnDestroy() {
    Unregister();
}

void KivIAPButton::Register() {
    auto* store = StoreLinks().store;
    if (!store || productId.empty() || buttonType != IAPButtonType::Purchase)
        return;
    store->RegisterButton(productId, this);
    registeredAs_ = productId;
}

// Uses the id noted at registration, not productId, which may have changed since. Clearing it
// makes a second call harmless, as when OnDisable is followed by OnDestroy.
void KivIAPButton::Unregister() {
    if (auto* store = StoreLinks().store; store && !registeredAs_.empty())
        store->UnregisterButton(registeredAs_, this);
    registeredAs_.clear();
}

void KivIAPButton::PurchaseProduct() {
    if (buttonType != IAPButtonType::Purchase)
        return;
    engine::LogInfoF("purchase: {}", productId);
    if (auto* overlay = IAPTransactionStatus::Instance())
        overlay->OpenTransactionOverlay();
    if (auto* store = StoreLinks().store)
        store->Purchase(productId);
    else
        engine::LogWarning("purchase: no store is connected");
    Track(productId, "iapstart", 0, "0");
}

void KivIAPButton::OnStorePurchaseComplete(const platform::StoreTransaction& transaction,
                                           const platform::StoreProduct& product) {
    if (auto* overlay = IAPTransactionStatus::Instance())
        overlay->ShowStatus(true, product.id, platform::PurchaseFailureReason::Unknown);
    // The listeners run inside the transaction's save group, so what they save reaches the disk
    // together with the transaction's id.
    const auto outcome = CompleteTransaction(
        transaction, [this, id = product.id](DataController&) { onPurchaseComplete.Invoke(id); });
    // NotSaved goes on too, as the balances in memory have changed. GrantedBefore and
    // RecordMissing stop here: nothing was granted by this call, and a second "iapsuccess" would
    // report one purchase twice.
    if (outcome != GrantOutcome::Granted && outcome != GrantOutcome::NotSaved)
        return;
    // The balances moved after the overlay's own notice: screens redraw with what was granted.
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnDataChange));
    auto& s = Services();
    if (!(s.isTester && s.isTester())) {
        const auto* catalogue = IAPPackController::Instance();
        // A product that isn't in the catalogue is still tracked, with a price of 0.
        const Pack* pack = catalogue ? catalogue->GetPackById(product.id) : nullptr;
        Track(product.id, "iapsuccess", 0, FormatPriceN2(pack ? pack->price : 0));
    }
}

void KivIAPButton::OnStorePurchaseFailed(const platform::StoreProduct& product,
                                         platform::PurchaseFailureReason reason) {
    if (auto* overlay = IAPTransactionStatus::Instance())
        overlay->ShowStatus(false, product.id, reason);
    onPurchaseFailed.Invoke(product.id, static_cast<int>(reason));
    Track(product.id, "iapfailed", static_cast<int>(reason), "0");
}

void KivIAPButton::Restore() {
    auto* store = StoreLinks().store;
    if (!store) {
        engine::LogWarning("restore: no store is connected");
        return;
    }
    // The callback captures nothing of the button, so the button may be gone by the time the
    // answer comes.
    store->RestoreTransactions(
        [](bool success) { engine::LogInfoF("Transactions restored: {}", success ? "True" : "False"); });
}

} // namespace brellow
