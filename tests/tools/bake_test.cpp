/*
 * Checks the asset baking code at two levels. The MIDI, sample and packing tests call the library
 * directly on small inputs built in memory, so their expected values can be worked out by hand.
 * Most of the later tests start the bake program through Bake, let it write into the fixture's
 * temporary directory, and then read the results back: JSON with nlohmann, pictures through Png,
 * sound through Decode. Decode itself runs sox, so the sound tests need that on the machine. JSON
 * positions and sizes are in 1x pixels, and the tests multiply them by the scale before looking
 * into a 2x picture.
 */
#include "bake/atlas.h"
#include "bake/audio.h"
#include "bake/midi.h"
#include "bake/mirror.h"
#include "bake/process.h"
#include "testpaths/test_paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using bake::Size;

namespace {

fs::path Fixtures() {
    return testpaths::SourceDir() / "tests/tools/fixtures";
}
// The dot and the macro are joined as adjacent string literals, so the macro has to be a quoted
// extension without its own dot.
const std::string kSoundExt = "." BRELLOW_SOUND_EXT;
// Vorbis overshoots the level it was given by a few tenths of a dB once decoded.
const double kPeakToleranceDb = kSoundExt == ".ogg" ? 0.6 : 0.05;

// ---- MIDI ----

// Builds standard MIDI files byte by byte.
struct Midi {
    // The whole file so far: the header chunk first, then one chunk for each Track call.
    std::vector<uint8_t> bytes;
    // Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top
    // bit set on all but the last byte. 480 splits into the groups 0x60 and 3 and comes out as
    // 0x83 0x60. Four groups hold 28 bits, so v has to stay below 2^28.
    static void Varying(std::vector<uint8_t>& out, uint32_t v) {
        uint8_t groups[4];
        int n = 0;
        // The body runs once before the test, so a delta of zero still gives its one byte.
        do {
            groups[n++] = v & 0x7F;
            v >>= 7;
        } while (v);
        // The groups were collected lowest first, so they are written from the back. n is already
        // lowered inside the loop: it is the index there, and it is 0 just for the last byte,
        // which goes without the continuation bit.
        while (n--)
            out.push_back(groups[n] | (n ? 0x80 : 0));
    }
    // Big-endian, as chunk lengths in a MIDI file are.
    static void U32(std::vector<uint8_t>& out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back((v >> s) & 0xFF);
    }
    // Format and track count get a fixed zero as their high byte, so both must stay below 256. The
    // division is written in full because a time-code division such as 0xE728 uses its high byte.
    Midi(uint16_t format, uint16_t tracks, uint16_t division) {
        bytes = {'M',
                 'T',
                 'h',
                 'd',
                 0,
                 0,
                 0,
                 6,
                 0,
                 static_cast<uint8_t>(format),
                 0,
                 static_cast<uint8_t>(tracks),
                 static_cast<uint8_t>(division >> 8),
                 static_cast<uint8_t>(division & 0xFF)};
    }
    // A track from (delta, event bytes) pairs; the end-of-track meta event is added.
    Midi& Track(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& events) {
        // The events are gathered apart from the file because the chunk's length stands before
        // them and is known only once they are all encoded.
        std::vector<uint8_t> body;
        for (auto& [delta, ev] : events) {
            Varying(body, delta);
            body.insert(body.end(), ev.begin(), ev.end());
        }
        // A delta of zero, then the end-of-track event, so the end falls on the same tick as the
        // last event given.
        body.insert(body.end(), {0, 0xFF, 0x2F, 0});
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
        U32(bytes, static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        // Returning the object lets tracks be chained. The callers read .bytes from the reference,
        // which copies the vector before the temporary Midi is gone.
        return *this;
    }
};

// A set-tempo event: microseconds a quarter note in three bytes, highest first. 500000 is
// 0x07A120, so the data bytes are 07 A1 20, which is 120 quarters a minute.
std::vector<uint8_t> Tempo(uint32_t micros) {
    return {0xFF, 0x51, 3, uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)};
}

// The expected times follow from ticks, division and tempo. In the first case 960 ticks at 480 a
// quarter are two quarters of half a second, so 1.0. In the last, the division's high byte 0xE7 is
// -25 as a signed byte and its low byte 0x28 is 40, so 1000 ticks pass in a second whatever the
// tempo, and 2500 ticks take 2.5 seconds.
TEST(MidiLength, FollowsTempoAndEveryWayOfEndingANote) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"no tempo event means 120 a minute",
         Midi(0, 1, 480).Track({{0, {0x90, 60, 100}}, {960, {0x80, 60, 0}}}).bytes, 1.0},
        {"tempo map in the first track, notes in the second; running status, velocity-0 note-offs, "
         "sysex, text and one-byte program changes",
         Midi(1, 2, 96)
             .Track({{0, Tempo(500000)}, {192, Tempo(250000)}})
             .Track({{0, {0xC0, 5}},
                     {0, {7}}, // running status on a one-byte message
                     {0, {0x90, 60, 100}},
                     {96, {60, 0}}, // running status, velocity 0
                     {0, {0xF0, 2, 0x7E, 0xF7}},
                     {0, {0xFF, 0x01, 3, 'a', 'b', 'c'}},
                     {0, {0x90, 62, 90}},
                     {192, {0x80, 62, 64}}})
             .bytes,
         // 192 ticks at half a second a quarter, then 96 at a quarter second.
         1.25},
        {"a tempo change after the last note-off does not count",
         Midi(0, 1, 100).Track({{0, {0x90, 60, 1}}, {100, {0x80, 60, 0}}, {100, Tempo(100000)}}).bytes, 0.5},
        {"the latest note-off of any track ends the music",
         Midi(1, 2, 100)
             .Track({{0, {0x91, 40, 1}}, {300, {0x81, 40, 0}}})
             .Track({{0, {0x90, 60, 1}}, {100, {0x80, 60, 0}}})
             .bytes,
         1.5},
        {"time-code division: 25 frames of 40 ticks a second",
         Midi(0, 1, 0xE728).Track({{0, {0x90, 60, 1}}, {2500, {0x80, 60, 0}}}).bytes, 2.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(bake::MusicalLength(c.file), c.seconds, 1e-9) << c.what;
}

