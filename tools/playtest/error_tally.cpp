/*
 * Records logged errors, marking those that raised the engine's unexpected count, and subtracts
 * the ones a later allow matches.
 */
#include "playtest/error_tally.h"

#include "engine/core/log.h"

namespace playtest {

ErrorTally::ErrorTally() {
    engine::ResetErrorCounts();
    engine::SetLogSink([this](engine::LogLevel level, const std::string& text) {
        if (level != engine::LogLevel::Error)
            return;
        const int now = engine::UnexpectedErrorCount();
        // With counted_ at 2, a count of 3 marks this error unexpected; still 2 leaves it
        // unmarked.
        errors_.push_back({text, now > counted_});
        counted_ = now;
    });
}

ErrorTally::~ErrorTally() {
    // The sink holds this, so it must go before the tally does.
    engine::SetLogSink({});
}

void ErrorTally::Allow(const std::string& text) {
    engine::AllowError(text);
    for (auto& e : errors_)
        if (e.counted && !e.forgiven && e.text.find(text) != std::string::npos) {
            // Keeps a second matching allow from subtracting the same error twice.
            e.forgiven = true;
            ++forgiven_;
        }
}

int ErrorTally::Unexpected() const {
    return engine::UnexpectedErrorCount() - forgiven_;
}

std::vector<std::string> ErrorTally::UnexpectedTexts() const {
    std::vector<std::string> out;
    for (auto& e : errors_)
        if (e.counted && !e.forgiven)
            out.push_back(e.text);
    return out;
}

} // namespace playtest
