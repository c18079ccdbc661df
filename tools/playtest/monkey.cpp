#include "playtest/monkey.h"

#include "engine/core/log.h"
#include "foundation/save/data_controller.h"
#include "playtest/navigator.h"

#include <algorithm>
#include <fmt/format.h>
#include <random>
#include <set>

namespace playtest {
namespace {

// Play seconds of a screen that neither changes nor offers anything to tap, after which it counts as stuck.
constexpr double kStuckSeconds = 120;
// Play seconds that the way back to the lobby may take at the end (a level under way is played out).
constexpr double kWayBackSeconds = 600;
// Play seconds between two notes in the log of how far the run has come.
constexpr double kNoteSeconds = 300;
// The most problems kept in words; later ones are only counted.
constexpr size_t kMostProblemsKept = 20;

// The seed's numbers, drawn the same way on every machine.
class Dice {
public:
    explicit Dice(uint64_t seed) : engine_(seed) {}
    // In [0, 1).
    double Unit() { return double(engine_() >> 11) * (1.0 / 9007199254740992.0); }
    double Between(double low, double high) { return low + (high - low) * Unit(); }
    // In [0, n).
    size_t Index(size_t n) { return n == 0 ? 0 : size_t(Unit() * double(n)) % n; }
    bool Chance(double p) { return Unit() < p; }

private:
    std::mt19937_64 engine_;
};

// What the monkey does next, with how often it does it (the weights add up to 100).
enum class Move { Tap, TapAnywhere, DoubleTap, Drag, Wait, Leave, JumpForward, JumpBack };
struct Weighted {
    Move move;
    double weight;
};
constexpr Weighted kMoves[] = {
    {Move::Tap, 62}, {Move::TapAnywhere, 8}, {Move::DoubleTap, 8},   {Move::Drag, 8},
    {Move::Wait, 8}, {Move::Leave, 3.5},     {Move::JumpForward, 2}, {Move::JumpBack, 0.5},
};

Move Pick(Dice& dice) {
    double roll = dice.Between(0, 100);
    for (auto& w : kMoves) {
        if (roll < w.weight)
            return w.move;
        roll -= w.weight;
    }
    return Move::Wait;
}

glm::vec2 ScreenSize(const engine::Json& look) {
    const auto screen = look.value("screen", engine::Json::array());
    if (screen.size() == 2)
        return {screen[0].get<float>(), screen[1].get<float>()};
    return {1280, 720};
}

glm::vec2 Anywhere(Dice& dice, glm::vec2 screen) {
    return {float(dice.Between(0, screen.x)), float(dice.Between(0, screen.y))};
}

// A point inside a tap's rectangle, away from its edges, where covers and rounding can't steal it.
glm::vec2 Inside(Dice& dice, const engine::Json& tap) {
    const glm::vec2 centre{tap.value("x", 0.0f), tap.value("y", 0.0f)};
    const glm::vec2 half{tap.value("w", 0.0f) * 0.3f, tap.value("h", 0.0f) * 0.3f};
    return centre + glm::vec2{float(dice.Between(-half.x, half.x)), float(dice.Between(-half.y, half.y))};
}

class Monkey {
public:
    Monkey(Seat& seat, double minutes, uint64_t seed) : seat_(seat), dice_(seed), minutes_(minutes) {}

    engine::Json Run() {
        const double start = seat_.Now();
        const double end = start + minutes_ * 60;
        bool stuck = false;
        std::optional<double> stillSince;
        std::string stillPrint;
        double noted = start;
        while (!seat_.Over() && seat_.Now() < end) {
            const auto kept = seat_.KeptLook(); // kept while the taps below renew the seat's look
            const engine::Json& look = *kept;
            See(look);
            const double now = look.value("time", 0.0);
            if (now - noted >= kNoteSeconds) {
                noted = now;
                engine::LogInfoF("monkey: {:.0f} of {} minutes, {} taps, at {}", (now - start) / 60, minutes_,
                                 taps_, Where(look));
            }
            if (NothingToTap(look)) {
                const std::string print = LookPrint(look);
                if (!stillSince || print != stillPrint) {
                    stillSince = now;
                    stillPrint = print;
                } else if (now - *stillSince >= kStuckSeconds) {
                    Problem(fmt::format("stuck: nothing changed and nothing could be tapped for {} s ({})",
                                        kStuckSeconds, stillPrint));
                    stuck = true;
                    break;
                }
            } else {
                stillSince.reset();
            }
            Act(look);
            seat_.Pass(dice_.Between(0.1, 0.8));
        }
        const double played = seat_.Now() - start;
        if (seat_.Over()) {
            Problem("the game quit during the run");
            stuck = true;
        } else if (!stuck) {
            if (auto failure = GoToLobby(seat_, kWayBackSeconds, [this](const engine::Json& l) { See(l); })) {
                Problem("no way back to the lobby: " + *failure);
                stuck = true;
            }
        }
        engine::Json out = {
            {"taps", taps_},  {"screens", engine::Json(std::vector<std::string>(seen_.begin(), seen_.end()))},
            {"stuck", stuck}, {"minutes", played / 60},
            {"away", away_},  {"problems", problems_}};
        if (problemsDropped_ > 0)
            out["problemsNotListed"] = problemsDropped_;
        return out;
    }

private:
    // Notes the screens of a look, taken just now, and holds the record to what can never happen.
    void See(const engine::Json& look) {
        for (auto& s : ListIn(look, "screens"))
            if (s.is_string())
                seen_.insert(s.get<std::string>());
        for (auto& fault : ImpossibleBalances(seat_.Record()))
            if (!reported_.contains(fault)) {
                reported_.insert(fault);
                Problem(fmt::format("at {:.1f} s ({}): {}", look.value("time", 0.0), Where(look), fault));
            }
    }

