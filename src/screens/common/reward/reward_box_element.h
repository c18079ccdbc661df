#pragma once
// The small preview of an event's reward box: a few slots, each an "Icon" and an "Amount", filled with
// what the box holds (amounts as they stand, boosts whatever their amount, no skins) and hidden again
// 3 s after each showing. The box's pack comes from the event that owns it, through RewardBoxPacks().
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "foundation/tables/pack.h"
#include "screens/common/reward/reward_rules.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

// The pack of reward box `packId`, from the event in the scene; none until an event connects it.
std::function<const Pack*(int packId)>& RewardBoxPacks();

// What the preview's slots show, in order, for as many slots as there are.
std::vector<ShownReward> RewardBoxSlots(const Pack& pack, size_t slots);

class RewardBoxElement : public engine::Component {
    COMPONENT(RewardBoxElement, engine::Component)
public:
    static constexpr double SHOW_SECONDS = 3; // real time
    int packId = 0;
    std::vector<engine::Ref<engine::Object>> elements;
    std::vector<std::string> itemIcons; // by reward index 0 to 7
    FIELDS(packId, elements, itemIcons)

    void OnEnable() override;

private:
    engine::Async<> HideLater();
};

} // namespace brellow
