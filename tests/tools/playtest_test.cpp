// The parts of playtest that decide whether a script's checks hold.
#include "app/screen_report.h"
#include "app/state_board.h"
#include "engine/render/radial_fill_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "platform/clock.h"
#include "playtest/bot.h"
#include "playtest/campaign.h"
#include "playtest/gallery.h"
#include "playtest/headless_run.h"
#include "playtest/monkey.h"
#include "playtest/navigator.h"
#include "playtest/options.h"
#include "playtest/script.h"
#include "playtest/seat.h"
#include "testpaths/test_paths.h"
#include "tutorial/tutorial_pointer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <thread>

namespace playtest {
namespace {

using engine::Json;

TEST(PlaytestExpect, ComparesAsEachOperatorSays) {
    struct Case {
        const char* actual;
        const char* op;
        const char* expected;
        bool holds;
    };
    const Case cases[] = {
        {R"("Lobby")", "==", R"("Lobby")", true},
        {R"("Lobby")", "==", R"("Boot")", false},
        {"3", "==", "3.0", true},
        {"[1,2]", "!=", "[2,1]", true},
        {"2", "<", "3", true},
        {"3", "<", "3", false},
        {"3", "<=", "3", true},
        {"0.5", ">", "0.25", true},
        {"1", ">=", "2", false},
        {R"("b")", ">", R"("a")", true},
        // has: an element of an array, a key or part of an object, part of a string
        {R"(["Lobby","Popup"])", "has", R"("Popup")", true},
        {R"(["Lobby"])", "has", R"("Pop")", false},
        {R"([{"name":"Play","x":1},{"name":"Shop","x":2}])", "has", R"({"name":"Shop"})", true},
        {R"([{"name":"Play","x":1}])", "has", R"({"name":"Play","x":2})", false},
        {R"({"coins":5,"gems":1})", "has", R"("gems")", true},
        {R"({"coins":5,"hotel":{"id":2,"stars":3}})", "has", R"({"hotel":{"stars":3}})", true},
        {R"({"coins":5})", "has", R"({"coins":6})", false},
        {R"("Level 12 complete")", "has", R"("12")", true},
    };
    for (auto& c : cases) {
        const auto why = Compare(Json::parse(c.actual), c.op, Json::parse(c.expected));
        EXPECT_EQ(!why.has_value(), c.holds)
            << c.actual << " " << c.op << " " << c.expected << ": " << why.value_or("holds");
    }
}

TEST(PlaytestExpect, RefusesWhatCannotBeCompared) {
    EXPECT_EQ(Compare(Json::parse(R"("3")"), "<", Json::parse("4")),
              R"(is "3", which cannot be compared with 4)");
    EXPECT_EQ(Compare(Json::parse("3"), "has", Json::parse("3")), "is 3, which holds nothing");
    EXPECT_TRUE(Compare(Json::parse("3"), "=", Json::parse("3")).has_value());
}

TEST(PlaytestScript, CommentsStartAtAHashThatStartsAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"# a whole line", ""},
        {"wait 1 # then look", "wait 1 "},
        {"wait 1\t#tabbed", "wait 1\t"},
        {"type room#5", "type room#5"},
        {R"(expect /texts has "# 1 #" # why)", R"(expect /texts has "# 1 #" )"},
        {R"(expect /texts has "say \"#\" #" # why)", R"(expect /texts has "say \"#\" #" )"},
    };
    for (auto& [line, kept] : cases)
        EXPECT_EQ(WithoutComment(line), kept) << line;
}

TEST(PlaytestTap, NamesAreEndingsOfPathsAtASlash) {
    EXPECT_TRUE(PathEndsWith("Lobby/Canvas/Play", "Play"));
    EXPECT_TRUE(PathEndsWith("Lobby/Canvas/Play", "Canvas/Play"));
    EXPECT_TRUE(PathEndsWith("Lobby/Canvas/Play", "Lobby/Canvas/Play"));
    EXPECT_FALSE(PathEndsWith("Lobby/Canvas/Play", "lay"));
    EXPECT_FALSE(PathEndsWith("Lobby/Canvas/Play", ""));
    EXPECT_FALSE(PathEndsWith("Play", "Canvas/Play"));
}

TEST(PlaytestNavigator, PicksButtonsAsAPlayerReadsThem) {
    // A lobby under a level start panel, with a popup of its own over it.
    const Json look = Json::parse(R"({"taps":[
        {"name":"Screens/LobbyState/SubCanvasMenu/PlayPanelState/Panel/BtnPlay","x":1,"y":1,"label":"Play"},
        {"name":"Screens/LobbyState/SubCanvasMenu/PlayPanelState/Panel/BoostToggle","x":2,"y":2,"label":"Playful Boost"},
        {"name":"Popups/RatePopup/Frame/CloseButton","x":3,"y":3,"icons":["ui/button_round","icons/close"]},
        {"name":"Popups/Offer/Buy","x":4,"y":4,"label":"Buy 4.99"},
        {"name":"Popups/Offer/Later","x":5,"y":5,"label":"LATER"},
        {"name":"Screens/LobbyState/PlayButton","x":6,"y":6,"label":"Play 12"},
        {"name":"Screens/LoseState/Panel/Buttons/ButtonRetry","x":7,"y":7}
    ]})");
    struct Case {
        Wanted wanted;
        int x; // the tap found, by its x; 0: none
    };
    const Case cases[] = {
        // A caption counts as a whole word at its start, in any case.
        {{{"play"}, {}, {}, "PlayPanelState"}, 1},
        {{{"Playful"}, {}, {}, {}}, 2},
        {{{"Pla"}, {}, {}, {}}, 0},
        // An icon by a part of its sprite; a name without Btn/Button, in any case.
        {{{}, {"close"}, {}, {}}, 3},
        {{{}, {}, {"close"}, {}}, 3},
        {{{}, {}, {"retry"}, "LoseState"}, 7},
        {{{}, {}, {"retry"}, "WinState"}, 0},
        // A name with a slash is an ending of the path.
        {{{}, {}, {"LobbyState/PlayButton"}, {}}, 6},
        {{{}, {}, {"PlayButton"}, "PlayPanelState"}, 1}, // BtnPlay and PlayButton are one name
        {{{}, {}, {"PlayButton"}, "LoseState"}, 0},
        // Nothing that pays closes a popup.
        {kDismiss, 3},
        {{{"Later"}, {}, {}, {}}, 5},
        {kLobbyPlay, 6},
        {kPanelPlay, 1},
    };
    for (auto& c : cases) {
        const Json* found = FindButton(look, c.wanted);
        EXPECT_EQ(found ? (*found)["x"].get<int>() : 0, c.x)
            << (c.wanted.captions.empty() ? "" : c.wanted.captions[0]) << " "
            << (c.wanted.names.empty() ? "" : c.wanted.names[0]);
    }
}

