#pragma once
#include <fmt/format.h>
#include <functional>
#include <stdexcept>
#include <string>

namespace engine {

// Logging goes through one place so that tests and playtests can count errors nobody expected.
enum class LogLevel { Debug, Info, Warning, Error };

void Log(LogLevel level, const std::string& message);
inline void LogInfo(const std::string& m) {
    Log(LogLevel::Info, m);
}
inline void LogWarning(const std::string& m) {
    Log(LogLevel::Warning, m);
}
inline void LogError(const std::string& m) {
    Log(LogLevel::Error, m);
}

template <class... A>
void LogInfoF(fmt::format_string<A...> f, A&&... a) {
    LogInfo(fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogWarningF(fmt::format_string<A...> f, A&&... a) {
    LogWarning(fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogErrorF(fmt::format_string<A...> f, A&&... a) {
    LogError(fmt::format(f, std::forward<A>(a)...));
}

// Errors that a test or script said to expect (any error whose text contains one of these) are not
// counted as unexpected.
void AllowError(const std::string& fragment);
int UnexpectedErrorCount();
void ResetErrorCounts();
// Receives every line logged (after counting); playtest and tests hook in here.
void SetLogSink(std::function<void(LogLevel, const std::string&)> sink);

// Thrown for a failure inside a hook, handler or routine; the engine catches it, logs it with the
// object's path and ends only that piece of work.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace engine
