/*
 * Loads and checks the outfit table, and keeps the player's choice and ownership apart from it.
 * The selected number is in the preferences, while owned skins are in the game data and are saved
 * with it. Register therefore needs the player's record loaded first; the table itself doesn't
 * depend on it.
 */
#include "foundation/tables/skin_data.h"

#include "foundation/save/data_controller.h"
#include "foundation/tables/table_source.h"

#include <algorithm>
#include <set>

namespace brellow {

std::string CheckSkins(const SkinData& table) {
    std::set<int> seen;
    for (const auto& s : table.arrSkin) {
        // The insert reports false for a number already seen, so one test covers duplicates too.
        if (s.idSkin < 0 || !seen.insert(s.idSkin).second)
            return fmt::format("skin {} is negative or listed twice", s.idSkin);
        // Work time is a percentage taken off, so 100 would leave no work at all; the other
        // bonuses are added on and have no upper limit.
        if (s.workTimeBonus < 0 || s.workTimeBonus >= 100 || s.coinBonus < 0 || s.movementBonus < 0 ||
            s.greenTimeBonus < 0)
            return fmt::format("skin {}: bonuses must be 0 or more, and work time under 100 percent",
                               s.idSkin);
    }
    if (!seen.count(0))
        return "skin 0, the outfit every player owns, is missing";
    return {};
}

void SkinDataController::LoadTable() {
    skinData = {};
    ReadDesignTable<SkinData>("skin_data", "skin_data", skinData,
                              [](const SkinData& t, const SkinData*) { return CheckSkins(t); });
}

void SkinDataController::Register() {
    LoadTable();
    auto* data = DataController::Instance();
    // The table stays loaded on this path; just the grants below are skipped.
    if (!data || !data->HasGameData()) {
        engine::LogError(
            "the skins register before the player's record has loaded; owned skins are not checked");
        return;
    }
    // The preference stays at 1 after the grant, so the ownership test is what stops each start
    // from adding the skin again.
    for (int k : {1, 2})
        if (Preferences().GetInt("UnlockUseSkin_" + std::to_string(k)) == 1 && !CheckUnlockUseSkin(k))
            UnlockUseSkin(k);
}

int SkinDataController::SkinSelect() const {
    return Preferences().GetInt("SkinSelect", 0);
}

void SkinDataController::SetSkinSelect(int skin) {
    Preferences().SetInt("SkinSelect", skin);
}

const SkinModel* SkinDataController::GetCurrentSkinData() const {
    const int selected = SkinSelect();
    for (const auto& s : skinData.arrSkin)
        if (s.idSkin == selected)
            return &s;
    // Happens when the selected number isn't in the table, for instance after a load that left it
    // empty.
    return nullptr;
}

bool SkinDataController::CheckUnlockUseSkin(int indexSkin) const {
    const auto& owned = DataController::Required().gameData().skins;
    return std::find(owned.begin(), owned.end(), indexSkin) != owned.end();
}

void SkinDataController::UnlockUseSkin(int indexSkin) {
    auto& data = DataController::Required();
    // Appends without looking for duplicates, so check CheckUnlockUseSkin first, as Register does.
    data.gameData().skins.push_back(indexSkin);
    data.SaveData();
}

} // namespace brellow