TEST(MidiLength, RejectsBrokenFiles) {
    // Each broken file but the empty one differs from a working one in a single respect, so a
    // throw can be put down to that.
    std::vector<uint8_t> good = Midi(0, 1, 480).Track({{0, {0x90, 60, 100}}, {960, {0x80, 60, 0}}}).bytes;
    // Six bytes off the end remove the end-of-track event and the note-off's two data bytes. The
    // track's length field still promises them.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 6);
    std::vector<uint8_t> notMidi = good;
    notMidi[0] = 'X';
    // The first event starts with a data byte, and no status byte came before it for running
    // status to repeat.
    const auto noStatus = Midi(0, 1, 480).Track({{0, {60, 100}}}).bytes;
    for (const auto& file : {truncated, notMidi, noStatus, std::vector<uint8_t>{}})
        EXPECT_THROW(bake::MusicalLength(file), bake::Error);
}

// ---- Sample work ----

TEST(FoldTail, AddsWhatRingsPastTheEndBackOntoTheStart) {
    // Each output frame is the sum of the input frames that lie a whole number of loops apart.
    // With 4 frames, sample 0 of the ten-sample case collects inputs 0, 4 and 8: 1 + 5 + 9. The
    // length is in frames, not samples, so the stereo case keeps 2 frames, which is 4 floats. The
    // values are small whole numbers, which floats hold exactly, so plain equality works.
    struct Case {
        std::vector<float> in;
        int channels;
        size_t frames;
        std::vector<float> out;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5, 6}, 1, 4, {1 + 5, 2 + 6, 3, 4}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         1,
         4,
         {1 + 5 + 9, 2 + 6 + 10, 3 + 7, 4 + 8}},                // tail longer than the loop
        {{1, 2}, 1, 4, {1, 2, 0, 0}},                           // shorter: padded
        {{1, 10, 2, 20, 3, 30}, 2, 2, {1 + 3, 10 + 30, 2, 20}}, // stereo frames stay paired
    };
    for (const auto& c : cases)
        EXPECT_EQ(bake::FoldTail(c.in, c.channels, c.frames), c.out);
}

