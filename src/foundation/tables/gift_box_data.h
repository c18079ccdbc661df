#pragma once
// The gift boxes of each hotel, filled by levels done, and which were claimed.
#include "foundation/util/registered_controller.h"

#include <vector>

namespace brellow {

struct GiftBoxBonus {
    int idBonus = 0; // 0 coins, 1 gems, 6000000 unlimited-heart seconds, else a boost id
    int amount = 0;
    RECORD(GiftBoxBonus, idBonus, amount)
};

struct GiftBoxModel {
    int levelBonus = 0; // offered when the hotel's levels done equal it
    std::vector<GiftBoxBonus> arrGiftBoxBonus;
    RECORD(GiftBoxModel, levelBonus, arrGiftBoxBonus)
};

struct GiftBoxHotel {
    int idHotel = 0;
    std::vector<GiftBoxModel> arrGiftBoxModel;
    RECORD(GiftBoxHotel, idHotel, arrGiftBoxModel)
};

// One entry per hotel, in hotel order.
struct GiftBoxDatas {
    std::vector<GiftBoxHotel> arrGiftBoxHotel;
    RECORD(GiftBoxDatas, arrGiftBoxHotel)
};

// "" when there is an entry per hotel in order (`hotels` of them; -1: not known), boxes fill at a
// level from 1 and hand out known rewards.
std::string CheckGiftBoxes(const GiftBoxDatas& table, int hotels);

class GiftBoxData : public RegisteredController<GiftBoxData> {
    COMPONENT(GiftBoxData, RegisteredController<GiftBoxData>)
public:
    GiftBoxDatas giftBoxDatas;

    bool isClaim(int idHotel, int levelBonus) const;
    void SetHaveClaim(int idHotel, int levelBonus);
    void updateCountClaim(int idHotel, int countClaim);

    void LoadTable();

protected:
    void Register() override { LoadTable(); }
};

} // namespace brellow
