/*
 * Turns text with colour tags into positioned glyphs and draws them. LayoutText decodes the string
 * into coloured characters, breaks them into lines at the requested size and, if they overflow a
 * box that allows shrinking, searches for a smaller size that fits. The resulting layout carries
 * its final size and a pen position for each glyph, relative to the box's top-left corner.
 * DrawLayout draws from that layout alone, without breaking or measuring again.
 */
#include "engine/text/layout.h"

#include "engine/text/utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kFitSlack = 0.5f; // canvas pixels of rounding a box forgives
constexpr int kShrinkSteps = 10;

struct Char {
    char32_t c;
    Color color;
};

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Scripts written without spaces may break between any two characters.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// "<color=#rrggbb>" or "</color>" at `i`; anything else is text.
bool ReadTag(const std::u32string& s, size_t i, size_t& end, bool& open, Color& color) {
    // When this returns false, `end` and `open` may be unset, so the caller must read them only
    // after true.
    static const std::u32string kOpen = U"<color=", kClose = U"</color>";
    if (s.compare(i, kClose.size(), kClose) == 0) {
        end = i + kClose.size();
        open = false;
        return true;
    }
    if (s.compare(i, kOpen.size(), kOpen) != 0)
        return false;
    const size_t close = s.find(U'>', i + kOpen.size());
    // A '>' more than 32 characters after the '<' doesn't close a tag, and the whole thing stays
    // text.
    if (close == std::u32string::npos || close - i > 32)
        return false;
    std::string value;
    for (size_t k = i + kOpen.size(); k < close; ++k) {
        // Quotes are dropped, so a quoted colour reads the same as a bare one.
        if (s[k] == '"' || s[k] == '\'')
            continue;
        if (s[k] > 0x7F)
            return false;
        value += static_cast<char>(s[k]);
    }
    if (!Color::Parse(value, color))
        return false;
    end = close + 1;
    open = true;
    return true;
}

std::vector<Char> ParseRich(const std::string& utf8, Color base) {
    const std::u32string s = DecodeUtf8(utf8);
    std::vector<Char> out;
    out.reserve(s.size());
    // The base colour at the bottom is never popped: a surplus closing tag disappears from the
    // text but changes nothing. Nested tags return to the colour around them.
    std::vector<Color> stack{base};
    for (size_t i = 0; i < s.size();) {
        size_t end;
        bool open;
        Color color;
        if (s[i] == '<' && ReadTag(s, i, end, open, color)) {
            if (open)
                stack.push_back(color);
            else if (stack.size() > 1)
                stack.pop_back();
            i = end;
            continue;
        }
        // Dropping carriage returns makes "\r\n" count as one line break.
        if (s[i] == '\r') {
            ++i;
            continue;
        }
        out.push_back({s[i], stack.back()});
        ++i;
    }
    return out;
}

struct Line {
    size_t begin, end; // [begin, end) of the characters
    float width;
};

// Breaks greedily at one font size. It holds references to the font and the characters, so both
// must outlive it.
class Breaker {
public:
    Breaker(Font& font, const std::vector<Char>& chars, float size)
        : font_(font), chars_(chars), size_(size) {}

    // Width of [begin, end) without its trailing spaces.
    float Measure(size_t begin, size_t end) const {
        while (end > begin && IsSpace(chars_[end - 1].c))
            --end;
        float w = 0;
        for (size_t i = begin; i < end; ++i) {
            w += font_.Advance(chars_[i].c, size_);
            if (i > begin)
                w += font_.Kerning(chars_[i - 1].c, chars_[i].c, size_);
        }
        return w;
    }

    // The lines within maxWidth; `brokeWord` tells whether a word wider than that was cut.
    std::vector<Line> Break(float maxWidth, bool& brokeWord) const {
        brokeWord = false;
        std::vector<Line> lines;
        const size_t n = chars_.size();
        size_t begin = 0;
        while (true) {
            // breakEnd is where the line would end and breakNext where the next would begin; the
            // spaces between them are dropped. In "ab  cd" they are 2 and 4. SIZE_MAX means that
            // no break has been found yet.
            size_t breakEnd = SIZE_MAX, breakNext = 0;
            float w = 0;
            size_t j = begin;
            bool wrapped = false;
            for (; j < n && chars_[j].c != '\n'; ++j) {
                const char32_t c = chars_[j].c;
                w += font_.Advance(c, size_) + (j > begin ? font_.Kerning(chars_[j - 1].c, c, size_) : 0);
                if (IsSpace(c)) {
                    // Spaces may hang past the edge; a break drops the whole run of them.
                    if (j == begin || !IsSpace(chars_[j - 1].c))
                        breakEnd = j;
                    breakNext = j + 1;
                    continue;
                }
                // Requiring j > begin leaves at least one character on each line, so the loop
                // moves on even in a box narrower than a glyph.
                if (w > maxWidth && j > begin) {
                    // Spaces at the start of a line set breakEnd to begin; breaking there would
                    // give an empty line, so that case cuts the word instead.
                    if (breakEnd != SIZE_MAX && breakEnd > begin) {
                        // Measured afresh because w already includes characters beyond the break.
                        lines.push_back({begin, breakEnd, Measure(begin, breakEnd)});
                        begin = breakNext;
                    } else {
                        // One word wider than the box: break inside it.
                        lines.push_back({begin, j, Measure(begin, j)});
                        begin = j;
                        brokeWord = true;
                    }
                    wrapped = true;
                    break;
                }
                // Looking one character ahead allows a break before such a character as well as
                // after it, for instance between a Latin letter and an ideograph.
                const bool nextBreaks = j + 1 < n && BreaksAnywhere(chars_[j + 1].c);
                if (BreaksAnywhere(c) || nextBreaks) {
                    breakEnd = j + 1;
                    breakNext = j + 1;
                }
            }
            if (wrapped) {
                while (begin < n && IsSpace(chars_[begin].c))
                    ++begin;
                continue;
            }
            // The newline belongs to no line. Text that ends in one gets a final empty line, which
            // counts towards the height.
            lines.push_back({begin, j, Measure(begin, j)});
            if (j >= n)
                break;
            begin = j + 1;
        }
        return lines;
    }

private:
    Font& font_;
    const std::vector<Char>& chars_;
    float size_;
};

