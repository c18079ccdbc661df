#pragma once
// The one way a paid transaction becomes the player's: what it records and grants goes into a single
// save together with the transaction's id, and only then is the store told it is done. A transaction
// delivered again (its confirmation lost to a kill) is found in the record and only confirmed.
#include "foundation/save/data_controller.h"
#include "foundation/tables/pack.h"
#include "platform/store.h"

#include <functional>
#include <string>
#include <string_view>

namespace brellow {

inline constexpr const char* TOTAL_SPENDED = "total_spended";
inline constexpr const char* BOUGHT_DAY_SUFFIX = "_bought_time_stamp";
inline constexpr int VIP_SKIN = 2;
inline constexpr size_t GRANTED_KEPT = 64; // transaction ids the record remembers

enum class GrantOutcome {
    Granted,       // recorded, granted, saved and confirmed
    NotSaved,      // granted in memory, the save failed: left pending, delivered again next start
    GrantedBefore, // the record already holds it: only confirmed
    RecordMissing, // the save hasn't loaded: left pending
};

bool IsGranted(const GameData& record, std::string_view transactionId);

// Records the purchase as every purchase is recorded (the bought list, the money spent, the day
// bought), runs `grant` (whose saves join the one save), remembers the transaction, saves once, and
// confirms the transaction to the store when the save is on disk.
GrantOutcome CompleteTransaction(const platform::StoreTransaction& transaction,
                                 const std::function<void(DataController&)>& grant);

// A pack's gems, unlimited-heart time and boosts; its coins and skin flags are not purchase grants.
void GrantPackContents(DataController& data, const Pack& pack);

bool IsVipProduct(std::string_view productId);
// The VIP membership: upgrades delivered at once (running ones due now) and the VIP staff skin.
void GrantVipMembership(DataController& data);

} // namespace brellow
