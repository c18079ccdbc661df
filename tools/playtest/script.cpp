/*
 * Runs a script of one-line commands against a headless game and writes one answer for each line
 * that isn't blank or a comment. RunScript cleans the lines and hands them to one Runner, which
 * splits off the first word and picks the command by it; those that need a running game are looked
 * up in a table and refused once it has quit. A command returns nothing when it held, else the
 * reason, and Run turns that reason, or an exception, into the failed answer. Conditions on the
 * game's state go through Compare.
 */
#include "playtest/script.h"

#include "engine/core/log.h"

#include "playtest/bot.h"
#include "playtest/navigator.h"
#include "playtest/seat.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace playtest {
namespace {

// How long `until` waits when the script doesn't say.
constexpr double kUntilSeconds = 30;

// A command's answer: none when it held, else why not.
using Failure = std::optional<std::string>;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone gives an empty string, which RunScript skips as a blank line.
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The first word of `s`, and the rest of it trimmed.
std::pair<std::string, std::string> SplitWord(const std::string& s) {
    // Expects `s` without leading blanks, else the first word comes out empty. "tap  Play Now"
    // gives "tap" and "Play Now": blanks inside the rest are kept, so names may hold them.
    const auto end = s.find_first_of(" \t");
    if (end == std::string::npos)
        return {s, {}};
    return {s.substr(0, end), Trim(s.substr(end))};
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The whole text must be a finite number: "1e3" gives 1000, while "3s", "inf" and "nan" give none.
// That lets callers tell a number from a name.
std::optional<double> Number(const std::string& s) {
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Reads `count` numbers from `args`, all of them.
std::optional<std::vector<double>> Numbers(const std::string& args, size_t count) {
    auto words = Words(args);
    if (words.size() != count)
        return std::nullopt;
    std::vector<double> out;
    for (auto& w : words) {
        auto v = Number(w);
        if (!v)
            return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// Prints on one line. The replace handler puts a substitute character for invalid UTF-8, where the
// default one would throw and lose the message.
std::string Quoted(const engine::Json& j) {
    return j.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

// Whether `actual` is `expected`, where an object matches any object holding at least its fields.
bool Matches(const engine::Json& actual, const engine::Json& expected) {
    // Fields are matched recursively, so {"a":{"b":1}} matches {"a":{"b":1,"c":2}}, and {} matches
    // any object. Arrays fall to the plain comparison below: an object inside a nested array must
    // be equal in full.
    if (actual.is_object() && expected.is_object()) {
        for (auto& [key, value] : expected.items()) {
            auto it = actual.find(key);
            if (it == actual.end() || !Matches(*it, value))
                return false;
        }
        return true;
    }
    return actual == expected;
}

// Carries out the commands of one script. It keeps references to the run and the answers, which
// must outlive it. The seat and the step picture fields last from line to line, so pictures go on
// counting across several `play` and `lobby` commands.
class Runner {
    static constexpr double kStepAppears = 0.45; // real seconds
    std::string stepsDir_, stepKey_;
    int stepShots_ = 0;

public:
    Runner(HeadlessRun& run, Answers& answers) : run_(run), seat_(run), answers_(answers) {}

    // Runs one line; sets `end` for quit and kill. Returns whether it held.
    bool Run(const std::string& line, std::optional<ScriptEnd>& end) {
        auto [command, args] = SplitWord(line);
        Failure failure;
        // A malformed pointer in `expect`, for one, throws. Caught here, it fails its own line and
        // the script can go on.
        try {
            if (command == "quit" || command == "kill") {
                if (!args.empty())
                    failure = command + " takes nothing";
                else {
                    // Only `quit` asks the game to quit; `kill` just sets the end, and RunScript
                    // then returns without calling Quit.
                    if (command == "quit")
                        run_.Quit();
                    end = command == "quit" ? ScriptEnd::Quit : ScriptEnd::Kill;
                }
            } else if (command == "state") {
                if (!args.empty())
                    failure = "state takes nothing";
                else {
                    // The state's fields are merged beside "ok" at the top level. This answer is
                    // the line's only one, so the branch returns before the common ending writes
                    // another.
                    engine::Json answer = {{"ok", true}};
                    answer.update(run_.State());
                    answers_.Write(answer);
                    return true;
                }
            } else if (command == "expect") {
                failure = Expect(args);
            } else if (command == "allow") {
                if (args.empty())
                    failure = "allow takes the text of the errors to expect";
                else
                    run_.errors().Allow(args);
            } else if (auto it = Stepping().find(command); it != Stepping().end()) {
                // The quit check comes first, so no command in the table starts on a game that has
                // already quit.
                failure = run_.quit() ? Failure("the game has quit") : (this->*(it->second))(args);
            } else {
                failure = "unknown command \"" + command + "\"";
            }
        } catch (const std::exception& e) {
            failure = command + ": " + e.what();
        }
        if (failure)
            answers_.Fail(*failure);
        else
            answers_.Ok();
        return !failure;
    }

private:
    using Command = Failure (Runner::*)(const std::string&);
    // The commands that run the game, and so need it running.
    static const std::map<std::string, Command>& Stepping() {
        static const std::map<std::string, Command> commands = {
            {"wait", &Runner::Wait},   {"until", &Runner::Until}, {"tap", &Runner::Tap},
            {"drag", &Runner::Drag},   {"type", &Runner::Type},   {"background", &Runner::Background},
            {"shot", &Runner::Shot},   {"play", &Runner::Play},   {"lobby", &Runner::Lobby},
            {"steps", &Runner::Steps},
        };
        return commands;
    }

    Failure Wait(const std::string& args) {
        auto s = Numbers(args, 1);
        if (!s || (*s)[0] < 0)
            return "wait takes seconds, 0 or more";
        // A game that quits midway ends the wait early, and the command still holds.
        for (long i = run_.FramesIn((*s)[0]); i > 0 && !run_.quit(); --i)
            run_.Frame();
        return {};
    }

    Failure Until(const std::string& args) {
        std::string name = args;
        double seconds = kUntilSeconds;
        auto words = Words(args);
        // The last word is taken as seconds only when another word stands before it: "until Level
        // 5" waits up to 5 s for "Level", while "until 5" waits for something named "5".
        if (words.size() > 1) {
            if (auto s = Number(words.back())) {
                seconds = *s;
                name = Trim(args.substr(0, args.find_last_of(" \t")));
            }
        }
        if (name.empty() || seconds < 0)
            return "until takes a name and, optionally, seconds";
        // The name is checked before each frame and once more after the last, so with 0 seconds it
        // holds if the name already shows.
        for (long i = run_.FramesIn(seconds); !run_.Showing(name); --i) {
            if (i <= 0)
                return fmt::format("{} did not appear within {} s", name, seconds);
            if (run_.quit())
                return fmt::format("the game quit before {} appeared", name);
            run_.Frame();
        }
        return {};
    }

    Failure Tap(const std::string& args) {
        // Coordinates are tried first, so two numbers are always a point. Any other count is a
        // name: "tap 10 20 30" looks for something called "10 20 30".
        if (auto xy = Numbers(args, 2)) {
            run_.Tap({float((*xy)[0]), float((*xy)[1])});
            return {};
        }
        if (args.empty())
            return "tap takes a name, or X Y";
        auto found = run_.Find(args);
        // Find gives either the thing to tap or the text of why there is none, which becomes the
        // command's failure.
        if (auto* why = std::get_if<std::string>(&found))
            return *why;
        run_.Tap(std::get<engine::ui::Tappable>(found).center);
        return {};
    }

    Failure Drag(const std::string& args) {
        auto v = Numbers(args, 4);
        if (!v)
            return "drag takes X1 Y1 X2 Y2";
        run_.Drag({float((*v)[0]), float((*v)[1])}, {float((*v)[2]), float((*v)[3])});
        return {};
    }

    Failure Type(const std::string& args) {
        if (args.empty())
            return "type takes the text to type";
        run_.Type(args);
        return {};
    }

    Failure Background(const std::string& args) {
        auto s = Numbers(args, 1);
        if (!s)
            return "background takes seconds (may be negative)";
        // Unlike `wait`, this takes a negative number and passes it on as it is.
        run_.Background((*s)[0]);
        return {};
    }

    Failure Play(const std::string& args) {
        seat_.Forget();
        if (args.empty())
            return PlayLevel(seat_, StepShots());
        // `play until NAME`: as far as NAME shows (a tutorial's step, a screen, a tap), mid-way.
        if (auto [word, name] = SplitWord(args); word == "until") {
            if (name.empty())
                return "play until takes a name";
            // The last argument ignores the look it gets and asks the run, so a name counts as
            // showing by the same test as in `until`. The level's seconds are left unset.
            auto failure = PlayLevel(seat_, StepShots(), std::nullopt,
                                     [this, name](const engine::Json&) { return run_.Showing(name); });
            if (failure)
                return fmt::format("{} did not show: {}", name, *failure);
            return {};
        }
        auto s = Numbers(args, 1);
        if (!s || (*s)[0] < 0)
            return "play takes nothing, the seconds of the level to play, or until NAME";
        return PlayLevel(seat_, StepShots(), (*s)[0]);
    }

    Failure Lobby(const std::string& args) {
        if (!args.empty())
            return "lobby takes nothing";
        seat_.Forget();
        return GoToLobby(seat_, 180, StepShots());
    }

    // `steps DIR`: from now on `play` and `lobby` write a picture of each tutorial step they meet,
    // numbered in order, a moment after it shows.
    Failure Steps(const std::string& args) {
        if (args.empty())
            return "steps takes a folder";
        std::error_code ec;
        // A folder that already exists is no error. stepsDir_ is set only after this succeeds, so
        // a failed `steps` leaves the earlier folder in use.
        std::filesystem::create_directories(args, ec);
        if (ec)
            return "steps: " + ec.message();
        stepsDir_ = args;
        return {};
    }

    // Makes the callback that PlayLevel and GoToLobby get for their looks, or an empty one while
    // no folder is set. It captures this Runner, so it must not outlive it.
    std::function<void(const engine::Json&)> StepShots() {
        if (stepsDir_.empty())
            return {};
        return [this](const engine::Json& look) {
            const auto t = look.value("tutorial", engine::Json::object());
            std::string key;
            // A step of a scene's tutorial, and any tip of its own over it (a dialog outside it).
            if (t.value("running", false)) {
                // The key tells one step from the next. With holder "Guide" and step "2" it starts
                // as "Guide_2"; without a holder it is made of the taps alone.
                const std::string holder = t.value("holder", "");
                if (!holder.empty())
                    key = holder + "_" + t.value("step", "");
                // A tap whose path lacks "/Guide/" adds the first part of its path: "Tip/Ok" turns
                // "Guide_2" into "Guide_2_Tip", so a tip that opens over a step counts as a new
                // picture. "Canvas/Guide/Next" adds nothing.
                for (auto& tap : ListIn(t, "taps"))
                    if (const auto path = tap.get<std::string>();
                        holder.empty() || path.find("/" + holder + "/") == std::string::npos)
                        key += "_" + path.substr(0, path.find('/'));
            }
            // Many looks in a row may show the same step; only a change of key goes on to a
            // picture.
            if (key == stepKey_)
                return;
            // An empty key is stored too, so a step that comes back after a look without a
            // tutorial is pictured again.
            stepKey_ = key;
            if (key.empty())
                return;
            // A moment for the step to appear and its hand to find its target, as a player looks.
            for (long i = run_.FramesIn(kStepAppears); i > 0 && !run_.quit(); --i)
                run_.Frame();
            // Characters other than letters and digits become underscores, so a slash in a name
            // can't point into another folder. The third picture, with key "Guide_Step 2", is
            // named "03_Guide_Step_2.png".
            std::string name = key;
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c)))
                    c = '_';
            const auto file = fmt::format("{}/{:02}_{}.png", stepsDir_, ++stepShots_, name);
            // A picture that can't be written is only logged: the level or the way to the lobby
            // goes on, and its number stays used.
            if (auto written = run_.game().Screenshot(file); !written)
                engine::LogWarningF("steps: {}", written.error());
        };
    }

    Failure Shot(const std::string& args) {
        if (args.empty())
            return "shot takes a file name";
        auto written = run_.game().Screenshot(args);
        if (!written)
            return written.error();
        return {};
    }

    Failure Expect(const std::string& args) {
        // Two splits leave all the remaining text as JSON, so the expected value may hold blanks,
        // as in `expect /items has {"id": 3}`. The pointer itself ends at the first blank.
        auto [pointerText, rest] = SplitWord(args);
        auto [op, expectedText] = SplitWord(rest);
        if (pointerText.empty() || op.empty() || expectedText.empty())
            return "expect takes POINTER OP JSON";
        // A pointer that isn't empty must begin with a slash; "coins" in place of "/coins" throws
        // here, and Run reports it.
        const engine::Json::json_pointer pointer(pointerText);
        engine::Json expected;
        try {
            expected = engine::Json::parse(expectedText);
        } catch (const engine::Json::parse_error&) {
            return "expect: " + expectedText + " is not JSON";
        }
        const engine::Json state = run_.State();
        // A missing place fails whatever the operator, so even `!=` and `lacks` need the pointer
        // to exist.
        if (!state.contains(pointer))
            return "the state has no " + pointerText;
        if (auto why = Compare(state.at(pointer), op, expected))
            return pointerText + " " + *why;
        return {};
    }

    HeadlessRun& run_;
    HeadlessSeat seat_;
    Answers& answers_;
};

} // namespace

// Cuts the line at a # that starts it or follows a blank, outside double quotes. "tap Row#2" stays
// whole, and so does the text "a # b" in quotes. Inside quotes a backslash skips the next
// character, so an escaped quote doesn't end the string; after a quote left open, nothing more is
// cut.
std::string WithoutComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

// Returns nothing when the comparison holds, else a phrase that starts with a verb, such as "is 3,
// not > 5", for Expect to put after the pointer.
std::optional<std::string> Compare(const engine::Json& actual, const std::string& op,
                                   const engine::Json& expected) {
    auto fails = [&] { return "is " + Quoted(actual) + ", not " + op + " " + Quoted(expected); };
    // Equality is strict about fields, unlike `has`: an object with one field more than expected
    // isn't equal.
    if (op == "==")
        return actual == expected ? std::nullopt : std::optional(fails());
    if (op == "!=")
        return actual != expected ? std::nullopt : std::optional(fails());
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        // The JSON library also orders values of different types, by type, so without this check 5
        // < "a" would hold instead of being refused.
        const bool numbers = actual.is_number() && expected.is_number();
        const bool strings = actual.is_string() && expected.is_string();
        if (!numbers && !strings)
            return "is " + Quoted(actual) + ", which cannot be compared with " + Quoted(expected);
        const bool holds = op == "<"    ? actual < expected
                           : op == "<=" ? actual <= expected
                           : op == ">"  ? actual > expected
                                        : actual >= expected;
        return holds ? std::nullopt : std::optional(fails());
    }
    // The type is checked before the answer of `has` is turned round; otherwise a number, for
    // which `has` always fails, would lack everything.
    if (op == "lacks") {
        if (!actual.is_array() && !actual.is_object() && !actual.is_string())
            return "is " + Quoted(actual) + ", which holds nothing";
        return Compare(actual, "has", expected)
                   ? std::nullopt
                   : std::optional("is " + Quoted(actual) + ", which has " + Quoted(expected));
    }
    if (op == "has") {
        bool holds = false;
        // An array has a value when one of its elements matches it, so [{"id":3,"n":1}] has
        // {"id":3}.
        if (actual.is_array()) {
            for (auto& element : actual)
                holds = holds || Matches(element, expected);
        } else if (actual.is_object()) {
            // A string asks an object for a key of that name, whatever its value; an object asks
            // for fields with matching values. {"a":1} has "a" and has {"a":1}, but not {"a":2}.
            holds = expected.is_string() ? actual.contains(expected.get<std::string>())
                                         : Matches(actual, expected);
        } else if (actual.is_string() && expected.is_string()) {
            // Between two strings `has` looks for a part, and case counts.
            holds = actual.get<std::string>().find(expected.get<std::string>()) != std::string::npos;
        } else {
            return "is " + Quoted(actual) + ", which holds nothing";
        }
        return holds ? std::nullopt : std::optional(fails());
    }
    return "cannot be compared by \"" + op + "\"; use ==, !=, <, <=, >, >=, has or lacks";
}

ScriptOutcome RunScript(HeadlessRun& run, std::istream& in, bool stopOnFailure, Answers& answers) {
    Runner runner(run, answers);
    ScriptOutcome outcome;
    for (std::string line; std::getline(in, line);) {
        // The comment goes first, then the blanks it leaves at the end. Trim also drops the
        // carriage return of a line with Windows endings.
        line = Trim(WithoutComment(line));
        if (line.empty())
            continue;
        std::optional<ScriptEnd> end;
        if (!runner.Run(line, end)) {
            // Once a line has failed, held stays false to the end, even if the script goes on and
            // later lines hold.
            outcome.held = false;
            if (stopOnFailure) {
                outcome.end = ScriptEnd::Failed;
                return outcome;
            }
        }
        if (end) {
            outcome.end = *end;
            return outcome;
        }
    }
    // Input that runs out quits the game as `quit` does, while outcome.end keeps its initial
    // value. After a stop on failure, Quit isn't called here.
    run.Quit();
    return outcome;
}

} // namespace playtest
