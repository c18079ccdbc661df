#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/radial_fill_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_draw.h"
#include "engine/render/sprite_renderer.h"
#include "fake_device.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <unistd.h>

using namespace engine;
using enginetest::Blank;
using enginetest::FakeDevice;

namespace {

std::vector<std::string> gDrawn;

class Marker : public Renderer {
    COMPONENT(Marker, Renderer)
public:
    std::string label;
    FIELDS(label)
    void Render(RenderContext&) override { gDrawn.push_back(label); }
};

class Faulty : public Renderer {
    COMPONENT(Faulty, Renderer)
public:
    void Render(RenderContext&) override { throw ScriptError("broken brush"); }
};

::testing::AssertionResult Near(glm::vec2 a, glm::vec2 b) {
    if (glm::length(a - b) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

const glm::vec2 kCorner[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// --- draw list

TEST(DrawList, BatchBreaksOnlyWhenTextureBlendOrClipChange) {
    DrawList list;
    const TextureHandle a{1}, b{2};
    list.SetTexture(a);
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);
    list.SetTexture(a); // same state again: no break
    list.SetBlend(BlendMode::Additive);
    list.SetBlend(BlendMode::Alpha); // changed and changed back before drawing: no break
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xff0000ff);
    list.SetTexture(b);
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);
    list.SetTexture(a); // back to the first texture: a new run, drawn after b's
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);
    list.SetBlend(BlendMode::Additive);
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);
    list.PushClip({0, 0, 100, 100});
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);
    list.PushClip({50, 20, 100, 100}); // nests as the intersection
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);
    list.PopClip();
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);
    list.PopClip();
    list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);

    struct Expect {
        uint32_t texture;
        BlendMode blend;
        ClipRect clip;
        uint32_t quads;
    };
    const Expect expected[] = {
        {1, BlendMode::Alpha, {}, 2},
        {2, BlendMode::Alpha, {}, 1},
        {1, BlendMode::Alpha, {}, 1},
        {1, BlendMode::Additive, {}, 1},
        {1, BlendMode::Additive, {0, 0, 100, 100, true}, 1},
        {1, BlendMode::Additive, {50, 20, 50, 80, true}, 1},
        {1, BlendMode::Additive, {0, 0, 100, 100, true}, 1},
        {1, BlendMode::Additive, {}, 1},
    };
    ASSERT_EQ(list.commands().size(), std::size(expected));
    uint32_t first = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& c = list.commands()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.texture.id, expected[i].texture);
        EXPECT_EQ(c.blend, expected[i].blend);
        EXPECT_EQ(c.clip, expected[i].clip);
        EXPECT_EQ(c.firstIndex, first);
        EXPECT_EQ(c.indexCount, expected[i].quads * 6);
        first += c.indexCount;
    }
    EXPECT_EQ(list.vertices().size(), 9u * 4);
    EXPECT_EQ(list.vertices()[4].color, 0xff0000ffu);
}

TEST(DrawList, DrawingSpritesOfOnePageIsOneCommand) {
    // Nine-slices and plain sprites from one page, some mirrored, share a batch.
    Sprite panel{"ui/panel", {7}, {0, 0, 0.5f, 0.5f}, {64, 64}, {0.5f, 0.5f}, {16, 16, 16, 16}, {}};
    Sprite icon{"ui/icon", {7}, {0.5f, 0, 1, 0.5f}, {32, 32}, {0.5f, 0.5f}, {}, {}};
    DrawList list;
    const glm::mat3 id(1.0f);
    for (int i = 0; i < 10; ++i) {
        DrawNineSlice(list, panel, id, {0, 0}, {200.0f + i, 100}, 0xffffffff);
        DrawSprite(list, icon, id, {0, 0}, {i % 2 ? -32.0f : 32.0f, 32}, 0xffffffff);
    }
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].indexCount, 10u * (54 + 6));
}

