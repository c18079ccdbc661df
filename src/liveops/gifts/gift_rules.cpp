/*
 * Works out a gift box's contents and which box is due, from the arguments alone and without
 * changing any state.
 */
#include "liveops/gifts/gift_rules.h"

#include "foundation/util/utils.h"

namespace brellow {

Pack GiftBoxPack(const GiftBoxModel& box) {
    Pack pack;
    pack.id = GIFT_BOX_PACK_ID;
    for (const auto& bonus : box.arrGiftBoxBonus) {
        switch (bonus.idBonus) {
        // Coins, gems and heart time are assigned, not added up, so a repeated bonus keeps its
        // last amount.
        case RewardId::Coin: pack.coin = bonus.amount; break;
        case RewardId::Gem: pack.gem = bonus.amount; break;
        case RewardId::UnlimitedHeart: pack.unlimitedHeartTime = bonus.amount; break;
        default:
            // Both lists grow together: amounts[i] belongs to items[i].
            pack.items.push_back(bonus.idBonus);
            pack.amounts.push_back(bonus.amount);
            break;
        }
    }
    return pack;
}

int GiftBoxHotelFor(int worldIndex, int nextLevelNumber) {
    // At level 1 of world 3 the result is hotel 2, the one before; world 1 has none before it and
    // stays 1.
    if (nextLevelNumber == 1 && worldIndex >= 2)
        return worldIndex - 1;
    return worldIndex;
}

std::optional<GiftBoxPick> PickGiftBox(const GiftBoxDatas& table, int hotel, int done,
                                       const std::function<bool(int, int)>& shown) {
    const auto& hotels = table.arrGiftBoxHotel;
    // Hotels count from 1, so hotel 1 is entry 0.
    if (hotel < 1 || hotel > static_cast<int>(hotels.size()))
        return std::nullopt;
    const GiftBoxHotel& entry = hotels[static_cast<size_t>(hotel - 1)];
    for (size_t i = 0; i < entry.arrGiftBoxModel.size(); ++i) {
        const GiftBoxModel& box = entry.arrGiftBoxModel[i];
        // An empty shown function rules out no box. The pick points into the table, which must
        // outlive it.
        if (box.levelBonus == done && !(shown && shown(hotel, box.levelBonus)))
            return GiftBoxPick{hotel, static_cast<int>(i), &entry, &box};
    }
    return std::nullopt;
}

} // namespace brellow
