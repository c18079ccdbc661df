/*
 * Swaps an object's picture for the one that matches the saved upgrade level of its item. The
 * choice is made afresh when the component is enabled and on each game-start or data-change
 * message, so no level is stored here. The bus subscription lasts from enable to disable.
 */
#include "simulation/floor/sprite_level_controller.h"

#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"

#include <algorithm>

namespace brellow {

void SpriteLevelController::OnEnable() {
    ShowLevel();
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnGameStart, this);
        bus->AddSubcriber(KivMessageType::OnDataChange, this);
        subscribed_ = true;
    }
}

void SpriteLevelController::OnDisable() {
    if (auto* bus = MessageManager::Instance(); bus && subscribed_) {
        bus->RemoveSubcriber(KivMessageType::OnGameStart, this);
        bus->RemoveSubcriber(KivMessageType::OnDataChange, this);
    }
    subscribed_ = false;
}

void SpriteLevelController::Handle(const Message& message) {
    if (message.type == KivMessageType::OnGameStart || message.type == KivMessageType::OnDataChange)
        ShowLevel();
}

void SpriteLevelController::ShowLevel() {
    if (sprites.empty())
        return;
    auto* data = DataController::Instance();
    const int level = data && data->HasGameData() && data->HasItem(id) ? data->GetItemLevel(id) : 1;
    // Level 1 is index 0, and a level outside the list shows the nearest end: with three pictures,
    // level 5 is clamped to 3 and shows index 2.
    const std::string& sprite = sprites[static_cast<size_t>(std::clamp(level, 1, int(sprites.size())) - 1)];
    if (auto* renderer = GetObject().GetComponent<engine::SpriteRenderer>())
        renderer->sprite = sprite;
    else if (auto* image = GetObject().GetComponent<engine::ui::Image>())
        image->SetSprite(sprite);
}

} // namespace brellow
