/*
 * Tests text from bytes to drawn quads in three stages: decoding UTF-8, laying characters out in a
 * box, and rasterising glyphs into atlas pages. Layout runs over FakeFont, whose widths are plain
 * fractions of the size, so expected pen positions can be worked out by hand; it also logs its
 * draws, so their order can be checked. The atlas tests run GlyphFontLibrary over BoxRasterizer
 * and FakeDevice, and count rasteriser calls to tell a cache hit from a miss. There, BeginFrame
 * marks the boundary on which page reuse depends.
 */
#include "engine/core/log.h"
#include "engine/text/font_library.h"
#include "engine/text/layout.h"
#include "engine/text/utf8.h"
#include "fake_device.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace engine;
using enginetest::FakeDevice;

namespace {

// --- UTF-8

TEST(Utf8, BadBytesBecomeReplacementCharactersAndDecodingGoesOn) {
    constexpr char32_t R = kReplacementChar;
    struct Case {
        const char* why;
        std::string bytes;
        std::u32string expected;
    };
    // A valid start that is cut short gives one replacement for the bytes read so far, and the
    // byte that broke it is decoded afresh: E3 C3 A9 gives one R, then U+00E9 from C3 A9. Where
    // the second byte is out of range for its lead, each byte is bad alone, so E0 80 AF gives
    // three. The nul case passes a length, since a plain literal would end at the nul.
    const Case cases[] = {
        {"ascii", "Inn", U"Inn"},
        {"two, three and four bytes", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x8F\xA8", U"\u00E9\u3042\U0001F3E8"},
        {"lone continuation", "a\x80z", {U'a', R, U'z'}},
        {"lead cut short by ascii", "\xC3(", {R, U'('}},
        {"lead at the end", "ok\xE3\x81", {U'o', U'k', R}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate half", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"never valid", "\xFE\xFF", {R, R}},
        {"three-byte lead, then a new lead", "\xE3\xC3\xA9", {R, U'\u00E9'}},
        {"nul is a character", std::string("a\0b", 3), {U'a', 0, U'b'}},
    };
    for (auto& c : cases)
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.why;
}

TEST(Utf8, EncodesAndDecodesEveryScalarValueAndSurvivesNoise) {
    // Below 0x800, where encodings take one or two bytes, each value is tried; from there on it is
    // each 97th, which still samples the three- and four-byte ranges.
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 97)) {
        // Surrogates have no valid UTF-8 form, so they can't make the round trip.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        ASSERT_EQ(DecodeUtf8(EncodeUtf8(c)), std::u32string(1, c)) << std::hex << uint32_t(c);
    }
    // A fixed seed gives the same noise on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string noise(rng() % 24, '\0');
        for (auto& b : noise)
            b = static_cast<char>(rng());
        size_t consumed = 0, count = 0;
        for (size_t pos = 0; pos < noise.size(); ++count) {
            const size_t before = pos;
            const char32_t c = DecodeUtf8(noise, pos);
            // This has to stop the test, not just report: a decoder that didn't advance would keep
            // the loop running for ever.
            ASSERT_GT(pos, before);
            ASSERT_LE(c, char32_t(0x10FFFF));
            consumed = pos;
        }
        EXPECT_EQ(consumed, noise.size());
        EXPECT_LE(count, noise.size());
    }
}

// --- layout, over a font with simple numbers

// Every character is half the size wide, "AV" kerns by a tenth; a line is 1.25 sizes, ascent 1.
class FakeFont : public Font {
public:
    struct Drawn {
        char32_t c;
        glm::vec2 pen;
        GlyphPass pass;
        uint32_t color;
        float size;
    };
    std::vector<Drawn> drawn;
    const std::string& name() const override { return name_; }
    float Advance(char32_t c, float size) override { return c == '\n' ? 0 : size * 0.5f; }
    float Kerning(char32_t a, char32_t b, float size) override {
        return a == 'A' && b == 'V' ? -size * 0.1f : 0;
    }
    float LineHeight(float size) override { return size * 1.25f; }
    float Ascent(float size) override { return size; }
    // The style passed in carries the glyph's own colour and the laid-out size, so tests read both
    // from this record.
    void DrawGlyph(DrawList&, char32_t c, glm::vec2 pen, const TextStyle& style, const glm::mat3&, float,
                   float, GlyphPass pass) override {
        drawn.push_back({c, pen, pass,
                         (pass == GlyphPass::Outline ? style.outlineColor : style.color).ToRGBA8(),
                         style.size});
    }

private:
    std::string name_ = "fake";
};

