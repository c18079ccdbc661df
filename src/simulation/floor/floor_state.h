#pragma once
// What the floor reads of the player and of the level being played, each answer safe while the
// controllers that own it are absent (a lobby without a level, a test scene): no level, no boosts,
// no skin bonus, no loss streak.
#include "foundation/tables/boost_type.h"
#include "foundation/tables/level_data.h"
#include "foundation/tables/skin_data.h"
#include "simulation/floor/floor_links.h"
#include "simulation/level/level_boosts.h"

namespace brellow {

// LevelDataController.currentLevel, or nullptr.
const LevelData* CurrentLevel();
// In the first two levels of the first hotel no wait of a guest runs out, at the desk, on its route
// or for an order in its room: each stays GENTLE_MARGIN seconds short of its end.
inline constexpr float GENTLE_MARGIN = 1;
bool WaitsNeverRunOut(const LevelData* level);
// The level's conditions hold `condition`.
bool LevelHasCondition(int condition);
// GameData.lostCount; 0 before the record is loaded.
int LossStreak();
// The pass-helper entry for the current loss streak (zeros when none applies).
PassHelp CurrentHelp();
// SkinDataController.GetCurrentSkinData(), or nullptr.
const SkinModel* CurrentSkin();
// SkinDataController.SkinSelect(), 0 without a skin controller.
int SelectedSkin();
// The saved level of item `id` (DataController.GetItemLevel), 1 before the record is loaded.
int ItemLevel(int id);

} // namespace brellow
