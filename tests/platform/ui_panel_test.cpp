// A panel of the real kit built from a scene file with the UI's components, drawn on the offscreen
// screen at 4:3, 16:9 and 21:9 and at twice the density: nothing overflows, every tap target stays at
// least 88 canvas pixels, and greyed art loses its colour.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_library.h"
#include "engine/text/font_library.h"
#include "engine/ui/input_field.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/ui_system.h"
#include "platform/sdl/font_rasterizer.h"
#include "platform/sdl/game_fonts.h"
#include "platform/sdl/graphics_device.h"
#include "support.h"
#include "testpaths/test_paths.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// One settings-and-shop panel: a ribbon title, switches, a checkbox, a name field, a level bar, a
// scrolled and masked list of offers, three buttons (one greyed), and a coin pill and a timer pinned
// to the screen's corners.
constexpr const char* kPanel = R"xml(<scene name="Panel">
  <object name="Canvas">
    <Canvas/>
    <CanvasScaler matchWidthOrHeight="1"/>
    <object name="Backdrop">
      <RectTransform anchorMin="0 0" anchorMax="1 1" sizeDelta="0 0"/>
      <Image sprite="ui/white" color="#2a1a2e99"/>
    </object>
    <object name="Coins">
      <RectTransform anchorMin="0 1" anchorMax="0 1" pivot="0 1" anchoredPosition="24 -20" sizeDelta="260 88"/>
      <Image sprite="ui/hud_pill" type="Sliced"/>
      <object name="Icon">
        <RectTransform anchorMin="0 0.5" anchorMax="0 0.5" anchoredPosition="44 0" sizeDelta="88 88"/>
        <Image sprite="icons/coin" preserveAspect="true"/>
      </object>
      <object name="Amount">
        <RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="40 4" sizeDelta="-100 0"/>
        <Label text="2480" font="body_bold" fontSize="44" outline="4"/>
      </object>
    </object>
    <object name="Timer">
      <RectTransform anchorMin="1 1" anchorMax="1 1" pivot="1 1" anchoredPosition="-24 -16" sizeDelta="104 104"/>
      <Image sprite="ui/clock_face"/>
      <object name="Ring"><Image sprite="ui/clock_ring" color="#5ab83c" type="Filled" fillMethod="Radial360" fillOrigin="Top" fillAmount="0.7"/></object>
    </object>
    <object name="Panel">
      <RectTransform anchoredPosition="0 -30" sizeDelta="1240 820"/>
      <Image sprite="ui/panel_frame" type="Sliced"/>
      <object name="Ribbon">
        <RectTransform anchorMin="0.5 1" anchorMax="0.5 1" anchoredPosition="0 30" sizeDelta="760 150"/>
        <Image sprite="ui/ribbon" type="Sliced"/>
        <object name="Title">
          <RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="0 12" sizeDelta="-300 -50"/>
          <Label text="Settings" font="body_bold" fontSize="64" outline="6" shrinkToFit="true" minSize="40"/>
        </object>
      </object>
      <object name="Close">
        <RectTransform anchorMin="1 1" anchorMax="1 1" anchoredPosition="-40 -40" sizeDelta="96 96"/>
        <Image sprite="ui/button_close"/>
        <Button transition="SpriteSwap" pressedSprite="ui/button_close_pressed"/>
      </object>
      <object name="Options">
        <RectTransform anchorMin="0 1" anchorMax="0 1" pivot="0 1" anchoredPosition="80 -150" sizeDelta="500 520"/>
        <VerticalLayout spacing="16"/>
        <object name="Music">
          <RectTransform sizeDelta="500 88"/>
          <Image color="#ffffff00"/>
          <Toggle isOn="true" targetGraphic="Canvas/Panel/Options/Music/Switch" graphic="Canvas/Panel/Options/Music/Switch/On"/>
          <object name="Label">
            <RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="-75 0" sizeDelta="-150 0"/>
            <Label text="Music" fontSize="40" color="#4a2c4f" alignment="Left"/>
          </object>
          <object name="Switch">
            <RectTransform anchorMin="1 0.5" anchorMax="1 0.5" pivot="1 0.5" sizeDelta="128 72"/>
            <Image sprite="ui/toggle_off"/>
            <object name="On"><Image sprite="ui/toggle_on"/></object>
          </object>
        </object>
        <object name="Sound">
          <RectTransform sizeDelta="500 88"/>
          <Image color="#ffffff00"/>
          <Toggle isOn="false" targetGraphic="Canvas/Panel/Options/Sound/Switch" graphic="Canvas/Panel/Options/Sound/Switch/On"/>
          <object name="Label">
            <RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="-75 0" sizeDelta="-150 0"/>
            <Label text="Sound" fontSize="40" color="#4a2c4f" alignment="Left"/>
          </object>
          <object name="Switch">
            <RectTransform anchorMin="1 0.5" anchorMax="1 0.5" pivot="1 0.5" sizeDelta="128 72"/>
            <Image sprite="ui/toggle_off"/>
            <object name="On"><Image sprite="ui/toggle_on"/></object>
          </object>
        </object>
        <object name="Hints">
          <RectTransform sizeDelta="500 88"/>
          <Image color="#ffffff00"/>
          <Toggle isOn="true" targetGraphic="Canvas/Panel/Options/Hints/Box" graphic="Canvas/Panel/Options/Hints/Box/Mark"/>
          <object name="Box">
            <RectTransform anchorMin="0 0.5" anchorMax="0 0.5" pivot="0 0.5" sizeDelta="72 72"/>
            <Image sprite="ui/checkbox"/>
            <object name="Mark"><Image sprite="ui/checkmark"/></object>
          </object>
          <object name="Label">
            <RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="50 0" sizeDelta="-100 0"/>
            <Label text="Show hints" fontSize="40" color="#4a2c4f" alignment="Left"/>
          </object>
        </object>
        <object name="Name">
          <RectTransform sizeDelta="500 88"/>
          <Image sprite="ui/input_field" type="Sliced"/>
          <InputField textLabel="Canvas/Panel/Options/Name/Text" placeholder="Canvas/Panel/Options/Name/Hint" characterLimit="16"/>
          <object name="Hint">
            <RectTransform anchorMin="0 0" anchorMax="1 1" sizeDelta="-56 0"/>
            <Label text="Your name" fontSize="38" color="#4a2c4f88" alignment="Left"/>
          </object>
          <object name="Text">
            <RectTransform anchorMin="0 0" anchorMax="1 1" sizeDelta="-56 0"/>
            <Label fontSize="38" color="#4a2c4f" alignment="Left" wrap="false"/>
          </object>
        </object>
        <object name="Level">
          <RectTransform sizeDelta="500 88"/>
          <object name="Label">
            <RectTransform anchorMin="0 0" anchorMax="0 1" pivot="0 0.5" sizeDelta="180 0"/>
            <Label text="Level 14" fontSize="38" color="#4a2c4f" alignment="Left"/>
          </object>
          <object name="Bar">
            <RectTransform anchorMin="1 0.5" anchorMax="1 0.5" pivot="1 0.5" sizeDelta="300 48"/>
            <Image sprite="ui/bar_track" type="Sliced"/>
            <object name="Fill">
              <RectTransform anchorMin="0 0" anchorMax="0.65 1" sizeDelta="-8 -8"/>
              <Image sprite="ui/bar_fill_green" type="Sliced"/>
            </object>
          </object>
        </object>
      </object>
      <object name="Offers">
        <RectTransform anchorMin="1 0" anchorMax="1 1" pivot="1 0.5" anchoredPosition="-80 30" sizeDelta="560 -330"/>
        <Image sprite="ui/panel_inset" type="Sliced"/>
        <object name="View">
        <RectTransform anchorMin="0 0" anchorMax="1 1" sizeDelta="-16 -16"/>
        <RectMask/>
        <ScrollRect content="Canvas/Panel/Offers/View/Rows"/>
        <object name="Rows">
          <RectTransform anchorMin="0 1" anchorMax="1 1" pivot="0.5 1" anchoredPosition="0 50" sizeDelta="0 0"/>
          <VerticalLayout spacing="12" paddingLeft="16" paddingRight="16" paddingTop="16" paddingBottom="16" stretchAcross="true"/>
          <ContentSizeFitter/>
          <object name="Coins"><RectTransform sizeDelta="0 110"/><Image sprite="ui/list_row" type="Sliced"/>
            <object name="Icon"><RectTransform anchorMin="0 0.5" anchorMax="0 0.5" anchoredPosition="60 0" sizeDelta="80 80"/><Image sprite="icons/coin" preserveAspect="true"/></object>
            <object name="Text"><RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="-30 0" sizeDelta="-280 0"/><Label text="500 coins" fontSize="34" color="#4a2c4f" alignment="Left" shrinkToFit="true" minSize="28"/></object>
            <object name="Buy"><RectTransform anchorMin="1 0.5" anchorMax="1 0.5" pivot="1 0.5" anchoredPosition="-12 0" sizeDelta="150 88"/><Image sprite="ui/button_green" type="Sliced"/><Button/>
              <object name="Label"><Label text="0.99" font="body_bold" fontSize="36" outline="3"/></object></object>
          </object>
          <object name="Gems"><RectTransform sizeDelta="0 110"/><Image sprite="ui/list_row" type="Sliced"/>
            <object name="Icon"><RectTransform anchorMin="0 0.5" anchorMax="0 0.5" anchoredPosition="60 0" sizeDelta="80 80"/><Image sprite="icons/gem" preserveAspect="true"/></object>
            <object name="Text"><RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="-30 0" sizeDelta="-280 0"/><Label text="40 gems &lt;color=#3bb8b0&gt;+20%&lt;/color&gt;" fontSize="34" color="#4a2c4f" alignment="Left" shrinkToFit="true" minSize="28"/></object>
            <object name="Buy"><RectTransform anchorMin="1 0.5" anchorMax="1 0.5" pivot="1 0.5" anchoredPosition="-12 0" sizeDelta="150 88"/><Image sprite="ui/button_green" type="Sliced"/><Button/>
              <object name="Label"><Label text="1.99" font="body_bold" fontSize="36" outline="3"/></object></object>
          </object>
          <object name="Starter"><RectTransform sizeDelta="0 110"/><Image sprite="ui/list_row" type="Sliced"/>
            <object name="Icon"><RectTransform anchorMin="0 0.5" anchorMax="0 0.5" anchoredPosition="60 0" sizeDelta="80 80"/><Image sprite="icons/gift" preserveAspect="true"/></object>
            <object name="Text"><RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="-30 0" sizeDelta="-280 0"/><Label text="Starter pack" fontSize="34" color="#4a2c4f" alignment="Left" shrinkToFit="true" minSize="28"/></object>
            <object name="Buy"><RectTransform anchorMin="1 0.5" anchorMax="1 0.5" pivot="1 0.5" anchoredPosition="-12 0" sizeDelta="150 88"/><Image sprite="ui/button_green" type="Sliced"/><Button/>
              <object name="Label"><Label text="4.99" font="body_bold" fontSize="36" outline="3"/></object></object>
          </object>
          <object name="Lives"><RectTransform sizeDelta="0 110"/><Image sprite="ui/list_row" type="Sliced"/>
            <object name="Icon"><RectTransform anchorMin="0 0.5" anchorMax="0 0.5" anchoredPosition="60 0" sizeDelta="80 80"/><Image sprite="icons/heart" preserveAspect="true" greyed="true"/></object>
            <object name="Text"><RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="-30 0" sizeDelta="-280 0"/><Label text="Lives full" fontSize="36" color="#4a2c4f99" alignment="Left"/></object>
            <object name="Buy"><RectTransform anchorMin="1 0.5" anchorMax="1 0.5" pivot="1 0.5" anchoredPosition="-12 0" sizeDelta="150 88"/><Image sprite="ui/button_green" type="Sliced"/>
              <Button interactable="false" transition="SpriteSwap" disabledSprite="ui/button_grey"/>
              <object name="Label"><Label text="0.99" font="body_bold" fontSize="36" outline="3"/></object></object>
          </object>
        </object>
        </object>
      </object>
      <object name="Buttons">
        <RectTransform anchorMin="0.5 0" anchorMax="0.5 0" anchoredPosition="0 120" sizeDelta="1000 112"/>
        <HorizontalLayout spacing="40" childAlignment="Center"/>
        <object name="Upgrade"><RectTransform sizeDelta="300 112"/><Image sprite="ui/button_blue" type="Sliced"/><Button/>
          <object name="Label"><RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="0 6" sizeDelta="-40 -20"/><Label text="Upgrade" font="body_bold" fontSize="44" outline="4"/></object></object>
        <object name="Locked"><RectTransform sizeDelta="300 112"/><Image sprite="ui/button_green" type="Sliced"/><Button interactable="false" transition="SpriteSwap" disabledSprite="ui/button_grey"/>
          <object name="Label"><RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="0 6" sizeDelta="-40 -20"/><Label text="Locked" font="body_bold" fontSize="44" outline="4" color="#d8d8d8"/></object></object>
        <object name="Play"><RectTransform sizeDelta="300 112"/><Image sprite="ui/button_green" type="Sliced"/><Button/>
          <object name="Label"><RectTransform anchorMin="0 0" anchorMax="1 1" anchoredPosition="0 6" sizeDelta="-40 -20"/><Label text="Play" font="body_bold" fontSize="52" outline="5"/></object></object>
      </object>
    </object>
  </object>