TEST(DrawList, ARunTakesLaterTrianglesOnlyWhereNothingBetweenLiesUnderThem) {
    // Squares of side 10 at x (y = 0), each of a texture; what lists each run holds, in draw order.
    struct Square {
        uint32_t texture;
        float x;
        bool clipped = false;
    };
    struct Case {
        const char* what;
        std::vector<Square> squares;
        std::vector<std::vector<int>> runs; // the squares of each run, by their place in `squares`
    };
    const Case cases[] = {
        {"apart: back to the first run", {{1, 0}, {2, 20}, {1, 40}}, {{0, 2}, {1}}},
        {"over the one between: a run of its own", {{1, 0}, {2, 20}, {1, 25}}, {{0}, {1}, {2}}},
        {"past two runs", {{1, 0}, {2, 20}, {3, 40}, {1, 60}, {2, 80}}, {{0, 3}, {1, 4}, {2}}},
        {"stops at the first run under it", {{1, 0}, {2, 20}, {3, 40}, {1, 45}}, {{0}, {1}, {2}, {3}}},
        {"behind one it missed", {{1, 0}, {2, 0}, {1, 40}, {2, 60}}, {{0, 2}, {1, 3}}},
        {"touching counts as over", {{1, 0}, {2, 10}, {1, 20}}, {{0}, {1}, {2}}},
        {"through the gap of a run spread wide", {{1, 0}, {2, 0}, {2, 40}, {1, 20}}, {{0, 3}, {1, 2}}},
        {"not through a piece of it", {{1, 0}, {2, 0}, {2, 20}, {1, 20}}, {{0}, {1, 2}, {3}}},
        {"another clip is another state", {{1, 0}, {2, 20}, {1, 40, true}}, {{0}, {1}, {2}}},
    };
    for (auto& c : cases) {
        DrawList list;
        std::vector<uint32_t> firstVertex;
        for (auto& s : c.squares) {
            const glm::vec2 corners[4] = {{s.x, 0}, {s.x + 10, 0}, {s.x + 10, 10}, {s.x, 10}};
            if (s.clipped)
                list.PushClip({0, 0, 500, 500});
            list.SetTexture({s.texture});
            firstVertex.push_back(uint32_t(list.vertices().size()));
            list.AddQuad(corners, glm::vec4(0, 0, 1, 1), 0xffffffff);
            if (s.clipped)
                list.PopClip();
        }
        std::vector<std::vector<int>> runs;
        for (auto& cmd : list.commands()) {
            runs.emplace_back();
            for (uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; i += 6)
                runs.back().push_back(
                    int(std::find(firstVertex.begin(), firstVertex.end(), list.indices()[i]) -
                        firstVertex.begin()));
        }
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST(DrawList, PlainColourDrawsFromTheWhiteTexelOfATextureThatHasOne) {
    // Squares of side 10, all at one place, each of a texture (0: plain colour; `white`: the texture
    // has a white texel at kWhite); the runs as above, and the squares drawn from the white texel.
    const glm::vec2 kWhite{0.25f, 0.75f};
    struct Square {
        uint32_t texture;
        bool white = false;
    };
    struct Case {
        const char* what;
        std::vector<Square> squares;
        std::vector<std::vector<int>> runs;
        std::vector<int> fromWhite;
    };
    const Case cases[] = {
        {"plain over text joins it", {{1, true}, {0}, {1, true}}, {{0, 1, 2}}, {1}},
        {"text over plain takes the plain run over", {{0}, {0}, {1, true}}, {{0, 1, 2}}, {0, 1}},
        {"no white texel: plain breaks the batch", {{1}, {0}, {1}}, {{0}, {1}, {2}}, {}},
        {"two textures with white texels stay apart", {{1, true}, {2, true}, {0}}, {{0}, {1, 2}}, {2}},
        {"a sprite between breaks it", {{1, true}, {3}, {0}}, {{0}, {1}, {2}}, {}},
    };
    for (auto& c : cases) {
        DrawList list;
        for (auto& s : c.squares) {
            if (s.white)
                list.SetTexture({s.texture}, kWhite);
            else
                list.SetTexture({s.texture});
            list.AddQuad(kCorner, glm::vec4(0, 0, 1, 1), 0xffffffff);
        }
        std::vector<std::vector<int>> runs;
        for (auto& cmd : list.commands()) {
            runs.emplace_back();
            for (uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; i += 6)
                runs.back().push_back(int(list.indices()[i] / 4));
        }
        EXPECT_EQ(runs, c.runs) << c.what;
        std::vector<int> fromWhite;
        for (std::ptrdiff_t q = 0; q < std::ssize(c.squares); ++q) {
            const auto& v = list.vertices();
            if (std::all_of(v.begin() + q * 4, v.begin() + q * 4 + 4,
                            [&](auto& x) { return x.uv == kWhite; }))
                fromWhite.push_back(int(q));
        }
        EXPECT_EQ(fromWhite, c.fromWhite) << c.what;
    }
}

TEST(DrawList, CoveredPixelsCountsLayersCutToClipAndScreen) {
    const auto square = [](DrawList& list, float x, float y, float side) {
        const glm::vec2 c[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
        list.AddQuad(c, glm::vec4(0, 0, 1, 1), 0xffffffff);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(DrawList&)> draw;
        double pixels;
    };
    const Case cases[] = {
        {"two layers count twice", [&](DrawList& l) { square(l, 10, 10, 20), square(l, 15, 15, 20); }, 800},
        {"half past the right edge", [&](DrawList& l) { square(l, 90, 0, 20); }, 200},
        {"beyond every edge", [&](DrawList& l) { square(l, -50, -50, 200); }, 100 * 80},
        {"off the screen", [&](DrawList& l) { square(l, 200, 200, 10); }, 0},
        {"inside a clip",
         [&](DrawList& l) {
             l.PushClip({0, 0, 5, 100});
             square(l, 0, 0, 10);
             l.PopClip();
             square(l, 0, 0, 10);
         },
         50 + 100},
        {"a broken triangle", [&](DrawList& l) { square(l, nan, 0, 10); }, 0},
    };
    for (auto& c : cases) {
        DrawList list;
        c.draw(list);
        EXPECT_NEAR(list.CoveredPixels({100, 80}), c.pixels, 1e-3) << c.what;
    }
}

// A rectangle as a quad, its uvs spanning `uv`.
void Rect(DrawList& list, glm::vec4 r, uint32_t color, glm::vec4 uv = {0, 0, 1, 1}) {
    const glm::vec2 c[4] = {{r.x, r.y}, {r.z, r.y}, {r.z, r.w}, {r.x, r.w}};
    list.AddQuad(c, uv, color);
}

// The uv that `list`'s triangles give screen point `p`, from the first one holding it.
std::optional<glm::vec2> UvAt(const DrawList& list, glm::vec2 p) {
    const auto& v = list.vertices();
    const auto& idx = list.indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        const float d = (b.position.y - c.position.y) * (a.position.x - c.position.x) +
                        (c.position.x - b.position.x) * (a.position.y - c.position.y);
        const float wa = ((b.position.y - c.position.y) * (p.x - c.position.x) +
                          (c.position.x - b.position.x) * (p.y - c.position.y)) /
                         d;
        const float wb = ((c.position.y - a.position.y) * (p.x - c.position.x) +
                          (a.position.x - c.position.x) * (p.y - c.position.y)) /
                         d;
        const float wc = 1 - wa - wb;
        if (wa >= 0 && wb >= 0 && wc >= 0)
            return a.uv * wa + b.uv * wb + c.uv * wc;
    }
    return std::nullopt;
}

TEST(DrawList, AnOpaqueRectangleHidesWhatLiesUnderItAndCutsLargeQuadsAroundIt) {
    DrawList list;
    const TextureHandle page{1};
    list.SetTexture(page);
    Rect(list, {300, 200, 340, 240}, 0xffffffff);             // wholly under: left out
    Rect(list, {0, 0, 800, 600}, 0xffffffff, {0, 0, 0.5, 1}); // partly under: drawn around it
    list.SetTexture(TextureHandle{2});
    Rect(list, {199.5f, 99.5f, 600.5f, 400.5f}, 0xffffffff); // the opaque panel, off whole pixels
    list.MarkOpaque();
    Rect(list, {300, 200, 340, 240}, 0xff0000ff); // drawn after it: stays

    // The panel counts from whole pixels: 200..600 by 100..400.
    const double panel = 401.0 * 301.0, after = 40 * 40;
    EXPECT_NEAR(list.CoveredPixels({800, 600}), 800 * 600 - 400 * 300 + panel + after, 1e-2);
    // The pieces around the panel keep the big quad's mapping exactly: u runs 0..0.5 over 800 px.
    for (glm::vec2 p : {glm::vec2(100, 300), glm::vec2(199.5f, 250), glm::vec2(700, 50), glm::vec2(400, 500),
                        glm::vec2(650, 399)}) {
        const auto uv = UvAt(list, p);
        ASSERT_TRUE(uv) << p.x << "," << p.y;
        EXPECT_TRUE(Near(*uv, {p.x / 1600, p.y / 600})) << p.x << "," << p.y;
    }
    // Nothing of the big quad is left inside the panel's whole pixels.
    for (size_t c = 0; c < list.commands().size(); ++c) {
        const DrawCommand& cmd = list.commands()[c];
        if (cmd.texture != page)
            continue;
        for (uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i) {
            const glm::vec2 q = list.vertices()[list.indices()[i]].position;
            EXPECT_FALSE(q.x > 200 && q.x < 600 && q.y > 100 && q.y < 400) << q.x << "," << q.y;
        }
    }
}

TEST(DrawList, OnlyWhatIsOpaqueHidesAndOnlyWhatCameBefore) {
    // A 100 px square and a 200 px cover that may hide it, on a 400 px screen; `mark` says the cover
    // is opaque, or does nothing when the same list is drawn to count all it covers.
    using Mark = std::function<void(DrawList&, const glm::vec4* texels)>;
    const auto under = [](DrawList& l) { Rect(l, {50, 50, 150, 150}, 0xffffffff); };
    const auto cover = [](DrawList& l, uint32_t color) { Rect(l, {0, 0, 200, 200}, color); };
    struct Case {
        const char* what;
        std::function<void(DrawList&, const Mark&)> draw;
        double hidden; // pixels of the square left out
    };
    const Case cases[] = {
        {"opaque", [&](DrawList& l, const Mark& m) { under(l), cover(l, 0xffffffff), m(l, nullptr); },
         100 * 100},
        {"translucent", [&](DrawList& l, const Mark& m) { under(l), cover(l, 0xffffff80), m(l, nullptr); },
         0},
        {"additive",
         [&](DrawList& l, const Mark& m) {
             under(l);
             l.SetBlend(BlendMode::Additive);
             cover(l, 0xffffffff);
             m(l, nullptr);
         },
         0},
        {"drawn before the square",
         [&](DrawList& l, const Mark& m) { cover(l, 0xffffffff), m(l, nullptr), under(l); }, 0},
        {"turned",
         [&](DrawList& l, const Mark& m) {
             under(l);
             const glm::vec2 c[4] = {{100, -100}, {300, 100}, {100, 300}, {-100, 100}};
             l.AddQuad(c, glm::vec4(0, 0, 1, 1), 0xffffffff);
             m(l, nullptr);
         },
         0},
        {"clipped short of the square", // only what the clip leaves of the cover hides
         [&](DrawList& l, const Mark& m) {
             under(l);
             l.PushClip({0, 0, 200, 100});
             cover(l, 0xffffffff);
             m(l, nullptr);
             l.PopClip();
         },
         100 * 50},
        {"opaque in its right half", // x 100..200
         [&](DrawList& l, const Mark& m) {
             const glm::vec4 right{0.5f, 0, 1, 1};
             under(l), cover(l, 0xffffffff), m(l, &right);
         },
         50 * 100},
        {"too small to count",
         [&](DrawList& l, const Mark& m) {
             Rect(l, {10, 10, 20, 20}, 0xffffffff);
             Rect(l, {0, 0, 40, 40}, 0xffffffff);
             m(l, nullptr);
         },
         0},
    };
    const Mark mark = [](DrawList& l, const glm::vec4* texels) {
        texels ? l.MarkOpaque(*texels) : l.MarkOpaque();
    };
    for (auto& c : cases) {
        DrawList all, list;
        c.draw(all, [](DrawList&, const glm::vec4*) {});
        c.draw(list, mark);
        EXPECT_NEAR(list.CoveredPixels({400, 400}), all.CoveredPixels({400, 400}) - c.hidden, 1e-2) << c.what;
    }
}

TEST(DrawList, ReadingItBetweenDrawsGivesWhatDrawingItInOneGoGives) {
    // A large quad cut around an opaque panel, then more on top; the list is read (and so laid out)
    // at some point along the way, and read again at the end.
    const auto draw = [](DrawList& l, int readAfter) {
        const auto step = [&](int n) {
            if (n == readAfter)
                (void)l.vertices();
        };
        l.SetTexture(TextureHandle{1});
        Rect(l, {0, 0, 800, 600}, 0xffffffff);
        l.SetTexture(TextureHandle{2});
        Rect(l, {200, 100, 600, 400}, 0xffffffff);
        l.MarkOpaque();
        step(1);
        Rect(l, {0, 0, 100, 600}, 0xffffffff); // a second opaque panel, over the first quad's pieces
        step(2);
        l.MarkOpaque();
        step(3);
        Rect(l, {300, 200, 340, 240}, 0xff0000ff);
    };
    DrawList once;
    draw(once, 0);
    for (int readAfter : {1, 2, 3}) {
        DrawList list;
        draw(list, readAfter);
        // No pieces of an earlier layout stay behind, and what is drawn is the same.
        EXPECT_EQ(list.vertices().size(), once.vertices().size()) << readAfter;
        EXPECT_EQ(list.indices(), once.indices()) << readAfter;
        EXPECT_EQ(list.commands().size(), once.commands().size()) << readAfter;
        EXPECT_NEAR(list.CoveredPixels({800, 600}), once.CoveredPixels({800, 600}), 1e-2) << readAfter;
    }
}

// --- nine slices

TEST(NineSlice, CornersKeepTheirSizeAndShrinkTogetherWhenTooSmall) {
    const Sprite s{"ui/panel", {1}, {0, 0, 1, 1}, {100, 50}, {0.5f, 0.5f}, {20, 10, 30, 10}, {}};
    struct Case {
        glm::vec2 size;
        float xs[4], ys[4];
    };
    const Case cases[] = {
        {{400, 200}, {0, 20, 370, 400}, {0, 10, 190, 200}},
        {{100, 50}, {0, 20, 70, 100}, {0, 10, 40, 50}},
        {{25, 10}, {0, 10, 10, 25}, {0, 5, 5, 10}}, // borders squeezed in proportion
    };
    for (auto& c : cases) {
        DrawList list;
        DrawNineSlice(list, s, glm::mat3(1.0f), {10, 20}, c.size, 0xffffffff);
        ASSERT_EQ(list.vertices().size(), 16u);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                const auto& v = list.vertices()[row * 4 + col];
                EXPECT_FLOAT_EQ(v.position.x, 10 + c.xs[col]) << c.size.x;
                EXPECT_FLOAT_EQ(v.position.y, 20 + c.ys[row]) << c.size.y;
            }
        // The texture is cut at the insets whatever the drawn size.
        EXPECT_FLOAT_EQ(list.vertices()[1].uv.x, 0.2f);
        EXPECT_FLOAT_EQ(list.vertices()[2].uv.x, 0.7f);
        EXPECT_FLOAT_EQ(list.vertices()[4].uv.y, 0.2f);
        EXPECT_FLOAT_EQ(list.vertices()[8].uv.y, 0.8f);
    }
}

// --- the world

struct WorldTest : ::testing::Test {
    Engine engine{Engine::Config{}};
    SpriteLibrary sprites;
    RenderSystem render{engine, sprites};
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    void SetUp() override {
        gDrawn.clear();
        ResetErrorCounts();
        engine.RegisterScene("World", [](Scene&) {});
        scene = engine.LoadScene("World");
        camera = scene->CreateRoot("Camera")->AddComponent<Camera>();
    }
    Marker* Add(const std::string& label, glm::vec3 position, int order = 0, Object* parent = nullptr) {
        Object* o = parent ? parent->AddChild(label) : scene->CreateRoot(label);
        o->transform.localPosition = position;
        auto* m = o->AddComponent<Marker>();
        m->label = label;
        m->sortingOrder = order;
        return m;
    }
    std::vector<std::string> Drawn() {
        gDrawn.clear();
        render.DrawFrame();
        return gDrawn;
    }
};

TEST_F(WorldTest, SortsBySortingOrderThenGroundYThenZ) {
    struct Side {
        int order;
        glm::vec3 position;
    };
    struct Case {
        const char* why;
        Side first, second; // `first` must draw first, whichever was added first
    };
    const Case cases[] = {
        {"lower sorting order first, whatever y", {0, {0, -3, 0}}, {1, {0, 3, 0}}},
        {"negative sorting order before zero", {-1, {0, -3, -5}}, {0, {0, 3, 5}}},
        {"higher ground y is farther back", {0, {0, 2, 0}}, {0, {0, 1, 0}}},
        {"y decides before z", {0, {0, 0.01f, -10}}, {0, {0, 0, 10}}},
        {"same y: larger z is farther", {0, {5, 1, 2}}, {0, {-5, 1, -1}}},
        {"x never matters", {0, {-9, 1.5f, 0}}, {0, {9, 1.4f, 0}}},
    };
    for (auto& c : cases) {
        for (bool firstAddedFirst : {true, false}) {
            SCOPED_TRACE(c.why);
            std::vector<Object*> made;
            auto add = [&](const char* label, const Side& s) {
                made.push_back(&Add(label, s.position, s.order)->GetObject());
            };
            if (firstAddedFirst) {
                add("first", c.first);
                add("second", c.second);
            } else {
                add("second", c.second);
                add("first", c.first);
            }
            EXPECT_EQ(Drawn(), (std::vector<std::string>{"first", "second"}));
            for (auto* o : made)
                engine.Destroy(o);
            engine.Frame(0.016);
        }
    }
}

TEST_F(WorldTest, TiesKeepSceneOrderAndChildrenSortByWorldPosition) {
    Add("a", {0, 1, 0});
    Add("b", {3, 1, 0});
    Object* shelf = scene->CreateRoot("Shelf");
    shelf->transform.localPosition = {0, 4, 0};
    Add("onShelf", {0, -3.5f, 0}, 0, shelf); // world y 0.5: in front of a and b
    auto* c = Add("c", {0, 1, 0});
    auto* feet = Add("drawnByFeet", {0, 9, 0});
    feet->useSortPoint = true;
    feet->sortPointY = -1; // in front of everything despite its object's y
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "b", "c", "onShelf", "drawnByFeet"}));

    c->SetEnabled(false);
    shelf->SetActive(false);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "b", "drawnByFeet"}));
}

