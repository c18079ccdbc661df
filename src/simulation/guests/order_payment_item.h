#pragma once
// One paid order rising over the register at check-out: the order's item with its value beside it.
// The front desk puts the item in as the object's first child and moves the whole object.
#include "engine/core/object.h"
#include "engine/text/world_text.h"

namespace brellow {

class OrderPaymentItem : public engine::Component {
    COMPONENT(OrderPaymentItem, engine::Component)
public:
    engine::Ref<engine::WorldText> valueText; // shows the item's value once it starts to rise
    FIELDS(valueText)

    int itemId = 0;
    engine::Ref<engine::Object> food; // the item shown, given back to its factory at the end

    // The value as a decimal number.
    void ShowValue(int value);
};

} // namespace brellow
