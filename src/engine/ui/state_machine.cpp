/*
 * Shows one child object at a time by switching children active and inactive, and keeps the shown
 * one in current_. Awake settles the starting child without invoking onStateChanged. Later both
 * EnterState overloads look a child up and pass it to Enter, which makes the switch and announces
 * it.
 */
#include "engine/ui/state_machine.h"

#include "engine/core/log.h"

namespace engine::ui {

int StateMachine::StateCount() const {
    return static_cast<int>(GetObject().children().size());
}

Object* StateMachine::State(int index) const {
    const auto& kids = GetObject().children();
    if (index < 0 || index >= static_cast<int>(kids.size()))
        return nullptr;
    return kids[static_cast<size_t>(index)].get();
}

int StateMachine::CurrentIndex() const {
    Object* c = current_.Get();
    return c ? c->SiblingIndex() : -1;
}

std::string StateMachine::CurrentStateName() const {
    Object* c = current_.Get();
    return c ? c->name : std::string();
}

void StateMachine::Awake() {
    // A name that matches no child leaves start null: every child is then hidden and nothing is
    // entered.
    Object* start = initialState.empty() ? State(0) : GetObject().Child(initialState);
    if (!start && !initialState.empty())
        LogErrorF("{}: no state \"{}\" to start in", GetObject().Path(), initialState);
    // Hide every other state before any of them wakes.
    for (auto& child : GetObject().children())
        if (child.get() != start)
            child->SetActive(false);
    current_ = start;
    if (start)
        start->SetActive(true);
}

bool StateMachine::EnterState(const std::string& name) {
    Object* state = GetObject().Child(name);
    if (!state) {
        LogErrorF("{}: no state \"{}\"", GetObject().Path(), name);
        return false;
    }
    Enter(state);
    return true;
}

bool StateMachine::EnterState(int index) {
    Object* state = State(index);
    if (!state) {
        LogErrorF("{}: no state {} (it has {})", GetObject().Path(), index, StateCount());
        return false;
    }
    Enter(state);
    return true;
}

void StateMachine::Exit() {
    Object* old = current_.Get();
    // Cleared first, so code that asks during the deactivation already finds no current state.
    current_.Reset();
    if (old)
        old->SetActive(false);
}

void StateMachine::Enter(Object* state) {
    if (current_.Get() == state)
        return;
    if (Object* old = current_.Get())
        old->SetActive(false);
    // Set before the activation and the signal, so a handler that asks for the current state gets
    // the new one.
    current_ = state;
    state->SetActive(true);
    onStateChanged.Invoke(state->name);
}

} // namespace engine::ui