</scene>)xml";

// How far a pixel is from grey: its largest channel less its smallest.
const uint8_t* At(const engine::Image& image, glm::vec2 p) {
    // Pixels are stored row by row, four bytes each. The fractions of p are cut off, so in a
    // picture 1920 wide (10.7, 2.3) becomes row 2, column 10, at byte (2 * 1920 + 10) * 4 = 15400.
    // p must lie inside the picture, and the pointer is good only while the image keeps its
    // pixels.
    return &image.rgba[(size_t(p.y) * image.width + size_t(p.x)) * 4];
}

// Alpha is left out. A green of 90, 184, 60 gives 184 - 60 = 124, while a pure grey such as 120,
// 120, 120 gives 0.
int Chroma(const engine::Image& image, glm::vec2 p) {
    const uint8_t* px = At(image, p);
    return std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]});
}

// The largest channel difference from `a` to `b`.
int Distance(const engine::Image& image, glm::vec2 a, glm::vec2 b) {
    // The bytes are widened to int before the subtraction, so a negative difference survives until
    // abs. Taking the largest channel means a change in one colour alone still counts in full:
    // 200, 190, 180 against 200, 190, 160 gives 20.
    const uint8_t *p = At(image, a), *q = At(image, b);
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
}

// What one DrawPanel() call leaves for the checks. The measurements are taken while the scene is
// alive and kept here, because the engine, the fonts and the sprites are gone by the time the test
// looks at them.
struct Drawn {
    engine::Image shot;
    std::vector<ui::TextOverflow> overflows;
    std::vector<ui::Tappable> taps;
    // Screen pixels per canvas pixel. The test multiplies by it to find a spot in the picture and
    // divides by it to bring tap sizes back to canvas pixels, so it starts at 1 and not 0.
    float canvasScale = 1;
    // Positions in screen pixels, used directly as columns and rows of `shot`, so y grows
    // downwards.
    glm::vec2 lockedCentre{0, 0}, playCentre{0, 0};
    // In the same screen pixels as the centres; min is the top left corner.
    ui::UiRect panel;
};