TEST(PlaytestNavigator, AnIdleLobbyIsItsStateAloneWithItsButtonsWithinReach) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"screens":["LobbyState"],"taps":[{"name":"Screens/LobbyState/PlayButton"}]})", true},
        {R"({"screens":["LobbyState","PlayPanelState"],"taps":[{"name":"Screens/LobbyState/PlayButton"}]})",
         false},
        {R"({"screens":["LobbyState","RatePopup"],"taps":[{"name":"Screens/LobbyState/PlayButton"}]})",
         false},
        // The blocker of a change of screen leaves nothing of the lobby to tap.
        {R"({"screens":["LobbyState"],"taps":[{"name":"Rooms/Room1"}]})", false},
        // A popup of the lobby's own queue covers its buttons and is no screen of its own.
        {R"({"screens":["LobbyState"],"taps":[{"name":"Screens/LobbyState/PopupQueue/UnlockFeaturePanel/Window/ContinueButton"}]})",
         false},
        {R"({"screens":[],"taps":[]})", false},
    };
    for (auto& [text, idle] : cases)
        EXPECT_EQ(IdleLobby(Json::parse(text)), idle) << text;
}

TEST(PlaytestBot, EachSeedHesitatesItsOwnWayAndNeverTapsFasterThanItMay) {
    auto draws = [](uint64_t seed) {
        Hesitation hesitation(seed);
        std::vector<double> out(200);
        for (double& d : out)
            d = hesitation.Next();
        return out;
    };
    const auto one = draws(1), two = draws(2);
    EXPECT_EQ(one, draws(1));
    EXPECT_NE(one, two);
    double sum = 0;
    for (double d : one) {
        EXPECT_GE(d, 0);
        EXPECT_LT(d, kBotMostHesitation);
        sum += d;
    }
    // Spread over the whole range, not stuck at one end.
    EXPECT_NEAR(sum / one.size(), kBotMostHesitation / 2, kBotMostHesitation / 6);
}

