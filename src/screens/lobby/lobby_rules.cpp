/*
 * Turns level progress, a date and a scene's name into the small values the lobby shows or stores,
 * and keeps no state.
 */
#include "screens/lobby/lobby_rules.h"

#include "foundation/tables/level_data_controller.h"

#include "engine/text/localization.h"

#include <charconv>

namespace brellow {

PlayButtonLook PlayButtonFor(LevelDataController& levels, int openHotel, int shownLevel) {
    const int count = openHotel > 0 ? levels.GetTotalHotelLevels(openHotel) : 0;
    // The count must be above zero, or hotel 0, with no levels, would pass as finished.
    if (count > 0 && levels.GetLatestLevelDoneByHotel(openHotel) >= count) {
        auto* texts = engine::Localization::Current();
        return {texts ? texts->Get("coming_soon", "Coming Soon") : "Coming Soon", false};
    }
    return {std::to_string(shownLevel), true};
}

int DayKey(int year, int month, int day) {
    return year * 10000 + month * 100 + day;
}

int HotelOfSceneName(const std::string& sceneName) {
    const auto cut = sceneName.find('_');
    if (cut == std::string::npos || cut + 1 >= sceneName.size())
        return 0;
    const char* first = sceneName.data() + cut + 1;
    const char* last = sceneName.data() + sceneName.size();
    int value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // The number must reach the end of the name: "Hotel_3b" and "Hotel_3_2" both give 0.
    if (error != std::errc() || end != last || value <= 0)
        return 0;
    return value;
}

} // namespace brellow