TEST_F(WorldTest, OverlaysDrawAfterTheWorldInOrderAndFailuresStayLocal) {
    Add("world", {0, 0, 0});
    scene->CreateRoot("Broken")->AddComponent<Faulty>();
    Add("world2", {0, -1, 0});
    const int ui = render.AddOverlay([](RenderContext&) { gDrawn.push_back("ui"); });
    render.AddOverlay([](RenderContext&) { gDrawn.push_back("popup"); });
    AllowError("broken brush");
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"world", "world2", "ui", "popup"}));
    render.RemoveOverlay(ui);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"world", "world2", "popup"}));
    EXPECT_EQ(UnexpectedErrorCount(), 0);

    // No camera: no world, overlays still draw.
    camera->SetEnabled(false);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"popup"}));
}

TEST_F(WorldTest, DrawFrameRunsInTheDrawPhaseAndPresentsOnce) {
    FakeDevice device;
    engine.SetDevice(&device);
    Add("world", {0, 0, 0});
    engine.Frame(0.016);
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"world"}));
    EXPECT_EQ(device.submits, 1);
    EXPECT_EQ(device.presents, 1);
    engine.SetDevice(nullptr);
}

// A run nobody watches: frames build nothing, the overlays only keep up (the UI's layout), and a
// picture asked for is built from things as they stand.
TEST_F(WorldTest, WithoutDrawingEveryFrameOnlyAPictureAskedForIsBuilt) {
    FakeDevice device;
    engine.SetDevice(&device);
    render.SetPresentEveryFrame(false);
    render.SetDrawEveryFrame(false);
    int drawn = 0, keptUp = 0;
    render.AddOverlay([&](RenderContext&) { ++drawn; },
                      [&](glm::ivec2 screen) {
                          EXPECT_EQ(screen, device.Size());
                          ++keptUp;
                      });
    Add("world", {0, 0, 0});
    engine.Frame(0.016);
    engine.Frame(0.016);
    EXPECT_TRUE(gDrawn.empty());
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(keptUp, 2);
    EXPECT_EQ(device.submits + device.presents, 0);
    render.PresentLastFrame();
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"world"}));
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(device.submits, 1);
    EXPECT_EQ(device.presents, 1);
    engine.SetDevice(nullptr);
}