TEST(PlaytestCampaign, ReadsTheLongestCountdownOnTheScreen) {
    const std::pair<const char*, double> cases[] = {
        {R"(["Upgrade", "1:05"])", 65},
        {R"(["0:00:30", "12:00"])", 720},
        {R"(["Delivery in 1:02:03"])", 3723},
        {R"(["2h 5m"])", 7500},
        {R"(["3d 4h", "59s"])", 273600},
        // Numbers that are no clock: a level, a price, a score.
        {R"(["Level 13", "1,250", "3/5"])", 0},
        {R"([])", 0},
    };
    for (auto& [texts, seconds] : cases)
        EXPECT_DOUBLE_EQ(LongestCountdown(Json::parse(texts)), seconds) << texts;
}

TEST(PlaytestCampaign, ReadsTheUpgradeRowsMarkedAndSelectedFromTheirPictures) {
    const std::string list =
        "Screens/LobbyState/SubCanvasMenu/UpgradePanelState/Window/ListArea/List/Content/";
    const Json look = {
        {"pictures",
         {{{"sprite", "ui/list_row"}, {"path", list + "Oven/Bg"}},
          {{"sprite", "icons/upgrade"}, {"path", list + "Oven/Recommend"}},
          {{"sprite", "icons/upgrade"}, {"path", list + "CakeStand/Recommend"}},
          {{"sprite", "ui/list_row"}, {"path", list + "CakeStand/Selection"}},
          // The lobby's own upgrade button wears the same arrow.
          {{"sprite", "icons/upgrade"}, {"path", "Screens/LobbyState/BottomBar/UpgradeButton/Icon"}}}}};
    EXPECT_EQ(MarkedRows(PicturesIn(look)), (std::set<std::string>{list + "Oven", list + "CakeStand"}));
    EXPECT_EQ(SelectedRow(PicturesIn(look)), list + "CakeStand");
    EXPECT_TRUE(MarkedRows(PicturesIn(Json::object())).empty());
    EXPECT_EQ(SelectedRow(PicturesIn(Json::object())), std::nullopt);
}

// A headless game, started, in a fresh folder.
TEST(PlaytestMonkey, HoldsTheRecordToWhatCanNeverHappen) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"({"coin":0,"gem":0,"heart":5})", {}},
        {R"({})", {}},
        {R"({"coin":-1,"gem":3,"heart":2})", {"the coin balance is -1"}},
        {R"({"coin":4,"gem":-20})", {"the gem balance is -20"}},
        {R"({"heart":6})", {"6 hearts, beyond the most of 5"}},
        {R"({"heart":-1,"coin":-2})", {"the coin balance is -2", "-1 hearts"}},
    };
    for (auto& [record, faults] : cases)
        EXPECT_EQ(ImpossibleBalances(Json::parse(record)), faults) << record;
}

// A game that shows one look, the same whatever is done, until `change` rewrites it; it notes what
// the monkey does.
class FakeSeat : public Seat {
public:
    explicit FakeSeat(Json look) : look_(std::move(look)) {}
    std::function<void(Json&, double)> change;
    std::vector<glm::vec2> taps;
    std::vector<double> away;
    bool quits = false;

    const Json& Look() override {
        look_["time"] = now_;
        if (change)
            change(look_, now_);
        return look_;
    }
    void Tap(glm::vec2 at) override {
        taps.push_back(at);
        now_ += 2.0 / 60;
    }
    void Drag(glm::vec2, glm::vec2) override { now_ += 0.25; }
    void Pass(double seconds) override { now_ += seconds; }
    bool Background(double seconds) override {
        away.push_back(seconds);
        return true;
    }
    bool Over() override { return quits && now_ > 30; }

private:
    Json look_;
    double now_ = 0;
};

const char* kIdleLobbyLook =
    R"({"scene":"Hotel_1","screens":["LobbyState"],"screen":[1280,720],"record":{"coin":10,"gem":1,"heart":5},
        "taps":[{"name":"Screens/LobbyState/PlayButton","x":640,"y":600,"w":200,"h":80},
                {"name":"Screens/LobbyState/BottomBar/MapButton","x":100,"y":680,"w":60,"h":60}]})";