TextLayout LayoutAt(Font& font, const std::vector<Char>& chars, float size, const TextBox& box) {
    TextLayout layout;
    layout.size = size;
    if (chars.empty())
        return layout;
    const Breaker breaker(font, chars, size);
    // With an infinite width only newlines break lines; the real box width is still checked for
    // overflow below.
    const float maxWidth =
        box.wrap && box.width > 0 ? box.width + kFitSlack : std::numeric_limits<float>::infinity();
    bool brokeWord = false;
    const std::vector<Line> lines = breaker.Break(maxWidth, brokeWord);

    const float lineHeight = font.LineHeight(size);
    const float advance = lineHeight * box.lineSpacing;
    // The last line adds no extra spacing: three lines of height 40 at spacing 1.5 take 40 + 2 *
    // 60 = 160. Break returns at least one line, so the subtraction can't wrap.
    const float height = lineHeight + advance * float(lines.size() - 1);
    float widest = 0;
    for (auto& l : lines)
        widest = std::max(widest, l.width);
    layout.extent = {widest, height};
    // A word cut in two doesn't fit either, however the lines measure.
    layout.overflowed = brokeWord || (box.width > 0 && widest > box.width + kFitSlack) ||
                        (box.height > 0 && height > box.height + kFitSlack);

    // The alignment values run row by row, so 5 gives column 2 and row 1: right, middle.
    const int column = static_cast<int>(box.align) % 3; // left, centre, right
    const int row = static_cast<int>(box.align) / 3;    // top, middle, bottom
    const float top = row == 0 ? 0 : row == 1 ? (box.height - height) * 0.5f : box.height - height;
    const float ascent = font.Ascent(size);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        const float x0 = column == 0 ? 0 : column == 1 ? (box.width - l.width) * 0.5f : box.width - l.width;
        const float baseline = top + ascent + advance * float(li);
        float x = x0;
        for (size_t i = l.begin; i < l.end; ++i) {
            // Kerning and advances add up as in Measure, so the glyphs span the width used for the
            // alignment.
            if (i > l.begin)
                x += font.Kerning(chars[i - 1].c, chars[i].c, size);
            layout.glyphs.push_back({chars[i].c, {x, baseline}, chars[i].color});
            x += font.Advance(chars[i].c, size);
        }
    }
    return layout;
}

} // namespace

TextLayout LayoutText(Font& font, const std::string& utf8, const TextStyle& style, const TextBox& box) {
    const std::vector<Char> chars = ParseRich(utf8, style.color);
    TextLayout layout = LayoutAt(font, chars, style.size, box);
    // The requested size is tried first, so text that fits costs a single layout.
    if (!box.shrinkToFit || !layout.overflowed || box.minSize >= style.size)
        return layout;
    TextLayout smallest = LayoutAt(font, chars, box.minSize, box);
    // Nothing smaller is allowed, so the caller gets this layout with its overflowed flag set.
    if (smallest.overflowed)
        return smallest;
    // The largest size that fits, between the smallest allowed and the one asked for.
    float lo = box.minSize, hi = style.size;
    TextLayout best = std::move(smallest);
    // Each round halves the range, keeping lo at a size that fits and hi at one that doesn't.
    // Between 12 and 36 it stops after seven rounds, when the gap is 0.1875. `best` is the layout
    // made at lo, so the result fits even if the search ends early.
    for (int step = 0; step < kShrinkSteps && hi - lo > 0.25f; ++step) {
        const float mid = (lo + hi) * 0.5f;
        TextLayout trial = LayoutAt(font, chars, mid, box);
        if (trial.overflowed) {
            hi = mid;
        } else {
            lo = mid;
            best = std::move(trial);
        }
    }
    return best;
}

void DrawLayout(DrawList& list, Font& font, const TextLayout& layout, const TextStyle& style,
                glm::vec2 origin, const glm::mat3& canvasToScreen, float screenScale, float alpha) {
    TextStyle s = style;
    s.size = layout.size > 0 ? layout.size : style.size;
    // The outline shrinks with the text: 6 at size 36 becomes 4 when the layout settled on 24.
    if (style.size > 0)
        s.outline = style.outline * s.size / style.size;
    if (s.outline > 0)
        for (auto& g : layout.glyphs)
            font.DrawGlyph(list, g.codepoint, origin + g.pen, s, canvasToScreen, screenScale, alpha,
                           GlyphPass::Outline);
    for (auto& g : layout.glyphs) {
        // Colours were fixed during layout, so the colour in `style` has no effect here; the
        // outline keeps one colour across all tags.
        s.color = g.color;
        font.DrawGlyph(list, g.codepoint, origin + g.pen, s, canvasToScreen, screenScale, alpha,
                       GlyphPass::Fill);
    }
}

} // namespace engine
