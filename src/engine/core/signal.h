#pragma once
// Events that components expose (a button's click, a toggle's change). Listeners come from code
// (AddListener) or from a scene file (persistent calls: a target component, an operation it lists in
// OPERATIONS, and an optional argument). A copy of a template keeps the persistent calls, retargeted
// to the copy; listeners added in code are not copied.
#include "engine/core/object.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Calls a component operation by name. Arguments: none, the fixed `argument` text, or `dynamic`
// (the event's value as text). Returns false, with `error`, for an unknown name or a bad argument.
bool InvokeOperation(Component& target, const std::string& operation, const std::string* argument,
                     std::string& error);
// Runs one bound call: its fixed argument, else the event's value (`dynamicValue`) when the
// operation takes one. Logs a failure with the target's path.
void InvokePersistent(const PersistentCall& call, const std::string* dynamicValue);
// Runs `f`, logging (not throwing) a failure.
void GuardedCall(const std::function<void()>& f);

template <class... Args>
class Signal {
public:
    std::vector<PersistentCall> persistent;

    int AddListener(std::function<void(Args...)> f) {
        listeners_.push_back({nextId_, std::move(f)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size() + persistent.size(); }

    // Persistent calls first, in file order, then listeners in the order added. A call whose target
    // is gone is skipped; a failing call is logged and the others still run.
    void Invoke(Args... args) const {
        std::string value;
        if constexpr (sizeof...(Args) == 1)
            value = (ValueText(args), ...);
        auto calls = persistent;
        for (auto& c : calls)
            InvokePersistent(c, sizeof...(Args) == 1 ? &value : nullptr);
        auto snapshot = listeners_;
        for (auto& entry : snapshot)
            GuardedCall([&] { entry.second(args...); });
    }

private:
    template <class A>
    static std::string ValueText(const A& a) {
        if constexpr (std::is_same_v<A, std::string>)
            return a;
        else if constexpr (std::is_same_v<A, bool>)
            return a ? "true" : "false";
        else if constexpr (std::is_arithmetic_v<A>)
            return std::to_string(a);
        else
            return {};
    }
    std::vector<std::pair<int, std::function<void(Args...)>>> listeners_;
    int nextId_ = 1;
};

using Event = Signal<>;

} // namespace engine