TEST(PlaytestMonkey, TheSameSeedMakesTheSameMovesAndLeavesBothWaysInTime) {
    auto run = [](uint64_t seed) {
        FakeSeat seat(Json::parse(kIdleLobbyLook));
        const Json answer = RunMonkey(seat, 60, seed);
        EXPECT_FALSE(answer["stuck"].get<bool>()) << answer.dump();
        EXPECT_TRUE(answer["problems"].empty()) << answer.dump();
        EXPECT_EQ(answer["screens"], Json::parse(R"(["LobbyState"])"));
        EXPECT_EQ(answer["taps"].get<size_t>(), seat.taps.size());
        return std::pair(seat.taps, seat.away);
    };
    const auto [taps, away] = run(7);
    EXPECT_EQ(run(7).first, taps);
    EXPECT_NE(run(8).first, taps);
    // An hour of play holds thousands of taps, most of them on the buttons, some anywhere.
    ASSERT_GT(taps.size(), 2000u);
    const auto onPlay = std::count_if(taps.begin(), taps.end(), [](glm::vec2 t) {
        return std::abs(t.x - 640) <= 60 && std::abs(t.y - 600) <= 24;
    });
    EXPECT_GT(onPlay, long(taps.size()) / 4);
    EXPECT_LT(onPlay, long(taps.size()) * 3 / 4);
    EXPECT_TRUE(std::any_of(away.begin(), away.end(), [](double s) { return s > 86400; }));
    EXPECT_TRUE(std::any_of(away.begin(), away.end(), [](double s) { return s < 0; }));
}

TEST(PlaytestMonkey, ReportsImpossibleBalancesOnceAndAFrozenOrQuitGameAsStuck) {
    {
        // Six hearts for a moment, then a negative coin balance for good: each is told once.
        FakeSeat seat(Json::parse(kIdleLobbyLook));
        seat.change = [](Json& look, double now) {
            look["record"]["heart"] = now > 10 && now < 20 ? 6 : 5;
            look["record"]["coin"] = now > 30 ? -30 : 10;
        };
        const Json answer = RunMonkey(seat, 1, 3);
        EXPECT_FALSE(answer["stuck"].get<bool>());
        ASSERT_EQ(answer["problems"].size(), 2u) << answer.dump();
        EXPECT_NE(answer["problems"][0].get<std::string>().find("6 hearts"), std::string::npos);
        EXPECT_NE(answer["problems"][1].get<std::string>().find("the coin balance is -30"),
                  std::string::npos);
    }
    {
        // A loading screen that never moves on and offers nothing to tap.
        FakeSeat seat(Json::parse(R"({"scene":"Loading","screens":[],"taps":[],"texts":["Loading"]})"));
        const Json answer = RunMonkey(seat, 10, 3);
        EXPECT_TRUE(answer["stuck"].get<bool>());
        EXPECT_LT(answer["minutes"].get<double>(), 3);
        ASSERT_EQ(answer["problems"].size(), 1u);
        EXPECT_TRUE(answer["problems"][0].get<std::string>().starts_with("stuck")) << answer.dump();
    }
    {
        // A screen with nothing to tap whose countdown runs is waiting, not stuck; then the lobby shows.
        FakeSeat seat(Json::parse(R"({"scene":"Loading","screens":[],"taps":[]})"));
        seat.change = [](Json& look, double now) {
            if (now > 400)
                look.update(Json::parse(kIdleLobbyLook));
            else
                look["texts"] = {std::to_string(int(now))};
        };
        const Json answer = RunMonkey(seat, 10, 3);
        EXPECT_FALSE(answer["stuck"].get<bool>()) << answer.dump();
    }
    {
        FakeSeat seat(Json::parse(kIdleLobbyLook));
        seat.quits = true;
        const Json answer = RunMonkey(seat, 5, 3);
        EXPECT_TRUE(answer["stuck"].get<bool>());
        EXPECT_EQ(answer["problems"][0], "the game quit during the run");
    }
}

