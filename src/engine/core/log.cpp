/*
 * Sends each message to spdlog and then to an optional sink, counting the errors that match no
 * allowed fragment.
 */
#include "engine/core/log.h"

#include <spdlog/spdlog.h>
#include <vector>

namespace engine {
namespace {
struct LogState {
    std::vector<std::string> allowed;
    int unexpected = 0;
    std::function<void(LogLevel, const std::string&)> sink;
};
// Built on first use, so logging from another file's static initialiser works.
LogState& State() {
    static LogState s;
    return s;
}
} // namespace

void Log(LogLevel level, const std::string& message) {
    auto& s = State();
    if (level == LogLevel::Error) {
        bool allowed = false;
        // A case-sensitive substring match; an allowed error skips only the count and is still
        // logged.
        for (auto& a : s.allowed)
            if (message.find(a) != std::string::npos)
                allowed = true;
        if (!allowed)
            ++s.unexpected;
    }
    switch (level) {
    case LogLevel::Debug: spdlog::debug("{}", message); break;
    case LogLevel::Info: spdlog::info("{}", message); break;
    case LogLevel::Warning: spdlog::warn("{}", message); break;
    case LogLevel::Error: spdlog::error("{}", message); break;
    }
    // An empty std::function would throw if called.
    if (s.sink)
        s.sink(level, message);
}

// Not retroactive: errors already counted stay counted.
void AllowError(const std::string& fragment) {
    State().allowed.push_back(fragment);
}
int UnexpectedErrorCount() {
    return State().unexpected;
}
// Drops the allowed fragments too, but keeps the sink.
void ResetErrorCounts() {
    State().unexpected = 0;
    State().allowed.clear();
}
void SetLogSink(std::function<void(LogLevel, const std::string&)> sink) {
    State().sink = std::move(sink);
}

} // namespace engine
