// The currency bar built from its real template over the foundation's save: which pills show for a
// screen's panel set and what the back stack gives back, the heart clock's steps and the hearts that
// come back while the game is away, and rewards that fly in. Drawn at 4:3, 16:9 and 21:9; set
// BRELLOW_SNAPSHOT_DIR to keep the pictures.
#include "../foundation/support.h"
#include "../simulation/templates.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/text/font_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/ui_system.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/save/save_file.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "monetization/store/register.h"
#include "platform/image_file.h"
#include "platform/sdl/font_rasterizer.h"
#include "platform/sdl/game_fonts.h"
#include "platform/sdl/graphics_device.h"
#include "screen_types.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/register.h"
#include "screens/settings/register.h"
#include "screens/shop/register.h"
#include "testpaths/test_paths.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>

using namespace brellow;
using namespace brellow::test;

namespace {

// Seconds of waiting for one heart. The cases below bear out 1800: 600 s waited shows "20:00"
// left.
constexpr int H = DataController::HEART_REPLENISH_TIME;

using BarAssets = ScreenAssets;

// The boot scene's controllers and a hotel scene with a canvas that holds the bar.
struct BarWorld : BarAssets, World {
    CurrencyState* bar = nullptr;
    engine::Object* canvas = nullptr;

    // Hotel is registered with an empty builder, so the scene starts bare and Open supplies the
    // canvas and the bar.
    BarWorld() {
        Boot();
        EXPECT_TRUE(library->Install(engine));
        engine.RegisterScene("Hotel", [](engine::Scene&) {});
        engine.LoadScene("Hotel");
        engine.SetActiveScene(engine.FindScene("Hotel"));
    }
    DataController& data() { return DataController::Required(); }
    // Sets the record, then copies the bar into the canvas.
    CurrencyState& Open(int hearts, double stampAge, int gems = 40, int coins = 2480) {
        auto& d = data().gameData();
        d.heart = hearts;
        // A positive age means that much waiting is already done; a negative one puts the stamp in
        // the future, as after a clock set back.
        d.heartTimeStamp = Utils::Now() - stampAge;
        d.gem = gems;
        d.coin = coins;
        auto& scene = *engine.FindScene("Hotel");
        canvas = scene.CreateRoot("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        canvas->AddComponent<engine::ui::CanvasScaler>()->matchWidthOrHeight = 1;
        const engine::Object* t = library->FindTemplate("currency_bar");
        EXPECT_NE(t, nullptr);
        bar = engine.Instantiate(*t, canvas)->GetComponent<CurrencyState>();
        return *bar;
    }
    std::string Shown() const { return bar->ActiveStates(); }
    std::string Text(const engine::Ref<engine::ui::Label>& l) const { return l.Get()->text; }
};

// Names are matched by the words in them, case and all, and the result is written in the fixed
// order Gem, Coin, Energy: "CoinGemEnergyState" gives "GemCoinEnergy", while "gemcoin" matches
// nothing and gives "Empty".
TEST(CurrencyBar, PanelSetsFollowTheirWordsAndTheBackStackGivesThemBack) {
    BarWorld w;
    auto& bar = w.Open(5, 0);
    EXPECT_EQ(w.Shown(), "Empty");
    EXPECT_EQ(bar.stateQueue(), std::vector<std::string>{"Empty"});
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {{"CoinGemEnergyState", "GemCoinEnergy"},
                 {"GemCoinState", "GemCoin"},
                 {"EnergyGemState", "GemEnergy"},
                 {"CoinState", "Coin"},
                 {"", "Empty"},
                 {"EmptyState", "Empty"},
                 {"gemcoin", "Empty"}};
    bool sideShown = true;
    bar.onSidePanelsShown.AddListener([&sideShown](bool on) { sideShown = on; });
    // A model of the expected stack, kept beside the bar's own. It starts with the "Empty" the bar
    // already holds, so seven cases leave eight entries.
    std::vector<std::string> pushed{"Empty"};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = w.Shown();
        bar.ChangeState(c.name, true);
        EXPECT_EQ(w.Shown(), before) << "a saving change lands 20 ms later";
        // 50 ms passes the 20 ms delay, so the change has landed before the set, the side-panel
        // event and the stack are read.
        w.Frames(0.05, 0.01);
        EXPECT_EQ(w.Shown(), c.shown);
        EXPECT_EQ(sideShown, std::string(c.shown) != "Empty");
        pushed.push_back(before);
        EXPECT_EQ(bar.stateQueue(), pushed) << "the set shown when it landed is pushed";
    }
    // Closing each screen in turn shows what it covered at once, down to the bar's first state.
    for (size_t i = std::size(cases); i-- > 0;) {
        // Going back takes effect without a frame in between. The seven steps show Empty, Empty,
        // Coin, GemEnergy, GemCoin, GemCoinEnergy and Empty.
        bar.ReturnToPreviousState();
        EXPECT_EQ(w.Shown(), pushed.back());
        pushed.pop_back();
    }
    EXPECT_EQ(w.Shown(), "Empty");
    EXPECT_EQ(bar.stateQueue(), std::vector<std::string>{"Empty"});
    // This takes the bar's own first entry, leaving the stack truly empty for the call after it.
    bar.ReturnToPreviousState();
    EXPECT_TRUE(bar.stateQueue().empty());
    bar.ReturnToPreviousState();
    EXPECT_EQ(w.Shown(), "Empty") << "popping an empty stack does nothing";
    EXPECT_TRUE(bar.stateQueue().empty());
}

TEST(CurrencyBar, HeartClockStepsAsTheHeartsAndUnlimitedTimeSay) {
    // Each row is one step of the clock. Time left is H minus the stamp's age: 1800 - 600 gives
    // "20:00", and an age of -1800 gives "60:00". At -1900 the stamp is more than one interval
    // ahead, so it is renewed and the wait starts again at "30:00". A heart needs more than a full
    // interval, hence the pair H and H + 1.
    struct Case {
        const char* what;
        int hearts;
        double stampAge;
        int unlimited;
        int heartsAfter;
        const char* shows;
        bool restamped, plusShown, unlimitedIcon;
    } cases[] = {
        {"exactly one interval: nothing yet", 3, H, 0, 3, "00:00", false, true, false},
        {"a second past it: a heart", 3, H + 1, 0, 4, "00:00", true, true, false},
        {"mid-way", 2, 600, 0, 2, "20:00", false, true, false},
        {"clock set back by one interval", 2, -H, 0, 2, "60:00", false, true, false},
        {"clock set back further: starts again", 2, -H - 100, 0, 2, "30:00", true, true, false},
        {"full for long: stamp renewed", 5, H + 5, 0, 5, "MAX", true, false, false},
        {"last second of unlimited time", 2, 100, 1, 2, "00:00", false, false, true},
        {"unlimited minutes past an hour", 2, 100, 7200, 2, "119:59", false, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        BarWorld w;
        // Opened with a fresh stamp, and the case's age is set only afterwards. The bar counts
        // overdue hearts when it is shown, so an old stamp given to Open could be used up before
        // the step under test.
        auto& bar = w.Open(c.hearts, 0);
        w.data().gameData().unlimitedHeartDuration = c.unlimited;
        w.data().gameData().heartTimeStamp = Utils::Now() - c.stampAge;
        const double stamp = w.data().gameData().heartTimeStamp;
        bar.ReplenishStep();
        EXPECT_EQ(w.data().Heart(), c.heartsAfter);
        EXPECT_EQ(w.Text(bar.heartCount), std::to_string(c.heartsAfter));
        EXPECT_EQ(w.Text(bar.heartCountDown), c.shows);
        EXPECT_EQ(w.data().gameData().heartTimeStamp != stamp, c.restamped);
        EXPECT_EQ(bar.buyEnergyBtn.Get()->activeSelf(), c.plusShown);
        EXPECT_EQ(bar.unlimitedHeartIcon.Get()->activeSelf(), c.unlimitedIcon);
        // A step uses one second of unlimited time and stops at 0, so 7200 becomes 7199 and shows
        // "119:59". The icon still shows for the step that uses the last second.
        EXPECT_EQ(w.data().UnlimitedHeartDuration(), std::max(0, c.unlimited - 1));
    }
}

// Unlimited-heart time runs down while the game is away, and a clock set back by whole intervals
// costs that many hearts, once, however often the hearts are counted afterwards.
TEST(CurrencyBar, TimeAwayRunsUnlimitedTimeDownAndAClockSetBackCostsHearts) {
    // A negative away sets the clock back. Hearts lost are the whole intervals in it: 2400 / 1800
    // costs one, 7200 / 1800 would cost four but three are all there are, and 600 s costs none.
    // Unlimited time shrinks only for time that ran forward, so 3600 - 600 leaves 3000 while a
    // clock set back leaves 3600.
    struct Case {
        const char* how;
        int hearts;
        double away;
        int unlimited;
        int heartsAfter, unlimitedAfter;
    } cases[] = {{"clock back 40 minutes from full", 5, -2400, 0, 4, 0},
                 {"clock back two hours", 3, -2 * 3600, 0, 0, 0},
                 {"clock back ten minutes: nothing", 3, -600, 0, 3, 0},
                 {"unlimited time outlasted", 2, 900, 600, 2, 0},
                 {"unlimited time partly used", 2, 600, 3600, 2, 3000},
                 {"unlimited time and a clock set back", 2, -3600, 3600, 0, 3600}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.how);
        BarWorld w;
        w.data().gameData().unlimitedHeartDuration = c.unlimited;
        // Stamped before the bar opens, so the unlimited time is measured from this moment and
        // opening takes none of it.
        w.data().gameData().unlimitedHeartTimeStamp = Utils::Now();
        auto& bar = w.Open(c.hearts, 0);
        w.engine.ApplicationPause(true);
        // The calendar moves between pause and resume, because the return is when time away is
        // counted.
        w.engine.calendar().Advance(c.away);
        w.engine.ApplicationPause(false);
        EXPECT_EQ(w.data().Heart(), c.heartsAfter);
        EXPECT_EQ(w.data().UnlimitedHeartDuration(), c.unlimitedAfter);
        bar.CatchUpHearts(); // the lobby counts again as it opens
        EXPECT_EQ(w.data().Heart(), c.heartsAfter) << "a step back is charged once";
        EXPECT_EQ(w.data().UnlimitedHeartDuration(), c.unlimitedAfter);
        // Read back from the written save, since checking memory alone would miss a result that
        // was never stored.
        GameData saved;
        std::string error;
        ASSERT_TRUE(DecodeSaveFile(w.ReadSave(), "PlumRover", saved, error)) << error;
        EXPECT_EQ(saved.heart, c.heartsAfter);
        EXPECT_EQ(saved.unlimitedHeartDuration, c.unlimitedAfter);
    }
}

// Hours away bring back every heart due, and the part of the next one already waited still counts.
TEST(CurrencyBar, HeartsThatCameBackWhileAwayAreAllCounted) {
    // 3 * H + 600 is 6000 s: three hearts and 600 s towards the fourth, leaving 20:00, which the
    // later frames bring to 19:5x. Nine intervals on top of one heart would give ten, but the
    // count stops at 5. Only the start of the label is compared, because its last digit depends on
    // where the tick falls.
    struct Case {
        const char* how;
        int hearts;
        double away;
        int after;
        const char* next;
    } cases[] = {{"back from the background", 0, 3 * H + 600, 3, "19:5"},
                 {"back from the background, bar filled", 1, 9 * H, 5, "MAX"},
                 {"a short trip", 2, 300, 2, "24:5"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.how);
        BarWorld w;
        auto& bar = w.Open(c.hearts, 0);
        w.Frames(0.1);
        ASSERT_EQ(w.data().Heart(), c.hearts);
        w.engine.ApplicationPause(true);
        w.engine.calendar().Advance(c.away);
        w.engine.ApplicationPause(false);
        EXPECT_EQ(w.data().Heart(), c.after) << "counted on return, before the next tick";
        w.Frames(1.1);
        EXPECT_EQ(w.data().Heart(), c.after);
        EXPECT_EQ(w.Text(bar.heartCountDown).substr(0, std::strlen(c.next)), c.next)
            << "the next heart keeps the time already waited";
        // No heart came back in the short trip, so there is no new count to look for in the save.
        if (c.after == c.hearts)
            continue;
        GameData saved;
        std::string error;
        ASSERT_TRUE(DecodeSaveFile(w.ReadSave(), "PlumRover", saved, error)) << error;
        EXPECT_EQ(saved.heart, c.after);
    }
    // The same when the bar is shown again after another screen had it hidden.
    BarWorld w;
    auto& bar = w.Open(1, 0);
    w.Frames(0.1);
    // The application is not paused here, so showing the bar has to do the counting by itself.
    // 3660 s is two hearts and 60 s, which leaves 29:00, then 28:5x after a tick.
    bar.GetObject().SetActive(false);
    w.engine.calendar().Advance(2 * H + 60);
    bar.GetObject().SetActive(true);
    EXPECT_EQ(w.data().Heart(), 3);
    w.Frames(1.1);
    EXPECT_EQ(w.Text(bar.heartCountDown).substr(0, 4), "28:5");
}

TEST(CurrencyBar, RewardsFlyToTheirIconsAndOnlyDecreasesSpend) {
    BarWorld w;
    auto& bar = w.Open(2, 0, 40, 2480);
    bar.ChangeState("CoinGemEnergyState", true);
    w.Frames(0.1);
    // Flying props and sparkles are roots of the scene, so counting roots by name tells how many
    // are there.
    auto copies = [&](const char* name) {
        int n = 0;
        for (auto& root : w.engine.FindScene("Hotel")->roots())
            n += root->name == name;
        return n;
    };
    // Props and amounts are separate: 12 gems fly as five props and 2 hearts as two, while the
    // counters still gain 12 and 2.
    bar.IncreaseGemEffect({0, 0, 0}, 12);
    bar.IncreaseHeartEffect({0, 0, 0}, 2);
    bar.IncreaseCoinEffect({0, 0, 0}, 100);
    w.Frames(0.1);
    EXPECT_EQ(copies("Gem"), 5) << "at most five gems fly";
    EXPECT_EQ(copies("Heart"), 2);
    EXPECT_EQ(copies("Coin"), 5);
    // Long enough for every flight to end but not for all the sparkles, which get the further 2.5
    // s below.
    w.Frames(2.5);
    EXPECT_EQ(copies("Gem") + copies("Heart") + copies("Coin"), 0) << "every prop lands";
    EXPECT_GT(copies("Sparkle"), 0) << "and sparkles where it lands";
    EXPECT_EQ(w.Text(bar.gemCount), "52") << "the counter counts every gem";
    EXPECT_EQ(w.Text(bar.coinCount), "2580");
    EXPECT_EQ(w.Text(bar.heartCount), "4");
    EXPECT_EQ(w.data().Gem(), 40) << "an increase leaves the crediting to its caller";
    EXPECT_EQ(w.data().Coin(), 2480);
    w.Frames(2.5);
    EXPECT_EQ(copies("Sparkle"), 0);

    // Both sums start from the record, not from the label: 2480 - 480 gives 2000, though the label
    // stood at 2580. For gems, 40 - 50 is held at 0 in the record but runs on to -10 in the label.
    bar.DecreaseCoinWithEffect(480);
    bar.DecreaseGemWithEffect(50);
    EXPECT_EQ(w.data().Coin(), 2000) << "a decrease spends at once";
    EXPECT_EQ(w.data().Gem(), 0) << "never below nothing";
    w.Frames(1.2);
    EXPECT_EQ(w.Text(bar.coinCount), "2000");
    EXPECT_EQ(w.Text(bar.gemCount), "-10") << "the counter runs to the sum asked for";
}

TEST(CurrencyBar, EnergyPlusOpensTheRefillOnlyWhenAHeartIsMissing) {
    struct Case {
        int hearts, unlimited;
        bool opens;
    } cases[] = {{4, 0, true}, {5, 0, false}, {0, 60, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hearts) + " hearts, " + std::to_string(c.unlimited) + " s unlimited");
        BarWorld w;
        auto* menu = w.engine.FindScene("Hotel")->CreateRoot("SubCanvasMenu");
        // Kept inactive while it is put together, and switched on once both states and the machine
        // are there.
        menu->SetActive(false);
        menu->AddChild("EmptyState");
        menu->AddChild("RefillEnergyState");
        auto* machine = menu->AddComponent<engine::ui::StateMachine>();
        menu->SetActive(true);
        auto& bar = w.Open(c.hearts, 0);
        w.data().gameData().unlimitedHeartDuration = c.unlimited;
        w.Frames(0.1);
        // The handler is called directly, so it has to refuse by itself even when its button is
        // hidden.
        bar.OnClickBuyEnergy();
        w.Frames(0.05);
        EXPECT_EQ(machine->GetObject().Child("RefillEnergyState")->activeSelf(), c.opens);
        w.Frames(1.1);
        EXPECT_EQ(bar.buyEnergyBtn.Get()->activeSelf(), false)
            << "hidden while the refill is open or not needed";
    }
}

