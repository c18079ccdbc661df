/*
 * Adds the mission controller, the popup, its row element and DailyMissionLobby to the given
 * registry, one line for each type.
 */
#include "liveops/missions/register.h"

#include "liveops/missions/daily_mission_lobby.h"
#include "liveops/missions/daily_mission_state.h"
#include "liveops/missions/mission_controller.h"

namespace brellow {

void RegisterMissionComponents(engine::TypeRegistry& types) {
    types.Add<MissionController>();
    types.Add<DailyMissionState>();
    types.Add<DailyMissionElement>();
    types.Add<DailyMissionLobby>();
}

} // namespace brellow
