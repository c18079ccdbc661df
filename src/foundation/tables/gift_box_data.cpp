/*
 * Loads the gift boxes of the hotels and remembers in the preferences which were claimed. The
 * table and the claims are kept apart and meet only through the hotel number and the box's
 * levelBonus. A box whose levelBonus changes in the table therefore counts as a new, unclaimed
 * one.
 */
#include "foundation/tables/gift_box_data.h"

#include "foundation/tables/boost_type.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/table_source.h"
#include "foundation/util/utils.h"

namespace brellow {
namespace {
std::string ClaimKey(int idHotel, int levelBonus) {
    // The box of hotel 2 at level 10 has the key "IsClaimGiftBox_2_10". Claims already stored are
    // found by this exact form.
    return fmt::format("IsClaimGiftBox_{}_{}", idHotel, levelBonus);
}
} // namespace

std::string CheckGiftBoxes(const GiftBoxDatas& table, int hotels) {
    const auto& list = table.arrGiftBoxHotel;
    // A negative count skips this test. More entries than hotels are accepted, fewer are not.
    if (hotels >= 0 && list.size() < static_cast<size_t>(hotels))
        return fmt::format("{} entries for {} hotels", list.size(), hotels);
    for (size_t i = 0; i < list.size(); ++i) {
        // Entry 0 must be hotel 1, entry 1 hotel 2 and so on, so a hotel's entry sits at idHotel -
        // 1.
        if (list[i].idHotel != static_cast<int>(i) + 1)
            return fmt::format("entry {} is for hotel {}; entries go in hotel order", i, list[i].idHotel);
        for (const auto& box : list[i].arrGiftBoxModel) {
            if (box.levelBonus < 1)
                return fmt::format("hotel {}: a box fills at level {}", list[i].idHotel, box.levelBonus);
            for (const auto& b : box.arrGiftBoxBonus) {
                const bool known = b.idBonus == RewardId::Coin || b.idBonus == RewardId::Gem ||
                                   b.idBonus == RewardId::UnlimitedHeart || IsBoostId(b.idBonus);
                // An amount of 0 passes; only negative amounts are refused.
                if (!known || b.amount < 0)
                    return fmt::format("hotel {}, box {}: bonus {} x {} is not a reward", list[i].idHotel,
                                       box.levelBonus, b.idBonus, b.amount);
            }
        }
    }
    return {};
}

void GiftBoxData::LoadTable() {
    giftBoxDatas = {};
    auto* hotels = HotelDataController::Instance();
    // Without the hotel controller the count is -1, not 0, which tells CheckGiftBoxes that the
    // number is unknown.
    const int count = hotels ? static_cast<int>(hotels->hotelsData.size()) : -1;
    ReadDesignTable<GiftBoxDatas>(
        "gift_box_data", "gift_box_data", giftBoxDatas,
        [count](const GiftBoxDatas& t, const GiftBoxDatas*) { return CheckGiftBoxes(t, count); });
}

bool GiftBoxData::isClaim(int idHotel, int levelBonus) const {
    // A key that was never written reads as 0, which means not claimed.
    return Preferences().GetInt(ClaimKey(idHotel, levelBonus), 0) != 0;
}

void GiftBoxData::SetHaveClaim(int idHotel, int levelBonus) {
    Preferences().SetInt(ClaimKey(idHotel, levelBonus), 1);
}

void GiftBoxData::updateCountClaim(int idHotel, int countClaim) {
    // Stores the caller's total as it is: nothing is added to the old value, and the claim marks
    // above aren't consulted.
    Preferences().SetInt("CountClaim_GiftBox_" + std::to_string(idHotel), countClaim);
}

} // namespace brellow
