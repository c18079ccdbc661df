/*
 * Keeps the classification record and looks up the entries for the player's present class.
 * LoadData fills the record, GetPlayerClassifyLevel works out the class through ClassifyPlayer,
 * and the two settings getters use that class as an index.
 */
#include "monetization/classify/player_classify_controller.h"

#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/table_source.h"

namespace brellow {

// Reads into a local record, so a failed read puts back the defaults and leaves nothing of an
// earlier load.
void PlayerClassifyController::LoadData() {
    PlayerClassifyData read;
    if (ReadDesignTable<PlayerClassifyData>("player_classify_data", "player_classify_data", read,
                                            [](const PlayerClassifyData& data, const PlayerClassifyData*) {
                                                return CheckPlayerClassifyData(data);
                                            }))
        playerClassifyData = std::move(read);
    else
        playerClassifyData = PlayerClassifyData{};
}

int PlayerClassifyController::GetPlayerClassifyLevel() const {
    const float spent = Preferences().GetFloat(TOTAL_IAP_SPENDED, 0);
    auto* levels = LevelDataController::Instance();
    // Without a level controller the player counts as having passed no levels, so spending alone
    // decides the class.
    const int passed = levels ? levels->GetCurrentTotalPassedLevel() : 0;
    return ClassifyPlayer(spent, passed, playerClassifyData);
}

AdsSettings PlayerClassifyController::GetAdsSettings() const {
    const auto& all = playerClassifyData.adsSettingsCollection;
    // The bounds check covers a record still at its defaults or shorter than the class number.
    const size_t k = static_cast<size_t>(GetPlayerClassifyLevel());
    return k < all.size() ? all[k] : AdsSettings{};
}

AdsFullCondition PlayerClassifyController::GetAdsFullCondition() const {
    const auto& all = playerClassifyData.adsFullConditions;
    const size_t k = static_cast<size_t>(GetPlayerClassifyLevel());
    return k < all.size() ? all[k] : AdsFullCondition{};
}

} // namespace brellow
