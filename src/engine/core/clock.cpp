/*
 * Converts between seconds since 2000 and calendar dates, and produces the seeded random numbers.
 * Dates pass through a whole day count, so leap years are handled in one place; all random draws
 * come from NextU32.
 */
#include "engine/core/clock.h"

#include <cmath>

namespace engine {
namespace {
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so the leap day falls at the end of one.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // January 1 counts as month 10: (153 * 10 + 2) / 5 = 306 days after March 1.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
const int64_t kEpoch2000 = DaysFromCivil(2000, 1, 1);
} // namespace

bool Calendar::IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

LocalDate Calendar::DateOf(double seconds) {
    // Floor, not a cast, keeps times before 2000 right: -1 gives day -1 and rest 86399, which is
    // 23:59:59.
    const double whole = std::floor(seconds);
    int64_t days = static_cast<int64_t>(std::floor(whole / 86400.0));
    int64_t rest = static_cast<int64_t>(whole) - days * 86400;
    LocalDate d;
    CivilFromDays(days + kEpoch2000, d.year, d.month, d.day);
    d.hour = static_cast<int>(rest / 3600);
    d.minute = static_cast<int>(rest / 60 % 60);
    d.second = static_cast<int>(rest % 60);
    d.dayOfYear = kDaysBefore[d.month - 1] + d.day + (d.month > 2 && IsLeapYear(d.year) ? 1 : 0);
    // Day 0 gives 6, a Saturday; day -1 gives 12 % 7 = 5. The added 7 offsets the negative
    // remainder.
    d.dayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7);
    return d;
}

double Calendar::SecondsOf(const LocalDate& d) {
    const int64_t days =
        DaysFromCivil(d.year, static_cast<unsigned>(d.month), static_cast<unsigned>(d.day)) - kEpoch2000;
    return static_cast<double>(days) * 86400.0 + d.hour * 3600.0 + d.minute * 60.0 + d.second;
}

// xoroshiro128+ seeded through splitmix64.
void Random::Seed(uint64_t seed) {
    auto next = [&seed] {
        uint64_t z = (seed += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    s_[0] = next();
    s_[1] = next();
}

uint32_t Random::NextU32() {
    const uint64_t s0 = s_[0];
    uint64_t s1 = s_[1];
    const uint64_t result = s0 + s1;
    s1 ^= s0;
    s_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    s_[1] = (s1 << 37) | (s1 >> 27);
    return static_cast<uint32_t>(result >> 32);
}

double Random::Value() {
    return NextU32() / 4294967296.0;
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Scales the draw instead of taking a remainder. Range(1, 7) has span 6, so a draw of 2^31
    // gives 3 and returns 4. The product of two 32-bit values fits in 64 bits.
    return static_cast<int>(min + static_cast<int64_t>((NextU32() * span) >> 32));
}

float Random::Range(float min, float max) {
    // Dividing by 2^32 - 1 lets the highest draw reach 1, and so max; Value divides by 2^32 to
    // stay below 1.
    return min + static_cast<float>(NextU32() / 4294967295.0) * (max - min);
}

} // namespace engine
