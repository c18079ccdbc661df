/*
 * Parses unlock texts into a hotel and a level, and compares them with the next level to play,
 * hotel first.
 */
#include "foundation/tables/unlock_rule.h"

#include "foundation/tables/level_data.h"

#include <charconv>

namespace brellow {
namespace {
bool Whole(std::string_view t, int& out) {
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // Requiring the whole text to be consumed refuses "3a", and also "1_2_3", whose second part is
    // "2_3".
    return !t.empty() && ec == std::errc() && end == t.data() + t.size() && out >= 1;
}
} // namespace

bool ParseUnlock(std::string_view text, UnlockAt& out) {
    const size_t cut = text.find('_');
    // Filled locally so that `out` is unchanged on failure.
    UnlockAt at;
    if (cut == std::string_view::npos || !Whole(text.substr(0, cut), at.hotel) ||
        !Whole(text.substr(cut + 1), at.level))
        return false;
    out = at;
    return true;
}

bool IsUnlockedFor(const UnlockAt& at, const LevelData& next) {
    // "2_5" is open at hotel 3 level 1, but not at hotel 2 level 4.
    return at.hotel < next.chapter || (at.hotel == next.chapter && next.id >= at.level);
}

} // namespace brellow
