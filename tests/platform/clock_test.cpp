/*
 * Checks the parsing of local time text and the readings of the wall and monotonic clocks. The
 * parser's results are seconds counted from 2000-01-01T00:00:00, so earlier times are negative.
 * The wall clock test changes the process's time zone and must put it back before it ends.
 */
#include "engine/core/clock.h"
#include "platform/clock.h"

#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Clock, ReadsLocalTimeTextAsTheCalendarCountsIt) {
    struct Case {
        const char* text;
        double seconds; // NAN: refused
    };
    const Case cases[] = {
        {"2000-01-01T00:00:00", 0},
        {"2000-01-02T00:00:01", 86401},
        {"2026-03-02T10:00:00", engine::Calendar::SecondsOf({2026, 3, 2, 10, 0, 0})},
        {"2024-02-29T23:59:59", engine::Calendar::SecondsOf({2024, 2, 29, 23, 59, 59})},
        {"1999-12-31T23:59:59", -1},
        {"2025-02-29T10:00:00", NAN},
        {"2026-04-31T10:00:00", NAN},
        {"2026-13-01T10:00:00", NAN},
        {"2026-03-02T24:00:00", NAN},
        {"2026-03-02T10:60:00", NAN},
        {"2026-03-02 10:00:00", NAN},
        {"2026-3-2T10:00:00", NAN},
        {"2026-03-02T10:00", NAN},
        {"2026-03-02T10:00:00Z", NAN},
        {"2026-+3-02T10:00:00", NAN},
        {"", NAN},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseLocalTime(c.text);
        // NAN equals nothing, itself included, so refused texts need a branch of their own; below,
        // value_or(NAN) makes a wrongly refused text fail.
        if (std::isnan(c.seconds))
            EXPECT_FALSE(parsed) << c.text;
        else
            EXPECT_EQ(parsed.value_or(NAN), c.seconds) << c.text;
    }
}

// The wall clock is read in the local time zone: east of Greenwich it runs ahead of UTC.
TEST(Clock, TheWallClockIsLocalTime) {
    const char* saved = getenv("TZ");
    // Copied because setenv may invalidate the text getenv points to.
    const std::string savedTz = saved ? saved : "";
    constexpr double kUnixAt2000 = 946684800;
    // POSIX zone strings count westward, so "JST-9" is nine hours ahead of UTC: 32400 seconds are
    // added.
    for (auto [zone, offset] : {std::pair{"UTC0", 0.0}, std::pair{"JST-9", 9 * 3600.0}}) {
        setenv("TZ", zone, 1);
        tzset();
        const double expected = static_cast<double>(time(nullptr)) - kUnixAt2000 + offset;
        // The tolerance covers the fraction time() drops and the moment between the two readings.
        EXPECT_NEAR(LocalSecondsSince2000(), expected, 2.0) << zone;
    }
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    const double a = MonotonicSeconds();
    const double b = MonotonicSeconds();
    EXPECT_GE(b, a);
}

} // namespace