TEST_F(WorldTest, CameraShowsTheDesignViewAndWidensOnNarrowScreens) {
    struct Case {
        glm::ivec2 screen;
        float pixelsPerUnit;
        glm::vec2 visible; // world units
    };
    const Case cases[] = {
        {{1920, 1080}, 100, {19.2f, 10.8f}},
        {{3840, 2160}, 200, {19.2f, 10.8f}},
        {{2520, 1080}, 100, {25.2f, 10.8f}}, // 21:9: more floor at the sides
        {{1440, 1080}, 75, {19.2f, 14.4f}},  // 4:3: the full width, more above and below
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.screen.x);
        EXPECT_FLOAT_EQ(camera->PixelsPerUnit(c.screen), c.pixelsPerUnit);
        const glm::vec2 tl = camera->ScreenToWorld({0, 0}, c.screen);
        const glm::vec2 br = camera->ScreenToWorld(glm::vec2(c.screen), c.screen);
        EXPECT_NEAR(br.x - tl.x, c.visible.x, 1e-3);
        EXPECT_NEAR(tl.y - br.y, c.visible.y, 1e-3); // y up: the top of the screen is the larger y
    }
    camera->GetObject().transform.localPosition = {2, 1, -10};
    const glm::ivec2 hd{1920, 1080};
    EXPECT_TRUE(Near(camera->WorldToScreenPoint({2, 1}, hd), {960, 540}));
    EXPECT_TRUE(Near(camera->WorldToScreenPoint({3, 2}, hd), {1060, 440}));
    const glm::vec2 back = camera->ScreenToWorld(camera->WorldToScreenPoint({-4.25f, 3.5f}, hd), hd);
    EXPECT_NEAR(back.x, -4.25f, 1e-4);
    EXPECT_NEAR(back.y, 3.5f, 1e-4);
}

