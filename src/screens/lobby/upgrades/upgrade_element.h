#pragma once
// One row of the upgrade list: an item of the hotel with its picture at its level, its name, a star per
// level it can reach and a mark per level it has. A bought level is on its way for the step's minutes of
// real time, counted from a saved stamp, so it goes on while the game is closed; only a row that is
// shown hands the level over when that time is up, with a pop, and then becomes the selected row.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "foundation/bus/message.h"

#include <string>
#include <vector>

namespace brellow {

struct ItemData;
class UpgradePanelState;

enum class IdType : int { RestRoom = 0, Machine = 1, Ingredient = 2, Tip = 3 };

} // namespace brellow

ENUM_NAMES(brellow::IdType, RestRoom, Machine, Ingredient, Tip)

namespace brellow {

class UpgradeElement : public engine::Component, public IMessageHandle {
    COMPONENT(UpgradeElement, engine::Component)
public:
    static constexpr float EFFECT_LIFE = 0.75f; // seconds the arrival pop stays
    static constexpr float PULSE_UP = 1.15f, PULSE_DOWN = 0.93f;
    static constexpr float PULSE_UP_TIME = 0.15f, PULSE_DOWN_TIME = 0.15f, PULSE_BACK_TIME = 0.1f;

    int id = 0;
    IdType idType = IdType::Machine;
    std::vector<int> additionalIds; // items that gain a level with this one
    std::vector<IdType> additionalIdTypes;
    std::vector<std::string> elementSprites; // the item's picture at level L in entry L - 1
    std::string adsName = "upgradeTime";
    engine::Ref<engine::ui::Label> elementName, unlockText;
    engine::Ref<engine::ui::Image> elementIcon;
    std::vector<engine::Ref<engine::Object>> upgradeStars;  // one per level the item can reach
    std::vector<engine::Ref<engine::Object>> upgradeLevels; // one per level reached
    engine::Ref<engine::Object> selection, recommmend, unlockPanel, mask, truckIcon;
    engine::Ref<engine::Object> upgradeEffectPrefab;
    engine::Ref<engine::ui::Button> button; // the row's own button, interactable only when unlocked
    FIELDS(id, idType, additionalIds, additionalIdTypes, elementSprites, adsName, elementName, unlockText,
           elementIcon, upgradeStars, upgradeLevels, selection, recommmend, unlockPanel, mask, truckIcon,
           upgradeEffectPrefab, button)

    // Taken when the row is created: its place among its siblings.
    int elementID = 0;
    int maxLevel = 0;
    bool isUnlocked = false;
    double timeStamp = 0; // the running delivery's start, as last read from the save

    // Seconds left of the running delivery; 0 or less when none runs.
    float WaitTime() const { return waitTime_; }
    void SetWaitTime(float seconds) { waitTime_ = seconds; }
    int MaxLevel() const { return maxLevel; }
    std::string ElementName() const;
    // The item's design record; nullptr (logged once) when the tables lack it.
    ItemData* Item() const;

    // Starts the delivery of the next level.
    void Upgrade();
    // Moves the delivery 1800 s nearer, for a watched video.
    void ReduceTimeUpgrade();
    void Select(bool active);
    void InitiateElement();
    void SetAdditionalItemLevel();
    void OnClick();
    OPERATIONS(OnClick)

    void Handle(const Message& message) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    UpgradePanelState* Screen() const;
    double LargestStamp() const;
    void ShowDelivery(bool onItsWay);
    engine::Routine UpgradeCoroutine();
    void Pulse();

    float waitTime_ = 0;
};

// The first row, in the named upgrade list templates searched in order, whose item is `id`; nullptr
// when none (a missing list is logged).
const UpgradeElement* FindUpgradeRow(const std::vector<std::string>& lists, int id);

} // namespace brellow