TEST(PlaytestNavigator, TheWayToTheLobbyLeavesWhatARunLeftOpenWithoutPayingOrQuitting) {
    // What a run of random taps may leave on the screen; the button at x 700 leads on, the others
    // pay, fail a purchase or give the level up.
    const char* cases[] = {
        // The test store's sheet over the shop.
        R"({"scene":"Hotel_1","screens":["LobbyState","ShopPanel"],"taps":[
            {"name":"StoreCanvas/Sheet/Panel/BuyButton","x":100,"y":500,"w":200,"h":80,"label":"Buy"},
            {"name":"StoreCanvas/Sheet/Panel/CancelButton","x":700,"y":500,"w":200,"h":80,"label":"Cancel"},
            {"name":"StoreCanvas/Sheet/Panel/DeclineButton","x":300,"y":500,"w":200,"h":80,"label":"Payment declined"},
            {"name":"StoreCanvas/Sheet/Panel/LeaveButton","x":500,"y":500,"w":200,"h":80,"label":"No answer"}]})",
        // A level paused, its floor still.
        R"({"scene":"Hotel_1","screens":["PauseState"],"timeScale":0,"level":{"inPlay":true,"RemainTime":90},"taps":[
            {"name":"Screens/PauseState/Panel/QuitButton","x":100,"y":500,"w":200,"h":80,"label":"Quit"},
            {"name":"Screens/PauseState/Panel/ContinueButton","x":700,"y":500,"w":200,"h":80,"label":"Continue"}]})",
        // Its quit question.
        R"({"scene":"Hotel_1","screens":["PauseState","QuitState"],"timeScale":0,"level":{"inPlay":true,"RemainTime":90},"taps":[
            {"name":"Screens/QuitState/Panel/ConfirmButton","x":100,"y":500,"w":200,"h":80,"label":"Quit"},
            {"name":"Screens/QuitState/Panel/CancelButton","x":700,"y":500,"w":200,"h":80,"label":"Keep Playing"}]})",
        // An advert over a level, whose reward waits under it.
        R"({"scene":"Hotel_4","screens":["PlayState","RewardView"],"timeScale":0,"ads":{"advert":{"rewarded":true}},
            "level":{"inPlay":true,"RemainTime":90},"taps":[
            {"name":"AdsCanvas/TestAdvert/CloseButton","x":700,"y":60,"w":80,"h":80,"icons":["icons/close"]}]})",
        // The level start panel's gift bubble: its unseen catcher, over the whole screen, closes it.
        R"({"scene":"Hotel_1","screens":["LobbyState","PlayPanelState"],"screen":[1280,720],"taps":[
            {"name":"Screens/LobbyState/SubCanvasMenu/PlayPanelState/Window/GiftCatcher","x":700,"y":72,"w":3013,"h":1520}]})",
    };
    for (const char* look : cases) {
        FakeSeat seat(Json::parse(look));
        seat.change = [&seat](Json& now, double time) {
            if (std::any_of(seat.taps.begin(), seat.taps.end(), [](glm::vec2 t) { return t.x == 700; })) {
                now = Json::parse(kIdleLobbyLook);
                now["time"] = time;
            }
        };
        const auto failure = GoToLobby(seat, 600);
        EXPECT_FALSE(failure) << *failure << "\n" << look;
        ASSERT_FALSE(seat.taps.empty()) << look;
        for (auto& t : seat.taps)
            EXPECT_EQ(t.x, 700) << look;
    }
}

struct StartedGame {
    StartedGame() {
        options.headless = true;
        options.assetsDir = testpaths::BakedAssets();
        options.dataDir = folder.path();
        options.clock = 0;
        run.emplace(options, errors);
        started = run->Start().ok();
    }
    ~StartedGame() {
        if (run)
            run->Quit();
    }
    TemporaryFolder folder;
    app::GameOptions options;
    ErrorTally errors;
    std::optional<HeadlessRun> run;
    bool started = false;
};

// A canvas over every screen, for pieces laid out by hand.
engine::Object* TopCanvas(engine::Engine& engine) {
    auto* canvas = engine.persistentScene().CreateRoot("Canvas");
    canvas->AddComponent<engine::ui::Canvas>()->sortingOrder = 90;
    return canvas;
}

// A child of `parent` with a rectangle of `size` at `at` from the parent's centre.
engine::Object* AddRect(engine::Object& parent, const char* name, glm::vec2 at, glm::vec2 size) {
    auto* o = parent.AddChild(name);
    auto* rect = o->AddComponent<engine::ui::RectTransform>();
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return o;
}

