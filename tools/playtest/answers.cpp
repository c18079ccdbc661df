/*
 * Answers go through a duplicate of standard output, made before descriptor 1 is redirected.
 */
#include "playtest/answers.h"

#include <unistd.h>
#include <utility>

namespace playtest {

Answers Answers::TakeStandardOutput() {
    // Text already buffered must leave before the descriptor underneath it changes.
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    FILE* out = kept >= 0 ? fdopen(kept, "w") : nullptr;
    return Answers(out ? out : stderr);
}

// The source is left null, so only one destructor closes the stream.
Answers::Answers(Answers&& other) noexcept : out_(std::exchange(other.out_, nullptr)) {}

Answers::~Answers() {
    if (out_ && out_ != stderr)
        std::fclose(out_);
}

void Answers::Write(const engine::Json& line) {
    // Invalid UTF-8 is replaced; the default handler would throw.
    const std::string text = line.dump(-1, ' ', false, engine::Json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

} // namespace playtest
