#pragma once
// Analytics events: a name and typed parameters, in order. The desktop writes them to the log; the
// recording form keeps them for tests and playtest.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The analytics service's standard event and parameter names.
namespace analytics {
inline constexpr std::string_view kEarnVirtualCurrency = "earn_virtual_currency";
inline constexpr std::string_view kSpendVirtualCurrency = "spend_virtual_currency";
inline constexpr std::string_view kVirtualCurrencyName = "virtual_currency_name";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kItemName = "item_name";
inline constexpr std::string_view kLevelName = "level_name";
inline constexpr std::string_view kAdPlatform = "ad_platform";
inline constexpr std::string_view kAdSource = "ad_source";
inline constexpr std::string_view kAdUnitName = "ad_unit_name";
inline constexpr std::string_view kAdFormat = "ad_format";
inline constexpr std::string_view kCurrency = "currency";
} // namespace analytics

struct AnalyticsParameter {
    std::string name;
    std::variant<int64_t, double, std::string> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    // The parameter's text ("" when it is missing): numbers as written in the log.
    std::string Text(std::string_view parameter) const;
    bool Has(std::string_view parameter) const;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void LogEvent(AnalyticsEvent event) = 0;
};

// Writes each event to the game's log as one line: "analytics: name a=1 b=text".
class LogAnalytics final : public Analytics {
public:
    void LogEvent(AnalyticsEvent event) override;
};

// Keeps every event, for tests and playtest; also writes them to the log when asked.
class RecordingAnalytics final : public Analytics {
public:
    explicit RecordingAnalytics(bool alsoLog = false) : alsoLog_(alsoLog) {}
    void LogEvent(AnalyticsEvent event) override;
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
    bool alsoLog_;
};

// The log line of an event.
std::string DescribeEvent(const AnalyticsEvent& event);

} // namespace platform
