/*
 * Holds store transactions in memory from the store's start until the save has loaded, then grants
 * them in one pass and removes itself. Awake has to run before the store starts, since the
 * catch-all listener is what hears the first deliveries. Nothing is confirmed while collecting, so
 * a kill before the pass leaves the transactions pending.
 */
#include "monetization/store/iap_silent_processer.h"

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/tables/iap_pack_controller.h"
#include "monetization/store/purchase_grant.h"
#include "monetization/store/store_services.h"

namespace brellow {

void IAPSilentProcesser::Awake() {
    if (!RegisterInstance()) {
        engine::Engine::Get().Destroy(this);
        return;
    }
    // It outlives the start-up scene: the record loads in the title scene.
    engine::Engine::Get().DontDestroyOnLoad(GetObject());
    // Before the store's first deliveries, which come as it starts.
    if (auto* store = StoreLinks().store)
        store->AddCatchAll(this);
}

void IAPSilentProcesser::Start() {
    StartRoutine(Collect());
}

void IAPSilentProcesser::OnDestroy() {
    if (auto* store = StoreLinks().store)
        store->RemoveCatchAll(this);
    ClearInstance();
}

void IAPSilentProcesser::OnStorePurchaseComplete(const platform::StoreTransaction& transaction,
                                                 const platform::StoreProduct& product) {
    for (const auto& t : transactions_)
        if (t.transactionId == transaction.transactionId)
            return; // delivered twice before the save loaded: granted once
    iapPacks.push_back(product.id);
    transactions_.push_back(transaction);
}

engine::Routine IAPSilentProcesser::Collect() {
    // Reset before the wait, so the flag may already be set during the first second; the loop
    // below then ends at once.
    canProcessIAP = false;
    co_await engine::GameSeconds(FIRST_WAIT);
    while (!canProcessIAP)
        co_await engine::NextFrame();
    // A copy, so a delivery made during the grants can't grow the vector under the loop.
    const auto collected = transactions_;
    for (const auto& t : collected)
        ProcessPurchase(t);
    if (auto* store = StoreLinks().store)
        store->RemoveCatchAll(this);
    engine::Engine::Get().Destroy(&GetObject());
}

void IAPSilentProcesser::ProcessPurchase(const platform::StoreTransaction& transaction) {
    // The catalogue as built in, read afresh.
    const Packs catalogue = IAPPackController::ReadCatalogue();
    const Pack* pack = catalogue.GetPackById(transaction.productId);
    if (!pack) {
        engine::LogWarningF("purchase: \"{}\" is not in the pack catalogue; transaction {} stays pending",
                            transaction.productId, transaction.transactionId);
        return;
    }
    // The grant runs inside this call, so pack, which points into the local catalogue, is still
    // valid.
    CompleteTransaction(transaction, [&](DataController& data) {
        GrantPackContents(data, *pack);
        if (IsVipProduct(pack->id))
            GrantVipMembership(data);
        data.SaveData();
    });
}

} // namespace brellow
