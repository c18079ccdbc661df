/*
 * Turns a paid store transaction into saved goods. CompleteTransaction looks for the id in the
 * record, runs the caller's grant and remembers the id within one save group, and confirms to the
 * store only after the save succeeded. The remembered ids keep a redelivered transaction from
 * being granted twice. GrantPackContents and GrantVipMembership are grants that a caller can run
 * inside it.
 */
#include "monetization/store/purchase_grant.h"

#include "engine/core/log.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/util/utils.h"
#include "monetization/store/store_services.h"

#include <algorithm>

namespace brellow {
namespace {

// A moment long past: a running upgrade with this stamp is due now.
constexpr double UPGRADE_DUE = static_cast<double>(1.1f);

void Remember(GameData& record, const std::string& transactionId) {
    auto& ids = record.grantedTransactions;
    // New ids go to the end, so the oldest are dropped first: with 65 in the list, end minus 64 is
    // the second element and one id is erased.
    ids.push_back(transactionId);
    if (ids.size() > GRANTED_KEPT)
        ids.erase(ids.begin(), ids.end() - GRANTED_KEPT);
}

// The money and the day; kept in the preferences, which the classes and the offers read.
void RecordSpending(const std::string& productId) {
    auto& prefs = Preferences();
    const auto* catalogue = IAPPackController::Instance();
    const Pack* pack = catalogue ? catalogue->GetPackById(productId) : nullptr;
    if (!pack)
        engine::LogWarningF("purchase: \"{}\" is not in the pack catalogue; no money is counted", productId);
    // An unknown product adds 0 to the total, but its day is still recorded.
    prefs.SetFloat(TOTAL_SPENDED, prefs.GetFloat(TOTAL_SPENDED, 0) + (pack ? pack->price : 0.0f));
    prefs.SetInt(productId + BOUGHT_DAY_SUFFIX, Utils::DayOfYear());
}

} // namespace

bool IsGranted(const GameData& record, std::string_view transactionId) {
    const auto& ids = record.grantedTransactions;
    return std::find(ids.begin(), ids.end(), transactionId) != ids.end();
}

GrantOutcome CompleteTransaction(const platform::StoreTransaction& transaction,
                                 const std::function<void(DataController&)>& grant) {
    auto* data = DataController::Instance();
    auto* store = StoreLinks().store;
    if (!data || !data->HasGameData()) {
        engine::LogWarningF("purchase: transaction {} of {} arrived before the save loaded; it stays pending",
                            transaction.transactionId, transaction.productId);
        return GrantOutcome::RecordMissing;
    }
    if (IsGranted(data->gameData(), transaction.transactionId)) {
        engine::LogInfoF("purchase: transaction {} was granted before; confirming it",
                         transaction.transactionId);
        // Granted in this run but perhaps not on disk yet (a save that failed): it must be before the
        // store forgets the transaction.
        if (data->SaveDurably() && store)
            store->ConfirmPendingPurchase(transaction.transactionId);
        return GrantOutcome::GrantedBefore;
    }
    bool saved = false;
    {
        DataController::SaveGroup group(*data);
        data->gameData().packsHaveBuy.push_back(transaction.productId);
        if (grant)
            engine::Engine::Guard(data, "granting a purchase", [&] { grant(*data); });
        // Has to be inside the group: with the id in a later save, a kill between the two could
        // keep the goods without the id, and the next delivery would grant them again.
        Remember(data->gameData(), transaction.transactionId);
        saved = group.Close();
    }
    // Counted even when the save failed: a redelivery in this run finds the id in memory and
    // returns above, so the money isn't added twice.
    RecordSpending(transaction.productId);
    if (!saved) {
        engine::LogErrorF("purchase: transaction {} could not be saved; it stays pending",
                          transaction.transactionId);
        return GrantOutcome::NotSaved;
    }
    if (store)
        store->ConfirmPendingPurchase(transaction.transactionId);
    return GrantOutcome::Granted;
}

void GrantPackContents(DataController& data, const Pack& pack) {
    if (pack.gem > 0)
        data.AddGem(pack.gem);
    if (pack.unlimitedHeartTime > 0)
        data.AddUnlimitedHeartDuration(pack.unlimitedHeartTime);
    // Stops at the shorter list: three items with two amounts give two boosts.
    for (size_t j = 0; j < pack.items.size() && j < pack.amounts.size(); ++j)
        data.AddBoost(pack.items[j], pack.amounts[j]);
}

bool IsVipProduct(std::string_view productId) {
    return productId == Constant::idPackVipmember || productId == Constant::idPackVipmemberSale;
}

void GrantVipMembership(DataController& data) {
    GameData& record = data.gameData();
    record.haveUnlockInstantUpgrade = true;
    if (std::find(record.skins.begin(), record.skins.end(), VIP_SKIN) == record.skins.end())
        record.skins.push_back(VIP_SKIN);
    // A stamp above 0.1 counts as a running upgrade: 5000 becomes about 1.1, while 0 stays 0. The
    // due stamp is itself above 0.1, so granting the membership again changes nothing here.
    for (auto& item : record.items)
        if (item.timeStamp > 0.1)
            item.timeStamp = UPGRADE_DUE;
    data.SaveData();
}

} // namespace brellow
