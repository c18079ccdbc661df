/*
 * Announces finished item upgrades. Spawn uses the panel it is called on as a template: it copies
 * it, adds a tile with picture, name and level for each item id, and switches the copy on. The
 * copy's button plays the exit motion and then destroys the copy, so the template stays for the
 * next time.
 */
#include "screens/lobby/upgrade_complete/upgrade_complete_panel.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/util/services.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/lobby/upgrades/upgrade_element.h"
#include "screens/lobby/upgrades/upgrade_rules.h"

#include <algorithm>

namespace brellow {

void UpgradeCompleteItem::InitItem(const std::string& sprite) {
    if (auto* image = itemImage.Get())
        image->SetSprite(sprite);
}

std::string UpgradeCompletePanel::GetItemSprite(int id, int level) const {
    const UpgradeElement* row = FindUpgradeRow(hotelItems, id);
    if (!row || row->elementSprites.empty())
        return defaultSprite;
    // Levels count from 1 and sprites from 0. With three sprites, levels 0 and 1 give index 0,
    // level 3 gives 2, and level 9 is held at 2. The empty list is handled above because the clamp
    // needs an upper bound of at least 1.
    const int index = std::clamp(level, 1, static_cast<int>(row->elementSprites.size())) - 1;
    return row->elementSprites[static_cast<size_t>(index)];
}

UpgradeCompletePanel* UpgradeCompletePanel::Spawn(const std::vector<int>& ids) {
    auto& engine = engine::Engine::Get();
    engine::Object* copy = engine.Instantiate(GetObject(), GetObject().parent());
    auto* panel = copy->GetComponent<UpgradeCompletePanel>();
    thisPanel = panel;
    auto* data = DataController::Instance();
    auto* hotels = HotelDataController::Instance();
    const engine::Object* tile = panel->itemPrefab.Get();
    engine::Object* list = panel->itemList.Get();
    for (int id : ids) {
        if (tile && list) {
            engine::Object* shown = engine.Instantiate(*tile, list);
            shown->SetActive(true);
            // Without loaded game data the item counts as level 1.
            const int level = data && data->HasGameData() ? data->GetItemLevel(id) : 1;
            if (auto* item = shown->GetComponent<UpgradeCompleteItem>()) {
                item->InitItem(GetItemSprite(id, level));
                const ItemData* record = hotels ? hotels->GetItemDataById(id) : nullptr;
                if (auto* name = item->itemName.Get())
                    name->SetText(record ? ItemName(*record) : std::string());
                if (auto* reached = item->itemLevel.Get()) {
                    auto* words = engine::Localization::Current();
                    const std::string pattern =
                        words ? words->Get("upgrade_level_reached", "Level {0}") : "Level {0}";
                    // The label shows one more than the stored level, so a stored 2 reads "Level
                    // 3", while the picture is chosen by the stored level itself.
                    reached->SetText(engine::FormatText(pattern, {std::to_string(level + 1)}));
                }
            }
        }
        // This stands outside the tile check, so the item's flag is cleared even when no tile
        // could be made.
        Preferences().SetInt(DeliveryFlagKey(id), 0);
    }
    copy->SetActive(true);
    return panel;
}

void UpgradeCompletePanel::OnClickOk() {
    if (closing_)
        return;
    // Never reset, since this copy is destroyed once the close has run.
    closing_ = true;
    StartAsync(Close());
}

engine::Async<> UpgradeCompletePanel::Close() {
    if (auto* m = animator.Get())
        m->Disappear();
    co_await engine::RealSeconds(CLOSE_DELAY);
    engine::Engine::Get().Destroy(&GetObject());
}

} // namespace brellow
