#pragma once
// The reputation events' rules that need no scene: ids, the split of running and expired events, when
// the panel opens by itself, which star's reward waits, the bar's fill, the countdown texts and what
// the lobby's two buttons and the map badge show.
//
// A run of wins may earn more stars than there are rewards (the milestone has no cap). Everything that
// reads a star's reward, picture or the end screen's text counts such a milestone as the last star.
#include "engine/core/reflect.h"
#include "foundation/save/progress_records.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

// One row of the unlock table: the hotel's event starts when `level` becomes its next level to play,
// and runs for `lifeTime` hours.
struct UnlockLevel {
    int hotelId = 0;
    int level = 0;
    int lifeTime = 0;
    RECORD(UnlockLevel, hotelId, level, lifeTime)
};
struct UnlockCollection {
    std::vector<UnlockLevel> unlockLevels;
    RECORD(UnlockCollection, unlockLevels)
};

} // namespace brellow

namespace brellow::events {

inline constexpr int REPUTATION_BASE = 300000;
inline constexpr int REPUTATION_LAST = 300099;
inline constexpr int WINS_PER_STAR = 5;
inline constexpr int MAX_STARS = 3;
inline constexpr float BAR_STEP = 0.061f; // the panel's bar per win: 14 wins fill 0.854, 15 fill it
inline constexpr int NOTICE_LEAD = 10;    // levels before the unlock level that the notice comes
inline constexpr int NO_UNLOCK = 1073741823;

inline bool IsReputationEvent(int id) {
    return id >= REPUTATION_BASE && id <= REPUTATION_LAST;
}
inline int HotelOf(int id) {
    return id % 100;
}
inline int EventIdOf(int hotel) {
    return REPUTATION_BASE + hotel;
}

inline double EndOf(const EventProgress& e) {
    return e.firstSpawn + e.lifeTime;
}
inline bool HasTimeLeft(const EventProgress& e, double now) {
    return EndOf(e) > now;
}

struct EventLists {
    std::vector<int> active;   // not done, end ahead, oldest start first
    std::vector<int> outdated; // not done, end passed, oldest start first
};
// Equal starts keep their saved order; done records are in neither list.
EventLists SplitEvents(const std::vector<EventProgress>& records, double now);

// The milestone as far as the rewards, pictures and end text go: 0 up to `maxStars`.
int StarsCounted(int milestone, int maxStars = MAX_STARS);
bool IsCollected(const EventProgress& e, int star);
// A star's reward waits at a multiple of five wins: the lobby pass opens the panel again that day.
bool StarWaits(const EventProgress& e);
// The lobby pass: on the first pass of a day the panel opens in any case, later only for a waiting star.
bool ShouldOpenPanel(const EventProgress& e, int lastOpenedDay, int today);
// The star (1 to maxStars) whose reward the panel hands out as it opens, or 0 for none.
int RewardToHandOut(const EventProgress& e, int maxStars = MAX_STARS);
bool AllRewardsCollected(const EventProgress& e, int maxStars = MAX_STARS);
// The end screen's winning text is for a run that reached every star.
bool IsWinningEnd(int milestone, int maxStars = MAX_STARS);

float PanelBarFill(int progress);
// The warning's bar: progress / 15, full from 15 on.
float ConfirmBarFill(int progress);
// Star i (0-based) of the panel: earned and its reward collected.
bool PanelStarLit(const EventProgress& e, int i);
// Reward box k (0-based): shown while uncollected; its glow while its star is earned too.
bool RewardBoxShown(const EventProgress& e, int k);
bool RewardBoxGlows(const EventProgress& e, int k);

// "2d 05h", "3h 07m", "09m"; `ended` once nothing is left.
std::string PanelCountdownText(double secondsLeft, const std::string& ended);
// "1d01h", "1h30m", "2:05".
std::string LobbyCountdownText(double secondsLeft);

struct ButtonView {
    bool shown = false;
    std::string number; // "7/10"
    float fill = 0;
    int rewardSprite = 0; // the running event's button: the picture by stars earned
};
// The running event's button; `record` is the open hotel's event when it runs (not done, time left).
ButtonView ReputationButton(const EventProgress* record, bool propInFlight, int maxStars = MAX_STARS);
// The coming event's button: the levels passed of the ten before the unlock level.
ButtonView ReputationNotiButton(int levelsUntilUnlock, bool propInFlight, int openHotel);

// Whether a like prop flies after a win: towards a running event, or towards one ten levels away.
bool LikePropFlies(const EventProgress* record, bool hasTime, int levelsUntilUnlock,
                   int maxStars = MAX_STARS);

struct MapBadgeInput {
    int currentHotel = 1, currentLevel = 1;
    int hotels = 0;
    int openHotel = 1;
    std::function<bool(int hotel)> eventInProgress; // a record that is not done
    std::function<bool(int hotel)> bonusDue;        // the map's coin bonus can be collected
    std::function<bool(int hotel)> hotelReady;
};
bool MapBadgeShown(const MapBadgeInput& in);

// Levels still to pass in `hotel` before its event unlocks; NO_UNLOCK without an entry.
int LevelsUntilUnlock(const std::vector<UnlockLevel>& table, int hotel, int levelsDone);

} // namespace brellow::events