// Builds a whole engine for one screen size, draws kPanel on it, measures the result and takes
// everything down again. No state is handed from one size to the next apart from the error counts,
// which are reset at the start.
Drawn DrawPanel(int width, int height) {
    Drawn out;
    // The counts outlive a single call, so they are cleared before anything can log; the check at
    // the end then speaks for this size alone.
    ResetErrorCounts();
    auto device = platform::SdlGraphicsDevice::CreateOffscreen(width, height);
    // GoogleTest's ASSERT macros need a function that returns void. This one returns a Drawn, so
    // the failure is recorded with EXPECT and the early return stops the work by hand.
    EXPECT_NE(device, nullptr) << SDL_GetError();
    if (!device)
        return out;
    Engine engine{Engine::Config{}};
    // The engine gets a bare pointer while `device` keeps the ownership. `device` is declared
    // before the engine, so it is also destroyed after it.
    engine.SetDevice(device.get());
    SpriteLibrary sprites;
    std::string error;
    EXPECT_TRUE(sprites.Load(*device, testpaths::BakedAssets().string(),
                             SpriteLibrary::ScaleFor({width, height}), error))
        << error;
    platform::SdlFontRasterizer raster;
    // Held by pointer so that the fonts can be released at a chosen moment below, while the device
    // they were built on is still there, instead of at the end of the function.
    auto fonts = std::make_unique<GlyphFontLibrary>(raster, *device);
    EXPECT_TRUE(platform::LoadGameFonts(*fonts, error)) << error;
    {
        // The inner block sets the order of the teardown. The renderer and the UI system are built
        // on `sprites` and `*fonts`, so they have to be gone before those are released. Inside the
        // block destruction runs backwards, so the UI system goes before the renderer it was
        // attached to.
        RenderSystem render(engine, sprites);
        ui::UiSystem uiSystem(engine, ui::UiSystem::Resources::FromLibraries(sprites, *fonts));
        uiSystem.AttachTo(render);
        TypeRegistry types;
        // The component types must be registered before the scene is installed and loaded, since
        // kPanel names them as elements: Canvas, Label, Toggle and the rest.
        ui::RegisterUiComponents(types);
        SceneLibrary scenes(types);
        scenes.AddScene("assets/scenes/Panel.xml", kPanel);
        EXPECT_TRUE(scenes.Install(engine));
        Scene* scene = engine.LoadScene("Panel");
        EXPECT_NE(scene, nullptr);
        // A scene that failed to load is already recorded above; skipping the body keeps the
        // lookups from using a null pointer and still lets the teardown run.
        if (scene) {
            Color sky;
            Color::Parse("#6fb7c9", sky);
            // kPanel holds just the canvas, so the camera is added here as a second root, and the
            // loop that destroys the roots covers it too.
            scene->CreateRoot("Camera")->AddComponent<Camera>()->background = sky;
            // Lookups go by the full path of object names and are used at once, so renaming or
            // moving an object in kPanel means changing the matching path here.
            auto* field = scene->Find("Canvas/Panel/Options/Name")->GetComponent<ui::InputField>();
            field->Focus();
            // The name is typed into the focused field, so the picture and the overflow check
            // include entered text. Three letters stay well under the field's characterLimit of
            // 16.
            field->Insert("Ada");
            engine.Frame(0.016);
            engine.Frame(0.016);
            // From here to the panel's rectangle everything is read after the same second frame,
            // so the picture, the overflows, the tap targets and the positions describe one state.
            // The reads have to come before the roots are destroyed.
            EXPECT_TRUE(device->ReadPixels(out.shot));
            out.overflows = uiSystem.Overflows();
            out.taps = uiSystem.events().Tappables();
            out.canvasScale = scene->Find("Canvas")->GetComponent<ui::Canvas>()->scale();
            auto centre = [&](const char* path) {
                return scene->Find(path)->GetComponent<ui::RectTransform>()->ScreenRect().Center();
            };
            out.lockedCentre = centre("Canvas/Panel/Buttons/Locked");
            out.playCentre = centre("Canvas/Panel/Buttons/Play");
            out.panel = scene->Find("Canvas/Panel")->GetComponent<ui::RectTransform>()->ScreenRect();
            // The loop walks the scene's own list of roots while handing each to Destroy, so it
            // relies on that list not changing during the walk. The frame after it runs while the
            // renderer, the UI system, the fonts and the sprites still exist.
            for (auto& root : scene->roots())
                engine.Destroy(root.get());
            engine.Frame(0.016);
        }
    }
    // Fonts and sprites are released while the device is still attached, and the engine lets go of
    // the device last. Clear takes the device as an argument, so it cannot wait until the device
    // is gone.
    fonts.reset();
    sprites.Clear(*device);
    engine.SetDevice(nullptr);
    // Checked after the teardown, so errors logged while things are released count as well as
    // those from loading and drawing.
    EXPECT_EQ(UnexpectedErrorCount(), 0);
    return out;
}

