/*
 * Answers questions about the level and the player by asking the owning controllers afresh on each
 * call. Nothing is cached here, so an answer follows a change of level, skin or record at once.
 */
#include "simulation/floor/floor_state.h"

#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"

#include <algorithm>

namespace brellow {

const LevelData* CurrentLevel() {
    auto* levels = LevelDataController::Instance();
    return levels ? levels->currentLevel : nullptr;
}

bool WaitsNeverRunOut(const LevelData* level) {
    constexpr int GENTLE_HOTEL = 1, GENTLE_LEVELS = 2;
    // Chapter 1 with id 1 or 2 passes; id 0, id 3, another chapter or no level gives false.
    return level && level->chapter == GENTLE_HOTEL && level->id >= 1 && level->id <= GENTLE_LEVELS;
}

bool LevelHasCondition(int condition) {
    const LevelData* level = CurrentLevel();
    return level && std::find(level->conditions.begin(), level->conditions.end(), condition) !=
                        level->conditions.end();
}

int LossStreak() {
    auto* data = DataController::Instance();
    // The record is read only after HasGameData confirms it.
    return data && data->HasGameData() ? data->gameData().lostCount : 0;
}

PassHelp CurrentHelp() {
    // A streak of 0 is passed on too; the links decide whether an entry applies.
    return Links().GetHelperData(LossStreak());
}

const SkinModel* CurrentSkin() {
    auto* skins = SkinDataController::Instance();
    return skins ? skins->GetCurrentSkinData() : nullptr;
}

int SelectedSkin() {
    auto* skins = SkinDataController::Instance();
    return skins ? skins->SkinSelect() : 0;
}

int ItemLevel(int id) {
    auto* data = DataController::Instance();
    return data && data->HasGameData() ? data->GetItemLevel(id) : 1;
}

} // namespace brellow
