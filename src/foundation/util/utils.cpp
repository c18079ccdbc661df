/*
 * Holds stateless helpers that work from their arguments, apart from the clock, the current
 * localization and the random source. Time stamps pass through engine::Calendar, and float
 * durations are split with Truncate. The scrambler is defined on UTF-16 units, so its UTF-8 form
 * goes through the two converters at the end of the file, unless text and key are both ASCII, when
 * it XORs the bytes in place. A nonce comes from GenerateRandomString and can then be hashed by
 * GenerateSHA256NonceFromRawNonce.
 */
#include "foundation/util/utils.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace brellow {
namespace {

constexpr std::string_view kRewardIconSheet = "icons/";
constexpr std::string_view kNonceAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";

// A float cut toward zero into an int, pinned to the int range.
int Truncate(float value) {
    // NaN is the one value that differs from itself; casting it to int would be undefined.
    if (!(value == value))
        return 0;
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    // Casting a float outside the int range is undefined too, so both ends are pinned before the
    // cast.
    if (value >= kLimit)
        return std::numeric_limits<int>::max();
    if (value <= -kLimit)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// "{0:00}": at least two digits, the sign in front.
std::string TwoDigits(int v) {
    // Widened before negating, since the lowest int has no positive int counterpart. -5 gives
    // "-05".
    return v < 0 ? fmt::format("-{:02}", -static_cast<long long>(v)) : fmt::format("{:02}", v);
}

} // namespace

double Utils::ConvertToUnixTime(const engine::LocalDate& time, double fraction) {
    return engine::Calendar::SecondsOf(time) + fraction;
}

engine::LocalDate Utils::ConvertFromUnixTime(double timeStamp) {
    return engine::Calendar::DateOf(timeStamp);
}

double Utils::Now() {
    return engine::Engine::Get().calendar().Now();
}

double Utils::timeCountDownNextDay() {
    // Read once, so that the date and the subtraction belong to the same moment even around
    // midnight. At 23:00:00 the result is 3599.
    const double now = Now();
    engine::LocalDate endOfDay = engine::Calendar::DateOf(now);
    endOfDay.hour = 23;
    endOfDay.minute = 59;
    endOfDay.second = 59;
    return ConvertToUnixTime(endOfDay) - now;
}

int Utils::DayOfYear() {
    return engine::Engine::Get().calendar().Date().dayOfYear;
}

namespace {
constexpr int DAYS_IN_STAMP = 1000; // the room a year leaves for its days in a day stamp
constexpr int MOST_DAYS_IN_YEAR = 366;
} // namespace

int Utils::DayStamp(const engine::LocalDate& date) {
    return date.year * DAYS_IN_STAMP + date.dayOfYear;
}

bool Utils::IsSameDay(int stored, const engine::LocalDate& today) {
    // A stamp from year 1 on is at least 1001, so a value from 1 to 366 can only be a bare day. A
    // stored 61 matches day 61 of any year, 2026061 only that of 2026, and 0 matches no date from
    // year 1 on.
    if (stored >= 1 && stored <= MOST_DAYS_IN_YEAR)
        return stored == today.dayOfYear;
    return stored == DayStamp(today);
}

// The getters split one duration: 93784 seconds is 1 day, 2 hours in the day, 3 minutes and 4
// seconds, while GetHours gives the full 26.
int Utils::GetDays(float totalSeconds) {
    return Truncate(totalSeconds / 86400.0f);
}
int Utils::GetHours(float totalSeconds) {
    return Truncate(totalSeconds / 3600.0f);
}
int Utils::GetHoursInDay(float totalSeconds) {
    return Truncate(totalSeconds / 3600.0f) % 24;
}
int Utils::GetMinutes(float totalSeconds) {
    return Truncate(totalSeconds / 60.0f) % 60;
}
int Utils::GetSeconds(float totalSeconds) {
    // The remainder is taken before the cut to int, so durations beyond the int range still give
    // their seconds. An infinite duration makes fmod return NaN, which Truncate turns into 0.
    return Truncate(std::fmod(totalSeconds, 60.0f));
}

std::string Utils::FormatTime(int m) {
    if (m / 60 != 0)
        return fmt::format("{}:{}:00", m / 60, TwoDigits(m % 60));
    return fmt::format("{}:00", TwoDigits(m % 60));
}

std::string Utils::FormatTimeSecond(int s) {
    // Whole minutes less those already counted as hours: 3725 seconds gives 62 - 60 = 2, shown as
    // "1:02:05".
    const int minutes = s / 60 - (s / 3600) * 60;
    if (s / 3600 != 0)
        return fmt::format("{}:{}:{}", s / 3600, TwoDigits(minutes), TwoDigits(s % 60));
    return fmt::format("{}:{}", TwoDigits(minutes), TwoDigits(s % 60));
}

std::string Utils::SpriteItemName(int id) {
    switch (id) {
    case RewardId::Coin: return "coin";
    case RewardId::Gem: return "gem";
    case RewardId::NoAds: return "ads";
    case RewardId::UnlimitedHeart: return "heart_infinite";
    default: return "boost_" + std::to_string(id);
    }
}

std::string Utils::GetSpriteItem(int id) {
    return std::string(kRewardIconSheet) + SpriteItemName(id);
}

std::string Utils::GetNameBoost(int id) {
    struct Name {
        int id;
        const char* key;
        const char* english;
    };
    static constexpr Name kNames[] = {
        {RewardId::Coin, "coin", "Coin"},
        {RewardId::Gem, "gem", "Gem"},
        {RewardId::NoAds, "no_ads", "No ADS Full"},
        {1000000, "b1", "Super Speed"},
        {2000000, "b2", "Time Machine"},
        {3000000, "b3", "Coin x2"},
        {4000000, "b4", "Magic Hat"},
        {5000000, "b5", "Yummy Candy"},
        {RewardId::UnlimitedHeart, "b6", "Unlimited Heart Time"},
    };
    for (const auto& n : kNames) {
        if (n.id != id)
            continue;
        // The English name serves twice: as the default handed to the lookup, and as the text
        // itself when there is no current localization.
        auto* texts = engine::Localization::Current();
        return engine::FormatText(texts ? texts->Get(n.key, n.english) : n.english, {});
    }
    return {};
}

std::u16string Utils::XOROperator(std::u16string_view input, std::u16string_view key) {
    // Without this check key[k] would read past an empty key. It throws even when the input is
    // empty.
    if (key.empty())
        throw std::invalid_argument("the scrambler's key is empty");
    std::u16string out(input.size(), u'\0');
    for (size_t i = 0, k = 0; i < input.size(); ++i) {
        out[i] = static_cast<char16_t>(input[i] ^ key[k]);
        if (++k == key.size())
            k = 0;
    }
    return out;
}

std::string Utils::XOROperator(std::string_view input, std::string_view key) {
    std::string out(input);
    XOROperatorInPlace(out, key);
    return out;
}

namespace {
bool IsAscii(std::string_view text) {
    // Gathers the bits of all bytes and tests the top one once at the end; empty text counts as
    // ASCII.
    unsigned char any = 0;
    for (char c : text)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}
} // namespace

void Utils::XOROperatorInPlace(std::string& text, std::string_view key) {
    if (key.empty())
        throw std::invalid_argument("the scrambler's key is empty");
    if (!IsAscii(text) || !IsAscii(key)) {
        // An ASCII key changes only the low 7 bits of a unit, so each half of a surrogate pair
        // stays the same kind of half and well-formed text survives the round trip. Malformed
        // input has already become U+FFFD.
        text = Utf16ToUtf8(XOROperator(Utf8ToUtf16(text), Utf8ToUtf16(key)));
        return;
    }
    // ASCII on both sides: each byte is a UTF-16 unit of its own, and their XOR stays below 0x80, so
    // it is its own UTF-8 byte too. A short key is repeated into a block of whole keys, so that the
    // XOR runs over long blocks rather than a few bytes at a time.
    constexpr size_t kBlock = 64;
    // Twice kBlock is enough: the last copy starts below 64 and adds at most 63 bytes. A 10-byte
    // key is copied 7 times, giving a block of 70.
    std::array<char, 2 * kBlock> repeated;
    std::string_view block = key;
    if (key.size() < kBlock) {
        size_t filled = 0;
        while (filled < kBlock) {
            std::copy(key.begin(), key.end(), repeated.begin() + static_cast<std::ptrdiff_t>(filled));
            filled += key.size();
        }
        block = std::string_view(repeated.data(), filled);
    }
    char* bytes = text.data();
    // Each pass starts at a multiple of the key's length, so block[0] always lines up with the
    // key's first byte. With a block of 70, 150 bytes go as 70, 70 and 10.
    for (size_t at = 0; at < text.size(); at += block.size()) {
        const size_t n = std::min(block.size(), text.size() - at);
        for (size_t i = 0; i < n; ++i)
            bytes[at + i] = static_cast<char>(bytes[at + i] ^ block[i]);
    }
}

std::string Utils::GenerateRandomString(int length) {
    if (length <= 0)
        throw std::invalid_argument("Expected nonce to have positive length");
    std::string out;
    out.reserve(static_cast<size_t>(length));
    while (out.size() < static_cast<size_t>(length)) {
        unsigned char bytes[16];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw std::runtime_error("the cryptographic random source failed");
        for (unsigned char b : bytes) {
            if (out.size() == static_cast<size_t>(length))
                break;
            // Larger bytes are dropped, which gives every character the same chance. The alphabet
            // has 64 characters, so about one byte in four is used and the outer loop usually
            // draws several batches.
            if (b < kNonceAlphabet.size())
                out.push_back(kNonceAlphabet[b]);
        }
    }
    return out;
}

std::string Utils::GenerateSHA256NonceFromRawNonce(std::string_view rawNonce) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(rawNonce.data(), rawNonce.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    std::string hex;
    // Two digits per byte keep leading zeros, so the 32-byte digest always gives 64 characters.
    for (unsigned int i = 0; i < size; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

double ParseStamp(std::string_view text, double fallback) {
    std::string dotted(text);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    double value = 0;
    const char* first = dotted.data();
    const char* last = first + dotted.size();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be one finite number: "1,5" reads as 1.5, but "1,2,3" stops at its
    // second point and gives the fallback. from_chars also accepts "inf" and "nan", hence the
    // isfinite test.
    if (ec != std::errc() || end != last || first == last || !std::isfinite(value))
        return fallback;
    return value;
}

std::string FormatStamp(double stamp) {
    return fmt::format("{}", stamp); // shortest text that reads back the same, always with a point
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    constexpr char16_t kReplacement = 0xFFFD;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t length;
        char32_t cp, least;
        // C0 and C1 could only begin overlong forms, and F5 upward would pass U+10FFFF. Those and
        // stray continuation bytes are replaced one at a time in the last branch.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2, cp = b & 0x1F, least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, cp = b & 0x0F, least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, cp = b & 0x07, least = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < length && i + k < s.size(); ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (c & 0x3F);
        }
        // k counts the bytes accepted so far, so the byte that broke a sequence is decoded afresh:
        // E2 82 41 gives U+FFFD and then "A". `least` rejects overlong forms such as E0 80 80, and
        // surrogate code points are refused as well.
        if (k < length || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        if (cp >= 0x10000) {
            // The 20 bits left are split into two halves of ten: U+1F600 leaves 0xF600, which
            // becomes D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Undoes the split made in Utf8ToUtf16; the extra step over i keeps the low half from
            // being read again as a lone one.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone half of a pair
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // The lead byte carries the top bits and each following byte six more: U+00E9 becomes
            // C3 A9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace brellow
