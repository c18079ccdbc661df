/*
 * Listens to the assistant's take and remove events and keeps the slot's images in step with one
 * hand. The handlers get no hand from the events, so each asks HandItem(itemIndex) about its own;
 * activeFood remembers what is shown.
 */
#include "simulation/characters/hand_item_slot.h"

#include "engine/render/sprite_renderer.h"

namespace brellow {

void HandItemSlot::Awake() {
    if (!spriteRenderer)
        spriteRenderer = GetComponent<engine::ui::Image>();
    if (!assistant)
        return;
    takeListener_ = assistant->OnTakeFood.AddListener([this] { OnTakeItem(); });
    removeListener_ = assistant->OnRemoveFood.AddListener([this] { OnRemoveItem(); });
}

void HandItemSlot::OnDestroy() {
    if (!assistant)
        return;
    assistant->OnTakeFood.RemoveListener(takeListener_);
    assistant->OnRemoveFood.RemoveListener(removeListener_);
}

void HandItemSlot::OnTakeItem() {
    engine::Object* held = assistant ? assistant->HandItem(itemIndex) : nullptr;
    // While an item is shown, further takes are ignored, so its picture stays until OnRemoveItem
    // clears activeFood.
    if (!held || activeFood)
        return;
    if (spriteRenderer)
        spriteRenderer->SetEnabled(true);
    activeFood = held;
    if (itemImage) {
        auto* picture = held->GetComponentInChildren<engine::SpriteRenderer>(true);
        itemImage->sprite = picture ? picture->sprite : std::string();
        // An item without a sprite hides the picture, yet still fills the slot.
        itemImage->SetEnabled(picture != nullptr);
    }
}

void HandItemSlot::OnRemoveItem() {
    // If this hand still holds something, the removal did not empty it and the slot stays as it
    // is.
    if (!activeFood || (assistant && assistant->HandItem(itemIndex)))
        return;
    if (spriteRenderer)
        spriteRenderer->SetEnabled(false);
    if (itemImage)
        itemImage->SetEnabled(false);
    activeFood = nullptr;
}

void HandItemSlot::OnClickThrowItem() {
    if (assistant && assistant->HandItem(itemIndex))
        assistant->ThrowItem(itemIndex);
}

} // namespace brellow