// One gain is applied to the whole buffer, so the balance between samples survives. The ceiling of
// -1 dB is about 0.891. The loudest sample is the negative -1.4, so the peak has to be taken by
// magnitude, and 0.1 drops to about 0.064 with it.
TEST(LimitPeak, LowersOnlyWhatIsTooLoud) {
    const float ceiling = std::pow(10.0f, -1 / 20.0f);
    std::vector<float> loud{0.1f, -1.4f, 0.2f};
    ASSERT_TRUE(bake::LimitPeak(loud, -1));
    EXPECT_NEAR(loud[1], -ceiling, 1e-6);
    EXPECT_NEAR(loud[0], 0.1f * ceiling / 1.4f, 1e-6);
    // Below the ceiling the samples must come back untouched, hence the exact comparison: the
    // function never raises the level.
    std::vector<float> quiet{0.1f, -0.4f};
    ASSERT_TRUE(bake::LimitPeak(quiet, -1));
    EXPECT_EQ(quiet[1], -0.4f);
    // Silence has no peak to measure, and the function reports that with false instead of a gain.
    std::vector<float> silence(8, 0.0f);
    EXPECT_FALSE(bake::LimitPeak(silence, -1));
}

// ---- Packing ----

TEST(PackPages, SpillsOntoMorePagesWithoutOverlapOrOverflow) {
    std::vector<Size> rects;
    rects.reserve(61);
    // The remainders spread the sizes over widths 10 to 59 and heights 8 to 47 in a mixed order
    // that is the same on every run.
    for (int i = 0; i < 60; ++i)
        rects.push_back({10 + (i * 37) % 50, 8 + (i * 23) % 40});
    rects.push_back({128, 128}); // exactly a full page
    const auto packing = bake::PackPages(rects, 128);
    // places runs parallel to rects, in the order they were given. The loop below indexes both
    // with i, so a mismatch has to stop the test here.
    ASSERT_EQ(packing.places.size(), rects.size());
    EXPECT_GT(packing.pages.size(), 2u);
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto& a = packing.places[i];
        ASSERT_LT(a.page, static_cast<int>(packing.pages.size()));
        const Size page = packing.pages[a.page];
        EXPECT_LE(page.w, 128);
        EXPECT_LE(page.h, 128);
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + rects[i].w, page.w) << i;
        EXPECT_LE(a.y + rects[i].h, page.h) << i;
        // Starting at i + 1 compares each pair once.
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const auto& b = packing.places[j];
            if (a.page != b.page)
                continue;
            // Two rectangles are apart if one ends at or before the other's start on either axis.
            // Sharing an edge is allowed, because right and bottom edges are exclusive.
            const bool apart = a.x + rects[i].w <= b.x || b.x + rects[j].w <= a.x ||
                               a.y + rects[i].h <= b.y || b.y + rects[j].h <= a.y;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

// Though a page may be 2048 wide, it shrinks to its contents. Stacked, the two take 44 by 34 + 24
// = 58; side by side they take 44 + 24 = 68 by 34. Either layout is accepted, so the packer may
// change its preference.
TEST(PackPages, TrimsAPageToWhatItHolds) {
    const auto packing = bake::PackPages({{44, 34}, {24, 24}}, 2048);
    ASSERT_EQ(packing.pages.size(), 1u);
    const Size page = packing.pages[0];
    EXPECT_TRUE((page.w == 44 && page.h == 58) || (page.w == 68 && page.h == 34)) << page.w << "x" << page.h;
}

// ---- The bake program, end to end ----

struct Baked {
    int exitCode;
    std::string output;
};

// Takes the arguments by value so it can put the program's path in front; Run expects the program
// as the first element. A failing bake is returned, not reported, because some tests want it to
// fail.
Baked Bake(std::vector<std::string> args) {
    args.insert(args.begin(), testpaths::BakeProgram().string());
    auto r = bake::Run(args);
    return {r.exitCode, r.output};
}

