#pragma once
// One headless run of the game, driven only as a player could drive it: pointer events at screen
// positions through the real hit test, typed text, leaving and returning.
#include "app/game.h"
#include "app/published_state.h"
#include "engine/core/json.h"
#include "engine/ui/ui_system.h"
#include "playtest/error_tally.h"

#include <glm/glm.hpp>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace playtest {

// The longest a request in flight holds the next frame, in real seconds.
inline constexpr double kRequestHoldSeconds = 2;

class HeadlessRun {
public:
    // `errors` must outlive the run, so that it also hears the game's teardown.
    HeadlessRun(app::GameOptions options, ErrorTally& errors);
    ~HeadlessRun();

    platform::Status Start();
    app::Game& game() { return *game_; }
    // The random seed the game was started with.
    uint64_t seed() const { return seed_; }
    ErrorTally& errors() { return errors_; }
    // The game quit (by itself, or by Quit()); nothing more runs.
    bool quit() const { return quit_; }
    // The last thing the run did to the game was a frame, so the UI stands as that frame laid it out.
    bool justFramed() const { return justFramed_; }

    // Frames in `seconds` of real time at the fixed step.
    long FramesIn(double seconds) const;
    // One frame; first waits while a request is in flight, kRequestHoldSeconds at most for each
    // request. Ends the run if the game asks to quit.
    void Frame();
    // Down at `at`, a frame, Up, a frame.
    void Tap(glm::vec2 at);
    // Down at `from`, moves to `to` over a fifth of a second, Up, a frame.
    void Drag(glm::vec2 from, glm::vec2 to);
    // Text typed into whatever has the keyboard, then a frame.
    void Type(const std::string& text);
    void Background(double seconds);
    // The application's quit: its hooks run.
    void Quit();

    // The tappable thing that `name` (a path, or an ending of one after a '/') names; otherwise why
    // nothing can be tapped by that name.
    std::variant<engine::ui::Tappable, std::string> Find(const std::string& name) const;
    // Whether `name` is the scene, one of the screens, or names something tappable.
    bool Showing(const std::string& name) const;
    // The fields of `state`.
    engine::Json State() const;

private:
    // Requests in flight that no frame has yet waited out.
    std::vector<std::string> RequestsToWaitFor() const;
    void HoldForRequests();
    void Pointer(engine::PointerEvent::Kind kind, glm::vec2 at);
    std::vector<std::string> Screens() const;
    std::vector<engine::ui::Tappable> Tappables() const;
    uint64_t seed_;
    std::unique_ptr<app::Game> game_;
    app::PublishedState published_;
    ErrorTally& errors_;
    std::set<std::string> givenUp_; // requests that held a frame for kRequestHoldSeconds
    bool quit_ = false;
    bool justFramed_ = false;
};

// Whether `path` is `name`, or ends with "/" + `name`.
bool PathEndsWith(const std::string& path, const std::string& name);

} // namespace playtest