std::string Text(const TextLayout& layout) {
    std::string s;
    for (auto& g : layout.glyphs)
        s += EncodeUtf8(g.codepoint);
    return s;
}

// Characters of each line, by baseline.
std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> lines;
    // Far from any baseline used here, so the first glyph opens a line; back() on an empty vector
    // would be undefined.
    float baseline = -1e9f;
    for (auto& g : layout.glyphs) {
        // Exact comparison works because the glyphs of a line share one baseline value. An empty
        // line has no glyph and leaves no entry: "a\nb\n\nc" gives three strings, not four.
        if (g.pen.y != baseline) {
            lines.emplace_back();
            baseline = g.pen.y;
        }
        lines.back() += EncodeUtf8(g.codepoint);
    }
    return lines;
}

// A width or height of 0 sets no limit, so Box(0, 0) keeps text on one line even with wrap on.
TextBox Box(float w, float h, TextAlign align = TextAlign::TopLeft, bool wrap = true) {
    TextBox b;
    b.width = w;
    b.height = h;
    b.align = align;
    b.wrap = wrap;
    return b;
}

TEST(Layout, WrapsAtSpacesThenInsideWordsAndAtNewlines) {
    FakeFont font;
    TextStyle style;
    style.size = 20; // 10 px a character
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
        bool overflowed = false;
    };
    // "room key" is exactly 80 px and fits in 80, but not in 75, where it breaks after "room".
    // "housekeeping" is 120 px with no space, so a 50 px line takes five characters at a time: 5,
    // 5 and 2.
    const Case cases[] = {
        {"room key desk", 80, {"room key", "desk"}},
        {"room key desk", 75, {"room", "key", "desk"}},
        {"room  key", 40, {"room", "key"}}, // the spaces hang at the break, none starts a line
        {"housekeeping", 50, {"house", "keepi", "ng"}, true}, // a word cut in two doesn't fit
        {"a\nb\n\nc", 1000, {"a", "b", "c"}},
        {"ホテルの部屋", 30, {"ホテル", "の部屋"}}, // breaks between any two CJK characters
        {"Inn ホテル", 60, {"Inn ホテ", "ル"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout l = LayoutText(font, c.text, style, Box(c.width, 0));
        EXPECT_EQ(Lines(l), c.lines);
        EXPECT_EQ(l.overflowed, c.overflowed);
    }
    // Empty lines still take their height.
    TextLayout l = LayoutText(font, "a\n\nb", style, Box(100, 0));
    ASSERT_EQ(l.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(l.glyphs[1].pen.y - l.glyphs[0].pen.y, 2 * 25);
    EXPECT_FLOAT_EQ(l.extent.y, 3 * 25);
}

TEST(Layout, AlignsLinesInTheBox) {
    FakeFont font;
    TextStyle style;
    style.size = 20;
    // Pens sit on the baseline, 20 below the top of the line, and lines are 25 apart. Center gives
    // x = (50 - 20) / 2 = 15 and (50 - 40) / 2 = 5, with the block starting at y = (100 - 50) / 2
    // = 25, so the baselines are 45 and 70. Bottom starts the block at 50, which gives 70 and 95.
    struct Case {
        TextAlign align;
        glm::vec2 firstPen, secondLinePen;
    };
    // "ab cdef" in a 50 wide, 100 tall box: lines "ab" (20 wide) and "cdef" (40 wide), 50 tall together.
    const Case cases[] = {
        {TextAlign::TopLeft, {0, 20}, {0, 45}},       {TextAlign::Top, {15, 20}, {5, 45}},
        {TextAlign::TopRight, {30, 20}, {10, 45}},    {TextAlign::Left, {0, 45}, {0, 70}},
        {TextAlign::Center, {15, 45}, {5, 70}},       {TextAlign::Right, {30, 45}, {10, 70}},
        {TextAlign::BottomLeft, {0, 70}, {0, 95}},    {TextAlign::Bottom, {15, 70}, {5, 95}},
        {TextAlign::BottomRight, {30, 70}, {10, 95}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        TextLayout l = LayoutText(font, "ab cdef", style, Box(50, 100, c.align));
        ASSERT_EQ(Text(l), "abcdef"); // the space that broke the line is not drawn
        EXPECT_EQ(l.glyphs[0].pen, c.firstPen);
        // Glyph 2 is c, the start of the second line, because the space has no glyph.
        EXPECT_EQ(l.glyphs[2].pen, c.secondLinePen);
        EXPECT_EQ(l.extent, glm::vec2(40, 50));
    }
}

TEST(Layout, KernsPairs) {
    FakeFont font;
    TextStyle style;
    style.size = 20;
    TextLayout l = LayoutText(font, "AVA", style, Box(0, 0));
    ASSERT_EQ(l.glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(l.glyphs[1].pen.x, 10 - 2);
    // V starts at 8, and V before A isn't kerned, so the last A starts at 8 + 10 = 18 and ends at
    // 28.
    EXPECT_FLOAT_EQ(l.glyphs[2].pen.x, 18);
    EXPECT_FLOAT_EQ(l.extent.x, 28);
}

TEST(Layout, OverflowAndShrinkToFit) {
    FakeFont font;
    TextStyle style;
    style.size = 40; // 20 px a character, 50 px a line
    TextBox box = Box(200, 50, TextAlign::Center, false);
    TextLayout plain = LayoutText(font, "Welcome back!", style, box); // 13 characters: 260 px
    EXPECT_TRUE(plain.overflowed);
    EXPECT_FLOAT_EQ(plain.size, 40);

    box.shrinkToFit = true;
    box.minSize = 20;
    TextLayout shrunk = LayoutText(font, "Welcome back!", style, box);
    EXPECT_FALSE(shrunk.overflowed);
    EXPECT_LE(shrunk.extent.x, 200.5f);
    EXPECT_GT(shrunk.size, 30); // the largest that fits: 200 / 13 * 2 = 30.8
    EXPECT_LE(shrunk.size, 30.85f);

    // Wrapped text shrinks until its lines fit the height.
    TextBox tall = Box(200, 100);
    tall.shrinkToFit = true;
    tall.minSize = 10;
    // At 40 a line holds 10 characters, giving "one two", "three four" and "five six": 150 px in a
    // box of 100. A smaller size helps twice, with lower lines and more characters in each.
    TextLayout wrapped = LayoutText(font, "one two three four five six", style, tall);
    EXPECT_FALSE(wrapped.overflowed);
    EXPECT_LE(wrapped.extent.y, 100.5f);
    EXPECT_LT(wrapped.size, 40);

    // A long word shrinks until it fits a line whole rather than being cut ("Nouvea" / "u !").
    TextBox badge = Box(120, 100);
    badge.shrinkToFit = true;
    badge.minSize = 10;
    // At 40 the word cut into two halves of six characters would make two lines of 50 px and just
    // fill the box. It is counting a cut word as overflow that drives the size down to 120 / 12 *
    // 2 = 20.
    TextLayout word = LayoutText(font, "Housekeeping", style, badge); // 12 characters
    EXPECT_FALSE(word.overflowed);
    EXPECT_EQ(Lines(word), (std::vector<std::string>{"Housekeeping"}));
    EXPECT_LE(word.size, 20.2f); // 12 characters of size / 2 in 120 px

    // Too long even at the smallest size: drawn at that size, reported as overflowing.
    box.minSize = 36;
    // At 36 the text is 13 * 18 = 234 px, still over 200, and the size may go no lower.
    TextLayout still = LayoutText(font, "Welcome back!", style, box);
    EXPECT_TRUE(still.overflowed);
    EXPECT_FLOAT_EQ(still.size, 36);

    // Text that fits keeps its size.
    TextLayout fits = LayoutText(font, "Hi", style, box);
    EXPECT_FLOAT_EQ(fits.size, 40);
    EXPECT_FALSE(fits.overflowed);
}

TEST(Layout, ColourTagsColourTheirCharactersAndBadTagsStayText) {
    FakeFont font;
    TextStyle style;
    style.color = Color::White();
    // Packed with red in the top byte and alpha in the lowest.
    const uint32_t white = 0xffffffff, red = 0xff0000ff, gold = 0xffbb2eff;
    struct Case {
        const char* text;
        const char* shown;
        std::vector<uint32_t> colors;
    };
    // Tags nest: a close brings back the colour in force before its opening tag, so the second r
    // is red again. A close with nothing open vanishes without effect. Hex values work in short or
    // long form, with or without quotes; a name such as red leaves the tag as text, so its 11
    // characters and the x make 12 glyphs.
    const Case cases[] = {
        {"a<color=#ff0000>b</color>c", "abc", {white, red, white}},
        {"<color=#ff0000>r<color=#ffbb2e>g</color>r</color>w", "rgrw", {red, gold, red, white}},
        {"<color=#f00>x", "x", {red}}, // never closed: to the end
        {"x</color>y", "xy", {white, white}},
        {"<color=red>x", "<color=red>x", std::vector<uint32_t>(12, white)},
        {"<b>x</b>", "<b>x</b>", std::vector<uint32_t>(8, white)},
        {"1 < 2 > 0", "1 < 2 > 0", std::vector<uint32_t>(9, white)},
        {"<color=\"#ff0000\">q</color>", "q", {red}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout l = LayoutText(font, c.text, style, Box(0, 0));
        EXPECT_EQ(Text(l), c.shown);
        std::vector<uint32_t> colors;
        colors.reserve(l.glyphs.size());
        for (auto& g : l.glyphs)
            colors.push_back(g.color.ToRGBA8());
        EXPECT_EQ(colors, c.colors);
    }
}

TEST(Layout, BadUtf8LaysOutAsReplacementCharacters) {
    FakeFont font;
    TextStyle style;
    TextLayout l = LayoutText(font, "Inn\xFF\xC3", style, Box(100, 100));
    // FF can't start a character and C3 has nothing after it, so each becomes one U+FFFD, which is
    // EF BF BD in UTF-8.
    EXPECT_EQ(Text(l), "Inn\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(LayoutText(font, "", style, Box(100, 100)).glyphs.empty());
}

TEST(Layout, DrawsEveryOutlineBeforeAnyFill) {
    FakeFont font;
    TextStyle style;
    style.size = 40;
    style.outline = 4;
    style.outlineColor = Color{0, 0, 0, 1};
    TextBox box = Box(100, 50, TextAlign::TopLeft, false);
    box.shrinkToFit = true;
    box.minSize = 10;
    // At 40 the ten characters would be 200 px, twice the box, so the layout's size differs from
    // style.size and the checks below can tell which one is drawn.
    TextLayout l = LayoutText(font, "ab<color=#ff0000>cd</color>efghij", style, box); // shrinks to 20
    DrawList list;
    DrawLayout(list, font, l, style, {100, 200}, glm::mat3(1.0f), 1, 1);
    ASSERT_EQ(font.drawn.size(), 20u);
    // Entries 0 to 9 are the outlines and 10 to 19 the fills of the same glyphs. An outline drawn
    // after a neighbour's fill could cover its edge. The tag's red shows in entry 12, the fill of
    // c, while its outline stays black.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(font.drawn[i].pass, GlyphPass::Outline);
        EXPECT_EQ(font.drawn[i].color, 0x000000ffu);
        EXPECT_EQ(font.drawn[i + 10].pass, GlyphPass::Fill);
        EXPECT_EQ(font.drawn[i].pen, font.drawn[i + 10].pen);
        EXPECT_FLOAT_EQ(font.drawn[i].size, l.size);
    }
    EXPECT_EQ(font.drawn[12].color, 0xff0000ffu);
    // The first pen is the origin passed in plus the ascent, which FakeFont makes equal to the
    // size.
    EXPECT_EQ(font.drawn[10].pen, glm::vec2(100, 200 + l.size));

    font.drawn.clear();
    style.outline = 0;
    DrawLayout(list, font, l, style, {0, 0}, glm::mat3(1.0f), 1, 1);
    EXPECT_EQ(font.drawn.size(), 10u);
}

// --- the glyph atlas, over a rasteriser that draws boxes

class BoxRasterizer : public FontRasterizer {
public:
    struct Call {
        char32_t c;
        int size, outline;
    };
    std::vector<Call> calls;
    bool hasReplacement = false;
    // Other paths open as font 0. The message leaves out the path, so a test that finds it in the
    // error knows the library added it.
    int Open(const std::string& path, std::string& error) override {
        if (path == "missing.otf") {
            error = "cannot open the font file";
            return -1;
        }
        return 0;
    }
    Metrics GetMetrics(int, int px) override { return {px * 0.75f, px * 0.25f, px * 1.25f}; }
    // A box half the size wide and the size tall, grown by the outline, sitting on the baseline.
    bool Rasterize(int, char32_t c, int px, int outline, Glyph& out) override {
        calls.push_back({c, px, outline});
        out.advance = px * 0.5f;
        // A space succeeds without an image: it has an advance but nothing to draw.
        if (c == ' ')
            return true;
        const int w = px / 2 + 2 * outline, h = px + 2 * outline;
        out.image = {w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255)};
        // The offset runs from the pen to the image's top left corner, with y downwards. At 28 px
        // with outline 3 the box is 20 x 34 and starts at (-3, -31), so it ends 3 below the
        // baseline.
        out.offset = {-float(outline), -float(px + outline)};
        return true;
    }
    float Kerning(int, char32_t, char32_t, int) override { return 0; }
    float Advance(int, char32_t, int px) override { return px * 0.5f; }
    // Characters from 0x3000 up are missing, so U+3042 has to be drawn as a substitute.
    bool HasGlyph(int, char32_t c) override {
        return c < 0x3000 && (c != kReplacementChar || hasReplacement);
    }
};

struct AtlasTest : ::testing::Test {
    // fonts takes the rasteriser and the device, so both are declared before it: members are built
    // in this order and destroyed in reverse.
    FakeDevice device;
    BoxRasterizer raster;
    GlyphFontLibrary fonts{raster, device};
    Font* body = nullptr;
    void SetUp() override {
        ResetErrorCounts();
        std::string error;
        ASSERT_TRUE(fonts.Add("body", "body.otf", error)) << error;
        body = fonts.Get("body");
        ASSERT_NE(body, nullptr);
    }
};

TEST(GlyphAtlas, BucketSizes) {
    struct Case {
        float px;
        int bucket;
    };
    // Sizes round up to a shared bucket, in steps that widen as they grow: 57 goes to 60, 65 to
    // 72, 300 to 320. At the top 512 is the cap, even for 2000.
    const Case cases[] = {{1, 4},   {12, 12}, {23.4f, 24}, {28, 28},   {29, 32},   {56, 56},   {57, 60},
                          {65, 72}, {96, 96}, {192, 192},  {200, 208}, {300, 320}, {2000, 512}};
    for (auto& c : cases)
        EXPECT_EQ(GlyphFontLibrary::BucketSize(c.px), c.bucket) << c.px;
}

TEST_F(AtlasTest, FontsAreFoundByNameAndAMissingFileIsNamed) {
    EXPECT_EQ(FontLibrary::Current(), &fonts);
    EXPECT_EQ(fonts.Get("logo"), nullptr);
    std::string error;
    EXPECT_FALSE(fonts.Add("logo", "missing.otf", error));
    EXPECT_NE(error.find("missing.otf"), std::string::npos) << error;
}

TEST_F(AtlasTest, GlyphsRasteriseOnceAtTheirScreenSizeWithTheOutlineUnderneath) {
    TextStyle style;
    style.size = 28;
    style.outline = 3;
    DrawList list;
    const glm::mat3 id(1.0f);
    body->DrawGlyph(list, 'H', {10, 100}, style, id, 1, 1);
    ASSERT_EQ(raster.calls.size(), 2u);
    EXPECT_EQ(raster.calls[0].outline, 3); // outline first, under the fill
    EXPECT_EQ(raster.calls[1].outline, 0);
    EXPECT_EQ(raster.calls[1].size, 28);
    ASSERT_EQ(list.commands().size(), 1u); // outline and fill share a page
    // Four vertices make a quad: 0 to 3 are the outline, 4 to 7 the fill. Within a quad the first
    // is the top left corner and the third the bottom right.
    ASSERT_EQ(list.vertices().size(), 8u);
    EXPECT_EQ(list.vertices()[0].color, style.outlineColor.ToRGBA8());
    // The fill's box is drawn at its raster size (plus a clear pixel of padding) on the baseline.
    EXPECT_EQ(list.vertices()[4].position, glm::vec2(10 - 1, 100 - 28 - 1));
    EXPECT_EQ(list.vertices()[6].position, glm::vec2(10 + 14 + 1, 100 + 1));
    EXPECT_EQ(list.vertices()[0].position, glm::vec2(10 - 3 - 1, 100 - 28 - 3 - 1));

    // Drawn again: from the cache.
    body->DrawGlyph(list, 'H', {50, 100}, style, id, 1, 1);
    EXPECT_EQ(raster.calls.size(), 2u);

    // On a screen twice as dense the same text rasterises at twice the size, outline too.
    glm::mat3 twice(2.0f);
    // mat3(2.0f) puts 2 on the whole diagonal; the last entry has to be 1 for a plain 2D scale.
    twice[2][2] = 1;
    body->DrawGlyph(list, 'H', {10, 100}, style, twice, 2, 1);
    ASSERT_EQ(raster.calls.size(), 4u);
    EXPECT_EQ(raster.calls[2].size, 56);
    EXPECT_EQ(raster.calls[2].outline, 6);
    // The two earlier draws took 16 vertices, this one's outline takes 4, and 2 more lead to the
    // fill's bottom right corner. The pen (10, 100) is doubled to (20, 200) and the box is 56 / 2
    // = 28 wide.
    EXPECT_EQ(list.vertices()[16 + 4 + 2].position, glm::vec2(20 + 28 + 1, 200 + 1));

    // Fill only, and characters that draw nothing.
    const size_t before = list.vertices().size();
    body->DrawGlyph(list, 'H', {10, 100}, style, id, 1, 1, GlyphPass::Fill);
    body->DrawGlyph(list, ' ', {10, 100}, style, id, 1, 1);
    body->DrawGlyph(list, '\n', {10, 100}, style, id, 1, 1);
    EXPECT_EQ(list.vertices().size(), before + 4);
}

TEST_F(AtlasTest, GlyphsLandOnWholePixelsAndMissingCharactersDrawAsQuestionMarks) {
    TextStyle style;
    style.size = 20;
    DrawList list;
    body->DrawGlyph(list, 'a', {10.4f, 30.6f}, style, glm::mat3(1.0f), 1, 1);
    for (auto& v : list.vertices()) {
        // A corner equal to its own rounding lies on a whole pixel; the pen at (10.4, 30.6) would
        // break this if used unrounded.
        EXPECT_EQ(v.position.x, std::round(v.position.x));
        EXPECT_EQ(v.position.y, std::round(v.position.y));
    }
    body->DrawGlyph(list, U'\u3042', {0, 0}, style, glm::mat3(1.0f), 1, 1);
    EXPECT_EQ(raster.calls.back().c, U'?');
}

TEST_F(AtlasTest, FullPagesAreReusedButNeverOneDrawnThisFrame) {
    TextStyle style;
    style.size = 480; // 240 x 480 boxes: 8 to a page
    DrawList list;
    const glm::mat3 id(1.0f);
    // BeginFrame has to come before the draws: pages drawn since the last one can't be reused.
    // Clearing the list leaves it with this frame's quads alone.
    auto drawFrame = [&](char32_t from, int count) {
        fonts.BeginFrame();
        list.Clear();
        for (int i = 0; i < count; ++i)
            body->DrawGlyph(list, from + i, {0, 600}, style, id, 1, 1);
    };
    // The 32 characters from 'A' (0x41) end at 0x60, just before 'a' (0x61), so the next frame's
    // characters are new to the cache.
    drawFrame('A', 8 * GlyphFontLibrary::kMaxPages);
    EXPECT_EQ(fonts.PageCount(), size_t(GlyphFontLibrary::kMaxPages));
    EXPECT_EQ(raster.calls.size(), 32u);

    // Next frame, new characters: the least recently drawn page is emptied and reused.
    drawFrame('a', 3);
    EXPECT_EQ(fonts.PageCount(), size_t(GlyphFontLibrary::kMaxPages));
    drawFrame('A', 8); // the first page's glyphs were evicted and come back
    // 32 from the first frame, 3 new ones, then 8 rasterised again: 43. A cache hit among those
    // eight would give fewer.
    EXPECT_EQ(raster.calls.size(), 32u + 3 + 8);

    // One frame needing more than every page grows the atlas instead of overwriting what it drew.
    drawFrame(0x100, 8 * GlyphFontLibrary::kMaxPages + 1);
    // 33 uncached glyphs at 8 to a page need five pages. The first 32 take over the four old
    // pages, which then hold quads of this frame, so the last glyph needs a new one.
    EXPECT_EQ(fonts.PageCount(), size_t(GlyphFontLibrary::kMaxPages) + 1);
    // Commands name the texture they draw from, so five different ids show that the earlier quads
    // still point to their own pages.
    std::set<uint32_t> pages;
    for (auto& c : list.commands())
        pages.insert(c.texture.id);
    EXPECT_EQ(pages.size(), size_t(GlyphFontLibrary::kMaxPages) + 1);
}

} // namespace
