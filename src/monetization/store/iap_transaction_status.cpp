/*
 * Shows one purchase's progress on a panel and decides when the player may dismiss it.
 * OpenTransactionOverlay puts the panel up and starts a wait, ShowStatus puts in the outcome, and
 * Update asks the shared closing state each frame whether to hide the panel. Opening and success
 * hold that state; a failure or the end of the wait lets it close.
 */
#include "monetization/store/iap_transaction_status.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "foundation/bus/message_manager.h"

namespace brellow {
namespace {
std::string Words(const std::string& key, const std::string& english) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, english) : english;
}
float GameNow() {
    return static_cast<float>(engine::GameTime().time);
}
void SetLabel(engine::Ref<engine::ui::Label>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}
} // namespace

void IAPTransactionStatus::Awake() {
    if (auto* first = Instance(); first && first != this) {
        engine::Engine::Get().Destroy(&GetObject());
        return;
    }
    RegisteredController<IAPTransactionStatus>::Awake();
    Close();
}

void IAPTransactionStatus::OpenTransactionOverlay() {
    // Held first, so a close left armed by an earlier failure can't hide the new purchase's
    // overlay.
    closing.Hold();
    SetLabel(transactionStatus, Words("purchase_processing", "Processing"));
    SetLabel(buyStatus, "");
    if (auto* p = panel.Get())
        p->SetActive(true);
    StartAsync(MakeClosableLater(this, ++opening_));
}

// Takes a Ref because the overlay may be destroyed during the wait. A purchase at 0 s waits with
// number 1; another at 5 s raises opening_ to 2, so the first wait does nothing at 15 s and the
// second acts at 20 s.
engine::Async<> IAPTransactionStatus::MakeClosableLater(engine::Ref<IAPTransactionStatus> self, int opening) {
    co_await engine::RealSeconds(CLOSABLE_AFTER);
    // Whatever the outcome meanwhile, as long as no newer purchase reopened the overlay.
    if (auto* s = self.Get(); s && s->opening_ == opening)
        s->closing.MakeClosable(GameNow());
}

void IAPTransactionStatus::ShowStatus(bool isSuccess, const std::string& productId,
                                      platform::PurchaseFailureReason reason) {
    if (isSuccess) {
        if (auto* bus = MessageManager::Instance())
            bus->SendMessage(Message(KivMessageType::OnDataChange));
        if (auto* p = panel.Get())
            p->SetActive(false);
        closing.Hold();
    } else {
        const std::string name(platform::PurchaseFailureName(reason));
        SetLabel(transactionStatus, Words("purchase_failed", "Failed"));
        if (!productId.empty())
            engine::LogWarningF("{}\n{}", productId, name);
        SetLabel(buyStatus, name + DoubleTapHint());
        closing.autoClose = true;
    }
    // A failure is closable at once: shown at game second 100, it goes by itself at 145.
    closing.timeStamp = GameNow();
}

bool IAPTransactionStatus::IsOpen() const {
    auto* p = panel.Get();
    return p && p->activeSelf();
}

void IAPTransactionStatus::Update() {
    const bool tapped = engine::Engine::Get().input().PointerDownThisFrame();
    if (closing.ShouldClose(GameNow(), tapped))
        Close();
}

void IAPTransactionStatus::Close() {
    if (auto* p = panel.Get())
        p->SetActive(false);
}

} // namespace brellow
