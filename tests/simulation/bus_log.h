#pragma once
// A listener of the whole message bus for the simulation's tests.
#include "engine/core/object.h"
#include "foundation/bus/message_manager.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace brellow::test {

// Hears every kind on the bus, in order.
struct BusLog : engine::Component, IMessageHandle {
    COMPONENT(BusLog, engine::Component)
public:
    std::vector<Message> heard;
    std::function<void(const Message&)> onMessage;
    void OnEnable() override {
        for (int k = 0; k <= static_cast<int>(KivMessageType::OnReceiveHappy); ++k)
            MessageManager::Instance()->AddSubcriber(static_cast<KivMessageType>(k), this);
    }
    void OnDisable() override {
        for (int k = 0; k <= static_cast<int>(KivMessageType::OnReceiveHappy); ++k)
            MessageManager::Instance()->RemoveSubcriber(static_cast<KivMessageType>(k), this);
    }
    void Handle(const Message& m) override {
        heard.push_back(m);
        if (onMessage)
            onMessage(m);
    }
    int Count(KivMessageType type) const {
        int n = 0;
        for (auto& m : heard)
            n += m.type == type;
        return n;
    }
    // The kinds heard, leaving out the ones in `skip`.
    std::vector<KivMessageType> Kinds(std::initializer_list<KivMessageType> skip = {}) const {
        std::vector<KivMessageType> out;
        for (auto& m : heard)
            if (std::find(skip.begin(), skip.end(), m.type) == skip.end())
                out.push_back(m.type);
        return out;
    }
};

} // namespace brellow::test
