/*
 * Writes a paid order's value into its text, when one is set.
 */
#include "simulation/guests/order_payment_item.h"

#include <string>

namespace brellow {

void OrderPaymentItem::ShowValue(int value) {
    if (valueText)
        valueText->SetText(std::to_string(value));
}

} // namespace brellow
