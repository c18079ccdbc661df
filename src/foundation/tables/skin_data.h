#pragma once
// The staff's outfits and their bonuses, and the one the staff wear.
#include "foundation/util/registered_controller.h"

#include <vector>

namespace brellow {

struct SkinModel {
    int idSkin = 0;                     // 0: the outfit every player owns
    int mapUplock = 0, stageUnlock = 0; // hotel and level from which it may be taken
    std::vector<float> arrStat;         // bonuses the selector shows; 0 is hidden
    int movementBonus = 0;              // percent onto the assistant's walking speed
    int coinBonus = 0;                  // percent onto a won level's coins
    int workTimeBonus = 0;              // percent off station work
    int greenTimeBonus = 0;             // seconds onto the green phase of patience
    RECORD(SkinModel, idSkin, mapUplock, stageUnlock, arrStat, movementBonus, coinBonus, workTimeBonus,
           greenTimeBonus)
};

struct SkinData {
    std::vector<SkinModel> arrSkin;
    RECORD(SkinData, arrSkin)
};

// "" when skin numbers are unique and from 0, skin 0 is there and bonuses stay below 100 percent.
std::string CheckSkins(const SkinData& table);

class SkinDataController : public RegisteredController<SkinDataController> {
    COMPONENT(SkinDataController, RegisteredController<SkinDataController>)
public:
    SkinData skinData;

    int SkinSelect() const;
    void SetSkinSelect(int skin);
    const SkinModel* GetCurrentSkinData() const;
    bool CheckUnlockUseSkin(int indexSkin) const;
    // Adds the skin to the owned ones and saves.
    void UnlockUseSkin(int indexSkin);

    void LoadTable();

protected:
    // Reads the table, then grants skins 1 and 2 that older versions recorded as owned.
    void Register() override;
};

} // namespace brellow
