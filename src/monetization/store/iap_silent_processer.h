#pragma once
// The start-up purchase collector: takes the purchases the store reports while no purchase button of
// their product is active (pending ones delivered as the store starts), and grants them once the save
// has loaded, recorded as a button records them. Then it goes; later ones stay pending for the next
// start.
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "platform/store.h"

#include <string>
#include <vector>

namespace brellow {

class IAPSilentProcesser : public engine::SingleInstance<IAPSilentProcesser>,
                           public platform::PurchaseListener {
    COMPONENT(IAPSilentProcesser, engine::SingleInstance<IAPSilentProcesser>)
public:
    static constexpr double FIRST_WAIT = 1; // game seconds

    std::vector<std::string> iapPacks; // product ids, in the order reported
    bool canProcessIAP = false;        // the save has loaded
    FIELDS(iapPacks, canProcessIAP)

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnStorePurchaseComplete(const platform::StoreTransaction& transaction,
                                 const platform::StoreProduct& product) override;
    void OnStorePurchaseFailed(const platform::StoreProduct&, platform::PurchaseFailureReason) override {}

    // Grants one collected transaction.
    void ProcessPurchase(const platform::StoreTransaction& transaction);

private:
    engine::Routine Collect();
    std::vector<platform::StoreTransaction> transactions_; // beside iapPacks
};

} // namespace brellow
