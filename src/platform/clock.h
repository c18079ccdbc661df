#pragma once
// The machine's clocks. Only the platform reads them; the engine is handed what it needs.
#include <optional>
#include <string_view>

namespace platform {

// Seconds on a clock that only moves forward (not the wall clock); only differences mean anything.
double MonotonicSeconds();

// The local wall clock now: seconds since 2000-01-01 00:00 local time, as the engine's Calendar takes it.
double LocalSecondsSince2000();

// A local time written "2026-03-02T10:00:00" as seconds since 2000-01-01 00:00; none if malformed.
std::optional<double> ParseLocalTime(std::string_view text);

} // namespace platform
