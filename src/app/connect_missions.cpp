#include "app/connect_missions.h"

#include "foundation/save/data_controller.h"
#include "foundation/util/services.h"
#include "liveops/missions/mission_controller.h"
#include "screens/settings/settings_services.h"

#include <utility>

namespace app {
namespace {

void StartMissions(std::vector<brellow::MissionProgress>& saved) {
    if (auto* missions = brellow::MissionController::Instance())
        missions->InitializeMissionController(saved);
}

} // namespace

void ConnectMissions() {
    brellow::Services().startMissions = StartMissions;
    // The wipe restarts every live feature on the fresh record: whatever else is connected runs too.
    auto& restart = brellow::Settings().restartLiveOps;
    restart = [others = std::move(restart)] {
        if (others)
            others();
        if (auto* data = brellow::DataController::Instance(); data && data->HasGameData())
            StartMissions(data->gameData().missionProgresses);
    };
}

} // namespace app
