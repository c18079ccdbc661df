/*
 * Runs the subscribe page from opening to closing. The consent toggle enables Send, and both Send
 * and the close button lead to the same delayed close. Once closing starts, further clicks are
 * ignored until the page is enabled again. The top bar is taken on enable and given back as the
 * exit motion starts, or on disable.
 */
#include "screens/lobby/subscribe/subscribe_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/state_machine.h"
#include "screens/common/popups/popups.h"

namespace brellow {

namespace {
void OpenLink(const std::string& url) {
    if (auto& open = Popups().openUrl)
        open(url);
    else
        engine::LogInfoF("no link opener is connected for {}", url);
}
} // namespace

void SubscribeState::OnEnable() {
    closing_ = false;
    // Consent starts unticked at every opening. The change is made without notifying, so the
    // handler is called by hand below to bring the Send button into line.
    if (auto* toggle = confirm.Get())
        toggle->SetIsOnWithoutNotify(false);
    OnChangeConfirmValue();
    barTurn_.Take("EmptyState");
}

void SubscribeState::OnDisable() {
    // Left some other way than its close button: the top bar still comes back.
    barTurn_.GiveBack();
}

void SubscribeState::OnChangeConfirmValue() {
    auto* toggle = confirm.Get();
    if (auto* send = sendBtn.Get())
        send->SetInteractable(toggle && toggle->isOn);
}

void SubscribeState::OnClickSend() {
    auto* toggle = confirm.Get();
    if (closing_ || !toggle || !toggle->isOn)
        return;
    OnClickCloseBtn();
    OpenLink(Popups().subscribePage);
}

void SubscribeState::OnClickPolicy() {
    if (!closing_)
        OpenLink(Popups().privacyPage);
}

void SubscribeState::OnClickCloseBtn() {
    if (closing_)
        return;
    closing_ = true;
    StartAsync(Close());
}

engine::Async<> SubscribeState::Close() {
    if (auto* m = motion.Get())
        m->Disappear();
    barTurn_.GiveBack();
    co_await engine::RealSeconds(CLOSE_DELAY);
    if (auto* holder = popupHolder.Get())
        engine::Engine::Get().Destroy(holder);
    // Forgets the holder, so a later opening from the lobby's button doesn't carry it over.
    popupHolder = {};
    auto* parent = GetObject().parent();
    if (auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr)
        machine->EnterState(0);
}

} // namespace brellow