TEST(PlaytestGallery, FindsTextOverTextButtonsPastTheEdgeOverflowsAndEmptyPanels) {
    StartedGame game;
    ASSERT_TRUE(game.started);
    auto& engine = game.run->game().engine();
    auto* canvas = TopCanvas(engine);
    // Pixels of a 1280x720 screen, from its centre.
    auto label = [&](engine::Object& parent, const char* name, glm::vec2 at, glm::vec2 size,
                     const char* text) {
        auto* l = AddRect(parent, name, at, size)->AddComponent<engine::ui::Label>();
        l->text = text;
        l->fontSize = 30;
        l->wrap = false;
        return l;
    };
    auto* panel = AddRect(*canvas, "Panel", {0, 0}, {600, 400});
    label(*panel, "Title", {0, 100}, {300, 60}, "Title");
    label(*panel, "Subtitle", {10, 95}, {300, 60}, "Subtitle");     // over the title
    label(*panel, "Caption", {0, -100}, {300, 60}, "Caption");      // clear of both
    label(*panel, "Long", {0, 0}, {60, 40}, "A text far too long"); // doesn't fit
    auto* edge = AddRect(*canvas, "Edge", {620, 0}, {120, 60});     // half past the right edge
    edge->AddComponent<engine::ui::Image>();
    edge->AddComponent<engine::ui::Button>();
    auto* bare = AddRect(*canvas, "Bare", {0, -300}, {200, 100}); // a panel with nothing on it
    bare->AddComponent<engine::ui::Image>();
    // A strip as wide as the screen that scrolls sideways: what its content holds past the screen's
    // edge is reached by scrolling, not cut off.
    auto* strip = AddRect(*canvas, "Strip", {0, 250}, {1280, 120});
    auto* content = AddRect(*strip, "Content", {0, 0}, {3000, 120});
    strip->AddComponent<engine::ui::ScrollRect>()->content =
        content->GetComponent<engine::ui::RectTransform>();
    auto* far = AddRect(*content, "Far", {700, 0}, {200, 100});
    far->AddComponent<engine::ui::Image>();
    far->AddComponent<engine::ui::Button>();
    auto* controller = AddRect(*canvas, "Controller", {0, 0}, {10, 10}); // draws nothing: no screen at all
    game.run->Frame();

    auto found = [&](const engine::Object* opened) {
        std::set<std::string> out;
        for (auto& p : LookOver(engine, game.run->game().ui(), opened))
            if (p.path.starts_with("Canvas/"))
                out.insert(std::string(p.kind) + " " + p.path);
        return out;
    };
    const auto whole = found(nullptr);
    EXPECT_TRUE(whole.count("overlaps Canvas/Panel/Title")) << "text over text";
    EXPECT_FALSE(whole.count("overlaps Canvas/Panel/Caption"));
    EXPECT_TRUE(whole.count("overflows Canvas/Panel/Long"));
    EXPECT_TRUE(whole.count("cutOff Canvas/Edge"));
    EXPECT_FALSE(whole.count("cutOff Canvas/Panel/Title"));
    EXPECT_FALSE(whole.count("empty Canvas/Panel"));
    EXPECT_TRUE(found(bare).count("empty Canvas/Bare"));
    EXPECT_FALSE(found(panel).count("empty Canvas/Panel"));
    EXPECT_FALSE(whole.count("cutOff Canvas/Strip/Content/Far"));
    EXPECT_FALSE(found(controller).count("empty Canvas/Controller"));
    EXPECT_EQ(game.errors.Unexpected(), 0);
}

TEST(PlaytestGallery, ATutorialsLitCopyOfAButtonMayCoverThatButtonOnly) {
    StartedGame game;
    ASSERT_TRUE(game.started);
    auto& engine = game.run->game().engine();
    auto* canvas = TopCanvas(engine);
    // A button with its caption, as a screen has it; `at` from the screen's centre.
    auto button = [&](engine::Object& parent, const char* name, glm::vec2 at) {
        auto* b = AddRect(parent, name, at, {300, 100});
        b->AddComponent<engine::ui::Image>();
        b->AddComponent<engine::ui::Button>();
        auto* l = AddRect(*b, "Text", {0, 0}, {280, 80})->AddComponent<engine::ui::Label>();
        l->text = "Free";
        l->fontSize = 40;
        return b;
    };
    // Two buttons of the screen, and over each a tutorial's lit copy of the first: it sits on its
    // original and, pointed elsewhere by mistake, on the second.
    auto* offer = button(*canvas, "Offer", {-300, 0});
    button(*canvas, "Other", {300, 0});
    auto lit = [&](const char* name, engine::Object& target, glm::vec2 at) {
        auto* holder = AddRect(*canvas, name, at, {10, 10});
        auto* pointer = holder->AddComponent<brellow::TutorialPointer>();
        pointer->target = &target;
        pointer->hideWithoutTarget = false;
        button(*holder, "Copy", {0, 0});
    };
    lit("Lit", *offer, {-300, 0});
    auto* stray = AddRect(*canvas, "Stray", {300, 0}, {10, 10}); // a copy of Offer left over Other
    button(*stray, "Copy", {0, 0});
    game.run->Frame();
    game.run->Frame();

    std::set<std::string> overlaps;
    for (auto& p : LookOver(engine, game.run->game().ui(), nullptr))
        if (p.kind == std::string("overlaps") && p.path.starts_with("Canvas/"))
            overlaps.insert(p.path + ": " + p.what);
    const auto reported = [&](const std::string& a, const std::string& b) {
        return std::any_of(overlaps.begin(), overlaps.end(), [&](const std::string& o) {
            return (o.starts_with("Canvas/" + a + ":") && o.ends_with("over Canvas/" + b)) ||
                   (o.starts_with("Canvas/" + b + ":") && o.ends_with("over Canvas/" + a));
        });
    };
    EXPECT_FALSE(reported("Lit/Copy", "Offer")) << "the lit copy on its own button";
    EXPECT_FALSE(reported("Lit/Copy/Text", "Offer/Text"));
    EXPECT_TRUE(reported("Stray/Copy", "Other")) << "a copy with no pointer over another button";
    EXPECT_TRUE(reported("Stray/Copy/Text", "Other/Text"));
    EXPECT_EQ(game.errors.Unexpected(), 0);
}

