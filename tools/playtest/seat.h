#pragma once
// The game as whoever drives it sits before it: a look at the screen and the published state, taps,
// time going by, and leaving and coming back. The bot, the way to the lobby and the campaign play
// through a seat, so that they drive a headless run and a real window alike.
#include "app/screen_report.h"
#include "engine/core/json.h"
#include "playtest/headless_run.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace playtest {

// A picture drawn now: its sprite, its centre on the screen, and the object that draws it.
using Picture = app::ScreenPicture;

// The `pictures` of a look at the screen.
std::vector<Picture> PicturesIn(const engine::Json& look);

// The `taps` of a look: name, centre and size.
std::vector<engine::ui::Tappable> TapsIn(const engine::Json& look);

// The list `key` of a look, or of a part of one, where it lies: an empty array when there is none.
const engine::Json& ListIn(const engine::Json& part, std::string_view key);

class Seat {
public:
    // `seed`: the run's random seed (1 where the seat can't know it).
    explicit Seat(uint64_t seed = 1) : seed_(seed) {}
    virtual ~Seat() = default;
    // What the screen shows and the published state now (app::ScreenReport, without analytics; a
    // headless seat's also without the services' parts).
    virtual const engine::Json& Look() = 0;
    // The same look, kept for as long as the caller holds it, while taps and time renew the seat's.
    virtual std::shared_ptr<const engine::Json> KeptLook() {
        return std::make_shared<const engine::Json>(Look());
    }
    // The taps of `look`, a look this seat gave.
    virtual std::vector<engine::ui::Tappable> TapsOf(const engine::Json& look) { return TapsIn(look); }
    // The pictures drawn now; the look's own by default.
    virtual std::vector<Picture> Pictures() { return PicturesIn(Look()); }
    // The player's record now (the report's `record`); the look's own by default.
    virtual const engine::Json& Record();
    virtual void Tap(glm::vec2 at) = 0;
    // A swipe from `from` to `to`, as a finger moves in a fifth of a second.
    virtual void Drag(glm::vec2 from, glm::vec2 to) = 0;
    // Lets `seconds` of real time go by.
    virtual void Pass(double seconds) = 0;
    // Leaves the game, moves the calendar by `seconds` and comes back; false where that can't be done.
    virtual bool Background(double seconds) = 0;
    // The game has quit or can no longer be reached.
    virtual bool Over() = 0;
    // Real seconds since the game started: the look's `time`.
    virtual double Now() { return Look().value("time", 0.0); }
    // The run's random seed. The game's dice follow it, and so does how quickly the bot reacts: the
    // same level is played by a slightly different player on each seed.
    uint64_t Seed() const { return seed_; }

private:
    uint64_t seed_;
};

// A seat at a headless run: a look is taken afresh after anything that runs the game. Its look leaves
// the pictures, the record and the services' parts out: the pictures and the record are read as they
// are, only when asked for, and the pictures at each ask, so that a caller reads them once a look.
// The taps of its latest look are kept as that look lists them, to be read without its JSON.
class HeadlessSeat : public Seat {
public:
    explicit HeadlessSeat(HeadlessRun& run) : Seat(run.seed()), run_(run) {}
    const engine::Json& Look() override;
    std::shared_ptr<const engine::Json> KeptLook() override;
    std::vector<engine::ui::Tappable> TapsOf(const engine::Json& look) override;
    std::vector<Picture> Pictures() override;
    const engine::Json& Record() override;
    void Tap(glm::vec2 at) override;
    void Drag(glm::vec2 from, glm::vec2 to) override;
    void Pass(double seconds) override;
    bool Background(double seconds) override;
    bool Over() override { return run_.quit(); }
    // Read from the engine, so that no look is taken only for the time.
    double Now() override;
    HeadlessRun& run() { return run_; }
    // Takes the next look afresh: the run went on without the seat.
    void Forget();

private:
    HeadlessRun& run_;
    std::shared_ptr<const engine::Json> look_;
    std::vector<engine::ui::Tappable> taps_; // the look's
    std::optional<engine::Json> record_;
};

} // namespace playtest
