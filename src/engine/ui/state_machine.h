#pragma once
// A machine whose states are its child objects: one is shown at a time. Entering a state shows its
// child and hides the one before. A popup machine keeps an empty child first, so that entering state
// 0 closes every panel. Screens and popups use these; `CurrentStateName()` is what a playtest reads.
#include "engine/core/signal.h"

#include <string>

namespace engine::ui {

class StateMachine : public Component {
    COMPONENT(StateMachine, Component)
public:
    // Entered when the machine wakes; empty: the first child.
    std::string initialState;
    Signal<std::string> onStateChanged; // the new state's name
    FIELDS(initialState, onStateChanged)

    // Unknown names and indices are logged as errors and change nothing.
    bool EnterState(const std::string& name);
    bool EnterState(int index);
    void EnterStateByName(const std::string& name) { EnterState(name); }
    void EnterStateByIndex(int index) { EnterState(index); }
    // Hides the current state and leaves the machine with none entered.
    void Exit();
    OPERATIONS(EnterStateByName, EnterStateByIndex, Exit)

    Object* CurrentState() const { return current_.Get(); }
    std::string CurrentStateName() const;
    int CurrentIndex() const;
    int StateCount() const;
    Object* State(int index) const;

    void Awake() override;

private:
    void Enter(Object* state);
    Ref<Object> current_;
};

} // namespace engine::ui