TEST(UiPanel, HoldsTogetherFromFourThirdsToTwentyOneNinthsAndAtTwiceTheDensity) {
    // In order: 16:9, 4:3 and 21:9 at the same height of 1080, then 16:9 at two thirds of that
    // height and at twice it. The first three vary the shape, the last two the scale.
    const glm::ivec2 screens[] = {{1920, 1080}, {1440, 1080}, {2520, 1080}, {1280, 720}, {3840, 2160}};
    for (glm::ivec2 screen : screens) {
        const std::string name = std::to_string(screen.x) + "x" + std::to_string(screen.y);
        // Adds the screen size to each failure reported in this pass of the loop, including those
        // raised inside DrawPanel().
        SCOPED_TRACE(name);
        Drawn d = DrawPanel(screen.x, screen.y);
        // Fatal on purpose: the checks below index pixels by position, so without a picture of the
        // expected width they must not run. A failure here ends the whole test, and the remaining
        // sizes are not drawn.
        ASSERT_EQ(d.shot.width, screen.x);
        for (auto& o : d.overflows)
            ADD_FAILURE() << o.path << " overflows: " << o.text;
        std::vector<std::string> names;
        for (auto& t : d.taps) {
            // Keeps the last two parts of the path. In "Canvas/Panel/Options/Music" the last slash
            // is at 20, the search from 19 back finds the one at 12, and the text from 13 on is
            // "Options/Music". With a single slash the second search finds nothing, npos + 1 wraps
            // to 0 and the whole name stays. The parent is needed because the offers' buttons are
            // all called Buy.
            names.push_back(t.name.substr(t.name.rfind('/', t.name.rfind('/') - 1) + 1));
            // The shorter side decides. At a scale of 2, a button 300 by 176 on the screen
            // measures 88 canvas pixels. Several targets in kPanel are exactly 88 high, so the
            // 0.01 absorbs rounding from scaling up and dividing back.
            EXPECT_GE(std::min(t.size.x, t.size.y) / d.canvasScale, 88 - 0.01f) << t.name;
        }
        // Switched-off buttons are not listed; the list's rows are, in drawing order.
        const std::vector<std::string> want = {
            "Panel/Close", "Options/Music", "Options/Sound", "Options/Hints",   "Options/Name",
            "Coins/Buy",   "Gems/Buy",      "Starter/Buy",   "Buttons/Upgrade", "Buttons/Play"};
        // Compares order and number as well as names, so an extra, missing or moved target fails.
        // Adding a control to kPanel means adding it to `want` at its place in the drawing order.
        EXPECT_EQ(names, want);
        // The switched-off button shows the kit's grey art: its body has lost the green.
        const glm::vec2 body = glm::vec2(-120, 20) * d.canvasScale;
        // The sample lies 120 canvas pixels left of the centre of a button 300 wide, so 30 inside
        // its edge and away from the middle of the label. The division is in whole numbers: if
        // Play measures 124, Locked must stay below 41. A Play button without colour fails too,
        // since nothing is below 0.
        EXPECT_LT(Chroma(d.shot, d.lockedCentre + body), Chroma(d.shot, d.playCentre + body) / 3);
        // Down the cream body past the frame's top slice, at any scale, no seam shows between slices.
        const float x = d.panel.min.x + 150 * d.canvasScale;
        int worst = 0;
        // Steps one screen pixel at a time, so a seam one pixel high cannot slip between samples:
        // 90 rows at a scale of 1, 180 at 2. Each row is compared with the first one and not with
        // its neighbour, so a slow drift adds up as well.
        for (float y = d.panel.min.y + 40 * d.canvasScale; y < d.panel.min.y + 130 * d.canvasScale; ++y)
            worst = std::max(worst, Distance(d.shot, {x, d.panel.min.y + 40 * d.canvasScale}, {x, y}));
        // Differences up to 15 pass, which leaves room for soft shading: a change of one step
        // every six rows reaches 15 over 90 rows. A line that stands out by 16 or more in any
        // channel fails.
        EXPECT_LT(worst, 16);
        // The size in the name keeps the five pictures apart. The checks since the width are not
        // fatal, so a picture that failed them is still kept for a look.
        platform::test::KeepSnapshot(d.shot, "ui_panel_" + name + ".png");
    }
}

} // namespace