TEST(PlaytestRun, ARequestInFlightHoldsTheNextFrameForTwoSecondsAtMost) {
    StartedGame game;
    ASSERT_TRUE(game.started);
    HeadlessRun& run = *game.run;

    // The id of the one request in flight; 0: none.
    std::atomic<int> inFlight = 1;
    auto published = app::StateBoard::Publish(app::board::requestsInFlight, [&inFlight] {
        return inFlight ? Json::array({inFlight.load()}) : Json::array();
    });
    bool answered = false;
    std::thread network([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        run.game().engine().Post([&answered] { answered = true; });
        inFlight = 0;
    });
    run.Frame();
    network.join();
    EXPECT_TRUE(answered) << "the answer should arrive in the frame that the request held";

    inFlight = 2;
    auto timeFrame = [&run] {
        const double start = platform::MonotonicSeconds();
        run.Frame();
        return platform::MonotonicSeconds() - start;
    };
    const double held = timeFrame();
    EXPECT_GE(held, kRequestHoldSeconds);
    EXPECT_LT(held, kRequestHoldSeconds + 1);
    EXPECT_LT(timeFrame(), 0.5) << "a request that never ends holds one frame, not every one";
    run.Quit();
    EXPECT_EQ(game.errors.Unexpected(), 0);
}

