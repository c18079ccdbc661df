/*
 * Checks hotel records before they are used and builds the names shown for hotels and items.
 * CheckHotel runs the shared CheckItem on each room, ingredient, machine and the tip stand, then
 * tests ids and the recommendation text, and returns the first problem as a message.
 * CheckHotelReplacement adds the comparison with the built-in record. Nothing here changes a
 * record, so a caller can test a candidate before adopting it.
 */
#include "foundation/tables/hotel_data.h"

#include "engine/text/localization.h"

#include <charconv>
#include <fmt/format.h>
#include <set>

namespace brellow {
namespace {

// The whole text must be one number: "12a" fails because parsing stops before the end, and a value
// too large for int fails through `ec`. `out` may already be written when the result is false, so
// callers must look at the result first.
bool ParseInt(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

template <class T>
bool AnyNegative(const std::vector<T>& values) {
    for (const auto& v : values)
        if (v < 0)
            return true;
    return false;
}

// Checks what every item kind shares; `perLevel` are the kind's per-level arrays with their names.
template <class Item>
std::string CheckItem(const Item& item, std::initializer_list<std::pair<const char*, size_t>> perLevel,
                      bool negativeFree) {
    // The number of durations sets the number of levels, and every other array is measured against
    // it.
    const int highest = item.HighestLevel();
    const std::string who = fmt::format("item {} ({})", item.id, item.name);
    if (highest < 1)
        return who + ": upgradeDuration is empty, so the item has no level";
    if (highest > 5)
        return who + ": more than five levels";
    if (item.level < 1 || item.level > highest)
        return fmt::format("{}: starts at level {} of {}", who, item.level, highest);
    if (item.unlock < 1)
        return who + ": unlock must be a level from 1";
    // With 3 levels the steps are priced at index 1 (1 to 2) and index 2 (2 to 3), so 3 entries
    // are needed although index 0 is unused. Longer arrays are accepted.
    if (item.upgradePrices.size() < static_cast<size_t>(highest))
        return fmt::format("{}: upgradePrices has {} entries for {} levels", who, item.upgradePrices.size(),
                           highest);
    // The default of five zeros is long enough for the five levels allowed above, so a table can
    // leave gem prices out.
    if (item.upgradeGem.size() < static_cast<size_t>(highest))
        return fmt::format("{}: upgradeGem has {} entries for {} levels", who, item.upgradeGem.size(),
                           highest);
    if (AnyNegative(item.upgradePrices) || AnyNegative(item.upgradeGem) || AnyNegative(item.upgradeDuration))
        return who + ": a negative price or duration";
    // These arrays are read at level - 1, so the highest level needs exactly as many entries as
    // there are levels.
    for (auto [name, size] : perLevel)
        if (size < static_cast<size_t>(highest))
            return fmt::format("{}: {} has {} entries for {} levels", who, name, size, highest);
    // The caller works out this flag because the per-level arrays hold int in some kinds and float
    // in others, while `perLevel` carries only their sizes.
    if (!negativeFree)
        return who + ": a negative per-level value";
    return {};
}

// Gathers the ids of all kinds in one set, tip stand included, so two records can be compared
// whatever the order of their items.
std::set<int> ItemIds(const HotelData& h) {
    std::set<int> ids;
    for (auto& r : h.rooms)
        ids.insert(r.id);
    for (auto& i : h.ingredients)
        ids.insert(i.id);
    for (auto& m : h.machines)
        ids.insert(m.id);
    ids.insert(h.tipData.id);
    return ids;
}

} // namespace

// Cuts the text at each "-" and every piece at its underscores. "3_1002_2-5_1004_3" gives level 3,
// item 1002 to level 2, then level 5, item 1004 to level 3. Empty text is valid and means no
// recommendations. After a failure `out` is empty, so no partial list gets used.
bool ParseUpgradeRecommends(const std::string& text, std::vector<UpgradeRecommend>& out, std::string& error) {
    out.clear();
    if (text.empty())
        return true;
    std::string_view rest = text;
    while (true) {
        const size_t dash = rest.find('-');
        // Without a further dash, substr takes the rest of the text, which makes it the last
        // entry.
        const std::string_view entry = rest.substr(0, dash);
        UpgradeRecommend r;
        const size_t a = entry.find('_');
        const size_t b = a == std::string_view::npos ? a : entry.find('_', a + 1);
        // Both underscores must exist before the parts are cut. A third one stays in the last
        // part, where ParseInt refuses it, so "3_1002_2_1" is an error.
        if (b == std::string_view::npos || !ParseInt(entry.substr(0, a), r.level) ||
            !ParseInt(entry.substr(a + 1, b - a - 1), r.itemId) ||
            !ParseInt(entry.substr(b + 1), r.itemLevel)) {
            error = fmt::format("upgradeRecommends: \"{}\" is not level_item_itemLevel", entry);
            out.clear();
            return false;
        }
        out.push_back(r);
        if (dash == std::string_view::npos)
            return true;
        // A dash at the very end leaves an empty entry for the next round, and that fails as well.
        rest.remove_prefix(dash + 1);
    }
}

std::string CheckHotel(const HotelData& hotel) {
    const std::string where = fmt::format("hotel {}: ", hotel.id);
    if (hotel.id < 1)
        return where + "the id must be a hotel number from 1";
    if (hotel.requirement < 1)
        return where + "requirement must be at least 1";
    // One set serves rooms, ingredients and machines, so an id can't be shared between kinds
    // either. Hotel 2 may use 2000 to 2999, since the integer division by 1000 must give 2. The
    // recommendations are later looked up in the same set.
    std::set<int> seen;
    // Each id once, in the hotel's own thousand (an item id plus a level sits beside other ids).
    auto unique = [&](int id) { return id / 1000 == hotel.id && seen.insert(id).second; };
    for (const auto& r : hotel.rooms) {
        if (auto e =
                CheckItem(r, {{"ordersWaitTime", r.ordersWaitTime.size()}}, !AnyNegative(r.ordersWaitTime));
            !e.empty())
            return where + e;
        if (!unique(r.id))
            return fmt::format("{}item id {} is listed twice or lies outside the hotel's thousand", where,
                               r.id);
        if (r.id % 2 != 0)
            return fmt::format("{}room id {} is odd; room ids are even", where, r.id);
    }
    for (const auto& i : hotel.ingredients) {
        if (auto e = CheckItem(i, {{"golds", i.golds.size()}}, !AnyNegative(i.golds)); !e.empty())
            return where + e;
        if (!unique(i.id))
            return fmt::format("{}item id {} is listed twice or lies outside the hotel's thousand", where,
                               i.id);
    }
    for (const auto& m : hotel.machines) {
        // activeTimes is tested for negative values but not for length, so it is absent from the
        // per-level list below.
        const bool ok = !AnyNegative(m.workTimes) && !AnyNegative(m.count) && !AnyNegative(m.activeTimes);
        if (auto e = CheckItem(m, {{"workTimes", m.workTimes.size()}, {"count", m.count.size()}}, ok);
            !e.empty())
            return where + e;
        if (!unique(m.id))
            return fmt::format("{}item id {} is listed twice or lies outside the hotel's thousand", where,
                               m.id);
    }
    const auto& tip = hotel.tipData;
    // For hotel 2 the id is 2000999 + 2000 = 2002999. That lies outside the hotel's thousand, so
    // the tip stand doesn't go through `unique`, and the recommendations have to compare with its
    // id separately.
    if (tip.id != TipStandId(hotel.id))
        return fmt::format("{}the tip stand's id is {}, not {}", where, tip.id, TipStandId(hotel.id));
    const bool tipsOk = !AnyNegative(tip.greenTips) && !AnyNegative(tip.yellowTips);
    if (auto e = CheckItem(tip, {{"greenTips", tip.greenTips.size()}, {"yellowTips", tip.yellowTips.size()}},
                           tipsOk);
        !e.empty())
        return where + e;
    std::vector<UpgradeRecommend> recommends;
    std::string error;
    if (!ParseUpgradeRecommends(hotel.upgradeRecommends, recommends, error))
        return where + error;
    for (const auto& r : recommends)
        if (!seen.count(r.itemId) && r.itemId != tip.id)
            return fmt::format("{}upgradeRecommends names item {}, which the hotel lacks", where, r.itemId);
    return {};
}

std::string CheckHotelReplacement(const HotelData& candidate, const HotelData& builtIn) {
    if (auto e = CheckHotel(candidate); !e.empty())
        return e;
    if (candidate.id != builtIn.id)
        return fmt::format("hotel {} stands in the place of hotel {}", candidate.id, builtIn.id);
    const auto have = ItemIds(candidate);
    // The test runs one way only: a replacement may add items, but each id of the built-in record
    // must still be found in it.
    for (int id : ItemIds(builtIn))
        if (!have.count(id))
            return fmt::format("hotel {}: item {} is missing", candidate.id, id);
    return {};
}

std::string ItemTextKey(int itemId) {
    return "item_" + std::to_string(itemId);
}

std::string HotelTextKey(int hotelId) {
    return "hotel_" + std::to_string(hotelId);
}

namespace {
std::string TableName(const std::string& key, const std::string& tableName) {
    // Without a localization object the table's own name is used, so names can be built before any
    // language is loaded.
    auto* words = engine::Localization::Current();
    if (!words)
        return tableName;
    // The current language's text, else English, else the table's own.
    if (words->Has(key) || words->HasIn("English", key))
        return words->Get(key);
    return words->Get(key, tableName);
}
} // namespace

std::string ItemName(const ItemData& item) {
    return TableName(ItemTextKey(item.id), item.name);
}

std::string HotelName(const HotelData& hotel) {
    return TableName(HotelTextKey(hotel.id), hotel.hotelName);
}

} // namespace brellow
