/*
 * Finds and checks level records and works out from the player's progress which level comes next.
 * Remote levels that pass CheckLevel go into `levelDatas` at registration; GetLevelData looks
 * there first and otherwise loads the built-in level and keeps it in the same map. Progress is one
 * count of levels done per hotel, read through Done, which the other progress methods build on.
 * The hotel controller should be registered first, since level counting and the room check rely on
 * its records.
 */
#include "foundation/tables/level_data_controller.h"

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/util/services.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace brellow {
namespace {

constexpr std::string_view kLevelFolder = "LevelsData";
constexpr std::string_view kRemoteMark = "level_";

// The hotel and level numbers of a key "level_{0}_{1}".
bool ParseKey(std::string_view key, int& chapter, int& level) {
    // The mark must stand at the front, because remote keys are selected merely for containing it.
    // "level_2_15" gives hotel 2, level 15.
    if (!key.starts_with(kRemoteMark))
        return false;
    key.remove_prefix(kRemoteMark.size());
    const char* first = key.data();
    const char* last = first + key.size();
    auto [mid, ec1] = std::from_chars(first, last, chapter);
    // The end is tested before `*mid` is read, so a key that stops after the hotel number isn't
    // read past its end.
    if (ec1 != std::errc() || mid == last || *mid != '_')
        return false;
    auto [end, ec2] = std::from_chars(mid + 1, last, level);
    // Nothing may follow the level number: "level_2_15_old" is refused.
    return ec2 == std::errc() && end == last;
}

const HotelData* HotelOf(int chapter) {
    auto* hotels = HotelDataController::Instance();
    return hotels ? hotels->GetHotelDataById(chapter) : nullptr;
}

} // namespace

// `chapter` and `number` are what the level was asked for by, and the record must agree with them.
// With a null `hotel` everything is checked except whether the rooms exist.
std::string CheckLevel(const LevelData& l, int chapter, int number, const HotelData* hotel) {
    if (l.chapter != chapter || l.id != number)
        return fmt::format("the record says hotel {} level {}", l.chapter, l.id);
    if (l.objectiveId < 0 || l.objectiveId > 3)
        return fmt::format("objectiveId {} is not one of 0 to 3", l.objectiveId);
    if (l.limitTime <= 0 || l.objective < 0 || l.maxQueueCount < 1 || l.difficulty < 0)
        return "limitTime and maxQueueCount must be above 0, objective and difficulty not below";
    for (int c : l.conditions)
        if (c < 0 || c > 2)
            return fmt::format("condition {} is not one of 0 to 2", c);
    if (l.customers.empty())
        return "the level has no guests";
    // Written as a negated comparison so that NaN fails too, since every comparison with NaN is
    // false; isfinite then refuses infinity.
    if (!(l.orderInterval >= 0) || !std::isfinite(l.orderInterval))
        return "orderInterval must be 0 or more";
    // A 64-bit sum, so large order counts of several guests can't overflow it.
    long long orders = 0;
    for (size_t i = 0; i < l.customers.size(); ++i) {
        const auto& c = l.customers[i];
        if (!(c.appearDelay >= 0) || !std::isfinite(c.appearDelay) || c.totalOrder < 0 || c.follow < 0 ||
            c.follow > 1)
            return fmt::format("guest {}: appearDelay and totalOrder must be 0 or more, follow 0 or 1", i);
        orders += c.totalOrder;
        // Room 0 is let through without a lookup; any other id must be a room of the hotel.
        if (hotel && c.roomId != 0 &&
            std::none_of(hotel->rooms.begin(), hotel->rooms.end(), [&](auto& r) { return r.id == c.roomId; }))
            return fmt::format("guest {} asks for room {}, which hotel {} lacks", i, c.roomId, chapter);
    }
    if (orders > 0 && l.orders.empty())
        return "guests order, but the level has no order groups";
    for (size_t i = 0; i < l.orders.size(); ++i) {
        if (l.orders[i].orderIds.empty())
            return fmt::format("order group {} is empty", i);
        for (int id : l.orders[i].orderIds)
            if (id <= 0)
                return fmt::format("order group {} holds item id {}", i, id);
    }
    return {};
}

std::string LevelDataController::Key(int chapter, int level) {
    return fmt::format("level_{}_{}", chapter, level);
}

void LevelDataController::Register() {
    latestPassLevel = nullptr;
    // Counts that are already there are kept; the assets are counted only when the list is empty.
    if (maxLevels.empty())
        CountBuiltInLevels();
    UpdateRemoteConfig();
}

void LevelDataController::CountBuiltInLevels() {
    const auto names = Assets().List(kLevelFolder);
    auto has = [&](int h, int l) {
        // A binary search needs sorted input, so this relies on List returning the names in order.
        return std::binary_search(names.begin(), names.end(), std::string(kLevelFolder) + "/" + Key(h, l));
    };
    auto* hotels = HotelDataController::Instance();
    // Without the hotel controller no hotel is counted, and `maxLevels` stays empty.
    const int count = hotels ? static_cast<int>(hotels->hotelsData.size()) : 0;
    for (int h = 1; h <= count; ++h) {
        int n = 0;
        // Counting stops at the first gap: levels 1, 2 and 4 give 2. A new level must follow on
        // from the last one to be counted.
        while (has(h, n + 1))
            ++n;
        maxLevels.push_back(n);
    }
}

void LevelDataController::UpdateRemoteConfig() {
    // A bad remote level is logged and skipped on its own; the others are still taken.
    for (const auto& [key, text] : Remote().ValuesWithKeyContaining(kRemoteMark)) {
        auto level = std::make_unique<LevelData>();
        std::string error;
        int chapter = 0, number = 0;
        if (!engine::ParseJson(text, *level, error)) {
            engine::LogErrorF("the remote level \"{}\" doesn't parse ({}); the built-in level is used", key,
                              error);
            continue;
        }
        // A key of another form isn't checked against a hotel. Key() doesn't produce such a key,
        // so GetLevelData won't ask for it.
        if (ParseKey(key, chapter, number))
            error = CheckLevel(*level, chapter, number, HotelOf(chapter));
        if (!error.empty()) {
            engine::LogErrorF("the remote level \"{}\" can't be played ({}); the built-in level is used", key,
                              error);
            continue;
        }
        // Replaces any record held under this key, which ends the life of the old one and of
        // pointers to it.
        levelDatas[key] = std::move(level);
    }
}

LevelData* LevelDataController::GetLevelData(int chapter, int level) {
    const std::string key = Key(chapter, level);
    // The map comes before the assets, and that is how a remote level takes the place of the
    // built-in one.
    if (auto it = levelDatas.find(key); it != levelDatas.end())
        return it->second.get();
    const std::string asset = std::string(kLevelFolder) + "/" + key;
    auto text = Assets().Load(asset);
    if (!text)
        return nullptr;
    auto record = std::make_unique<LevelData>();
    std::string error;
    if (!engine::ParseJson(*text, *record, error)) {
        engine::LogErrorF("the built-in level \"{}\" doesn't parse: {}", asset, error);
        // Failures aren't remembered, so asking again loads, checks and logs again.
        return nullptr;
    }
    if (error = CheckLevel(*record, chapter, level, HotelOf(chapter)); !error.empty()) {
        engine::LogErrorF("the built-in level \"{}\" can't be played: {}", asset, error);
        return nullptr;
    }
    // The map owns the record through a unique_ptr, so the returned pointer survives growth of the
    // map and lasts until the entry is replaced or removed.
    return (levelDatas[key] = std::move(record)).get();
}

int LevelDataController::Done(int hotelId) {
    auto* data = DataController::Instance();
    // Throws because a count of 0 would be indistinguishable from a player who has just started.
    if (!data)
        throw engine::ScriptError("the levels done are read before the data controller registers");
    const auto& done = data->gameData().levelsDoneByHotel;
    // A hotel beyond the saved list has no progress yet. Hotel numbers start at 1, hence the index
    // hotelId - 1.
    if (hotelId < 1 || static_cast<size_t>(hotelId) > done.size())
        return 0;
    // A saved count can exceed the levels that exist: 30 done in a hotel of 25 counts as 25. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
    return std::clamp(done[static_cast<size_t>(hotelId - 1)], 0, std::max(0, GetTotalHotelLevels(hotelId)));
}

int LevelDataController::GetTotalHotelLevels(int hotelId) const {
    if (hotelId < 1 || static_cast<size_t>(hotelId) > maxLevels.size())
        return 0;
    return maxLevels[static_cast<size_t>(hotelId - 1)];
}

int LevelDataController::Requirement(int hotelId) const {
    auto* hotels = HotelDataController::Instance();
    auto* hotel = hotels ? hotels->GetHotelDataById(hotelId) : nullptr;
    // Without a hotel record, all of its levels have to be done.
    return hotel ? hotel->requirement : GetTotalHotelLevels(hotelId);
}

LevelData* LevelDataController::GetMaxLevelData() {
    const int hotels = static_cast<int>(maxLevels.size());
    return hotels == 0 ? GetLevelData(1, 1) : GetLevelData(hotels, maxLevels.back());
}

// Searches from the last hotel back to the first one with any progress. With a requirement of 10,
// 9 levels done in hotel 1 lead to its level 10, and 10 done lead to level 1 of hotel 2, even if
// hotel 1 has more levels.
LevelData* LevelDataController::GetLatestLevel() {
    const int hotels = static_cast<int>(maxLevels.size());
    if (hotels == 0)
        return GetLevelData(1, 1);
    // The second condition matters when the last hotel has no levels: its 0 done would equal its 0
    // levels and look finished.
    if (Done(hotels) == maxLevels.back() && maxLevels.back() > 0)
        return GetMaxLevelData(); // every hotel done: the very last level again
    for (int h = hotels; h >= 1; --h) {
        const int count = Done(h);
        if (count == 0)
            continue;
        // The next hotel opens once its requirement is met, if it has levels to play yet.
        if (count >= Requirement(h) && h + 1 <= hotels)
            if (LevelData* next = GetLevelData(h + 1, 1))
                return next;
        // Reached also when the next hotel can't be entered. The min then repeats the last level:
        // 25 done of 25 gives level 25, not 26.
        return GetLevelData(h, std::min(count + 1, GetTotalHotelLevels(h)));
    }
    return GetLevelData(1, 1);
}

int LevelDataController::GetLatestLevelDoneByHotel(int hotelId) {
    return Done(hotelId);
}

int LevelDataController::GetCurrentTotalPassedLevel() {
    long long total = 0;
    for (int h = 1; h <= static_cast<int>(maxLevels.size()); ++h)
        total += Done(h);
    return static_cast<int>(total);
}

LevelData* LevelDataController::GetLatestLevelByHotel(int hotelId) {
    // A finished hotel gives its last level again. The max with 1 keeps the bounds of clamp in
    // order for a hotel without levels, which then asks for level 1.
    return GetLevelData(hotelId, std::clamp(Done(hotelId) + 1, 1, std::max(1, GetTotalHotelLevels(hotelId))));
}

LevelData* LevelDataController::GetNextIncompletedLevel(int hotelId, bool isCompletedHotel) {
    const int done = Done(hotelId);
    // Stays in this hotel only while it has levels left and the caller doesn't report it
    // completed; otherwise the choice is made across all hotels.
    if (!isCompletedHotel && done != GetTotalHotelLevels(hotelId))
        return GetLevelData(hotelId, done + 1);
    return GetLatestLevel();
}

bool LevelDataController::IsReadyToChangeWorld(int chapter) {
    // The requirement can be lower than the number of levels, so this may be true while levels
    // here are still open.
    return Done(chapter) >= Requirement(chapter);
}

bool LevelDataController::IsLevelCompleted(int chapter, int level) {
    // Progress is a count, so levels are taken as done in order: 5 done means levels 1 to 5 are
    // complete.
    return Done(chapter) >= level;
}

} // namespace brellow
