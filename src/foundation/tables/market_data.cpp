/*
 * Loads the market's exchange offers through ReadDesignTable, which runs CheckMarket on the
 * built-in table and on a remote value, so marketData ends up either checked or empty. The check
 * stops at the first problem and returns its text for the log. The refresh day lives in the
 * preferences, apart from the table, so a reload leaves it alone. Daily packs aren't part of the
 * table: their ids are composed here and looked up in the pack catalogue.
 */
#include "foundation/tables/market_data.h"

#include "foundation/tables/boost_type.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/table_source.h"
#include "foundation/util/utils.h"

namespace brellow {
namespace {

bool KnownReward(int id) {
    return id == RewardId::Coin || id == RewardId::Gem || id == RewardId::NoAds ||
           id == RewardId::UnlimitedHeart || IsBoostId(id);
}

// One value, or a range [low, high) with low < high; never negative.
bool Amounts(const std::vector<int>& a) {
    if (a.size() == 1)
        return a[0] >= 0;
    // The high end is excluded, so the pair must rise strictly: {3, 5} covers 3 and 4, while {5,
    // 5} would cover nothing and is refused.
    return a.size() == 2 && a[0] >= 0 && a[0] < a[1];
}

} // namespace

std::string CheckMarket(const MarketData& table) {
    const std::vector<MarketModelChange>* lists[] = {&table.arrPackChange1, &table.arrPackChange2,
                                                     &table.arrPackChange3, &table.arrPackChange4};
    for (int n = 0; n < 4; ++n) {
        // The fourth list may be empty, but the offers it does have go through the same checks.
        if (n < 3 && lists[n]->empty())
            return fmt::format("arrPackChange{} is empty", n + 1);
        for (const auto& offer : *lists[n]) {
            const std::string who = fmt::format("arrPackChange{} offer {}", n + 1, offer.idPack);
            if (!KnownReward(offer.idItem))
                return fmt::format("{}: item {} is not a reward", who, offer.idItem);
            if (offer.idItemChange < 0 || offer.idItemChange > 2)
                return fmt::format("{}: price kind {} is not coins, gems or a video", who,
                                   offer.idItemChange);
            if (!Amounts(offer.amountItem) || !Amounts(offer.amountItemChange))
                return who + ": amounts must be one value or a rising pair";
        }
    }
    return {};
}

void MarketDataController::LoadTable() {
    // ReadDesignTable leaves its output untouched when neither source is usable, so without this a
    // failed reload would keep the previous offers.
    marketData = {};
    ReadDesignTable<MarketData>("market_data", "market_data", marketData,
                                [](const MarketData& t, const MarketData*) { return CheckMarket(t); });
}

int MarketDataController::countDay() const {
    return Preferences().GetInt("CountDay_Market", 0);
}
void MarketDataController::SetCountDay(int day) {
    Preferences().SetInt("CountDay_Market", day);
}

std::string MarketDataController::DailyPackId(int indexTypeDaily, int idPack) {
    static constexpr const char* kKinds[] = {"super", "low", "medium", "high"};
    std::string id = "com.lumetra.brellow.restaurant.daily";
    // Kind 1 with pack 3 ends in "low3"; a kind outside 0 to 3 gets the bare prefix.
    if (indexTypeDaily >= 0 && indexTypeDaily <= 3)
        id += kKinds[indexTypeDaily] + std::to_string(idPack);
    return id;
}

const Pack* MarketDataController::getPackDaily(int indexTypeDaily, int idPack) const {
    auto* catalogue = IAPPackController::Instance();
    return catalogue ? catalogue->GetPackById(DailyPackId(indexTypeDaily, idPack)) : nullptr;
}

double MarketDataController::timeCountDown() const {
    return Utils::timeCountDownNextDay();
}

} // namespace brellow
