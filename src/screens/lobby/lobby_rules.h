#pragma once
// What the lobby lets the player do, by how many levels are passed: the level that starts without the
// start panel, the map, the missions and the market behind totals, and what the play button shows.
#include <string>
#include <vector>

namespace brellow {

class LevelDataController;
class HotelDataController;
struct GameData;
} // namespace brellow
namespace platform {
class Preferences;
}
namespace brellow {

// Gates by the total of passed levels over all hotels.
struct LobbyGates {
    static constexpr int DIRECT_START_MAX = 3; // up to this total, play starts the level at once
    static constexpr int HINT_MIN = 3, HINT_MAX = 5;
    static constexpr int SIDE_OFFERS_MIN = 6; // free gems and subscription
    static constexpr int MAP_MIN = 13;
    static constexpr int MISSIONS_MIN = 23;
    static constexpr int MARKET_MIN = 26;

    static bool DirectStart(int total) { return total <= DIRECT_START_MAX; }
    static bool IdleHint(int total) { return total >= HINT_MIN && total <= HINT_MAX; }
    static bool SideOffers(int total) { return total >= SIDE_OFFERS_MIN; }
    static bool Map(int total) { return total >= MAP_MIN; }
    static bool Missions(int total) { return total >= MISSIONS_MIN; }
    static bool Market(int total) { return total >= MARKET_MIN; }
};

// The play button: the number of the level it starts, or "Coming Soon" once the open hotel has no
// level left. Only the open hotel counts: the last hotel being finished does not close another one.
struct PlayButtonLook {
    std::string text;
    bool active = true;
};
// `shownLevel` is the number to show while the hotel still has levels (the level just won, or the next).
PlayButtonLook PlayButtonFor(LevelDataController& levels, int openHotel, int shownLevel);

// The saved items whose delivery, announced as under way, is over by `now`, in saved order. Items the
// tables lack are skipped.
std::vector<int> DeliveredUpgrades(const GameData& record, HotelDataController& hotels,
                                   const platform::Preferences& prefs, double now);

// Today's key in the days played: year * 10000 + month * 100 + day.
int DayKey(int year, int month, int day);

// The hotel number in a scene's name: the whole number after its first "_" ("Hotel_3" is 3); 0 when
// there is none.
int HotelOfSceneName(const std::string& sceneName);

} // namespace brellow
