#pragma once
// Sorts the player into a class, 0 to 6, from the money spent on purchases and the levels passed in
// all hotels, asked afresh at every call; the class picks the rewarded-video settings and the
// interstitial rules out of the classification record, which is read once per run when the save has
// loaded.
#include "foundation/util/registered_controller.h"
#include "monetization/classify/player_classify_data.h"

namespace brellow {

class PlayerClassifyController : public RegisteredController<PlayerClassifyController> {
    COMPONENT(PlayerClassifyController, RegisteredController<PlayerClassifyController>)
public:
    // The preferences float that the purchase flow adds each completed pack's price to.
    static constexpr const char* TOTAL_IAP_SPENDED = "total_spended";

    PlayerClassifyData playerClassifyData;

    // Reads "player_classify_data" (the remote value when there is a complete one, else the built-in
    // table; an incomplete one is logged and left out). The data controller calls it after each load.
    void LoadData();
    int GetPlayerClassifyLevel() const;
    // The current class's rules; the defaults when the record has none for it.
    AdsSettings GetAdsSettings() const;
    AdsFullCondition GetAdsFullCondition() const;

protected:
    void Register() override {}
};

} // namespace brellow
