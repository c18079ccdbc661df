/*
 * Loads the boost table and tells which boosts the player may use. CheckBoosts decides whether a
 * table is accepted. Later queries find a row by id and parse its unlock text anew each time, so
 * no unlocked flag is stored. IsBoostUnlocked compares that text with the level
 * LevelDataController offers next, so its answer moves with the player's progress.
 */
#include "foundation/tables/boost_data.h"

#include "engine/text/localization.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/table_source.h"
#include "foundation/tables/unlock_rule.h"

#include <set>

namespace brellow {

std::string CheckBoosts(const BoostWrap& table) {
    std::set<int> seen;
    for (const auto& b : table.boosts) {
        UnlockAt at;
        // Ids outside the five are refused before the insert, so `seen` holds valid ids only and a
        // size of 5 below proves that no boost is absent.
        if (!IsBoostId(b.id) || !seen.insert(b.id).second)
            return fmt::format("boost id {} is not one of the five boosts, or is listed twice", b.id);
        if (!ParseUnlock(b.unlock, at))
            return fmt::format("boost {}: unlock \"{}\" is not hotel_level", b.id, b.unlock);
    }
    if (seen.size() != 5)
        return fmt::format("the table holds {} of the five boosts", seen.size());
    return {};
}

void BoostDataController::LoadTable() {
    boosts = {};
    // The check ignores its second argument, so a table passes or fails on its own content,
    // whatever it is compared with.
    ReadDesignTable<BoostWrap>("boost_data", "boost_data", boosts,
                               [](const BoostWrap& t, const BoostWrap*) { return CheckBoosts(t); });
}

// The pointer leads into `boosts`, so it must not be kept across LoadTable.
const BoostData* BoostDataController::GetBoostData(int boostType) const {
    for (const auto& b : boosts.boosts)
        if (b.id == boostType)
            return &b;
    return nullptr;
}

bool BoostDataController::IsBoostUnlocked(int boostType) const {
    const BoostData* boost = GetBoostData(boostType);
    auto* levels = LevelDataController::Instance();
    UnlockAt at;
    // An unknown id, a level controller that isn't there or an unreadable unlock text all count as
    // locked.
    if (!boost || !levels || !ParseUnlock(boost->unlock, at))
        return false;
    const LevelData* next = levels->GetLatestLevel();
    return next && IsUnlockedFor(at, *next);
}

std::vector<BoostData> BoostDataController::UnlockedBoosts() const {
    std::vector<BoostData> open;
    for (const auto& b : boosts.boosts)
        if (IsBoostUnlocked(b.id))
            open.push_back(b);
    return open;
}

std::string BoostDataController::GetBoostUnlockMessage(int boostType) const {
    const BoostData* boost = GetBoostData(boostType);
    if (!boost)
        return {};
    const std::string pattern =
        engine::Localization::Current()
            ? engine::Localization::Current()->Get("boost_unlock_message", "Unlock at Level {0} of {1}.")
            : "Unlock at Level {0} of {1}.";
    // The level is shown as written: "2_5" gives "5". The hotel name is looked up from the parsed
    // number and stays empty when that hotel isn't found.
    const size_t cut = boost->unlock.find('_');
    const std::string levelPart = cut == std::string::npos ? std::string() : boost->unlock.substr(cut + 1);
    std::string hotelName;
    UnlockAt at;
    if (auto* hotels = HotelDataController::Instance(); hotels && ParseUnlock(boost->unlock, at))
        if (auto* hotel = hotels->GetHotelDataById(at.hotel))
            hotelName = HotelName(*hotel);
    return engine::FormatText(pattern, {levelPart, hotelName});
}

} // namespace brellow
