#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// A straight (not premultiplied) RGBA colour, 0..1 per channel.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {1, 1, 1, 0}; }
    // "#rgb", "#rrggbb" or "#rrggbbaa"; returns false (and leaves `out`) when it doesn't parse.
    static bool Parse(std::string_view text, Color& out);
    uint32_t ToRGBA8() const; // 0xRRGGBBAA
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;
};

Color Lerp(const Color& a, const Color& b, float t);

} // namespace engine