// --- sprites

struct SpriteTest : WorldTest {
    FakeDevice device;
    std::filesystem::path dir;
    void SetUp() override {
        WorldTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("brellow_sprites_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "atlas");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& sheet, const std::string& json) {
        std::ofstream(dir / "atlas" / (sheet + ".json")) << json;
    }
    void Page(const std::string& sheet, int scale, int page, int w, int h) {
        device.files[(dir / "atlas" /
                      (sheet + "@" + std::to_string(scale) + "x_" + std::to_string(page) + ".png"))
                         .string()] = Blank(w * scale, h * scale);
    }
    bool Load(int scale, std::string& error) { return sprites.Load(device, dir.string(), scale, error); }
    // Sprites props/a and props/b, each alone on a page of its own, loaded at 2x.
    ::testing::AssertionResult LoadTwoPageProps() {
        Write("props", R"({"pages": [{"w": 128, "h": 128}, {"w": 128, "h": 128}],
            "sprites": [{"id": "props/a", "page": 0, "x": 0, "y": 0, "w": 8, "h": 8},
                        {"id": "props/b", "page": 1, "x": 0, "y": 0, "w": 8, "h": 8}]})");
        Page("props", 2, 0, 128, 128);
        Page("props", 2, 1, 128, 128);
        std::string error;
        if (!Load(2, error))
            return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }
};

constexpr const char* kPropsSheet = R"({
  "sprites": [
    {"id": "props/plant", "page": 0, "x": 10, "y": 20, "w": 100, "h": 200, "pivot": [0.5, 0.95]},
    {"id": "props/rug", "page": 1, "x": 0, "y": 0, "w": 64, "h": 32, "slice": [8, 4, 8, 4]},
    {"id": "lamp", "page": 0, "x": 200, "y": 0, "w": 56, "h": 56, "pivot": {"x": 0.5, "y": 0}}
  ]
})";

TEST_F(SpriteTest, LoadsSheetsAtTheChosenScale) {
    Write("props", kPropsSheet);
    // A page list names the files and their size at 1x.
    // A page's white square is where plain colour among its sprites draws from.
    Write("ui",
          R"({"pages": [{"w": 16, "h": 16, "1x": "ui_small.png", "2x": "ui_large.png", "white": [12, 4]}],
                    "sprites": [{"id": "ui/dot", "x": 0, "y": 0, "w": 8, "h": 8, "slice": [0, 0, 0, 0]}]})");
    device.files[(dir / "atlas" / "ui_small.png").string()] = Blank(16, 16);
    device.files[(dir / "atlas" / "ui_large.png").string()] = Blank(32, 32);
    for (int scale : {1, 2}) {
        Page("props", scale, 0, 256, 256);
        Page("props", scale, 1, 64, 64);
    }
    std::string error;
    for (int scale : {2, 1}) {
        device.loaded.clear();
        ASSERT_TRUE(Load(scale, error)) << error;
        EXPECT_EQ(sprites.scale(), scale);
        // The listed page waits until it is drawn; the others are read at once.
        ASSERT_EQ(device.loaded.size(), 2u);
        for (auto& path : device.loaded)
            EXPECT_NE(path.find("@" + std::to_string(scale) + "x_"), std::string::npos) << path;
        DrawList list;
        DrawSprite(list, *sprites.Find("ui/dot"), glm::mat3(1.0f), {0, 0}, {8, 8}, 0xffffffff);
        sprites.LoadPagesOf(device, list);
        ASSERT_EQ(device.loaded.size(), 3u);
        EXPECT_NE(device.loaded.back().find(scale == 1 ? "ui_small" : "ui_large"), std::string::npos);
        EXPECT_FALSE(sprites.Find("ui/dot")->HasSlice()); // all-zero insets: no slice
        EXPECT_EQ(sprites.Find("ui/dot")->white, glm::vec2(0.75f, 0.25f));
        EXPECT_EQ(sprites.Ids(),
                  (std::vector<std::string>{"props/lamp", "props/plant", "props/rug", "ui/dot"}));

        const Sprite* plant = sprites.Find("props/plant");
        ASSERT_NE(plant, nullptr);
        // Positions are 1x pixels; the page is `scale` times larger, so the uv is the same at both.
        EXPECT_EQ(plant->size, glm::vec2(100, 200));
        EXPECT_FLOAT_EQ(plant->uv.x, 10 / 256.0f);
        EXPECT_FLOAT_EQ(plant->uv.w, 220 / 256.0f);
        EXPECT_EQ(plant->pivot, glm::vec2(0.5f, 0.95f));
        EXPECT_FALSE(plant->HasSlice());
        const Sprite* rug = sprites.Find("props/rug");
        ASSERT_NE(rug, nullptr);
        EXPECT_NE(rug->texture, plant->texture);
        EXPECT_EQ(rug->slice, glm::vec4(8, 4, 8, 4));
        EXPECT_EQ(rug->pivot, glm::vec2(0.5f, 0.5f));
        EXPECT_EQ(sprites.Find("props/lamp")->pivot, glm::vec2(0.5f, 0));
        EXPECT_EQ(sprites.Find("missing"), nullptr);
    }
    // Loading again replaced the pages: 3 pages and the white texture remain.
    EXPECT_EQ(device.textures.size(), 4u);
    sprites.Clear(device);
    EXPECT_TRUE(device.textures.empty());
}

