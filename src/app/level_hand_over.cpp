/*
 * Listens to the state machine on its own object and, when an unfilled state is entered, starts a
 * timed routine that moves the level on. One routine leaves the target state and then watches the
 * level frame by frame while it is in play; the other ends a result. The listener's id ties
 * enabling to disabling.
 */
#include "app/level_hand_over.h"

#include "engine/core/engine.h"
#include "simulation/level/game_controller.h"

namespace app {

using brellow::GameController;

namespace {
// A state still empty: no screen has been built into it yet.
bool Unfilled(engine::ui::StateMachine& machine) {
    auto* state = machine.CurrentState();
    return state && state->components().empty() && state->children().empty();
}
} // namespace

void LevelHandOver::OnEnable() {
    if (auto* machine = GetObject().GetComponent<engine::ui::StateMachine>())
        listener_ = machine->onStateChanged.AddListener([this](std::string state) { Entered(state); });
}

void LevelHandOver::OnDisable() {
    if (auto* machine = GetObject().GetComponent<engine::ui::StateMachine>(); machine && listener_ >= 0)
        machine->onStateChanged.RemoveListener(listener_);
    // Back to -1, the mark for no listener, so a repeated disable removes nothing.
    listener_ = -1;
}

void LevelHandOver::Entered(const std::string& state) {
    auto* machine = GetObject().GetComponent<engine::ui::StateMachine>();
    if (!machine || !Unfilled(*machine))
        return;
    if (state == "TargetState")
        StartAsync(Target());
    else if (state == "WinState" || state == "LoseState")
        StartAsync(Result());
}

engine::Async<> LevelHandOver::Target() {
    co_await engine::RealSeconds(TARGET_SECONDS);
    // Held as a Ref because the loop below spans many frames and tests it again after each wait.
    engine::Ref<GameController> game = GameController::Instance();
    if (!game)
        co_return;
    // The play screen starts the loop itself; until there is one, the loop starts here.
    auto* machine = GetObject().GetComponent<engine::ui::StateMachine>();
    auto* play = machine ? GetObject().Child("PlayState") : nullptr;
    if (play && !play->components().empty())
        machine->EnterState("PlayState");
    else
        game->StartGameLoop();
    while (game && game->InPlay()) {
        if (game->waitForSecondChance) {
            co_await engine::RealSeconds(SECOND_CHANCE_ANSWER_SECONDS);
            // Asked again, since the flag may have cleared or the controller gone during the half
            // second.
            if (game && game->waitForSecondChance)
                game->OnPlayerCloseSecondChancePanel();
        }
        // Without this wait the loop would spin inside one frame whenever no second chance is
        // pending.
        co_await engine::NextFrame();
    }
}

engine::Async<> LevelHandOver::Result() {
    co_await engine::RealSeconds(RESULT_SECONDS);
    if (auto* game = GameController::Instance())
        game->ShowLobbyState();
}

} // namespace app
