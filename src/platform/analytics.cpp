/*
 * Turns an event into text for both sinks and for lookups. ValueText is the one place values are
 * formatted, so Text returns what the log line shows.
 */
#include "platform/analytics.h"

#include "engine/core/log.h"

#include <fmt/format.h>

namespace platform {
namespace {
std::string ValueText(const AnalyticsParameter& p) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return fmt::format("{}", v);
        },
        p.value);
}
} // namespace

// The first parameter of that name wins, though DescribeEvent prints duplicates too. An empty
// result can also be an empty value; Has tells the two apart.
std::string AnalyticsEvent::Text(std::string_view parameter) const {
    for (auto& p : parameters)
        if (p.name == parameter)
            return ValueText(p);
    return {};
}

bool AnalyticsEvent::Has(std::string_view parameter) const {
    for (auto& p : parameters)
        if (p.name == parameter)
            return true;
    return false;
}

std::string DescribeEvent(const AnalyticsEvent& event) {
    std::string line = "analytics: " + event.name;
    for (auto& p : event.parameters)
        line += fmt::format(" {}={}", p.name, ValueText(p));
    return line;
}

void LogAnalytics::LogEvent(AnalyticsEvent event) {
    engine::LogInfo(DescribeEvent(event));
}

void RecordingAnalytics::LogEvent(AnalyticsEvent event) {
    // Logging comes first because the push below moves the event's contents away.
    if (alsoLog_)
        engine::LogInfo(DescribeEvent(event));
    events_.push_back(std::move(event));
}

} // namespace platform
