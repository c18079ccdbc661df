// Any text as every design table, as a remote value would bring it: parsing and checking never crash,
// hang or allocate without bound, and a table that passes its check can be run on.
#include "engine/core/json.h"
#include "foundation/save/game_data.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/hotel_data.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/market_data.h"
#include "foundation/tables/skin_data.h"
#include "foundation/tables/spin_data.h"
#include "foundation/tables/unlock_rule.h"
#include "foundation/util/utils.h"
#include "testpaths/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spdlog/spdlog.h>
#include <sstream>

using namespace brellow;

namespace {

// Drops the error text, as callers here only need to know whether the text read as a T.
template <class T>
bool Parse(const std::string& text, T& out) {
    std::string error;
    return engine::ParseJson(text, out, error);
}

// Loads the shipped first hotel once, on the first call, as the good table that fuzzed ones are
// compared and combined with. Logging goes off in the same step, before any input is parsed. A
// shipped table that fails its own check aborts at once, since results measured against it would
// mean nothing.
const HotelData& Paris() {
    static const HotelData hotel = [] {
        spdlog::set_level(spdlog::level::off);
        std::ifstream in(testpaths::SourceDir() / "data/HotelsData/hotel_1.json");
        std::ostringstream s;
        s << in.rdbuf();
        HotelData h;
        if (!Parse(s.str(), h) || !CheckHotel(h).empty())
            std::abort();
        return h;
    }();
    return hotel;
}

// Indexes every per-level array the way the stations, rooms and upgrade screen do.
void Play(const HotelData& hotel) {
    long long sum = 0;
    // Walks from the item's starting level to its highest, passing the zero-based index. For
    // levels 1 to 3 perLevel gets 0, 1 and 2, while the upgrade arrays are read at 1 and 2 only,
    // as the top level has no next upgrade. The at() calls throw on a short array, or on a
    // starting level of 0, whose index wraps round; nothing catches it, so the run fails.
    auto levels = [&](const ItemData& item, auto&& perLevel) {
        for (int level = item.level; level <= item.HighestLevel(); ++level) {
            perLevel(static_cast<size_t>(level - 1));
            if (level < item.HighestLevel())
                sum += item.upgradePrices.at(static_cast<size_t>(level)) +
                       item.upgradeGem.at(static_cast<size_t>(level));
        }
    };
    for (const auto& r : hotel.rooms)
        levels(r, [&](size_t i) { sum += r.ordersWaitTime.at(i); });
    for (const auto& g : hotel.ingredients)
        levels(g, [&](size_t i) { sum += g.golds.at(i); });
    for (const auto& m : hotel.machines)
        levels(m, [&](size_t i) { sum += static_cast<long long>(m.workTimes.at(i)) + m.count.at(i); });
    levels(hotel.tipData,
           [&](size_t i) { sum += hotel.tipData.greenTips.at(i) + hotel.tipData.yellowTips.at(i); });
    // The record is made from two hotels and then updated against a list holding only the fuzzed
    // one, so it carries entries for a hotel the tables no longer have.
    GameData record = GameData::NewRecord({Paris(), hotel}, {}, {}, 0);
    record.UpdateGamedata({hotel}, {});
    record.KeepInRange({hotel});
    (void)sum;
}

} // namespace

// Tries the same text as each table type in turn; a failed parse only skips that type. Aborts mark
// promises that a passed check makes to the code using the table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const HotelData& paris = Paris();

    if (HotelData hotel; Parse(text, hotel)) {
        if (CheckHotel(hotel).empty())
            Play(hotel);
        // Runs even when CheckHotel found faults, so it must cope with any hotel that parses.
        CheckHotelReplacement(hotel, paris);
    }
    // The level's own chapter and id are passed as arguments, so they agree whatever numbers the
    // text holds.
    if (LevelData level; Parse(text, level))
        CheckLevel(level, level.chapter, level.id, &paris);
    if (BoostWrap boosts; Parse(text, boosts) && CheckBoosts(boosts).empty())
        for (const auto& b : boosts.boosts) {
            UnlockAt at;
            // An unlock rule that CheckBoosts accepted must also be readable here.
            if (!ParseUnlock(b.unlock, at))
                std::abort();
        }
    if (SkinData skins; Parse(text, skins))
        CheckSkins(skins);
    if (Packs packs; Parse(text, packs)) {
        // A pack list that passes must fill every sector of the wheel.
        if (CheckSpinPacks(packs).empty() && packs.packs.size() < kWheelSectors)
            std::abort();
        CheckCatalogue(packs);
        packs.GetPackById(text);
    }
    if (MarketData market; Parse(text, market))
        CheckMarket(market);
    if (GiftBoxDatas gifts; Parse(text, gifts))
        CheckGiftBoxes(gifts, 1);
    // Here the record is the arbitrary side and the hotel the good one, the reverse of Play.
    if (GameData record; Parse(text, record)) {
        record.UpdateGamedata({paris}, {});
        record.KeepInRange({paris});
    }
    // These readers take the raw text themselves, and their results are ignored: they only have to
    // return.
    std::vector<UpgradeRecommend> recommends;
    std::string error;
    ParseUpgradeRecommends(text, recommends, error);
    UnlockAt at;
    ParseUnlock(text, at);
    ParseStamp(text, 0);
    return 0;
}
