#pragma once
// The desktop store's purchase sheet: the product, its price, a note that no real money is involved,
// and the store's answers: Buy, Cancel, Decline (the payment is declined) and Leave (no answer ever
// comes). It sits with the purchase overlay, above every screen.
#include "engine/core/single_instance.h"
#include "engine/ui/graphic.h"
#include "platform/store.h"

namespace brellow {

class StoreSheet : public engine::SingleInstance<StoreSheet> {
    COMPONENT(StoreSheet, engine::SingleInstance<StoreSheet>)
public:
    engine::Ref<engine::Object> panel;
    engine::Ref<engine::ui::Label> title, description, price;
    FIELDS(panel, title, description, price)

    void Show(const platform::StoreProduct& product);
    void OnClickBuy();
    void OnClickCancel();
    void OnClickDecline();
    void OnClickLeave();
    OPERATIONS(OnClickBuy, OnClickCancel, OnClickDecline, OnClickLeave)

    void Awake() override;
    void OnDestroy() override { ClearInstance(); }

private:
    void Answer(platform::DesktopStore::Answer answer);
};

} // namespace brellow
