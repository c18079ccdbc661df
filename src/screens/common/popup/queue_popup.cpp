/*
 * Keeps hidden popups in a deque and shows the front one from a polling loop. AddSubscriber hides
 * and appends, and Watch activates the front. A popup that goes calls Release, whose bus message
 * makes Handle pop the front, so a later look shows the next one. Start has to run first, as it
 * subscribes to the bus and starts Watch.
 */
#include "screens/common/popup/queue_popup.h"

#include "engine/core/engine.h"
#include "foundation/bus/message_manager.h"

namespace brellow {

void QueuePopupController::Awake() {
    RegisterInstance();
}

void QueuePopupController::Start() {
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnCloseQueuePopup, this);
        bus->AddSubcriber(KivMessageType::OnChangeScene, this);
        subscribed_ = true;
    }
    StartAsync(Watch());
}

void QueuePopupController::OnDestroy() {
    if (subscribed_)
        if (auto* bus = MessageManager::Instance()) {
            bus->RemoveSubcriber(KivMessageType::OnCloseQueuePopup, this);
            bus->RemoveSubcriber(KivMessageType::OnChangeScene, this);
        }
    DropAll();
    ClearInstance();
}

void QueuePopupController::AddSubscriber(engine::Object& popup) {
    if (auto* queued = popup.GetComponent<QueuePopup>()) {
        // Spawn calls this for a copy whose Awake may already have queued it; a second entry would
        // give the same popup a second turn.
        if (queued->queued_)
            return;
        queued->queued_ = true;
    }
    popup.SetActive(false);
    popup.SetParent(&GetObject());
    queuePopups_.emplace_back(&popup);
}

void QueuePopupController::Handle(const Message& message) {
    if (message.type == KivMessageType::OnCloseQueuePopup) {
        if (!queuePopups_.empty())
            queuePopups_.pop_front();
    } else if (message.type == KivMessageType::OnChangeScene) {
        DropAll();
    }
}

void QueuePopupController::DropAll() {
    auto& engine = engine::Engine::Get();
    // The entries move to a local first, so onDrop and Destroy run with the member queue empty.
    // The clear makes that certain, as a moved-from deque has no promised content.
    auto dropped = std::move(queuePopups_);
    queuePopups_.clear();
    for (auto& entry : dropped) {
        auto* popup = entry.Get();
        if (!popup)
            continue;
        // Drop must come before Destroy: it sets released_, so the popup's OnDestroy sends no
        // close message that would pop an entry queued later.
        if (auto* queued = popup->GetComponent<QueuePopup>())
            queued->Drop();
        // The waiting ones would never show. The one showing goes with the lobby, or its holder closes
        // what it opened elsewhere.
        if (!popup->activeSelf())
            engine.Destroy(popup);
        else if (auto* holder = popup->GetComponent<PopupHolder>(); holder && holder->onDrop)
            holder->onDrop();
    }
}

engine::Async<> QueuePopupController::Watch() {
    auto& engine = engine::Engine::Get();
    co_await engine::RealSeconds(FIRST_CHECK);
    bool loading = engine.FindScene(LOADING_SCENE) != nullptr;
    co_await engine::RealSeconds(CHECK_EVERY);
    for (;;) {
        while (!queuePopups_.empty() && !queuePopups_.front())
            queuePopups_.pop_front(); // destroyed some other way
        // Here loading holds the answer of the look before, so a popup waits one more interval
        // after the loading scene is first seen gone. The earliest a popup can show is 1 + 0.15 =
        // 1.15 real seconds after Start.
        if (!loading && !queuePopups_.empty()) {
            auto* head = queuePopups_.front().Get();
            if (!head->activeSelf())
                head->SetActive(true);
        }
        loading = engine.FindScene(LOADING_SCENE) != nullptr;
        co_await engine::RealSeconds(CHECK_EVERY);
    }
}

engine::Object* QueuePopupController::Spawn(const engine::Object& original, engine::Object& parent) {
    auto* copy = engine::Engine::Get().Instantiate(original, &parent);
    if (!copy)
        return nullptr;
    if (auto* queue = Instance())
        queue->AddSubscriber(*copy);
    else
        copy->SetActive(true);
    return copy;
}

void QueuePopup::Awake() {
    if (auto* queue = QueuePopupController::Instance(); queue && !queued_)
        queue->AddSubscriber(GetObject());
}

void QueuePopup::Release() {
    if (released_)
        return;
    // Set before the message goes out, so FakeDestroy followed by the real destruction sends it
    // once; a second message would pop the next popup.
    released_ = true;
    engine::Engine::Get().time().timeScale = 1;
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnCloseQueuePopup));
}

void QueuePopup::OnDestroy() {
    Release();
}

void QueuePopup::DestroyOnComplete() {
    engine::Engine::Get().Destroy(&GetObject());
}

void QueuePopup::FakeDestroy() {
    Release();
}

void PopupHolder::Start() {
    if (onStart)
        onStart();
}

} // namespace brellow
