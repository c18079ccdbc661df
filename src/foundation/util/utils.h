#pragma once
// Small rules that every part of the game shares: the game's time stamps, durations as text, reward
// icons and names, the save file's scrambler and the sign-in nonce.
#include "engine/core/clock.h"

#include <string>
#include <string_view>

namespace brellow {

// Reward ids: what a pack, a gift box or a market offer hands out.
namespace RewardId {
constexpr int Coin = 0;
constexpr int Gem = 1;
constexpr int NoAds = 2;
constexpr int UnlimitedHeart = 6000000;
} // namespace RewardId

class Utils {
public:
    // --- time stamps: seconds since 2000-01-01 00:00:00 on the local wall clock, no time zones
    static double ConvertToUnixTime(const engine::LocalDate& time, double fraction = 0);
    static engine::LocalDate ConvertFromUnixTime(double timeStamp);
    // The current local time as a stamp.
    static double Now();
    // Seconds from now to 23:59:59 of today (so it reaches 0 a second before midnight).
    static double timeCountDownNextDay();
    // Today's day of the year, 1 to 366: the game's test for a new day.
    static int DayOfYear();
    // A day that tells the years apart too: year × 1000 + day of the year (2026061 on 2026-03-02).
    static int DayStamp(const engine::LocalDate& date);
    // Whether `stored` names the day of `today`: a day stamp, or a bare day of the year (1 to 366) as
    // older builds kept it, which only the day of the year can be compared with.
    static bool IsSameDay(int stored, const engine::LocalDate& today);

    // --- parts of a duration (single precision, truncated toward zero, as the timers show them)
    static int GetDays(float totalSeconds);
    static int GetHours(float totalSeconds);
    static int GetHoursInDay(float totalSeconds);
    static int GetMinutes(float totalSeconds);
    static int GetSeconds(float totalSeconds);
    // Whole minutes as "2:15:00", or "05:00" under an hour.
    static std::string FormatTime(int timeMinute);
    // Seconds as "1:02:05", or "01:05" under an hour; hours go past 24.
    static std::string FormatTimeSecond(int timeSecond);

    // --- reward ids
    // The icon's name: "coin", "gem", "ads" or "boost_" and the id.
    static std::string SpriteItemName(int id);
    // The icon's sprite id in the reward icon sheet ("icons/coin"); the library has none for an id
    // without a picture.
    static std::string GetSpriteItem(int id);
    // The reward's display name in the current language; empty for an unknown id.
    static std::string GetNameBoost(int id);

    // --- the scrambler: 16-bit units XOR the key's units, the key repeated; its own inverse.
    static std::u16string XOROperator(std::u16string_view input, std::u16string_view key);
    // The same on UTF-8 text (units are those of the text's UTF-16 form).
    static std::string XOROperator(std::string_view input, std::string_view key);
    // XOROperator(text, key) written over `text` itself.
    static void XOROperatorInPlace(std::string& text, std::string_view key);

    // --- nonce for Sign in with Apple
    // `length` characters from the nonce alphabet, drawn from the system's cryptographic source.
    static std::string GenerateRandomString(int length);
    // SHA-256 of the UTF-8 bytes, in lower-case hexadecimal.
    static std::string GenerateSHA256NonceFromRawNonce(std::string_view rawNonce);

    static bool InRange(float number, float min, float max) { return min <= number && number <= max; }
};

// Stamps kept as text: written with a point, read with a point or with the comma some devices wrote.
std::string FormatStamp(double stamp);
double ParseStamp(std::string_view text, double fallback);

// Conversions between UTF-8 and UTF-16. A malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Store product ids of the VIP offer.
struct Constant {
    static constexpr std::string_view idPackVipmember = "com.lumetra.brellow.restaurant.vip";
    static constexpr std::string_view idPackVipmemberSale = "com.lumetra.brellow.restaurant.vipsale";
};

} // namespace brellow
