/*
 * Reads the pack catalogue and accepts it only as a whole: one pack that fails CheckCatalogue
 * empties the entire list. Each kind of failure is logged with its own message.
 */
#include "foundation/tables/iap_pack_controller.h"

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/util/services.h"

#include <fmt/format.h>

namespace brellow {

std::string CheckCatalogue(const Packs& packs) {
    for (const auto& p : packs.packs) {
        if (p.id.empty())
            return "a pack without a product id";
        // Coins are refused only with a price above 0; a pack with price 0 may hold them.
        if (p.price > 0 && p.coin != 0)
            return fmt::format("pack \"{}\" is sold for money but holds coins", p.id);
    }
    return CheckPacks(packs);
}

Packs IAPPackController::ReadCatalogue() {
    Packs catalogue;
    std::string error;
    auto text = Assets().Load("iap_packs");
    if (!text)
        engine::LogError("the pack catalogue \"iap_packs\" is missing");
    else if (!engine::ParseJson(*text, catalogue, error))
        engine::LogErrorF("the pack catalogue \"iap_packs\" doesn't parse: {}", error);
    else if (error = CheckCatalogue(catalogue); !error.empty())
        engine::LogErrorF("the pack catalogue \"iap_packs\" can't be sold: {}", error);
    else
        return catalogue;
    // Every failure above ends here, so the caller gets an empty catalogue, not a partly filled
    // one.
    return {};
}

} // namespace brellow
