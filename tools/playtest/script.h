#pragma once
// Scripts: one command a line, each answered with one JSON line.
#include "playtest/answers.h"
#include "playtest/headless_run.h"

#include <istream>
#include <optional>
#include <string>

namespace playtest {

enum class ScriptEnd {
    Quit,   // `quit`, or the end of the input
    Kill,   // `kill`: the caller exits at once, with no hook run
    Failed, // a command failed in a script read from a file
};

struct ScriptOutcome {
    ScriptEnd end = ScriptEnd::Quit;
    bool held = true; // every command succeeded
};

// Runs the commands of `in` against `run`, answering each on `answers`. A failure ends the
// script when `stopOnFailure`; otherwise the run goes on.
ScriptOutcome RunScript(HeadlessRun& run, std::istream& in, bool stopOnFailure, Answers& answers);

// The line without its comment: a '#' that starts the line or follows a space, outside double quotes.
std::string WithoutComment(const std::string& line);

// Whether `actual` `op` `expected` holds; otherwise why not. `op` is ==, !=, <, <=, >, >= or has.
std::optional<std::string> Compare(const engine::Json& actual, const std::string& op,
                                   const engine::Json& expected);

} // namespace playtest
