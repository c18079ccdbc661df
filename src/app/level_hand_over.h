#pragma once
// Carries a level between the screens that the hotel's main state machine has so far: until the
// target screen and the result screens are built, the target state hands over to the play screen (or,
// without one, to the level loop) after the time the target screen shows, a miss's second chance is
// declined as a player closing that screen would decline it, and the win and lose states return to the
// lobby (the level controller's ShowLobbyState) after the time a result screen shows. A state that a screen
// fills takes over from this: the hand-over stands aside for any state whose object holds components of its
// own.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/state_machine.h"

namespace app {

class LevelHandOver : public engine::Component {
    COMPONENT(LevelHandOver, engine::Component)
public:
    static constexpr double TARGET_SECONDS = 2.5; // real seconds of the target screen
    static constexpr double RESULT_SECONDS = 2.5; // real seconds of a result screen
    static constexpr double SECOND_CHANCE_ANSWER_SECONDS = 0.5;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Entered(const std::string& state);
    engine::Async<> Target();
    engine::Async<> Result();
    int listener_ = -1;
};

} // namespace app
