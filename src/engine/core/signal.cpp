/*
 * Turns an operation's name and a text argument into a guarded call on a component.
 * InvokePersistent follows a bound call's weak target and picks its argument, and InvokeOperation
 * then finds the operation in the target's type, checks the argument and invokes it. Failures come
 * back as error text, which InvokePersistent logs.
 */
#include "engine/core/signal.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <charconv>
#include <cstdlib>

namespace engine {

namespace detail {
bool ParseOperationArgument(const std::string& text, int& out) {
    // Reading must use up the whole text: "12" gives 12, while "12px" stops at the p and is
    // refused.
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}
bool ParseOperationArgument(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    // With nothing to convert, strtof leaves end at the start, which for an empty text is also its
    // end.
    return !text.empty() && end == text.c_str() + text.size();
}
bool ParseOperationArgument(const std::string& text, bool& out) {
    if (text == "true" || text == "1")
        out = true;
    else if (text == "false" || text == "0")
        out = false;
    else
        return false;
    return true;
}
} // namespace detail

bool InvokeOperation(Component& target, const std::string& operation, const std::string* argument,
                     std::string& error) {
    const OperationInfo* op = target.Type().FindOperation(operation);
    if (!op) {
        error = target.Type().name + " has no operation " + operation;
        return false;
    }
    if (op->arity == 0 && argument && !argument->empty()) {
        error = operation + " takes no argument";
        return false;
    }
    bool ok = true;
    Engine::Guard(&target, operation.c_str(),
                  [&] { ok = op->invoke(target, op->arity ? argument : nullptr, error); });
    return ok;
}

void GuardedCall(const std::function<void()>& f) {
    Engine::Guard(nullptr, "event listener", f);
}

void InvokePersistent(const PersistentCall& call, const std::string* dynamicValue) {
    Component* target = call.target.Get();
    if (!target)
        return;
    const OperationInfo* op = target->Type().FindOperation(call.operation);
    const std::string* argument = nullptr;
    // The fixed argument wins over the event's value; an operation without a parameter gets null,
    // so it can be bound to a value event too.
    if (op && op->arity == 1)
        argument = call.hasArgument ? &call.argument : dynamicValue;
    std::string error;
    if (!InvokeOperation(*target, call.operation, argument, error))
        LogErrorF("{}: calling {}: {}", target->Describe(), call.operation, error);
}

} // namespace engine
