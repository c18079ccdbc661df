/*
 * Reads the system's monotonic and wall clocks and parses local times of one fixed form. The wall
 * clock and the parser both convert through Calendar::SecondsOf, so their results can be compared
 * with each other, but not with MonotonicSeconds.
 */
#include "platform/clock.h"

#include "engine/core/clock.h"

#include <charconv>
#include <ctime>

namespace platform {

double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

double LocalSecondsSince2000() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    // localtime_r fills the caller's struct, where localtime would use a shared buffer.
    localtime_r(&now.tv_sec, &local);
    engine::LocalDate date;
    // tm counts years from 1900 and months from 0, so March 2026 arrives as 126 and 2.
    date.year = local.tm_year + 1900;
    date.month = local.tm_mon + 1;
    date.day = local.tm_mday;
    date.hour = local.tm_hour;
    date.minute = local.tm_min;
    // A leap second (tm_sec 60) counts as the last second of its minute.
    date.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return engine::Calendar::SecondsOf(date) + now.tv_nsec * 1e-9;
}

std::optional<double> ParseLocalTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS, each field a fixed number of digits.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    auto field = [&](size_t at, size_t length, int& out) {
        const char* first = text.data() + at;
        auto [end, ec] = std::from_chars(first, first + length, out);
        // from_chars stops at the first non-digit, so "1x" fails the end test. It also accepts a
        // leading minus, which has to be refused separately or "-5" would pass as a field.
        return ec == std::errc() && end == first + length && *first != '-' && *first != '+';
    };
    engine::LocalDate d;
    if (!field(0, 4, d.year) || !field(5, 2, d.month) || !field(8, 2, d.day) || !field(11, 2, d.hour) ||
        !field(14, 2, d.minute) || !field(17, 2, d.second))
        return std::nullopt;
    static constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. February allows 29 here; the leap year
    // test below then refuses 2026-02-29 and lets 2028-02-29 through.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > kMonthDays[d.month - 1] || d.hour > 23 ||
        d.minute > 59 || d.second > 59)
        return std::nullopt;
    if (d.month == 2 && d.day == 29 && !engine::Calendar::IsLeapYear(d.year))
        return std::nullopt;
    return engine::Calendar::SecondsOf(d);
}

} // namespace platform
