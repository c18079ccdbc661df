#pragma once
// Standard output, kept for answers alone: one JSON object a line, each flushed as it is written.
// Whatever else the process prints (the game's log, libraries) goes to standard error.
#include "engine/core/json.h"

#include <cstdio>
#include <string>

namespace playtest {

class Answers {
public:
    // Takes standard output for the answers and points the process's own at standard error.
    static Answers TakeStandardOutput();
    Answers(Answers&& other) noexcept;
    ~Answers();

    void Write(const engine::Json& line);
    void Ok() { Write({{"ok", true}}); }
    void Fail(const std::string& error) { Write({{"ok", false}, {"error", error}}); }

private:
    explicit Answers(FILE* out) : out_(out) {}
    FILE* out_;
};

} // namespace playtest