// The bar as the lobby shows it, drawn from the baked art at three screen shapes: every pill whole and
// on screen, no count cut short, every button a full-size tap target.
TEST(CurrencyBar, DrawnAtFourThirdsSixteenNinthsAndTwentyOneNinths) {
    const glm::ivec2 screens[] = {{1440, 1080}, {1920, 1080}, {2520, 1080}};
    for (glm::ivec2 screen : screens) {
        const std::string name = std::to_string(screen.x) + "x" + std::to_string(screen.y);
        SCOPED_TRACE(name);
        auto device = platform::SdlGraphicsDevice::CreateOffscreen(screen.x, screen.y);
        ASSERT_NE(device, nullptr) << SDL_GetError();
        BarWorld w;
        w.engine.SetDevice(device.get());
        engine::SpriteLibrary sprites;
        std::string error;
        ASSERT_TRUE(sprites.Load(*device, testpaths::BakedAssets().string(), 1, error)) << error;
        platform::SdlFontRasterizer raster;
        auto fonts = std::make_unique<engine::GlyphFontLibrary>(raster, *device);
        ASSERT_TRUE(platform::LoadGameFonts(*fonts, error)) << error;
        {
            // The inner block ends the renderer and the UI before the fonts, sprites and device
            // they use are let go. The UI is declared after the renderer and so goes first.
            engine::RenderSystem render(w.engine, sprites);
            // Frames only move time on here; each picture is drawn and presented by hand just
            // before its pixels are read.
            render.SetPresentEveryFrame(false);
            engine::ui::UiSystem ui(w.engine,
                                    engine::ui::UiSystem::Resources::FromLibraries(sprites, *fonts));
            ui.AttachTo(render);
            auto* camera = w.engine.FindScene("Hotel")->CreateRoot("Camera");
            camera->transform.localPosition = {0, 0, -10};
            engine::Color wall;
            engine::Color::Parse("#f3d9d6", wall);
            camera->AddComponent<engine::Camera>()->background = wall;
            auto& bar = w.Open(3, 700, 35, 2480);
            bar.ChangeState("CoinGemEnergyState", true);
            w.Frames(1.2);
            render.DrawFrame();
            render.PresentLastFrame();
            engine::Image shot;
            ASSERT_TRUE(device->ReadPixels(shot));
            platform::test::KeepSnapshot(shot, "currency_bar_" + name + ".png");
            for (auto& o : ui.Overflows())
                ADD_FAILURE() << o.path << " overflows: " << o.text;
            // Dividing a size in screen pixels by the canvas scale gives canvas units, so the
            // limit of 88 means the same at every shape, with 0.01 for rounding.
            const float scale = w.canvas->GetComponent<engine::ui::Canvas>()->scale();
            int buttons = 0;
            for (auto& t : ui.events().Tappables()) {
                ++buttons;
                EXPECT_GE(std::min(t.size.x, t.size.y) / scale, 88 - 0.01f) << t.name;
            }
            EXPECT_EQ(buttons, 3) << "energy plus and two shop buttons";
            for (const char* pill : {"Energy", "Coin", "Gem"}) {
                auto r = bar.GetObject()
                             .Find(std::string("Top/") + pill)
                             ->GetComponent<engine::ui::RectTransform>()
                             ->ScreenRect();
                EXPECT_GE(r.min.x, 0) << pill;
                EXPECT_LE(r.max.x, screen.x) << pill;
                EXPECT_GE(r.min.y, 0) << pill;
            }
            // 1800 - 700 leaves 1100 s, or 18:20, and the 1.2 s of frames take off only a second
            // or two.
            EXPECT_EQ(w.Text(bar.heartCountDown).substr(0, 3), "18:") << "a heart due in 1100 s";
            // Coins bursting from the middle of the floor on their way up to the coin pill.
            bar.IncreaseCoinEffect({0, -1, 0}, 120);
            w.Frames(0.7);
            render.DrawFrame();
            render.PresentLastFrame();
            ASSERT_TRUE(device->ReadPixels(shot));
            platform::test::KeepSnapshot(shot, "currency_bar_coins_" + name + ".png");
            for (auto& root : w.engine.FindScene("Hotel")->roots())
                w.engine.Destroy(root.get());
            // One more frame lets the destroyed objects go while the renderer and the UI still
            // exist.
            w.engine.Frame(0.016);
        }
        fonts.reset();
        sprites.Clear(*device);
        w.engine.SetDevice(nullptr);
    }
}

} // namespace
