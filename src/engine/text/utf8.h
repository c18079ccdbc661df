#pragma once
// UTF-8 to code points. Malformed input (stray continuation bytes, overlong forms, surrogates, values
// past U+10FFFF, a sequence cut short) becomes U+FFFD, one for each maximal bad run, and decoding goes on.
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point at `pos` and moves `pos` past it (at least one byte).
char32_t DecodeUtf8(std::string_view text, size_t& pos);
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(char32_t codepoint);

} // namespace engine
