#include "foundation/bus/message_manager.h"

#include <algorithm>

namespace brellow {

void MessageManager::Awake() {
    if (!RegisterInstance()) {
        engine::Engine::Get().Destroy(&GetObject());
        return;
    }
    engine::Engine::Get().DontDestroyOnLoad(GetObject());
}

bool MessageManager::Entry::Is(const IMessageHandle* h) const {
    // A destroyed subscriber's address may be reused by a new one: only a live entry is the same.
    return handle == h && (!tracked || owner);
}

void MessageManager::AddSubcriber(KivMessageType type, IMessageHandle* handle) {
    if (!handle)
        return;
    auto& list = subcribers_[type];
    // Entries of destroyed subscribers go, unless a dispatch is walking the lists.
    if (dispatching_ == 0)
        std::erase_if(list, [](const Entry& e) { return e.tracked && !e.owner; });
    if (std::any_of(list.begin(), list.end(), [handle](const Entry& e) { return e.Is(handle); }))
        return;
    auto* tracked = dynamic_cast<engine::Tracked*>(handle);
    list.push_back({handle, engine::Ref<engine::Tracked>(tracked), tracked != nullptr});
}

void MessageManager::RemoveSubcriber(KivMessageType type, IMessageHandle* handle) {
    auto it = subcribers_.find(type);
    if (it == subcribers_.end())
        return;
    auto& list = it->second;
    auto pos = std::find_if(list.begin(), list.end(), [handle](const Entry& e) { return e.Is(handle); });
    if (pos != list.end())
        list.erase(pos);
}

void MessageManager::SendMessage(const Message& message) {
    auto it = subcribers_.find(message.type);
    if (it == subcribers_.end())
        return;
    auto& list = it->second;
    ++dispatching_;
    struct Done {
        int& depth;
        ~Done() { --depth; }
    } done{dispatching_};
    // The list is read afresh at each step and the index only falls, so handlers may subscribe and
    // unsubscribe while the message is handled. The index is kept inside the list when handlers
    // shrink it, and a destroyed subscriber is skipped.
    for (long i = static_cast<long>(list.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<long>(list.size())) {
            i = static_cast<long>(list.size());
            continue;
        }
        Entry entry = list[static_cast<size_t>(i)];
        if (entry.tracked && !entry.owner)
            continue;
        auto* where = entry.tracked ? entry.owner.Get() : nullptr;
        engine::Engine::Guard(where, "message handler", [&] { entry.handle->Handle(message); });
    }
}

void MessageManager::SendMessageWithDelay(Message message, float delay) {
    StartRoutine(DelaySendMessage(std::move(message), delay));
}

engine::Routine MessageManager::DelaySendMessage(Message message, float delay) {
    co_await engine::GameSeconds(delay);
    SendMessage(message);
}

size_t MessageManager::SubscriberCount(KivMessageType type) const {
    auto it = subcribers_.find(type);
    return it == subcribers_.end() ? 0 : it->second.size();
}

} // namespace brellow
