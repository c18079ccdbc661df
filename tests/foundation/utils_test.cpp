/*
 * Pins down the small helpers the game shares: time stamps and day stamps, timer texts, the XOR
 * scrambler, nonces, reward names and the text form of stamps. Most checks are tables of inputs
 * with expected results. Helpers that ask for the current time or language get it from the engine
 * or Localization object the test has set up, so that object has to exist first.
 */
#include "engine/core/engine.h"
#include "engine/text/localization.h"
#include "foundation/util/utils.h"

#include <gtest/gtest.h>
#include <set>

using namespace brellow;

namespace {

// Leaves dayOfYear unset; a date gets it only by going through ConvertToUnixTime and back.
engine::LocalDate Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    engine::LocalDate date;
    date.year = y, date.month = mo, date.day = d, date.hour = h, date.minute = mi, date.second = s;
    return date;
}

TEST(Utils, StampsCountLocalSecondsFrom2000AndTheDayEndsAt235959) {
    EXPECT_EQ(Utils::ConvertToUnixTime(Date(2000, 1, 2)), 86400);
    EXPECT_EQ(Utils::ConvertToUnixTime(Date(2000, 1, 1), 0.5), 0.5);
    // 2000 is a leap year of 366 days, then come 31 and 28, so 425 days of 86400 seconds.
    EXPECT_EQ(Utils::ConvertToUnixTime(Date(2001, 3, 1)), (366 + 31 + 28) * 86400.0);
    const auto back = Utils::ConvertFromUnixTime(Utils::ConvertToUnixTime(Date(2026, 12, 31, 23, 59, 58)));
    EXPECT_EQ(back.dayOfYear, 365);
    EXPECT_EQ(back.second, 58);

    engine::Engine e(engine::Engine::Config{1, Utils::ConvertToUnixTime(Date(2026, 12, 29, 23, 59, 59))});
    // The countdown runs to 23:59:59 and not to midnight, so it is 0 here and goes below zero
    // during the day's last second: 0.05 + 0.45 seconds later it is -0.5.
    EXPECT_EQ(Utils::timeCountDownNextDay(), 0);
    e.Frame(0.05);
    e.calendar().Advance(0.45);
    EXPECT_NEAR(Utils::timeCountDownNextDay(), -0.5, 1e-6);
    EXPECT_EQ(Utils::DayOfYear(), 363);
}