TEST_F(SpriteTest, PlainColourAmongSpritesOfOnePageIsOneCommand) {
    // The sheet's white sprite draws as plain colour; the page's white square, or else that sprite's
    // middle, is where plain colour among the page's sprites draws from.
    Write("hud", R"({"pages": [{"w": 32, "h": 32, "white": [30, 30]}],
                     "sprites": [{"id": "hud/white", "x": 0, "y": 0, "w": 8, "h": 8},
                                 {"id": "hud/bar", "x": 8, "y": 0, "w": 8, "h": 8}]})");
    Write("props", R"({"pages": [{"w": 32, "h": 32, "white": [30, 2]}],
                       "sprites": [{"id": "props/box", "x": 0, "y": 0, "w": 8, "h": 8}]})");
    std::string error;
    ASSERT_TRUE(Load(1, error)) << error;
    EXPECT_TRUE(sprites.Find("hud/white")->plain);
    EXPECT_FALSE(sprites.Find("hud/bar")->plain);
    EXPECT_EQ(sprites.Find("hud/bar")->white, glm::vec2(0.125f, 0.125f));
    EXPECT_EQ(sprites.Find("props/box")->white, glm::vec2(30 / 32.0f, 2 / 32.0f));
    // A box, a white band over it and another box beside: one run, the band from the box's page.
    DrawList list;
    DrawSprite(list, *sprites.Find("props/box"), glm::mat3(1.0f), {0, 0}, {8, 8}, 0xffffffff);
    DrawSprite(list, *sprites.Find("hud/white"), glm::mat3(1.0f), {0, 0}, {40, 4}, 0x102030ff);
    DrawSprite(list, *sprites.Find("props/box"), glm::mat3(1.0f), {20, 0}, {8, 8}, 0xffffffff);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].texture, sprites.Find("props/box")->texture);
    for (size_t v = 4; v < 8; ++v)
        EXPECT_EQ(list.vertices()[v].uv, glm::vec2(30 / 32.0f, 2 / 32.0f));
}

TEST_F(SpriteTest, APackOfSheetsKeepsTheirIdsAndSharesTheWhiteSpriteOfEachPage) {
    // Sheets baked together: one file, its pages named after the pack, each sprite with its own sheet.
    Write("pack", R"({"pages": [{"w": 32, "h": 32}, {"w": 32, "h": 32, "white": [30, 2]}],
                      "sprites": [{"id": "ui/white", "page": 0, "x": 0, "y": 0, "w": 8, "h": 8},
                                  {"id": "icons/coin", "page": 0, "x": 8, "y": 0, "w": 8, "h": 8},
                                  {"id": "fx/spark", "page": 1, "x": 0, "y": 0, "w": 8, "h": 8}]})");
    std::string error;
    ASSERT_TRUE(Load(1, error)) << error;
    ASSERT_TRUE(sprites.Has("icons/coin") && sprites.Has("fx/spark"));
    EXPECT_FALSE(sprites.Has("pack/coin"));
    EXPECT_TRUE(sprites.Find("ui/white")->plain);
    EXPECT_EQ(sprites.Find("icons/coin")->texture, sprites.Find("ui/white")->texture);
    EXPECT_EQ(sprites.Find("icons/coin")->white, glm::vec2(0.125f, 0.125f));
    EXPECT_EQ(sprites.Find("fx/spark")->white, glm::vec2(30 / 32.0f, 2 / 32.0f)); // its own page's
}