// A decoded picture. If loading fails, rgba stays empty, and At must not be called then.
struct Png {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    explicit Png(const fs::path& file) {
        int n = 0;
        // The final 4 asks stb for RGBA whatever the file holds, so At can count on four bytes a
        // pixel. n receives the file's own channel count and is not used.
        uint8_t* data = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!data)
            return;
        rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
        stbi_image_free(data);
    }
    // There is no range check: x and y have to lie inside the picture. Ints instead of bytes make
    // a failed comparison print as numbers.
    std::array<int, 4> At(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Interleaved float samples, so one frame is as many entries as there are channels.
struct Sound {
    int channels = 0;
    std::vector<float> samples;
    double Seconds() const {
        if (!channels)
            return 0;
        const size_t frames = samples.size() / channels;
        // The rate is taken to be the bake's own and is not read from the file.
        return double(frames) / bake::kSampleRate;
    }
    // Level relative to full scale: a peak of 1.0 gives 0 dB and 0.5 about -6. Silence gives minus
    // infinity, which fails the lower bound in the music test.
    double PeakDb() const {
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        return 20 * std::log10(peak);
    }
};

// Asks sox for the channel count, then has it write the samples as headerless 32-bit little-endian
// floats. The raw file has no room for the channel count, so it is fetched separately. The scratch
// file has a fixed name and is overwritten by the next call with the same directory.
Sound Decode(const fs::path& file, const fs::path& scratch) {
    Sound s;
    s.channels = std::stoi(bake::Run({"sox", "--i", "-c", file.string()}).output);
    const fs::path raw = scratch / "decoded.raw";
    EXPECT_EQ(
        bake::Run({"sox", file.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-L", raw.string()})
            .exitCode,
        0);
    const std::string bytes = bake::ReadFile(raw);
    s.samples.resize(bytes.size() / sizeof(float));
    // Copying the bytes avoids reading floats through a char pointer that need not be aligned for
    // them. The resize above rounds down to whole samples, so the copy stays within both buffers.
    std::memcpy(s.samples.data(), bytes.data(), s.samples.size() * sizeof(float));
    return s;
}

// GoogleTest builds a new fixture object for each test, so every test bakes into its own directory
// and cannot pick up another's files.
struct BakeRun : ::testing::Test {
    bake::TempDir out;

    // Bakes the named fixture icons into the sheet "icons" in `out` and returns its JSON.
    nlohmann::json BakeIcons(const std::vector<std::string>& names) {
        const fs::path art = Fixtures() / "art";
        std::vector<std::string> args = {
            "atlas", "--palette",        (art / "palette.svg").string(), "--sheet", "icons",
            "--out", out.path().string()};
        for (const auto& name : names)
            args.push_back((art / "icons" / (name + ".svg")).string());
        const auto r = Bake(args);
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and so cannot be
        // used in a function that returns one.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        if (r.exitCode != 0) // an empty sheet, so the caller's checks fail without reading past it
            return {{"pages", nlohmann::json::array()}, {"sprites", nlohmann::json::array()}};
        return nlohmann::json::parse(bake::ReadFile(out / "icons.json"));
    }
};

TEST_F(BakeRun, AtlasListsEverySpriteAndDrawsItWithThePalette) {
    // Given in reverse order on purpose to the test: the listing below has to come out sorted by
    // id.
    const auto json = BakeIcons({"glass", "coin"});
    ASSERT_EQ(json["pages"].size(), 1u);
    const auto& page = json["pages"][0];
    const Png page1(out / page["1x"].get<std::string>());
    const Png page2(out / page["2x"].get<std::string>());
    EXPECT_EQ(page["1x"], "icons@1x_0.png");
    EXPECT_EQ(page1.w, page["w"]);
    EXPECT_EQ(page1.h, page["h"]);
    EXPECT_EQ(page2.w, 2 * page1.w);
    EXPECT_EQ(page2.h, 2 * page1.h);

    ASSERT_EQ(json["sprites"].size(), 2u);
    const auto& coin = json["sprites"][0]; // sorted by id
    const auto& glass = json["sprites"][1];
    EXPECT_EQ(coin["id"], "icons/coin");
    EXPECT_EQ(glass["id"], "icons/glass");
    EXPECT_EQ(coin["page"], 0);
    EXPECT_EQ(coin["w"], 40);
    EXPECT_EQ(coin["h"], 30);
    EXPECT_EQ(coin["pivot"], nlohmann::json({0.5, 0.9}));
    EXPECT_EQ(coin["slice"], nlohmann::json({4, 5, 6, 7}));
    // The glass shows the values a sprite gets when the test expects nothing special: pivot in the
    // centre, no slices.
    EXPECT_EQ(glass["pivot"], nlohmann::json({0.5, 0.5}));
    EXPECT_EQ(glass["slice"], nlohmann::json({0, 0, 0, 0}));

    // One set of 1x coordinates has to fit both pictures, so every position is multiplied by the
    // scale.
    for (int scale : {1, 2}) {
        const Png& png = scale == 1 ? page1 : page2;
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int cx = coin["x"].get<int>() * scale, cy = coin["y"].get<int>() * scale;
        const int cw = coin["w"].get<int>() * scale, ch = coin["h"].get<int>() * scale;
        // The palette's gold gradient fills the middle; its outline class draws the plum edge.
        const auto middle = png.At(cx + cw / 2, cy + ch / 2);
        EXPECT_GT(middle[0], 240);
        EXPECT_GT(middle[1], 170);
        EXPECT_LT(middle[1], 240);
        EXPECT_LT(middle[2], 140);
        EXPECT_EQ(middle[3], 255);
        const auto edge = png.At(cx, cy + ch / 2);
        EXPECT_EQ(edge, (std::array<int, 4>{0x4a, 0x2c, 0x4f, 255}));
        // The edge is repeated outward by the extrusion, and the padding beyond it stays clear.
        for (int e = 1; e <= scale; ++e)
            EXPECT_EQ(png.At(cx - e, cy + ch / 2), edge);
        // The extrusion is one 1x pixel wide. At 2x, columns cx - 1 and cx - 2 repeat the edge and
        // cx - 3 is the first clear one.
        EXPECT_EQ(png.At(cx - scale - 1, cy + ch / 2)[3], 0);
        // The same below the sprite: its last row is cy + ch - 1, and the outermost extruded row
        // lies scale rows further down.
        EXPECT_EQ(png.At(cx + cw / 2, cy + ch - 1 + scale), png.At(cx + cw / 2, cy + ch - 1));

        // Half-transparent red stays full red with half alpha: straight, not premultiplied.
        const auto red = png.At((glass["x"].get<int>() + 10) * scale, (glass["y"].get<int>() + 10) * scale);
        // Premultiplied output would store about 128 here instead of 255. The alpha may be off by
        // one from rounding half of 255.
        EXPECT_EQ(red[0], 255);
        EXPECT_EQ(red[1], 0);
        EXPECT_NEAR(red[3], 128, 1);
    }
}

TEST_F(BakeRun, AtlasTrimsClearMarginsAndKeepsAClearPixelAroundWhatShows) {
    const auto json = BakeIcons({"lamp", "glass", "coin"});
    ASSERT_EQ(json["sprites"].size(), 3u);
    // Sprites that show to every edge, or stretch by their slices, are drawn whole.
    EXPECT_FALSE(json["sprites"][0].contains("trim")) << json["sprites"][0]; // coin: sliced
    EXPECT_FALSE(json["sprites"][1].contains("trim")) << json["sprites"][1]; // glass: fills its canvas
    const auto& lamp = json["sprites"][2];
    ASSERT_EQ(lamp["id"], "icons/lamp");
    // Visible in x 10..40 (the first column half covered) and y 12..20, and a clear pixel around that
    // where the sprite has room for it.
    ASSERT_EQ(lamp["trim"], nlohmann::json({9, 11, 31, 10}));
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const Png png(out / json["pages"][0][std::to_string(scale) + "x"].get<std::string>());
        // The sprite's x and y stand for the corner of its untrimmed canvas, so canvas coordinates
        // can be added to them directly.
        const int x0 = lamp["x"].get<int>() * scale, y0 = lamp["y"].get<int>() * scale;
        // Nothing shows outside x 10..40, y 12..20, so the trim's outer pixels are clear.
        for (int y = 0; y < 30 * scale; ++y)
            for (int x = 0; x < 40 * scale; ++x) {
                // No upper bound on x is needed: the drawing runs to the canvas edge, where the
                // loop ends.
                const bool inner = x >= 10 * scale && y >= 12 * scale && y < 20 * scale;
                if (!inner)
                    ASSERT_EQ(png.At(x0 + x, y0 + y)[3], 0) << x << "," << y;
            }
        // 11 * scale - 1 is column 10 at 1x and column 21 at 2x, the last column of that 1x pixel.
        // At 2x a half-covered pixel becomes two columns, and only this one is checked for colour.
        EXPECT_GT(png.At(x0 + 11 * scale - 1, y0 + 15 * scale)[3], 0); // the half-covered first column
        EXPECT_EQ(png.At(x0 + 20 * scale, y0 + 15 * scale)[3], 255);
    }
}

TEST_F(BakeRun, APageWithRoomHoldsAWhiteSquareApartFromEverySprite) {
    const auto json = BakeIcons({"lamp", "glass", "coin"});
    ASSERT_EQ(json["pages"].size(), 1u);
    const auto& page = json["pages"][0];
    ASSERT_TRUE(page.contains("white")) << page;
    // The page gives the square's centre, so its sides lie half a side away in each direction.
    const int wx = page["white"][0].get<int>(), wy = page["white"][1].get<int>();
    const int half = bake::kWhiteSide / 2;
    // The square keeps clear of every sprite with its padding.
    for (const auto& s : json["sprites"]) {
        // From here the sprite's box is grown by the padding on all four sides, so x1 and y1 add
        // it twice to undo the shift of x0 and y0. The square may touch the grown box but not
        // enter it.
        const int x0 = s["x"].get<int>() - bake::kSpritePadding,
                  y0 = s["y"].get<int>() - bake::kSpritePadding;
        const int x1 = x0 + s["w"].get<int>() + 2 * bake::kSpritePadding;
        const int y1 = y0 + s["h"].get<int>() + 2 * bake::kSpritePadding;
        EXPECT_TRUE(wx + half <= x0 || wx - half >= x1 || wy + half <= y0 || wy - half >= y1) << s["id"];
    }
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const Png png(out / page[std::to_string(scale) + "x"].get<std::string>());
        // The bounds are scaled, not the side alone, so the 2x picture is checked over twice the
        // width and height.
        for (int y = (wy - half) * scale; y < (wy + half) * scale; ++y)
            for (int x = (wx - half) * scale; x < (wx + half) * scale; ++x)
                ASSERT_EQ(png.At(x, y), (std::array<int, 4>{255, 255, 255, 255})) << x << "," << y;
    }
}

// The key is left out for sprites that are not hollow, not written as false, so a reader tests for
// its presence. A sprite needs both slices and a clear middle to get it.
TEST_F(BakeRun, ASlicedSpriteWithAClearMiddleIsListedHollow) {
    const auto json = BakeIcons({"ring", "coin", "glass"});
    ASSERT_EQ(json["sprites"].size(), 3u);
    EXPECT_FALSE(json["sprites"][0].contains("hollow")) << json["sprites"][0]; // coin: a filled middle
    EXPECT_FALSE(json["sprites"][1].contains("hollow")) << json["sprites"][1]; // glass: not sliced
    EXPECT_EQ(json["sprites"][2]["id"], "icons/ring");
    EXPECT_EQ(json["sprites"][2]["hollow"], true);
}

TEST_F(BakeRun, APackPutsSeveralSheetsOnSharedPagesAndKeepsTheirIds) {
    const fs::path art = Fixtures() / "art";
    fs::create_directories(out / "badges");
    // The same drawing under another folder: both files are called coin.svg, so only the folder
    // can keep their ids apart.
    fs::copy_file(art / "icons/coin.svg", out / "badges/coin.svg");
    const auto bakePack = [&](const std::vector<fs::path>& svgs) {
        std::vector<std::string> args = {
            "atlas", "--palette",        (art / "palette.svg").string(), "--sheet", "hud", "--pack",
            "--out", out.path().string()};
        for (const auto& svg : svgs)
            args.push_back(svg.string());
        return Bake(args);
    };
    // The output takes its name from the sheet, hud, while the ids keep the folder of each file:
    // badges/coin and icons/coin stay distinct.
    const auto r = bakePack({art / "icons/coin.svg", art / "icons/lamp.svg", out / "badges/coin.svg"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto json = nlohmann::json::parse(bake::ReadFile(out / "hud.json"));
    ASSERT_EQ(json["pages"].size(), 1u);
    EXPECT_EQ(json["pages"][0]["1x"], "hud@1x_0.png");
    EXPECT_TRUE(fs::exists(out / "hud@2x_0.png"));
    std::vector<std::string> ids;
    for (const auto& s : json["sprites"])
        ids.push_back(s["id"].get<std::string>());
    EXPECT_EQ(ids, (std::vector<std::string>{"badges/coin", "icons/coin", "icons/lamp"}));

    // Two files that would give one id stop the bake, naming the id.
    fs::create_directories(out / "copy/icons");
    // Only the last folder goes into the id, so copy/icons/lamp.svg and the fixture's
    // icons/lamp.svg both come out as icons/lamp.
    fs::copy_file(art / "icons/lamp.svg", out / "copy/icons/lamp.svg");
    const auto twice = bakePack({art / "icons/lamp.svg", out / "copy/icons/lamp.svg"});
    EXPECT_NE(twice.exitCode, 0);
    EXPECT_NE(twice.output.find("icons/lamp is given twice"), std::string::npos) << twice.output;
}

TEST_F(BakeRun, ASpriteListsItsLargestRectangleThatIsOpaqueWithAPixelAround) {
    const auto json = BakeIcons({"lamp", "glass", "coin", "ring"});
    ASSERT_EQ(json["sprites"].size(), 4u);
    // Counts the sprites that carry the optional rectangle. Without the check at the end, the loop
    // would pass even if none were listed.
    int listed = 0;
    for (const auto& s : json["sprites"]) {
        if (!s.contains("opaque"))
            continue;
        ++listed;
        const auto& o = s["opaque"];
        const int w = s["w"].get<int>(), h = s["h"].get<int>();
        const int ox = o[0].get<int>(), oy = o[1].get<int>(), ow = o[2].get<int>(), oh = o[3].get<int>();
        // The rectangle is relative to the sprite and must be non-empty and inside it; the pixel
        // loop below relies on that.
        ASSERT_TRUE(ox >= 0 && oy >= 0 && ow > 0 && oh > 0 && ox + ow <= w && oy + oh <= h) << s;
        for (int scale : {1, 2}) {
            SCOPED_TRACE(s["id"].get<std::string>() + " at " + std::to_string(scale) + "x");
            const Png png(out / json["pages"][0][std::to_string(scale) + "x"].get<std::string>());
            const int x0 = s["x"].get<int>() * scale, y0 = s["y"].get<int>() * scale;
            // Opaque from a pixel outside the rectangle to a pixel past it, where the sprite reaches.
            for (int y = std::max(0, oy - 1) * scale; y < std::min(h, oy + oh + 1) * scale; ++y)
                for (int x = std::max(0, ox - 1) * scale; x < std::min(w, ox + ow + 1) * scale; ++x)
                    ASSERT_EQ(png.At(x0 + x, y0 + y)[3], 255) << x << "," << y;
        }
    }
    EXPECT_EQ(json["sprites"][2]["id"], "icons/lamp");
    // The lamp shows x 10..40 by y 12..20, its first column half covered: x 11..40 is opaque, and the
    // rectangle keeps a pixel in from where it is not.
    EXPECT_EQ(json["sprites"][2]["opaque"], nlohmann::json({12, 13, 28, 6}));
    EXPECT_GE(listed, 2);
}

TEST_F(BakeRun, FailuresNameTheFileAndExitNonZero) {
    const fs::path art = Fixtures() / "art";
    const fs::path badAbc = out / "no_tune.abc";
    const fs::path badSox = out / "typo.sox";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the bake reads it.
    std::ofstream(badAbc) << "T:a title but no X: field, so no tune\nCDEF|\n";
    // The first line is a good layer and the second has the typo, so the message must count layers
    // from 1 and name the second.
    std::ofstream(badSox) << "synth 0.1 sine 440\nsynth 0.1 snie 440\n";
    struct Case {
        std::vector<std::string> args;
        std::string names;
    };
    const std::vector<Case> cases = {
        {{"atlas", "--palette", (art / "palette.svg").string(), "--sheet", "broken", "--out",
          out.path().string(), (Fixtures() / "broken/no_size.svg").string()},
         "no_size.svg"},
        {{"music", "--soundfont", BRELLOW_SOUNDFONT, "--out", (out / ("x" + kSoundExt)).string(),
          badAbc.string()},
         "no_tune.abc"},
        {{"effect", "--out", (out / ("y" + kSoundExt)).string(), badSox.string()}, "typo.sox: layer 2"},
    };
    for (const auto& c : cases) {
        const auto r = Bake(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args[0];
        EXPECT_NE(r.output.find(c.names), std::string::npos) << r.output;
    }
    // The failed atlas must not leave a listing behind that a later step could take for a finished
    // sheet.
    EXPECT_FALSE(fs::exists(out / "broken.json"));
}

TEST_F(BakeRun, MusicLastsExactlyItsBarsBelowTheCeiling) {
    const fs::path file = out / ("two_bars" + kSoundExt);
    const auto r = Bake({"music", "--soundfont", BRELLOW_SOUNDFONT, "--out", file.string(),
                         (Fixtures() / "sound/two_bars.abc").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Sound s = Decode(file, out.path());
    EXPECT_EQ(s.channels, 2);
    // Eight beats of 60 / 90 seconds make about 5.333 seconds. The tolerance of 3 ms would not
    // hide a ringing tail left on the end.
    EXPECT_NEAR(s.Seconds(), 8 * 60.0 / 90, 0.003); // two bars of four beats at 90 a minute
    // Music has only an upper limit here, widened by what the codec may add when decoded.
    EXPECT_LT(s.PeakDb(), bake::kMusicPeakDb + kPeakToleranceDb);
    EXPECT_GT(s.PeakDb(), -30) << "rendered at the common synth gain, not silent";
}

TEST_F(BakeRun, EffectsMixTheirLayersAtTheEffectLevel) {
    struct Case {
        const char* recipe;
        double seconds;
    };
    // The recipe's full name goes into the output name, so the two results do not overwrite each
    // other.
    for (const Case c : {Case{"blip.sox", 0.25}, Case{"chime.sox", 0.3}}) {
        const fs::path file = out / (std::string(c.recipe) + kSoundExt);
        const auto r = Bake({"effect", "--out", file.string(), (Fixtures() / "sound" / c.recipe).string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Sound s = Decode(file, out.path());
        EXPECT_EQ(s.channels, 1) << c.recipe;
        EXPECT_NEAR(s.Seconds(), c.seconds, 0.003) << c.recipe;
        // Unlike music, an effect is held to its level from both sides: one that is too quiet
        // fails as well.
        EXPECT_NEAR(s.PeakDb(), bake::kEffectPeakDb, kPeakToleranceDb) << c.recipe;
    }
}

// The returned number counts the files copied. The first call copies two into a directory that
// does not exist yet, and the repeat with nothing changed copies none.
TEST_F(BakeRun, MirrorCopiesWhatChangedAndRemovesWhatIsGone) {
    const fs::path from = out / "from", to = out / "to";
    fs::create_directories(from / "HotelsData");
    std::ofstream(from / "HotelsData/paris.json") << "{}";
    std::ofstream(from / "levels.json") << "[1]";
    EXPECT_EQ(bake::Mirror(from, to, {"HotelsData/paris.json", "levels.json"}), 2);
    EXPECT_EQ(bake::ReadFile(to / "levels.json"), "[1]");
    EXPECT_EQ(bake::Mirror(from, to, {"HotelsData/paris.json", "levels.json"}), 0);

    std::ofstream(from / "levels.json") << "[1, 2]";
    fs::remove(from / "HotelsData/paris.json");
    // One file changed and one was dropped from the list, yet the result is 1: removals are not
    // counted.
    EXPECT_EQ(bake::Mirror(from, to, {"levels.json"}), 1);
    EXPECT_EQ(bake::ReadFile(to / "levels.json"), "[1, 2]");
    EXPECT_FALSE(fs::exists(to / "HotelsData/paris.json"));
}

} // namespace