// A stored day names today only on the same date: a day of the year from an older build matches
// the day of the year alone, as it always did.
TEST(Utils, ADayStampTellsTheYearsApart) {
    // The trip through seconds and back fills in dayOfYear, which DayStamp needs.
    const auto day = [](int y, int m, int d) {
        return Utils::ConvertFromUnixTime(Utils::ConvertToUnixTime(Date(y, m, d)));
    };
    // 31 + 28 + 2 is day 61, and the stamp is 2026 times 1000 plus 61.
    EXPECT_EQ(Utils::DayStamp(day(2026, 3, 2)), 2026061);
    EXPECT_EQ(Utils::DayStamp(day(2024, 12, 31)), 2024366);
    // A stored value with a year has to match both year and day, so 2026061 fails a year later.
    // The bare 61 matches day 61 of any year, and 0 and -1 match no day.
    struct Case {
        int stored;
        engine::LocalDate today;
        bool same;
    } cases[] = {
        {2026061, day(2026, 3, 2), true},   {2026061, day(2026, 3, 3), false},
        {2026061, day(2027, 3, 2), false},  {2025061, day(2026, 3, 2), false},
        {2024366, day(2024, 12, 31), true}, {2024366, day(2025, 1, 1), false},
        {61, day(2026, 3, 2), true},        {61, day(2026, 3, 3), false},
        {0, day(2026, 3, 2), false},        {-1, day(2000, 1, 1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::IsSameDay(c.stored, c.today), c.same)
            << c.stored << " on " << Utils::DayStamp(c.today);
}

TEST(Utils, DurationsAsTimersShowThem) {
    // One number is read in two units. As minutes, 65 is "1:05:00", with seconds that stay 00; as
    // seconds it is "01:05". The hours field appears only from a full hour on and doesn't roll
    // over into days: 90000 seconds is "25:00:00".
    struct Case {
        int value;
        const char* minutes; // FormatTime
        const char* seconds; // FormatTimeSecond
    } cases[] = {
        {0, "00:00", "00:00"},         {5, "05:00", "00:05"},
        {59, "59:00", "00:59"},        {60, "1:00:00", "01:00"},
        {65, "1:05:00", "01:05"},      {135, "2:15:00", "02:15"},
        {3599, "59:59:00", "59:59"},   {3600, "60:00:00", "1:00:00"},
        {3725, "62:05:00", "1:02:05"}, {90000, "1500:00:00", "25:00:00"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Utils::FormatTime(c.value), c.minutes) << c.value;
        EXPECT_EQ(Utils::FormatTimeSecond(c.value), c.seconds) << c.value;
    }
    // 90000 seconds is 25 hours, and the hour left after one whole day is 1.
    EXPECT_EQ(Utils::GetHoursInDay(90000), 1);
    // One second short of two days still counts as one.
    EXPECT_EQ(Utils::GetDays(172799), 1);
    EXPECT_EQ(Utils::GetMinutes(3599), 59);
    EXPECT_EQ(Utils::GetSeconds(125.7f), 5);
    // -7300 / 3600 is about -2.03, cut towards zero to -2; rounding down would give -3.
    EXPECT_EQ(Utils::GetHours(-7300), -2);
    EXPECT_EQ(Utils::GetDays(1e30f), 2147483647) << "a huge duration is pinned, never undefined";
}

TEST(Utils, ScramblerIsItsOwnInverseAndRepeatsTheKey) {
    const std::u16string text = u"{\"heart\":5,\"coin\":120}";
    // Nine units long, so unit 9 of the text, the digit 5, is the first to meet the start of the
    // key again.
    const std::u16string key = u"PlumRover";
    const auto scrambled = Utils::XOROperator(text, key);
    ASSERT_EQ(scrambled.size(), text.size());
    EXPECT_EQ(scrambled[0], u'{' ^ u'P');
    EXPECT_EQ(scrambled[9], u'5' ^ u'P') << "unit 9 meets the key's first unit again";
    EXPECT_EQ(Utils::XOROperator(scrambled, key), text);
    // Equal units cancel out, so a text scrambled with itself is all zeros.
    for (char16_t unit : Utils::XOROperator(key, key))
        EXPECT_EQ(unit, 0);
    // Text beyond ASCII goes through its UTF-16 units and comes back whole.
    const std::string hotel = "H\xC3\xB4tel \xF0\x9F\x8D\xB0";
    // The last character takes two UTF-16 units. "k" changes only their low bits, so both remain
    // surrogates and the scrambled text still converts to UTF-8 and back.
    EXPECT_EQ(Utils::XOROperator(Utils::XOROperator(hotel, "k"), "k"), hotel);
    // An empty key has no unit to repeat, so it is refused.
    EXPECT_THROW(Utils::XOROperator(text, u""), std::invalid_argument);
}

// On UTF-8 text the scrambler works on the text's UTF-16 units, in place or not.
TEST(Utils, ScramblerOnUtf8TextGoesByItsUtf16Units) {
    struct Case {
        std::string text, key;
    };
    std::string record; // a few hundred bytes of every printable character
    // The 95 characters from space to "~" go round three times, and 15 more make 300.
    for (int i = 0; i < 300; ++i)
        record.push_back(static_cast<char>(' ' + i % 95));
    const Case cases[] = {
        {"", "k"},
        {"{\"coin\":120}", "PlumRover"},                            // shorter than the key
        {std::string("\0\x01 ~\x7F", 5), "\x7F"},                   // every unit meets the same one
        {"{\"heart\":5,\"coin\":120,\"gem\":3}", "ab"},             // the key repeated many times
        {"PlumRover", "PlumRover"},                                 // all zero units
        {record, "PlumRover"},                                      // past many repeats of a short key
        {record, record.substr(3, 70)},                             // a key longer than the text's blocks
        {"H\xC3\xB4tel \xF0\x9F\x8D\xB0 caf\xC3\xA9", "PlumRover"}, // beyond ASCII
        {"plain", "cl\xC3\xA9"},                                    // a key beyond ASCII
        {"cut \xC3 and \xFF", "k"},                                 // bad UTF-8 is replaced first
    };
    for (const auto& c : cases) {
        // The expected text takes the long way, through UTF-16 and the other overload, so both
        // UTF-8 versions are held to the same definition.
        const std::string expected = Utf16ToUtf8(Utils::XOROperator(Utf8ToUtf16(c.text), Utf8ToUtf16(c.key)));
        EXPECT_EQ(Utils::XOROperator(c.text, c.key), expected) << c.text;
        std::string inPlace = c.text;
        Utils::XOROperatorInPlace(inPlace, c.key);
        EXPECT_EQ(inPlace, expected) << c.text;
    }
    std::string text = "abc";
    EXPECT_THROW(Utils::XOROperatorInPlace(text, ""), std::invalid_argument);
}

TEST(Utils, NonceAndItsDigest) {
    // 64 characters: ten digits, 25 capitals, 26 small letters and three signs. Capital W isn't
    // among them, so a nonce containing it fails.
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
    // A set drops duplicates, so a size of 50 at the end means that all 50 nonces differ.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string nonce = Utils::GenerateRandomString(32);
        ASSERT_EQ(nonce.size(), 32u);
        EXPECT_EQ(nonce.find_first_not_of(alphabet), std::string::npos) << nonce;
        seen.insert(nonce);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_THROW(Utils::GenerateRandomString(0), std::invalid_argument);
    // The well-known SHA-256 digest of "abc", written in lower-case hex.
    EXPECT_EQ(Utils::GenerateSHA256NonceFromRawNonce("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Utils, RewardIconsAndNames) {
    EXPECT_EQ(Utils::GetSpriteItem(0), "icons/coin");
    EXPECT_EQ(Utils::GetSpriteItem(2), "icons/ads");
    EXPECT_EQ(Utils::GetSpriteItem(3000000), "icons/boost_3000000");
    // No Localization is current yet, so these are the names built into the code; an unknown id
    // gives an empty one.
    EXPECT_EQ(Utils::GetNameBoost(4000000), "Magic Hat");
    EXPECT_EQ(Utils::GetNameBoost(6000000), "Unlimited Heart Time");
    EXPECT_EQ(Utils::GetNameBoost(7), "");
    engine::Localization texts;
    texts.SetTable("English", {{"b1", "Super Speed"}});
    texts.SetTable("French", {{"b1", "Super Vitesse"}});
    texts.SetLanguage("French");
    engine::Localization::SetCurrent(&texts);
    EXPECT_EQ(Utils::GetNameBoost(1000000), "Super Vitesse");
    EXPECT_EQ(Utils::GetNameBoost(1), "Gem") << "a key without a translation falls back to English";
    // texts is a local, so the global pointer to it is cleared before it goes out of scope.
    engine::Localization::SetCurrent(nullptr);
}

// The map bonus stamp is written with a point; a stamp written where the device used a comma reads too.
TEST(Utils, StampTextsUseAPointAndAcceptAComma) {
    EXPECT_EQ(FormatStamp(851212345.25), "851212345.25");
    // Enough digits are written for the very same double to come back, not just one close to it.
    EXPECT_EQ(ParseStamp(FormatStamp(851212345.123456789), -1), 851212345.123456789);
    EXPECT_EQ(ParseStamp("851212345,25", -1), 851212345.25);
    // 0 is a valid stamp. The second argument comes back only when the text can't be read: when it
    // is empty, has something after the number, or is too large for a double.
    EXPECT_EQ(ParseStamp("0", -1), 0);
    EXPECT_EQ(ParseStamp("", -1), -1);
    EXPECT_EQ(ParseStamp("12.5x", -1), -1);
    EXPECT_EQ(ParseStamp("1e999", -1), -1);
}

} // namespace
