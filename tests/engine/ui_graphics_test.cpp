// Image geometry (simple, sliced, filled), what a canvas hands the screen, and labels.
#include "engine/text/font_library.h"
#include "engine/ui/image_mesh.h"
#include "fake_device.h"
#include "ui_fixture.h"

#include <set>

namespace uitest {
namespace {

UiRect BoundsOf(const ImageMesh& m) {
    UiRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (auto& v : m.vertices) {
        r.min = glm::min(r.min, v.position);
        r.max = glm::max(r.max, v.position);
    }
    return r;
}

// A 200x200 square centred on the origin, so quadrants are signs.
ImageShape Square() {
    ImageShape s;
    s.rect = {{-100, -100}, {100, 100}};
    s.type = ImageType::Filled;
    s.fillMethod = FillMethod::Radial360;
    return s;
}

TEST(ImageMesh, RadialFillSweepsFromItsOrigin) {
    struct Case {
        FillOrigin origin;
        bool clockwise;
        float amount;
        UiRect covers; // the part of the square the fill must be exactly
    } cases[] = {
        {FillOrigin::Top, true, 0.25f, {{0, 0}, {100, 100}}},      // top-right quadrant
        {FillOrigin::Top, false, 0.25f, {{-100, 0}, {0, 100}}},    // top-left
        {FillOrigin::Right, true, 0.25f, {{0, -100}, {100, 0}}},   // bottom-right
        {FillOrigin::Bottom, true, 0.25f, {{-100, -100}, {0, 0}}}, // bottom-left
        {FillOrigin::Left, true, 0.25f, {{-100, 0}, {0, 100}}},    // top-left
        {FillOrigin::Top, true, 0.5f, {{0, -100}, {100, 100}}},    // right half
        {FillOrigin::Left, false, 0.5f, {{-100, -100}, {100, 0}}}, // bottom half
        {FillOrigin::Top, true, 1.0f, {{-100, -100}, {100, 100}}}, // all
    };
    ImageMesh mesh;
    for (auto& c : cases) {
        ImageShape s = Square();
        s.fillOrigin = c.origin;
        s.clockwise = c.clockwise;
        s.fillAmount = c.amount;
        BuildImageMesh(s, mesh);
        const std::string what =
            std::string(EnumName(c.origin)) + (c.clockwise ? " cw " : " ccw ") + std::to_string(c.amount);
        EXPECT_NEAR(mesh.Area(), c.covers.Size().x * c.covers.Size().y, 0.5f) << what;
        const UiRect b = BoundsOf(mesh);
        EXPECT_NEAR(b.min.x, c.covers.min.x, 1e-3f) << what;
        EXPECT_NEAR(b.min.y, c.covers.min.y, 1e-3f) << what;
        EXPECT_NEAR(b.max.x, c.covers.max.x, 1e-3f) << what;
        EXPECT_NEAR(b.max.y, c.covers.max.y, 1e-3f) << what;
    }
}

TEST(ImageMesh, RadialFillAnglesFollowTheRectangleAndMapUvs) {
    ImageShape s = Square();
    s.rect = {{0, 0}, {400, 100}}; // wide: an eighth still reaches the corner
    s.uv = {0.5f, 0.25f, 1.0f, 0.75f};
    s.fillOrigin = FillOrigin::Top;
    s.fillAmount = 0.125f;
    ImageMesh mesh;
    BuildImageMesh(s, mesh);
    EXPECT_NEAR(mesh.Area(), 400 * 100 / 8.0f, 0.5f);
    bool reachesCorner = false;
    for (auto& v : mesh.vertices) {
        reachesCorner |= glm::length(v.position - glm::vec2(400, 100)) < 1e-3f;
        // uv follows position: x 0..400 -> u 0.5..1, y 100..0 -> v 0.25..0.75 (top is v0)
        EXPECT_NEAR(v.uv.x, 0.5f + v.position.x / 400 * 0.5f, 1e-5f);
        EXPECT_NEAR(v.uv.y, 0.25f + (100 - v.position.y) / 100 * 0.5f, 1e-5f);
    }
    EXPECT_TRUE(reachesCorner);
    s.fillAmount = 0;
    BuildImageMesh(s, mesh);
    EXPECT_TRUE(mesh.indices.empty());
}

TEST(ImageMesh, LinearFillCutsPositionAndUvFromItsEdge) {
    ImageShape s;
    s.rect = {{0, 0}, {200, 50}};
    s.uv = {0, 0, 1, 1};
    s.type = ImageType::Filled;
    s.fillAmount = 0.25f;
    ImageMesh mesh;
    for (FillOrigin o : {FillOrigin::Left, FillOrigin::Right}) {
        s.fillOrigin = o;
        BuildImageMesh(s, mesh);
        const UiRect b = BoundsOf(mesh);
        EXPECT_EQ(b.min.x, o == FillOrigin::Left ? 0 : 150);
        EXPECT_EQ(b.max.x, o == FillOrigin::Left ? 50 : 200);
        for (auto& v : mesh.vertices)
            EXPECT_FLOAT_EQ(v.uv.x, v.position.x / 200);
    }
    s.fillMethod = FillMethod::Vertical;
    s.fillOrigin = FillOrigin::Bottom;
    BuildImageMesh(s, mesh);
    EXPECT_EQ(BoundsOf(mesh).max.y, 12.5f);
    for (auto& v : mesh.vertices)
        EXPECT_FLOAT_EQ(v.uv.y, 1 - v.position.y / 50); // the bottom of the sprite
}

// Borders keep their art size; a rectangle too small for them shrinks them together.
TEST(ImageMesh, SlicedKeepsBordersAndStretchesTheMiddle) {
    ImageShape s;
    s.type = ImageType::Sliced;
    s.spriteSize = {100, 80};
    s.slice = {20, 10, 30, 40}; // l t r b
    s.uv = {0, 0, 1, 1};
    s.rect = {{0, 0}, {500, 300}};
    ImageMesh mesh;
    BuildImageMesh(s, mesh);
    EXPECT_EQ(mesh.indices.size(), 9u * 6);
    EXPECT_NEAR(mesh.Area(), 500 * 300, 0.01f);
    std::set<float> xs, us;
    for (auto& v : mesh.vertices) {
        xs.insert(v.position.x);
        us.insert(v.uv.x);
    }
    EXPECT_EQ(xs, (std::set<float>{0, 20, 470, 500}));
    EXPECT_EQ(us, (std::set<float>{0, 0.2f, 0.7f, 1}));

    s.rect = {{0, 0}, {25, 300}}; // narrower than its 50 of side borders
    BuildImageMesh(s, mesh);
    xs.clear();
    for (auto& v : mesh.vertices)
        xs.insert(v.position.x);
    EXPECT_EQ(xs, (std::set<float>{0, 10, 25})) << "left 10, right 15, no middle";

    // A clear middle is left out: the border alone covers the rectangle's edge.
    s.rect = {{0, 0}, {500, 300}};
    s.hollow = true;
    BuildImageMesh(s, mesh);
    EXPECT_EQ(mesh.indices.size(), 8u * 6);
    EXPECT_NEAR(mesh.Area(), 500 * 300 - 450 * 250, 0.01f);
}

TEST(ImageMesh, PreserveAspectCentresTheSprite) {
    ImageShape s;
    s.spriteSize = {100, 50};
    s.rect = {{0, 0}, {300, 300}};
    s.preserveAspect = true;
    ImageMesh mesh;
    BuildImageMesh(s, mesh);
    const UiRect b = BoundsOf(mesh);
    EXPECT_EQ(b.min, glm::vec2(0, 75));
    EXPECT_EQ(b.max, glm::vec2(300, 225));
}

TEST(ImageMesh, ASimpleImageDrawsOnlyItsSpritesTrimInPlace) {
    ImageShape s;
    s.spriteSize = {100, 50};
    s.rect = {{0, 0}, {300, 300}};
    s.preserveAspect = true; // the whole sprite fills y 75..225
    s.uv = {0.5f, 0, 1, 0.5f};
    s.trim = {0.2f, 0.5f, 0.6f, 1}; // from the top-left: the lower half, x 20..60 of 100
    ImageMesh mesh;
    BuildImageMesh(s, mesh);
    const UiRect b = BoundsOf(mesh);
    EXPECT_EQ(b.min, glm::vec2(60, 75));
    EXPECT_EQ(b.max, glm::vec2(180, 150));
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // The first corner is the top-left, at the trim's top-left texel.
    EXPECT_EQ(mesh.vertices[0].position, glm::vec2(60, 150));
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv.x, 0.6f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv.y, 0.25f);
    EXPECT_FLOAT_EQ(mesh.vertices[2].uv.x, 0.8f);
    EXPECT_FLOAT_EQ(mesh.vertices[2].uv.y, 0.5f);
}

struct DrawTest : UiTest {
    DrawList list;
    void DrawAll() {
        list.Clear();
        ui->Draw(list, ui->ScreenSize());
    }
    std::vector<glm::vec2> Positions() {
        std::vector<glm::vec2> out;
        for (auto& v : list.vertices())
            out.push_back(v.position);
        return out;
    }
};

// Images land on their screen rectangle with their sprite's page, in tree order, canvases by their
// sorting order; group alpha multiplies; masks clip their children and intersect.
TEST_F(DrawTest, CanvasesDrawInOrderWithAlphaAndMasks) {
    sprites["ui/star"] =
        Sprite{"ui/star", TextureHandle{5}, {0, 0, 0.5f, 0.5f}, {64, 64}, {0.5f, 0.5f}, {}, {}};
    ui->SetScreenSize({1280, 720});
    Object* top = MakeCanvas("Top", 10);
    Object* low = MakeCanvas("Low", 0);
    Object* badge = MakeBox(top, "Badge", {0, 0}, {300, 300});
    badge->GetComponent<UiImage>()->sprite = "ui/star";
    Object* mask = MakeBox(low, "Mask", {0, 0}, {600, 300});
    mask->AddComponent<RectMask>();
    Object* inner = MakeBox(mask, "Inner", {200, 0}, {600, 600});
    inner->AddComponent<RectMask>();
    MakeBox(inner, "Deep", {0, 0}, {100, 100});
    auto* group = low->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    DrawAll();

    // Low canvas first: mask, inner, deep; then the badge on top.
    ASSERT_EQ(list.vertices().size(), 16u);
    const auto& v = list.vertices();
    // 1280x720 is two thirds of the reference: the 300 badge is 200 pixels, centred.
    EXPECT_EQ(v[12].position, glm::vec2(540, 260));
    EXPECT_EQ(v[14].position, glm::vec2(740, 460));
    EXPECT_EQ(v[12].uv, glm::vec2(0, 0));
    EXPECT_EQ(v[14].uv, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(v[0].color, 0xffffff80u) << "half alpha from the group";
    EXPECT_EQ(v[12].color, 0xffffffffu);

    const auto& cmds = list.commands();
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_FALSE(cmds[0].clip.enabled) << "a mask does not clip itself";
    // Inner is clipped to Mask: x 440..840, y 260..460.
    EXPECT_EQ(cmds[1].clip, (ClipRect{440, 260, 400, 200, true}));
    // Deep is clipped to Mask and Inner together: Inner spans x 573..973.
    EXPECT_EQ(cmds[2].clip, (ClipRect{573, 260, 840 - 573, 200, true}));
    EXPECT_EQ(cmds[3].texture, TextureHandle{5});

    group->alpha = 0;
    DrawAll();
    EXPECT_EQ(list.vertices().size(), 4u) << "a group at alpha 0 draws nothing";
}

TEST_F(DrawTest, GreyedImagesAreDesaturatedAndDimmed) {
    Object* canvas = MakeCanvas("Hud");
    auto* image = MakeBox(canvas, "Buy", {0, 0}, {100, 100})->GetComponent<UiImage>();
    image->color = {0.2f, 0.8f, 0.2f, 1};
    image->greyed = true;
    const Color c = image->VertexColor();
    EXPECT_NEAR(c.r, c.g / UiImage::kGreyedTint.g * UiImage::kGreyedTint.r, 1e-5f) << "no hue left";
    EXPECT_LT(c.g, 0.8f * 0.75f) << "dimmed";
    EXPECT_LT(c.a, 1) << "and faded into what is behind it";
    DrawAll();
    EXPECT_EQ(list.vertices()[0].color, c.ToRGBA8());
    image->greyed = false;
    EXPECT_EQ(image->VertexColor(), image->color);
}

// Text is laid out top-down in its box, so a second line lands lower on the screen; colour tags
// recolour a run and are not part of the visible text.
TEST_F(DrawTest, LabelsDrawDownwardsInsideTheirBox) {
    Object* canvas = MakeCanvas("Hud");
    Object* node = MakeNode(canvas, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    auto* label = node->AddComponent<Label>();
    label->text = "ab\n<color=#ff0000>c</color>d";
    label->fontSize = 40;
    label->alignment = Alignment::TopLeft;
    DrawAll();
    ASSERT_EQ(font.drawn.size(), 4u);
    const UiRect box = Rt(node).ScreenRect();
    EXPECT_NEAR(font.drawn[0].screenPen.x, box.min.x, 0.01f);
    EXPECT_NEAR(font.drawn[0].screenPen.y, box.min.y + 40, 0.01f) << "first baseline one ascent down";
    EXPECT_NEAR(font.drawn[1].screenPen.x, box.min.x + 20, 0.01f);
    EXPECT_NEAR(font.drawn[2].screenPen.y, box.min.y + 90, 0.01f) << "second line one line lower";
    EXPECT_EQ(font.drawn[2].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(font.drawn[3].color, Color::White());
    EXPECT_EQ(ui->VisibleTexts(), std::vector<std::string>{"ab\ncd"});
    EXPECT_TRUE(ui->Overflows().empty());

    label->text = "far too long for one line of this box";
    label->wrap = false;
    ui->Layout();
    ASSERT_EQ(ui->Overflows().size(), 1u);
    EXPECT_EQ(ui->Overflows()[0].path, "Hud/Title");
    label->shrinkToFit = true;
    label->minSize = 10;
    EXPECT_TRUE(ui->Overflows().empty()) << "shrunk to fit";
    EXPECT_LT(label->Layout()->size, 40);

    node->SetActive(false);
    EXPECT_TRUE(ui->VisibleTexts().empty());
}

TEST_F(DrawTest, MissingSpritesAndFontsAreReportedOnce) {
    AllowError("no sprite");
    AllowError("no font");
    Object* canvas = MakeCanvas("Hud");
    MakeBox(canvas, "Icon", {0, 0}, {10, 10})->GetComponent<UiImage>()->sprite = "ui/nothing";
    MakeNode(canvas, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10})->AddComponent<Label>()->font =
        "nope";
    canvas->Child("Text")->GetComponent<Label>()->text = "x";
    std::vector<std::string> logged;
    SetLogSink([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Error)
            logged.push_back(m);
    });
    DrawAll();
    DrawAll();
    SetLogSink({});
    EXPECT_EQ(logged.size(), 2u);
    EXPECT_TRUE(list.vertices().empty());
}

// --- the raster size of labels that change size

// Remembers the size of every glyph it is asked to rasterise; each is a plain box.
class SizeRecorder : public FontRasterizer {
public:
    std::vector<int> sizes;
    int Open(const std::string&, std::string&) override { return 0; }
    Metrics GetMetrics(int, int px) override { return {px * 0.75f, px * 0.25f, px * 1.25f}; }
    bool Rasterize(int, char32_t, int px, int, Glyph& out) override {
        sizes.push_back(px);
        const int w = std::max(1, px / 2), h = std::max(1, px);
        out.image = {w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255)};
        out.offset = {0, -float(px)};
        out.advance = px * 0.5f;
        return true;
    }
    float Kerning(int, char32_t, char32_t, int) override { return 0; }
    float Advance(int, char32_t, int px) override { return px * 0.5f; }
    bool HasGlyph(int, char32_t) override { return true; }
};

struct RasterTest : DrawTest {
    enginetest::FakeDevice device;
    SizeRecorder raster;
    std::unique_ptr<GlyphFontLibrary> glyphs;
    Object* canvas = nullptr;
    void SetUp() override {
        DrawTest::SetUp();
        glyphs = std::make_unique<GlyphFontLibrary>(raster, device);
        std::string error;
        ASSERT_TRUE(glyphs->Add("body", "body.otf", error)) << error;
        UiSystem::Resources r;
        r.sprite = [](const std::string&) -> const Sprite* { return nullptr; };
        r.font = [this](const std::string& n) -> Font* { return glyphs->Get(n); };
        ui = std::make_unique<UiSystem>(engine, r);
        ui->SetScreenSize({1920, 1080});
        canvas = MakeCanvas("Hud");
    }
    // "Hello" 40 canvas units tall (40 pixels on this screen), under `parent`.
    Object* MakeText(Object* parent, const std::string& name) {
        Object* o = MakeNode(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
        auto* label = o->AddComponent<Label>();
        label->text = "Hello";
        label->fontSize = 40;
        return o;
    }
    // One frame drawn at each scale, in turn; the raster sizes asked for meanwhile.
    std::set<int> DrawScaled(Object* o, const std::vector<float>& scales) {
        raster.sizes.clear();
        for (float s : scales) {
            o->transform.localScale = {s, s, 1};
            Frame();
            DrawAll();
        }
        return {raster.sizes.begin(), raster.sizes.end()};
    }
};

// A label that pulses or springs in is not rasterised again at every size it passes through; once it
// holds still it is drawn from glyphs rasterised at its exact size, also under a parent scaled down.
TEST_F(RasterTest, ALabelChangingSizeKeepsItsGlyphsAndStillTextIsRasterisedAtItsSize) {
    Object* pulse = MakeText(canvas, "Pulse");
    EXPECT_EQ(DrawScaled(pulse, {1, 1}), (std::set<int>{40}));
    // A counter's pulse to 1.15 and back: every frame a new size, no new raster.
    EXPECT_EQ(DrawScaled(pulse, {1.03f, 1.06f, 1.09f, 1.12f, 1.15f, 1.12f, 1.09f, 1.06f, 1.03f, 1, 1}),
              std::set<int>{});

    // A panel springing in from 0.6 past 1.1 and settling: its first size, then its size at rest.
    Object* panel = MakeNode(canvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    Object* spring = MakeText(panel, "Spring");
    spring->GetComponent<Label>()->text = "Spring";
    pulse->SetActive(false);
    const std::vector<float> in = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.06f, 1.1f, 1.08f, 1.04f, 1.01f, 1, 1};
    EXPECT_EQ(DrawScaled(panel, in), (std::set<int>{24, 40}));
    const size_t letters = std::set<char>{'S', 'p', 'r', 'i', 'n', 'g'}.size();
    EXPECT_EQ(raster.sizes.size(), 2 * letters) << "each letter once at each";

    // Grown far past its size at rest, it steps by half an octave rather than by frame.
    const std::set<int> grown = DrawScaled(panel, {1.3f, 1.6f, 1.9f, 2.2f, 2.5f, 2.8f, 3.0f});
    EXPECT_LE(grown.size(), 3u);
    EXPECT_EQ(DrawScaled(panel, {3.0f, 3.0f}), (std::set<int>{GlyphFontLibrary::BucketSize(120)}));

    // Still text under a parent drawn at 0.8: exact. A jump to a screen twice as dense draws one frame
    // from the size at rest there, and the next at the exact size.
    EXPECT_EQ(DrawScaled(panel, {0.8f, 0.8f}), (std::set<int>{32}));
    ui->SetScreenSize({3840, 2160});
    EXPECT_EQ(DrawScaled(panel, {0.7f}), (std::set<int>{80}));
    EXPECT_EQ(DrawScaled(panel, {0.7f, 0.7f}), (std::set<int>{56}));
}

} // namespace
} // namespace uitest
