#pragma once
// The daily missions: five a day drawn from the catalogue (data/missions.json, targets from
// "mission_targets"), counted from the bus as things happen anywhere in the game, and kept in the
// player's record. The controller is the only owner of the rules; everything else only reports
// what happened with OnProgressingMission [mission id, amount].
//
// A day is drawn only at start-up (after the record loads) or after the tester's wipe, when the kept
// missions were drawn on another day of the year: a run that goes past midnight keeps its missions.
#include "engine/core/clock.h"
#include "engine/core/reflect.h"
#include "foundation/bus/message.h"
#include "foundation/save/progress_records.h"
#include "foundation/util/registered_controller.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brellow {

// One mission of the catalogue.
struct MissionSO {
    int id = 0;
    std::string missionIcon; // sprite id
    std::string nameKey, descriptionKey;
    std::string navigationState; // the lobby screen the row's Go opens; empty: none
    int target = 0;
    int hotelUnlock = 0, levelUnlock = 0;
    RECORD(MissionSO, id, missionIcon, nameKey, descriptionKey, navigationState, target, hotelUnlock,
           levelUnlock)

    // Drawable and counted once the next level to play is past the unlock.
    bool IsUnlock() const;
    bool IsUnlockAt(int hotel, int level) const {
        return hotelUnlock < hotel || (hotelUnlock == hotel && level >= levelUnlock);
    }
};

struct MissionCatalogue {
    std::vector<MissionSO> missions;
    RECORD(MissionCatalogue, missions)
};

// Every mission's target, in catalogue order.
struct MissionTargetConfig {
    std::vector<int> missionTargets;
    RECORD(MissionTargetConfig, missionTargets)
};

namespace missions {

inline constexpr int DAILY_COUNT = 5;
inline constexpr int COUNT_FROM_PASSED = 22;   // missions count from this many passed levels
inline constexpr int SCREENS_FROM_PASSED = 23; // and their screens open one level later
inline constexpr const char* EVENT = "daily_mission";
inline constexpr const char* CATALOGUE_ASSET = "missions";

// Parses a targets table; false (with the reason) when it doesn't parse or a target is below 1, which
// would make the mission done before it starts.
bool ReadTargets(const std::string& text, MissionTargetConfig& table, std::string& error);
// Position i of the catalogue takes missionTargets[i]; positions past the table's end keep theirs.
void ApplyTargets(std::vector<MissionSO>& catalogue, const MissionTargetConfig& table);
// A day's ids in draw order: uniform picks from 1 to `count`, each kept once and only when
// `drawable`. With fewer than five drawable ids, all of them are drawn.
std::vector<int> DrawIds(int count, const std::function<bool(int id)>& drawable, engine::Random& random);
// The walk of one OnProgressingMission over the day's list: the matching, unclaimed, unlocked
// mission below its target moves by `amount` (clamped to 0..target), and its change by the whole
// amount. `mission` finds a definition by id, `open` says whether it is unlocked.
void Count(std::vector<MissionProgress>& day, std::map<int, int>& changes, int id, int amount,
           const std::function<MissionSO(int id)>& mission,
           const std::function<bool(const MissionSO&)>& open);
// "00:00:01" for the seconds left in the day.
std::string CountDownText(double secondsLeft);
// Seconds from the time stamp `now` to the start of the next local day.
double SecondsToMidnight(double now);

} // namespace missions

class MissionController : public RegisteredController<MissionController>, public IMessageHandle {
    COMPONENT(MissionController, RegisteredController<MissionController>)
public:
    std::vector<MissionSO> missionDefinitions; // read from the catalogue asset when it registers
    std::map<int, int> progressChanges;        // mission id: gained since the last level start

    // Takes the record's list as its own (its changes are the record's), applies the remote targets
    // and draws a new day when the list is empty or was drawn on another day of the year.
    void InitializeMissionController(std::vector<MissionProgress>& savedProgresses);
    void InitRemoteConfig();
    void InitDailyMission();
    void ResetDailyMissions();

    // The definition of `id`, or a blank one (target 0, unlocked) when the catalogue has none.
    MissionSO GetMission(int id) const;
    // The day's mission `id`, or nullptr.
    MissionProgress* GetMissionProgress(int id);
    void ResetProgressChange();
    // The day's list; empty before the record has loaded.
    std::vector<MissionProgress>& MissionProgresses();

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void Register() override;

private:
    void Subscribe();
    std::vector<MissionProgress>* missionProgresses_ = nullptr;
    std::vector<MissionProgress> none_;
    bool subscribed_ = false;
};

} // namespace brellow
