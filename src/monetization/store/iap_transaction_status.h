#pragma once
// The purchase overlay: "Processing" while the store works (closable only after 15 s of real time),
// "Failed" with the store's reason, hidden on success. Once closable it closes after 45 s of game
// time or on a double tap (DoubleTapClose).
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "foundation/util/double_tap_close.h"
#include "foundation/util/registered_controller.h"
#include "platform/store.h"

namespace brellow {

class IAPTransactionStatus : public RegisteredController<IAPTransactionStatus> {
    COMPONENT(IAPTransactionStatus, RegisteredController<IAPTransactionStatus>)
public:
    static constexpr double CLOSABLE_AFTER = 15; // real seconds of Processing
    static constexpr float CLOSE_AFTER = 45;     // game seconds once closable
    static constexpr const char* DOUBLE_TAP_HINT = "\n\n<color=#005ed2>Double tap to close.</color>";

    engine::Ref<engine::ui::Label> transactionStatus; // the headline
    engine::Ref<engine::ui::Label> buyStatus;         // the detail line
    engine::Ref<engine::Object> panel;
    FIELDS(transactionStatus, buyStatus, panel)

    DoubleTapClose closing{CLOSE_AFTER};

    void OpenTransactionOverlay();
    void ShowStatus(bool isSuccess, const std::string& productId, platform::PurchaseFailureReason reason);
    bool IsOpen() const;

    // A second overlay (a scene that brings its own) goes whole, so only the first one shows.
    void Awake() override;
    void Update() override;

protected:
    void Register() override {}

private:
    void Close();
    static engine::Async<> MakeClosableLater(engine::Ref<IAPTransactionStatus> self, int opening);
    int opening_ = 0; // counts openings, so an old wait can't touch a newer one
};

} // namespace brellow
