/*
 * Converts colours between hex text, floats and packed integers, and blends them.
 */
#include "engine/render/color.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool Color::Parse(std::string_view t, Color& out) {
    if (t.empty() || t[0] != '#')
        return false;
    t.remove_prefix(1);
    // Reads at most eight digits; longer text is turned down by its length below, before `out` is
    // written.
    int v[8] = {};
    for (size_t i = 0; i < t.size() && i < 8; ++i) {
        v[i] = Hex(t[i]);
        if (v[i] < 0)
            return false;
    }
    auto pair = [&](int i) { return (v[i] * 16 + v[i + 1]) / 255.0f; };
    switch (t.size()) {
    // Times 17 doubles a digit, as d * 16 + d: "#f80" reads as "#ff8800", 8 becoming 136.
    case 3: out = {v[0] * 17 / 255.0f, v[1] * 17 / 255.0f, v[2] * 17 / 255.0f, 1}; return true;
    case 6: out = {pair(0), pair(2), pair(4), 1}; return true;
    case 8: out = {pair(0), pair(2), pair(4), pair(6)}; return true;
    default: return false;
    }
}

uint32_t Color::ToRGBA8() const {
    // Clamping keeps each channel within its byte, so none spills into its neighbour; 0.5 gives
    // 127.5, rounded to 128.
    auto c = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
}

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace engine
