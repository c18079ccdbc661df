#pragma once
// The gift boxes' rules as plain functions: which box a lobby visit offers, and what a box holds as a
// pack for the reward panel.
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/pack.h"

#include <functional>
#include <optional>

namespace brellow {

// The reward panel's source name for a gift box's contents.
inline constexpr const char* GIFT_BOX_PACK_ID = "progress_box";

// A box's contents: coins, gems and unlimited-heart seconds in their fields (a later bonus of one of
// these kinds replaces an earlier one), every other bonus appended to the boosts with its amount.
Pack GiftBoxPack(const GiftBoxModel& box);

// The hotel whose boxes a lobby visit looks at: the open hotel, or the one before it when the next
// level to play is the first of a later hotel (its box belongs to the hotel just finished).
int GiftBoxHotelFor(int worldIndex, int nextLevelNumber);

struct GiftBoxPick {
    int hotel = 0;
    int index = 0; // the box's place in its hotel's list
    const GiftBoxHotel* boxes = nullptr;
    const GiftBoxModel* box = nullptr;
};
// The first box of `hotel` that fills at exactly `done` levels and has not been shown yet; none when
// the table has no entry for the hotel or no such box.
std::optional<GiftBoxPick> PickGiftBox(const GiftBoxDatas& table, int hotel, int done,
                                       const std::function<bool(int hotel, int levelBonus)>& shown);

} // namespace brellow
