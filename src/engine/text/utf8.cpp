/*
 * Converts between UTF-8 bytes and code points. The string overload of DecodeUtf8 calls the
 * single-step one until the input is used up, relying on each call to move the position forward.
 * Invalid input turns into kReplacementChar in both directions, so neither direction reports an
 * error.
 */
#include "engine/text/utf8.h"

namespace engine {

// `pos` must be below s.size(), since the first byte is read without a check.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos++);
    if (b0 < 0x80)
        return b0;
    int length;
    char32_t cp;
    // Bounds of the second byte rule out overlong forms, surrogates and values past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return kReplacementChar;
    }
    // A bad or absent byte is left unread: C3 41 gives U+FFFD, then 'A'. The narrowed bounds apply
    // to the second byte only and are widened after it. E2 82 AC builds 0x2, 0x82, then 0x20AC.
    for (int i = 1; i < length; ++i) {
        if (pos >= s.size())
            return kReplacementChar;
        const unsigned char b = byte(pos);
        if (b < lo || b > hi)
            return kReplacementChar; // this byte starts the next sequence
        lo = 0x80;
        hi = 0xBF;
        cp = cp << 6 | (b & 0x3F);
        ++pos;
    }
    return cp;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each code point uses at least one byte, so this capacity is enough.
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        out.push_back(DecodeUtf8(text, pos));
    return out;
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    // Surrogates and values out of range have no valid encoding, so they are written as EF BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacementChar;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace engine
