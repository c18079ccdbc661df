#pragma once
// The message bus. Sending calls every handler of the kind at once, the most recently subscribed
// first. One bus lives for the whole run: the first one to wake keeps its object across scene loads,
// later copies remove themselves.
#include "engine/core/engine.h"
#include "engine/core/single_instance.h"
#include "foundation/bus/message.h"

#include <map>
#include <vector>

namespace brellow {

class MessageManager : public engine::SingleInstance<MessageManager> {
    COMPONENT(MessageManager, engine::SingleInstance<MessageManager>)
public:
    void Awake() override;

    // Adds `handle` to the kind's list unless it is there already.
    void AddSubcriber(KivMessageType type, IMessageHandle* handle);
    // Removes `handle` from the kind's list, if it is there.
    void RemoveSubcriber(KivMessageType type, IMessageHandle* handle);
    // Calls the kind's handlers now, last subscribed first.
    void SendMessage(const Message& message);
    // Sends after `delay` seconds of game time (stands still at time scale 0).
    void SendMessageWithDelay(Message message, float delay);
    engine::Routine DelaySendMessage(Message message, float delay);

    size_t SubscriberCount(KivMessageType type) const;

private:
    struct Entry {
        IMessageHandle* handle;
        engine::Ref<engine::Tracked> owner; // empty for a handler that isn't a scene object
        bool tracked;
        bool Is(const IMessageHandle* h) const;
    };
    int dispatching_ = 0;
    std::map<KivMessageType, std::vector<Entry>> subcribers_;
};

} // namespace brellow