// A headless seat reads the taps and texts as the last frame laid them out, so each look lays out
// nothing itself: what a frame moved is in the next look, and what runs outside a frame (leaving the
// game and coming back) is laid out afresh by the look after it.
TEST(PlaytestSeat, AHeadlessSeatsLookFollowsTheUiAsItMoves) {
    StartedGame game;
    ASSERT_TRUE(game.started);
    HeadlessRun& run = *game.run;
    HeadlessSeat seat(run);
    seat.Pass(0.5);
    auto* canvas = TopCanvas(run.game().engine());
    canvas->GetComponent<engine::ui::Canvas>()->sortingOrder = 1000; // over the loading screen too
    auto* button = AddRect(*canvas, "Moving", {-200, 0}, {100, 60});
    button->AddComponent<engine::ui::Image>();
    engine::ui::PointerEvents::On(*button).onPointerClick.AddListener([](const engine::ui::PointerData&) {});
    auto* label = AddRect(*button, "Text", {0, 0}, {100, 60})->AddComponent<engine::ui::Label>();
    label->text = "Go";
    auto& rect = *button->GetComponent<engine::ui::RectTransform>();
    // Where the look shows the button, and what a fresh report (which lays out first) shows.
    auto seen = [&seat]() -> std::optional<glm::vec2> {
        for (auto& tap : seat.Look()["taps"])
            if (tap.value("name", "") == "Canvas/Moving")
                return glm::vec2{tap.value("x", 0.0f), tap.value("y", 0.0f)};
        return std::nullopt;
    };
    auto fresh = [&run] {
        return app::ScreenReport(run.game(), {.events = false, .pictures = false, .record = false});
    };
    const glm::vec2 centre = glm::vec2(run.game().ui().ScreenSize()) * 0.5f;

    seat.Pass(0.1);
    ASSERT_TRUE(run.justFramed());
    ASSERT_TRUE(seen());
    EXPECT_NEAR(seen()->x, centre.x - 200, 0.2f);
    const auto texts = seat.Look()["texts"];
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Go"), texts.end());

    // Too short a pass for a frame runs nothing: the look stands, and the game's time with it.
    const auto before = seat.KeptLook();
    seat.Pass(0.001);
    EXPECT_EQ(seat.KeptLook(), before);
    EXPECT_EQ(seat.Now(), (*before)["time"].get<double>());

    // Moved and renamed in a frame: the look after it shows both, as a fresh report does.
    rect.anchoredPosition = {300.04f, 0}; // off the tenth of a pixel that the look rounds to
    label->text = "Stop";
    seat.Pass(0.1);
    ASSERT_TRUE(seen());
    EXPECT_NEAR(seen()->x, centre.x + 300, 0.2f);
    EXPECT_EQ(seat.Look()["taps"], fresh()["taps"]);
    EXPECT_EQ(seat.Look()["texts"], fresh()["texts"]);
    // The taps read without the JSON are the look's own to the tenth of a pixel, for the look now and
    // for one kept from before the move alike.
    auto expectTapsOf = [&seat](const engine::Json& look) {
        const auto kept = seat.TapsOf(look), written = TapsIn(look);
        ASSERT_EQ(kept.size(), written.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].name, written[i].name);
            EXPECT_EQ(kept[i].center, written[i].center) << kept[i].name;
            EXPECT_EQ(kept[i].size, written[i].size) << kept[i].name;
        }
    };
    expectTapsOf(seat.Look());
    expectTapsOf(*before);
    EXPECT_NE((*before)["taps"], seat.Look()["taps"]);

    // Moved, then the game left and come back without a frame: the look lays out for itself.
    rect.anchoredPosition = {0, 0};
    run.Background(60);
    seat.Forget();
    EXPECT_FALSE(run.justFramed());
    ASSERT_TRUE(seen());
    EXPECT_NEAR(seen()->x, centre.x, 0.2f);
    run.Quit();
    EXPECT_EQ(game.errors.Unexpected(), 0);
}

// The bot reads the pictures as they are in a headless run, and from the report's JSON in a window:
// both must show it the same floor, to the report's tenth of a pixel, clocks' rings and all.
TEST(PlaytestSeat, AHeadlessSeatSeesThePicturesThatTheReportWrites) {
    StartedGame game;
    ASSERT_TRUE(game.started);
    HeadlessRun& run = *game.run;
    HeadlessSeat seat(run);
    seat.Pass(1);
    auto& engine = run.game().engine();
    ASSERT_NE(engine.activeScene(), nullptr);
    auto* ring = engine.activeScene()->CreateRoot("Clock")->AddComponent<engine::RadialFillRenderer>();
    ring->sprite = "ui/clock_ring";
    ring->fillAmount = 0.37f;
    ring->color = {0.9f, 0.4f, 0.1f, 1};
    ring->GetObject().transform.localPosition = {0.123f, -0.456f, 0};
    seat.Pass(0.1);

    const auto seen = seat.Pictures();
    const auto written = PicturesIn(app::ScreenReport(run.game()));
    ASSERT_EQ(seen.size(), written.size());
    bool sawTheRing = false;
    for (size_t i = 0; i < seen.size(); ++i) {
        const auto &a = seen[i], &b = written[i];
        EXPECT_EQ(a.sprite, b.sprite) << i;
        EXPECT_EQ(a.path, b.path) << i;
        EXPECT_EQ(a.at, b.at) << a.path;
        EXPECT_EQ(a.hud, b.hud) << a.path;
        EXPECT_EQ(a.ring, b.ring) << a.path;
        EXPECT_EQ(a.fill, b.fill) << a.path;
        EXPECT_EQ(a.color, b.color) << a.path;
        if (a.path == "Clock") {
            sawTheRing = true;
            EXPECT_TRUE(a.ring);
            EXPECT_FLOAT_EQ(a.fill, 0.37f);
            // Positions come to a tenth of a pixel, as the report writes them.
            EXPECT_FLOAT_EQ(a.at.x * 10, std::round(a.at.x * 10)) << a.at.x;
        }
    }
    EXPECT_TRUE(sawTheRing) << "the clock's ring should be among the pictures";
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](auto& p) { return p.hud; }), 0)
        << "the screen's own pictures should be there too";
    run.Quit();
    EXPECT_EQ(game.errors.Unexpected(), 0);
}

} // namespace
} // namespace playtest
