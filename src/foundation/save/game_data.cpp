/*
 * Builds a new player's record, fits a saved one to the current tables, and looks up its entries.
 * New records and merges both start from the same item list made from the hotel tables, so they
 * agree on which items exist and where they start. On loading, the merge must come before the
 * range check, which then limits the merged values and reports what it changed. Nothing here
 * saves; that is left to the caller.
 */
#include "foundation/save/game_data.h"

#include "foundation/tables/boost_data.h"
#include "foundation/tables/hotel_data.h"

#include <algorithm>
#include <climits>
#include <fmt/format.h>
#include <map>

namespace brellow {
namespace {
constexpr int kMaxHearts = 5;
constexpr int kStartingBoosts = 3;
} // namespace

// The order is machines, ingredients, rooms, then tip stands, across all hotels. An id used twice
// appears twice here; UpdateGamedata folds such copies into the first position.
std::vector<ItemState> GameData::TableItems(const std::vector<HotelData>& hotels) {
    std::vector<ItemState> items;
    for (const auto& h : hotels)
        for (const auto& m : h.machines)
            items.push_back({m.id, m.level, 0});
    for (const auto& h : hotels)
        for (const auto& i : h.ingredients)
            items.push_back({i.id, i.level, 0});
    // Rooms and tip stands always start at level 1, whatever their table says.
    for (const auto& h : hotels)
        for (const auto& r : h.rooms)
            items.push_back({r.id, 1, 0});
    for (const auto& h : hotels)
        items.push_back({h.tipData.id, 1, 0});
    return items;
}

GameData GameData::NewRecord(const std::vector<HotelData>& hotels, const std::vector<BoostData>& boostsData,
                             const GiftBoxDatas& giftBoxes, double now) {
    GameData d;
    d.heart = kMaxHearts;
    d.heartTimeStamp = now;
    d.items = TableItems(hotels);
    // Each boost starts with three in stock and its free first use still open.
    for (const auto& b : boostsData)
        d.boosts.push_back({b.id, kStartingBoosts, true});
    d.levelsDoneByHotel.assign(hotels.size(), 0);
    d.giftBoxData = giftBoxes;
    d.firstDayTimeStamp = now;
    d.skins = {0};
    return d;
}

void GameData::UpdateGamedata(const std::vector<HotelData>& hotels,
                              const std::vector<BoostData>& boostsData) {
    // A saved item keeps its progress unless the table now starts it higher.
    std::vector<ItemState> fresh = TableItems(hotels);
    // Saved items missing from the tables are dropped, since only table slots are filled. With a
    // saved level of 3, a table start of 1 keeps the saved entry and its stamp, while a start of 4
    // gives level 4 with stamp 0. Among saved copies of one id the highest level wins, because
    // each match is compared with what the slot holds by then.
    for (auto& slot : fresh)
        for (const auto& saved : items)
            if (saved.id == slot.id && saved.level >= slot.level)
                slot = saved;
    // Each id once: the copy with the higher level stays, at the first position.
    for (size_t i = 0; i < fresh.size(); ++i) {
        for (size_t j = i + 1; j < fresh.size();) {
            if (fresh[j].id != fresh[i].id) {
                ++j;
                continue;
            }
            if (fresh[j].level > fresh[i].level)
                fresh[i] = fresh[j];
            // The index stays put after an erase, because the next item has moved into this place.
            fresh.erase(fresh.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
    items = std::move(fresh);

    // The list is rebuilt only when the tables have more boosts than the record. Saved entries
    // keep their stock and first-use flag; new ones get the starting values.
    if (boosts.size() < boostsData.size()) {
        std::vector<BoostState> list;
        list.reserve(boostsData.size());
        for (const auto& b : boostsData)
            list.push_back({b.id, kStartingBoosts, true});
        for (auto& entry : list)
            for (const auto& saved : boosts)
                if (saved.id == entry.id)
                    entry = saved;
        boosts = std::move(list);
    }
    // Only grows, so counts for hotels beyond the table are kept.
    while (levelsDoneByHotel.size() < hotels.size())
        levelsDoneByHotel.push_back(0);
    if (std::find(skins.begin(), skins.end(), 0) == skins.end())
        skins.push_back(0);
}

// Returns one text for each value changed, such as "coin -5 -> 0", and an empty list when all were
// in range.
std::vector<std::string> GameData::KeepInRange(const std::vector<HotelData>& hotels) {
    std::vector<std::string> fixes;
    auto pin = [&](int& v, int low, int high, std::string_view what) {
        if (v >= low && v <= high)
            return;
        const int was = v;
        v = std::clamp(v, low, high);
        fixes.push_back(fmt::format("{} {} -> {}", what, was, v));
    };
    pin(heart, 0, kMaxHearts, "heart");
    pin(unlimitedHeartDuration, 0, INT_MAX, "unlimitedHeartDuration");
    pin(coin, 0, INT_MAX, "coin");
    pin(gem, 0, INT_MAX, "gem");
    pin(lostCount, 0, INT_MAX, "lostCount");
    for (auto& b : boosts)
        pin(b.quantity, 0, INT_MAX, fmt::format("boost {}", b.id));

    // For an id that appears twice, emplace keeps the first highest level found.
    std::map<int, int> highest;
    for (const auto& h : hotels) {
        for (const auto& r : h.rooms)
            highest.emplace(r.id, r.HighestLevel());
        for (const auto& i : h.ingredients)
            highest.emplace(i.id, i.HighestLevel());
        for (const auto& m : h.machines)
            highest.emplace(m.id, m.HighestLevel());
        highest.emplace(h.tipData.id, h.tipData.HighestLevel());
    }
    // An item with no table entry keeps its level. The upper limit is at least 1, because
    // std::clamp needs its low bound not to exceed its high one.
    for (auto& item : items)
        if (auto it = highest.find(item.id); it != highest.end())
            pin(item.level, 1, std::max(1, it->second), fmt::format("item {} level", item.id));

    // A count past a hotel's levels stays (a later version may have more); the level lookups cap it.
    for (size_t h = 0; h < levelsDoneByHotel.size(); ++h)
        pin(levelsDoneByHotel[h], 0, INT_MAX, fmt::format("levels done in hotel {}", h + 1));
    return fixes;
}

void GameData::ReachLevel(int hotel, int level, const std::vector<int>& hotelLevels,
                          const std::map<int, int>& items, int seenTutorial) {
    if (hotel < 1)
        return;
    if (levelsDoneByHotel.size() < static_cast<size_t>(hotel))
        levelsDoneByHotel.resize(static_cast<size_t>(hotel), 0);
    // Reaching level 5 of hotel 3 with hotel levels 10 and 12 gives counts of 10, 12 and 4:
    // earlier hotels are complete, and the level reached is not yet done. Later hotels keep their
    // counts.
    for (size_t h = 0; h + 1 < static_cast<size_t>(hotel); ++h)
        levelsDoneByHotel[h] = h < hotelLevels.size() ? hotelLevels[h] : 0;
    levelsDoneByHotel[static_cast<size_t>(hotel - 1)] = std::max(0, level - 1);
    if (std::find(tutorialsData.begin(), tutorialsData.end(), seenTutorial) == tutorialsData.end())
        tutorialsData.push_back(seenTutorial);
    // The parameter hides the member of the same name, hence this-> below. Levels are only raised
    // here, and an unknown item is added with stamp 0.
    for (const auto& [id, itemLevel] : items) {
        if (ItemState* item = GetItem(id))
            item->level = std::max(item->level, itemLevel);
        else
            this->items.push_back({id, itemLevel, 0});
    }
}

// The pointer leads into the list itself, so it is good only until boosts are added, removed or
// replaced. GetItem works the same way.
BoostState* GameData::GetBoost(int boostType) {
    for (auto& b : boosts)
        if (b.id == boostType)
            return &b;
    return nullptr;
}

ItemState* GameData::GetItem(int id) {
    for (auto& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

int GameData::GetTotalLevel() const {
    // Summed in a wider type, so that several large counts can't overflow before the clamp.
    long long total = 0;
    for (int d : levelsDoneByHotel)
        total += d;
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

} // namespace brellow
