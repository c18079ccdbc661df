#pragma once
// The button that sells one store product. A tap opens the purchase overlay and asks the store; when
// the store reports the purchase complete, the button records it for the whole game and its other
// listeners (the shop element, the VIP offer, an offer popup) grant what was bought, all in one save
// with the transaction's id, before the store is told the transaction is done.
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/ui/graphic.h"
#include "platform/store.h"

#include <string>

namespace brellow {

enum class IAPButtonType { Purchase = 0, Restore = 1 };

} // namespace brellow

ENUM_NAMES(brellow::IAPButtonType, Purchase, Restore)

namespace brellow {

class KivIAPButton : public engine::Component, public platform::PurchaseListener {
    COMPONENT(KivIAPButton, engine::Component)
public:
    std::string productId;
    IAPButtonType buttonType = IAPButtonType::Purchase;
    // Listeners get the product id: the template's own first, then those added in code.
    engine::Signal<std::string> onPurchaseComplete;
    engine::Signal<std::string, int> onPurchaseFailed; // product id, the failure reason's value
    engine::Ref<engine::ui::Label> titleLabel, descriptionLabel, priceLabel;
    bool isNullProduct = false; // the product comes later, through SetupIAP
    FIELDS(productId, buttonType, onPurchaseComplete, onPurchaseFailed, titleLabel, descriptionLabel,
           priceLabel, isNullProduct)

    void PurchaseProduct();
    void Restore();
    void UpdateText();
    OPERATIONS(PurchaseProduct, Restore, UpdateText)

    // Gives the button its product at run time; its own handlers are bound again, once. Listeners added
    // in code are dropped: what grants a product changed at run time is bound in the template.
    void SetupIAP(const std::string& id);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnStorePurchaseComplete(const platform::StoreTransaction& transaction,
                                 const platform::StoreProduct& product) override;
    void OnStorePurchaseFailed(const platform::StoreProduct& product,
                               platform::PurchaseFailureReason reason) override;

private:
    void Bind();
    void CheckProduct() const;
    void Register();
    void Unregister();

    int clickListener_ = 0;
    std::string registeredAs_; // the product this button is registered for, "" when it isn't
};

} // namespace brellow
