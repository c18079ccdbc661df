#pragma once
// The lobby's popup that announces deliveries which came due while the upgrade screen was closed: one
// tile per item, with the item's picture. It only announces: each item's delivery flag is cleared so it
// is not announced again, and the level itself arrives when the upgrade screen next shows the item.
//
// The lobby holds the popup as an inactive template and calls Spawn on it; each call makes one copy,
// which lives until its OK button is pressed.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "screens/common/popup/popup_animation.h"

#include <string>
#include <vector>

namespace brellow {

class UpgradeCompleteItem : public engine::Component {
    COMPONENT(UpgradeCompleteItem, engine::Component)
public:
    engine::Ref<engine::ui::Image> itemImage;
    engine::Ref<engine::ui::Label> itemName, itemLevel; // the item and the level it reached
    FIELDS(itemImage, itemName, itemLevel)

    void InitItem(const std::string& sprite);
};

class UpgradeCompletePanel : public engine::Component {
    COMPONENT(UpgradeCompletePanel, engine::Component)
public:
    static constexpr double CLOSE_DELAY = 0.25;

    std::string defaultSprite;           // for an item no upgrade list knows
    std::vector<std::string> hotelItems; // the upgrade list templates of all hotels, searched in order
    engine::Ref<engine::Object> itemPrefab;
    engine::Ref<engine::Object> itemList;
    engine::Ref<PopupAnimation> animator;
    FIELDS(defaultSprite, hotelItems, itemPrefab, itemList, animator)

    // On the template: the copy made by the last Spawn.
    engine::Ref<UpgradeCompletePanel> thisPanel;

    // On the template: shows a popup with a tile per item, in the given order, and clears their delivery
    // flags. Returns the popup.
    UpgradeCompletePanel* Spawn(const std::vector<int>& ids);
    // The item's picture at `level` from the first upgrade row that shows it; defaultSprite when none does.
    std::string GetItemSprite(int id, int level) const;
    void OnClickOk();
    OPERATIONS(OnClickOk)

private:
    engine::Async<> Close();
    bool closing_ = false;
};

} // namespace brellow
