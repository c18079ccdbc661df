#pragma once
// Finding one's way through the screens as a player does: by what the buttons show (their caption and
// icons), where they are, and which screen is open. Names of screens are the states that the screen
// report lists; buttons are the taps of a look.
#include "playtest/seat.h"

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace playtest {

// A button as a player would pick it out: any of these captions (whole words, any case, at its start),
// icons (a part of a sprite id), or names (the last step of its path, without "Btn"/"Button", any
// case); inside the object named `within` when that is set.
struct Wanted {
    std::vector<std::string> captions;
    std::vector<std::string> icons;
    std::vector<std::string> names;
    std::string within;
};

// The lobby's play button; the level start panel's; the title's.
extern const Wanted kLobbyPlay, kPanelPlay, kTitlePlay;
// What closes a popup or a panel without paying: Close, OK, Collect, Later, Cancel, a close icon...
extern const Wanted kDismiss;
// The yes of the question "close this offer?", by its name: in another language its caption isn't
// "Close", and its Cancel keeps the offer open.
extern const Wanted kConfirmClose;
// Declines a second chance.
extern const Wanted kDecline;
// The result screens' way on: Continue after a win; Retry or Close after a loss.
extern const Wanted kWinContinue, kLoseRetry, kLoseClose;
// Back to the floor from a paused level: the pause screen's Continue, the quit question's Cancel.
extern const Wanted kPauseContinue, kQuitCancel;

// What closes the popup or panel on top: the closing question's yes when it asks, else kDismiss, else an
// unseen button over the whole screen that catches a tap beside what is open.
const engine::Json* FindDismiss(const engine::Json& look);

// The first tap of `look` that `wanted` describes, or nullptr.
const engine::Json* FindButton(const engine::Json& look, const Wanted& wanted);
// Taps at the centre of one of the look's taps.
void TapAt(Seat& seat, const engine::Json& tap);
// Finds the button and taps it; fails, saying so, when nothing on the screen is that button.
std::optional<std::string> TapButton(Seat& seat, const Wanted& wanted);

// What a look shows (its scene, screens and taps), for a message about being stuck there.
std::string Sighting(const engine::Json& look);
// Whether `name` is the scene or one of the open screens.
bool Showing(const engine::Json& look, const std::string& name);
// The lobby with nothing over it: its state alone is entered and its buttons can be tapped.
bool IdleLobby(const engine::Json& look);
bool ResultShown(const engine::Json& look);
bool SecondChanceShown(const engine::Json& look);
bool LevelInPlay(const engine::Json& look);
// At a miss's second chance, taps its decline (as a player who keeps their gems and lets the level
// end); whether the offer was on the screen.
bool DeclineSecondChance(Seat& seat, const engine::Json& look);

// Whether a tutorial runs now (the look's `tutorial`).
bool TutorialRunning(const engine::Json& look);
// Where a running tutorial asks for a tap: the control its dialog waits for, else what its hand
// points at (the tap of that object or of one inside it, else the hand's point); none while it asks
// for nothing (it waits for the game).
std::optional<glm::vec2> TutorialTap(const engine::Json& look);
// Follows a running tutorial one look: taps where it asks, or just lets it be. False when no tutorial
// runs, so the caller goes on with its own way.
bool FollowTutorial(Seat& seat, const engine::Json& look);
// Follows the tutorial until none runs; fails after `seconds`.
std::optional<std::string> FinishTutorial(Seat& seat, double seconds = 60);

// Taps its way from wherever the game is (title, popups, panels, a result screen, a level, which it
// plays out) to an idle lobby that stays idle for two seconds; fails when none shows in `seconds`.
// `onLook`, when set, sees each look of the way; `playLevel`, when set, plays out a level met on the
// way in place of PlayLevel (a finished hotel's announcement, for one, opens the next hotel's level).
std::optional<std::string> GoToLobby(Seat& seat, double seconds = 180,
                                     const std::function<void(const engine::Json&)>& onLook = {},
                                     const std::function<std::optional<std::string>()>& playLevel = {});

} // namespace playtest
