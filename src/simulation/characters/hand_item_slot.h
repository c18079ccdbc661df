#pragma once
// A slot of the in-level HUD that mirrors one of the assistant's hands: it shows the picture of the
// item carried there, and a tap on it throws that item away.
#include "engine/ui/graphic.h"
#include "simulation/characters/assistant_character.h"

namespace brellow {

class HandItemSlot : public engine::Component {
    COMPONENT(HandItemSlot, engine::Component)
public:
    int itemIndex = 0; // the hand it mirrors
    engine::Ref<AssistantCharacter> assistant;
    engine::Ref<engine::ui::Image> spriteRenderer; // the slot's own image; its object's own when empty
    engine::Ref<engine::ui::Image> itemImage;      // where the carried item's picture shows
    FIELDS(itemIndex, assistant, spriteRenderer, itemImage)

    engine::Ref<engine::Object> activeFood; // the carried item shown, or nothing

    void Awake() override;
    void OnDestroy() override;

    void OnTakeItem();
    void OnRemoveItem();
    void OnClickThrowItem();
    OPERATIONS(OnTakeItem, OnRemoveItem, OnClickThrowItem)

private:
    int takeListener_ = 0, removeListener_ = 0;
};

} // namespace brellow