    static std::string Where(const engine::Json& look) {
        std::string where = look.value("scene", std::string());
        for (auto& s : ListIn(look, "screens"))
            where += " " + s.get<std::string>();
        return where;
    }

    void Problem(std::string text) {
        if (problems_.size() < kMostProblemsKept)
            problems_.push_back(std::move(text));
        else
            ++problemsDropped_;
    }

    void Act(const engine::Json& look) {
        const auto& taps = ListIn(look, "taps");
        const glm::vec2 screen = ScreenSize(look);
        Move move = Pick(dice_);
        if (taps.empty() && (move == Move::Tap || move == Move::DoubleTap))
            move = Move::TapAnywhere;
        switch (move) {
        case Move::Tap:
            seat_.Tap(Inside(dice_, taps[dice_.Index(taps.size())]));
            ++taps_;
            break;
        case Move::TapAnywhere:
            seat_.Tap(Anywhere(dice_, screen));
            ++taps_;
            break;
        case Move::DoubleTap: {
            const glm::vec2 at = Inside(dice_, taps[dice_.Index(taps.size())]);
            seat_.Tap(at);
            seat_.Tap(at);
            taps_ += 2;
            break;
        }
        case Move::Drag: {
            // From something on the screen (a list, the map, a guest) or anywhere, to anywhere.
            const glm::vec2 from = !taps.empty() && dice_.Chance(0.7)
                                       ? Inside(dice_, taps[dice_.Index(taps.size())])
                                       : Anywhere(dice_, screen);
            seat_.Drag(from, Anywhere(dice_, screen));
            break;
        }
        case Move::Wait: seat_.Pass(dice_.Between(1, 8)); break;
        case Move::Leave:
            // A glance at another app, or a break long enough for hearts and deliveries.
            Away(dice_.Chance(0.6) ? dice_.Between(1, 90) : dice_.Between(600, 4 * 3600));
            break;
        case Move::JumpForward: Away(dice_.Between(6 * 3600, 3 * 86400)); break;
        case Move::JumpBack:
            // The clock set back: by a few minutes, or by days.
            Away(-(dice_.Chance(0.5) ? dice_.Between(60, 3600) : dice_.Between(3600, 2 * 86400)));
            break;
        }
    }

    void Away(double seconds) {
        if (seat_.Background(seconds))
            away_ += seconds;
    }

    Seat& seat_;
    Dice dice_;
    double minutes_;
    long taps_ = 0;
    double away_ = 0;
    std::set<std::string> seen_;
    std::set<std::string> reported_;
    std::vector<std::string> problems_;
    long problemsDropped_ = 0;
};

} // namespace

std::vector<std::string> ImpossibleBalances(const engine::Json& record) {
    std::vector<std::string> faults;
    auto number = [&record](const char* field) -> std::optional<long long> {
        auto it = record.find(field);
        if (it == record.end() || !it->is_number())
            return std::nullopt;
        return it->get<long long>();
    };
    for (const char* balance : {"coin", "gem"})
        if (auto value = number(balance); value && *value < 0)
            faults.push_back(fmt::format("the {} balance is {}", balance, *value));
    if (auto hearts = number("heart"); hearts && *hearts > brellow::DataController::MAX_ENERGY)
        faults.push_back(
            fmt::format("{} hearts, beyond the most of {}", *hearts, brellow::DataController::MAX_ENERGY));
    if (auto hearts = number("heart"); hearts && *hearts < 0)
        faults.push_back(fmt::format("{} hearts", *hearts));
    return faults;
}

bool NothingToTap(const engine::Json& look) {
    auto taps = look.find("taps");
    return taps == look.end() || taps->empty();
}

std::string LookPrint(const engine::Json& look) {
    engine::Json print = {{"scene", look.value("scene", std::string())},
                          {"screens", ListIn(look, "screens")},
                          {"texts", look.value("texts", engine::Json::array())}};
    return print.dump();
}

engine::Json RunMonkey(Seat& seat, double minutes, uint64_t seed) {
    return Monkey(seat, minutes, seed).Run();
}

} // namespace playtest