TEST_F(SpriteTest, LoadErrorsNameTheFile) {
    struct Case {
        const char* json;
        bool withPages;
        const char* fragment;
    };
    const Case cases[] = {
        {"{ not json", true, "props.json: not a JSON object"},
        {R"({"frames": []})", true, "props.json: no \"sprites\" list"},
        {R"({"sprites": [{"id": "props/a", "x": 0, "y": 0, "w": 8}]})", true, "has no number \"h\""},
        {R"({"sprites": [{"id": "props/a", "x": 250, "y": 0, "w": 8, "h": 8}]})", true,
         "outside its 512x512 page"},
        {R"({"sprites": [{"id": "props/a", "x": 0, "y": 0, "w": 8, "h": 8, "pivot": [1]}]})", true,
         "bad pivot"},
        {R"({"sprites": [{"id": "props/a", "page": 3, "x": 0, "y": 0, "w": 8, "h": 8}]})", true,
         "props@2x_3.png: no such file"},
        {R"({"sprites": [{"id": "props/a", "x": 0, "y": 0, "w": 8, "h": 8}]})", false,
         "props@2x_0.png: no such file"},
        {R"({"pages": [{"w": 256, "h": 256}],
             "sprites": [{"id": "props/a", "page": 1, "x": 0, "y": 0, "w": 8, "h": 8}]})",
         true, "no page 1 in its page list"},
        {R"({"sprites": [{"id": "props/a", "x": 0, "y": 0, "w": 8, "h": 8},
                         {"id": "props/a", "x": 8, "y": 0, "w": 8, "h": 8}]})",
         true, "props/a appears twice"},
        {R"({"sprites": [{"id": "props/a", "x": 0, "y": 0, "w": 8, "h": 8, "trim": [2, 2, 7, 4]}]})", true,
         "props/a has a bad trim"},
        {R"({"sprites": [{"id": "props/a", "x": 0, "y": 0, "w": 8, "h": 8, "trim": [2, 2, 0, 4]}]})", true,
         "props/a has a bad trim"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        device.files.clear();
        Write("props", c.json);
        if (c.withPages)
            Page("props", 2, 0, 256, 256);
        std::string error;
        EXPECT_FALSE(Load(2, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    std::string error;
    std::filesystem::remove_all(dir / "atlas");
    EXPECT_FALSE(Load(1, error));
    EXPECT_NE(error.find("atlas"), std::string::npos) << error;
}

TEST_F(SpriteTest, APageIsReadWhenFirstDrawnAndOnlyOnce) {
    // Two listed pages, one of them baked at the wrong size, and one missing.
    Write("props", R"({"pages": [{"w": 128, "h": 128}, {"w": 256, "h": 256}, {"w": 64, "h": 64}],
        "sprites": [{"id": "props/a", "page": 0, "x": 0, "y": 0, "w": 8, "h": 8},
                    {"id": "props/b", "page": 1, "x": 0, "y": 0, "w": 8, "h": 8},
                    {"id": "props/c", "page": 2, "x": 0, "y": 0, "w": 8, "h": 8}]})");
    Page("props", 2, 0, 256, 256);
    Page("props", 2, 1, 256, 256);
    std::string error;
    ASSERT_TRUE(Load(2, error)) << error;
    EXPECT_TRUE(device.loaded.empty());
    EXPECT_EQ(sprites.PagesRead(), 0u);
    const auto draw = [&](const std::vector<std::string>& ids) {
        DrawList list;
        for (auto& id : ids)
            DrawSprite(list, *sprites.Find(id), glm::mat3(1.0f), {0, 0}, {8, 8}, 0xffffffff);
        ResetErrorCounts();
        sprites.LoadPagesOf(device, list);
        return UnexpectedErrorCount();
    };
    EXPECT_EQ(draw({"props/b"}), 0);
    EXPECT_EQ(device.textures[sprites.Find("props/b")->texture.id], glm::ivec2(512, 512));
    EXPECT_EQ(draw({"props/a", "props/b", "props/c"}), 2); // a's size, and c's file
    EXPECT_EQ(device.loaded.size(), 2u);
    EXPECT_EQ(device.textures[sprites.Find("props/a")->texture.id], glm::ivec2(1, 1)); // nothing drawn
    EXPECT_EQ(draw({"props/a", "props/c"}), 0);                                        // tried once
    EXPECT_EQ(sprites.PagesRead(), 3u);
}

TEST_F(SpriteTest, APageLeftUndrawnIsGivenBackAndReadAgainWhenDrawn) {
    ASSERT_TRUE(LoadTwoPageProps());
    const auto frame = [&](const std::vector<std::string>& ids) {
        DrawList list;
        for (auto& id : ids)
            DrawSprite(list, *sprites.Find(id), glm::mat3(1.0f), {0, 0}, {8, 8}, 0xffffffff);
        sprites.LoadPagesOf(device, list);
    };
    const auto size = [&](const char* id) { return device.textures[sprites.Find(id)->texture.id]; };
    frame({"props/a", "props/b"});
    // b stays on the screen; a is gone from it for as long as the idle limit.
    for (uint64_t i = 0; i < SpriteLibrary::kIdleFrames + 60; ++i)
        frame({"props/b"});
    EXPECT_EQ(size("props/a"), glm::ivec2(1, 1));
    EXPECT_EQ(size("props/b"), glm::ivec2(256, 256));
    EXPECT_EQ(sprites.PagesRead(), 1u);
    frame({"props/a"});
    EXPECT_EQ(size("props/a"), glm::ivec2(256, 256));
    EXPECT_EQ(device.loaded.size(), 3u); // a twice, b once

    // When a scene goes, what the frame after it doesn't draw is given back at once.
    DrawList onlyB;
    DrawSprite(onlyB, *sprites.Find("props/b"), glm::mat3(1.0f), {0, 0}, {8, 8}, 0xffffffff);
    sprites.DropPagesUndrawnBy(device, onlyB);
    EXPECT_EQ(size("props/a"), glm::ivec2(1, 1));
    EXPECT_EQ(size("props/b"), glm::ivec2(256, 256));
    frame({"props/a"});
    EXPECT_EQ(size("props/a"), glm::ivec2(256, 256));
}

TEST_F(SpriteTest, AChangeOfScreenGivesBackWhatItsFirstFrameDoesNotDraw) {
    // The lobby and the level share a scene: their change lets go of the past screen's pages at once,
    // and only when asked.
    ASSERT_TRUE(LoadTwoPageProps());
    engine.SetDevice(&device);
    auto* a = scene->CreateRoot("A")->AddComponent<SpriteRenderer>();
    a->sprite = "props/a";
    scene->CreateRoot("B")->AddComponent<SpriteRenderer>()->sprite = "props/b";
    const auto size = [&](const char* id) { return device.textures[sprites.Find(id)->texture.id]; };
    render.DrawFrame();
    EXPECT_EQ(sprites.PagesRead(), 2u);
    a->SetEnabled(false);
    render.DrawFrame(); // a page merely undrawn for a frame stays
    EXPECT_EQ(size("props/a"), glm::ivec2(256, 256));
    render.LetGoUndrawnPages();
    render.DrawFrame();
    EXPECT_EQ(size("props/a"), glm::ivec2(1, 1));
    EXPECT_EQ(size("props/b"), glm::ivec2(256, 256));
    a->SetEnabled(true);
    render.DrawFrame(); // asked once: the next frames keep what they draw, and read a again
    render.DrawFrame();
    EXPECT_EQ(size("props/a"), glm::ivec2(256, 256));
    EXPECT_EQ(device.loaded.size(), 3u);
    engine.SetDevice(nullptr);
}

TEST(SpriteScale, TwoTimesArtOnceACanvasPixelIsLargerThanAScreenPixel) {
    struct Case {
        glm::ivec2 screen;
        int scale;
    };
    const Case cases[] = {
        {{1280, 720}, 1},
        {{1920, 1080}, 1},
        {{2100, 1180}, 1},
        {{2130, 1200}, 2},
        {{2560, 1440}, 2},
        {{3840, 2160}, 2},
        {{2560, 1080}, 1}, // wide: the height limits the canvas to 1 px
                           // a pixel
        {{2048, 1536}, 1}, // 4:3: width-limited to 1.07
        {{2880, 1800}, 2},
    };
    for (auto& c : cases)
        EXPECT_EQ(SpriteLibrary::ScaleFor(c.screen), c.scale) << c.screen.x << "x" << c.screen.y;
}

TEST_F(SpriteTest, SpriteRendererPutsThePivotOnItsObject) {
    Write("props", kPropsSheet);
    Page("props", 1, 0, 256, 256);
    Page("props", 1, 1, 64, 64);
    std::string error;
    ASSERT_TRUE(Load(1, error)) << error;

    Object* o = scene->CreateRoot("Plant");
    o->transform.localPosition = {1, -2, 0};
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = "props/plant"; // 100 x 200 px, pivot near the bottom
    r->color = Color{1, 0, 0, 0.5f};
    render.DrawFrame();
    const auto& v = render.lastList().vertices();
    ASSERT_EQ(v.size(), 4u);
    // 100 px = 1 unit = 100 screen px at 1080p; the object is at screen (1060, 740).
    EXPECT_TRUE(Near(v[0].position, {1010, 740 - 190}));
    EXPECT_TRUE(Near(v[2].position, {1110, 740 + 10}));
    EXPECT_EQ(v[0].uv, glm::vec2(10 / 256.0f, 20 / 256.0f));
    EXPECT_EQ(v[0].color, 0xff000080u);

    r->flipX = true; // mirrored about the pivot: same box, texture reversed
    render.DrawFrame();
    const auto& f = render.lastList().vertices();
    EXPECT_TRUE(Near(f[0].position, {1110, 550}));
    EXPECT_TRUE(Near(f[2].position, {1010, 750}));
    EXPECT_EQ(f[0].uv, v[0].uv);

    o->transform.localYaw = 180; // turning the object mirrors it back
    render.DrawFrame();
    EXPECT_NEAR(render.lastList().vertices()[0].position.x, 1010, 1e-3);

    // A sliced sprite with a size set draws nine cells of that size in world units.
    r->sprite = "props/rug";
    r->flipX = false;
    o->transform.localYaw = 0;
    r->size = {4, 1};
    render.DrawFrame();
    const auto& n = render.lastList().vertices();
    ASSERT_EQ(n.size(), 16u);
    EXPECT_TRUE(Near(n[0].position, {1060 - 200, 740 - 50}));
    EXPECT_NEAR(n[1].position.x, 1060 - 200 + 8, 1e-3);
    EXPECT_TRUE(Near(n[15].position, {1060 + 200, 740 + 50}));

    // An unknown sprite draws nothing and warns once.
    r->sprite = "props/nope";
    render.DrawFrame();
    EXPECT_TRUE(render.lastList().vertices().empty());
    EXPECT_EQ(UnexpectedErrorCount(), 0);
}

TEST_F(SpriteTest, ATrimmedSpriteDrawsOnlyItsTrimWhereTheWholeWouldPutIt) {
    // A 100 x 200 sprite whose visible pixels lie in x 20..70, y 50..200; pivot at the bottom middle.
    Write("props", R"({"sprites": [{"id": "props/bed", "x": 10, "y": 20, "w": 100, "h": 200,
                                    "pivot": [0.5, 1], "trim": [20, 50, 50, 150]}]})");
    Page("props", 1, 0, 256, 256);
    std::string error;
    ASSERT_TRUE(Load(1, error)) << error;
    Object* o = scene->CreateRoot("Bed");
    o->transform.localPosition = {1, -2, 0}; // screen (1060, 740) at 1080p, 100 px a unit
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = "props/bed";
    struct Case {
        const char* what;
        bool flipX;
        glm::vec2 size;                 // world units; zero: the art's own
        glm::vec2 topLeft, bottomRight; // of the drawn quad on screen, before any mirroring
    };
    const Case cases[] = {
        {"as drawn", false, {0, 0}, {1060 - 50 + 20, 740 - 200 + 50}, {1060 - 50 + 70, 740}},
        {"mirrored about the pivot", true, {0, 0}, {1060 + 50 - 20, 740 - 150}, {1060 + 50 - 70, 740}},
        {"stretched to twice the width",
         false,
         {2, 2},
         {1060 - 100 + 40, 740 - 150},
         {1060 - 100 + 140, 740}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r->flipX = c.flipX;
        r->size = c.size;
        render.DrawFrame();
        const auto& v = render.lastList().vertices();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_TRUE(Near(v[0].position, c.topLeft));
        EXPECT_TRUE(Near(v[2].position, c.bottomRight));
        // The page's texels of the trim, whichever way the quad faces.
        EXPECT_TRUE(Near(v[0].uv * 256.0f, {10 + 20, 20 + 50}));
        EXPECT_TRUE(Near(v[2].uv * 256.0f, {10 + 70, 20 + 200}));
    }
    // A device that would pick other texels for a cut quad draws the sprite whole.
    device.trimsAlike = false;
    ASSERT_TRUE(Load(1, error)) << error;
    r->flipX = false;
    r->size = {0, 0};
    render.DrawFrame();
    const auto& whole = render.lastList().vertices();
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_TRUE(Near(whole[0].position, {1060 - 50, 740 - 200}));
    EXPECT_TRUE(Near(whole[2].uv * 256.0f, {10 + 100, 20 + 200}));
}

