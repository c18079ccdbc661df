#pragma once
// playtest's bot: plays the level on the floor as a good player plays it, from what the screen shows
// alone: the pictures of the requests over guests and rooms, the items on the stations and in the
// hands, the clocks, and the things a tap would reach. It taps at most three times a second, through
// the real hit test, and never reads a tally to decide.
#include "playtest/seat.h"

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace playtest {

// The most taps the bot makes in a second.
inline constexpr double kBotTapsPerSecond = 3;
// On the floor the bot looks once each 1 / kBotTapsPerSecond seconds plus a hesitation of up to this
// many seconds, drawn afresh for each look from the seat's seed: each seed is a slightly different
// player, and none taps faster than kBotTapsPerSecond.
inline constexpr double kBotMostHesitation = 0.15;

// The bot's hesitations: the same seed gives the same ones, in the same order.
class Hesitation {
public:
    explicit Hesitation(uint64_t seed) : state_(seed) {}
    // The next one, in [0, kBotMostHesitation).
    double Next();

private:
    uint64_t state_;
};

// What the screen shows now.
struct ScreenView {
    std::vector<engine::ui::Tappable> taps;
    std::vector<Picture> pictures;

    // The tap target whose name ends with `name` (after a '/'), or nullptr.
    const engine::ui::Tappable* Tap(const std::string& name) const;
    // The tap targets whose last path step starts with `prefix` ("Room" finds Room1..Room4).
    std::vector<const engine::ui::Tappable*> TapsStartingWith(const std::string& prefix) const;
    // World pictures of `sprite` (a whole id, or the start of one when it ends with '*') within the
    // screen rectangle of `tap`, widened upwards by `above` pixels.
    std::vector<const Picture*> PicturesOn(const engine::ui::Tappable& tap, std::string_view sprite,
                                           float above = 0) const;
    // How pressing the wait on the clock over `tap` is: its phase (0 green, 1 yellow, 2 red) plus the
    // part of that phase gone; -1 with no patience clock there.
    float Urgency(const engine::ui::Tappable& tap, float above) const;
    // The items the hands hold, as the hand slots on the screen show them.
    std::vector<std::string> Held() const;
    // A task number shows over some station: the assistant has work queued.
    bool AssistantBusy() const;
};

// Plays the next level: from the title or an idle lobby it taps Play, then the level start panel's
// Play; on the floor it plays until the level's end, declines a second chance, and stops on the
// result screen, untouched. Fails when no level begins within 30 s, or when it doesn't end in time.
// `onLook`, when set, sees each look of the way. With `seconds`, stops after that much of the level's
// play instead, mid-level. With `stopWhen`, stops at the first look it holds for, on the way to the
// level or in it (a tutorial's step has come), and fails when the level ends before.
std::optional<std::string> PlayLevel(Seat& seat, const std::function<void(const engine::Json&)>& onLook = {},
                                     std::optional<double> seconds = std::nullopt,
                                     const std::function<bool(const engine::Json&)>& stopWhen = {});

} // namespace playtest
