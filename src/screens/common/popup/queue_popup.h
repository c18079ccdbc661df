#pragma once
// The lobby's popups show one at a time, first in, first out. A popup joins the queue by carrying
// QueuePopup: the moment it is created it is hidden and parked under the queue, and it shows when every
// popup before it has gone. A holder (PopupHolder) opens a named lobby screen when its turn comes; that
// screen destroys the holder when it closes, which lets the next popup show.
//
// Leaving the lobby drops every popup of the queue: those still waiting are destroyed, a holder whose
// screen shows closes that screen, and none of the dropped ones releases the queue or touches the time
// scale when it goes, so a popup of the last visit can neither skip one of the next visit nor unpause
// a level.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "foundation/bus/message.h"

#include <deque>
#include <functional>

namespace brellow {

class QueuePopupController : public engine::SingleInstance<QueuePopupController>, public IMessageHandle {
    COMPONENT(QueuePopupController, engine::SingleInstance<QueuePopupController>)
public:
    static constexpr double FIRST_CHECK = 1;    // real seconds before the queue first looks
    static constexpr double CHECK_EVERY = 0.15; // real seconds between looks
    static constexpr const char* LOADING_SCENE = "Loading";

    // Hides the popup, parks it under the queue and appends it.
    void AddSubscriber(engine::Object& popup);
    // A copy of a popup template, queued (hidden) whether the template is shown or not; when there is
    // no queue the copy is simply shown.
    static engine::Object* Spawn(const engine::Object& original, engine::Object& parent);
    // Popups in the queue, the one showing included.
    int Count() const { return static_cast<int>(queuePopups_.size()); }
    engine::Object* Head() const { return queuePopups_.empty() ? nullptr : queuePopups_.front().Get(); }

    // Empties the queue as leaving the lobby does; nothing dropped shows afterwards.
    void DropAll();

    void Handle(const Message& message) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Async<> Watch();
    std::deque<engine::Ref<engine::Object>> queuePopups_;
    bool subscribed_ = false;
};

class QueuePopup : public engine::Component {
    COMPONENT(QueuePopup, engine::Component)
public:
    // Destroys the popup; its going releases the queue.
    void DestroyOnComplete();
    // Releases the queue and keeps the popup in the scene (time scale back to 1).
    void FakeDestroy();
    OPERATIONS(DestroyOnComplete, FakeDestroy)

    // The queue dropped it: its going releases nothing.
    void Drop() { released_ = true; }
    bool queued() const { return queued_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Release();
    friend class QueuePopupController;
    bool released_ = false;
    bool queued_ = false;
};

// Opens its step's lobby screen when its turn in the queue comes (the first time it is shown).
class PopupHolder : public engine::Component {
    COMPONENT(PopupHolder, engine::Component)
public:
    std::function<void()> onStart;
    // Closes that screen when the queue is dropped while it shows, for a screen that the lobby's going
    // doesn't hide with it (one on the currency bar).
    std::function<void()> onDrop;
    void Start() override;
};

} // namespace brellow