TEST_F(SpriteTest, RadialFillShowsThePartOfTheSpriteItsSweepCovers) {
    Write("props", kPropsSheet);
    Page("props", 1, 0, 256, 256);
    Page("props", 1, 1, 64, 64);
    std::string error;
    ASSERT_TRUE(Load(1, error)) << error;
    Object* o = scene->CreateRoot("Clock");
    o->transform.localPosition = {1, -2, 0};
    auto* r = o->AddComponent<RadialFillRenderer>();
    r->sprite = "props/plant"; // on screen x 1010..1110, y 550..750: the middle is (1060, 650)
    struct Case {
        float fill;
        bool clockwise;
        float start;
        glm::vec2 min, max; // the screen box the pie must fill exactly
    } cases[] = {
        {0.25f, true, 90, {1060, 550}, {1110, 650}},  // from the top, clockwise: top right
        {0.25f, false, 90, {1010, 550}, {1060, 650}}, // the other way: top left
        {0.5f, true, 0, {1010, 650}, {1110, 750}},    // from the right, half: the bottom half
        {0.75f, true, 90, {1010, 550}, {1110, 750}},
    };
    for (auto& c : cases) {
        r->fillAmount = c.fill;
        r->fillClockwise = c.clockwise;
        r->fillStart = c.start;
        render.DrawFrame();
        const auto& list = render.lastList();
        float area = 0;
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (size_t i = 0; i + 2 < list.indices().size(); i += 3) {
            const glm::vec2 a = list.vertices()[list.indices()[i]].position,
                            b = list.vertices()[list.indices()[i + 1]].position,
                            d = list.vertices()[list.indices()[i + 2]].position;
            area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        for (auto& v : list.vertices()) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            // The picture stays put: uv follows the position across the sprite's own rectangle.
            EXPECT_NEAR(v.uv.x, (10 + (v.position.x - 1010)) / 256.0f, 1e-5f);
            EXPECT_NEAR(v.uv.y, (20 + (v.position.y - 550)) / 256.0f, 1e-5f);
        }
        SCOPED_TRACE(c.fill);
        EXPECT_NEAR(area, 100 * 200 * c.fill, 1);
        EXPECT_TRUE(Near(lo, c.min));
        EXPECT_TRUE(Near(hi, c.max));
    }
    r->fillAmount = 1; // whole: the plain sprite's quad
    render.DrawFrame();
    ASSERT_EQ(render.lastList().vertices().size(), 4u);
    EXPECT_TRUE(Near(render.lastList().vertices()[0].position, {1010, 550}));
    r->fillAmount = 0;
    render.DrawFrame();
    EXPECT_TRUE(render.lastList().vertices().empty());
}

} // namespace
