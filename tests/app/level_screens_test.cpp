// The level's framing screens in Paris as the game loads them, driven by taps through the real hit
// test: the win's coins and their single credit, the second chance's price, gain and single payment,
// the pause screen's boost settlement, and a confirmed quit as one loss.
#include "app/game.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/layout.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/state_machine.h"
#include "engine/ui/ui_system.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "platform/analytics.h"
#include "screens/level/pause_state.h"
#include "screens/level/play_state.h"
#include "screens/level/second_chance_state.h"
#include "screens/level/target_state.h"
#include "screens/level/win_state.h"
#include "simulation/level/game_controller.h"
#include "support.h"
#include "testpaths/test_paths.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using brellow::GameController;

TEST(WinCoins, FollowTheTalliesConditionsVideoAndOutfitBonus) {
    struct Case {
        int coins, likes, happy, served, conditions, m, bonus, total, credited;
    };
    for (const Case& c : {
             Case{120, 10, 4, 6, 2, 1, 0, 290, 290}, Case{120, 10, 4, 6, 2, 1, 10, 290, 319},
             Case{120, 10, 4, 6, 2, 2, 10, 580, 638}, // after the video
             Case{125, 0, 0, 0, 0, 1, 10, 125, 138},  // 137.5 rounds up to the even 138
             Case{135, 0, 0, 0, 0, 1, 10, 135, 148},  // 148.5 rounds down to the even 148
             Case{290, 0, 0, 0, 0, 1, 5, 290, 304},
             Case{40, 0, 0, 0, 0, 1, 0, 40, 40}, // no conditions, nothing for them
         }) {
        SCOPED_TRACE(c.coins);
        const auto w =
            brellow::ComputeWinCoins(c.coins, c.likes, c.happy, c.served, c.conditions, 50, c.m, c.bonus);
        EXPECT_EQ(w.total, c.total);
        EXPECT_EQ(w.credited, c.credited);
    }
}

TEST(ViolationScreen, GuestsDoneThenTimeThenTheBrokenCondition) {
    using brellow::ViolationReason;
    using brellow::ViolationReasonOf;
    EXPECT_EQ(ViolationReasonOf(true, true, true, 1), ViolationReason::GuestsDone);
    EXPECT_EQ(ViolationReasonOf(false, true, true, 2), ViolationReason::TimeUp);
    EXPECT_EQ(ViolationReasonOf(false, false, true, 2), ViolationReason::GuestUnserved);
    EXPECT_EQ(ViolationReasonOf(false, false, true, 1), ViolationReason::ItemThrown);
    EXPECT_EQ(ViolationReasonOf(false, false, false, 2), ViolationReason::GuestLeft);
}

// Paris with one level started through the development start, stepped at 60 frames a second, with no
// advert fill.
struct Paris {
    std::unique_ptr<app::Game> game;
    fs::path folder;
    explicit Paris(int level, const std::string& language = "", const std::string& ads = "nofill",
                   glm::ivec2 size = {1280, 720}) {
        engine::ResetErrorCounts();
        app::GameOptions o;
        o.headless = true;
        o.assetsDir = testpaths::BakedAssets();
        folder = fs::temp_directory_path() / ("brellow-screens-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        o.dataDir = folder;
        o.firstScene = "Hotel_1";
        o.level = level;
        o.ads = ads; // by default the gem offers alone: no video is ever ready
        o.language = language;
        o.width = size.x;
        o.height = size.y;
        game = std::make_unique<app::Game>(o);
        auto started = game->Start();
        EXPECT_TRUE(started) << started.error();
    }
    ~Paris() {
        game.reset();
        fs::remove_all(folder);
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0) << "an error nobody expected was logged";
    }
    void Run(double seconds) { app::test::RunFor(*game, seconds); }
    template <class P>
    bool RunUntil(P done, double seconds) {
        return app::test::RunUntil(*game, done, seconds);
    }
    brellow::GameData& record() { return brellow::DataController::Required().gameData(); }
    GameController& level() { return *GameController::Instance(); }
    std::string Main() { return level().mainStateMachine->CurrentStateName(); }
    std::string Popup() { return level().subStateMachine->CurrentStateName(); }
    bool InPlay() {
        return RunUntil([] { return GameController::Instance() && GameController::Instance()->InPlay(); },
                        20);
    }
    // Play stops at once: the clock has just run out, with `coins` earned.
    void StopPlay(int coins) {
        level().coinGain = coins;
        level().startTimeStamp -= level().RemainTime() + 0.01;
    }
    const engine::ui::Tappable* Find(const std::string& name) { return app::test::FindTappable(*game, name); }
    void TapAt(glm::vec2 at) { app::test::TapScreen(*game, at); }
    // Taps what a player sees by that name once it shows; false when it never does.
    bool Tap(const std::string& name, double within = 5) {
        if (!RunUntil([&] { return Find(name) != nullptr; }, within))
            return false;
        TapAt(Find(name)->center);
        return true;
    }
    int Events(const std::string& name) {
        auto& events = static_cast<platform::RecordingAnalytics&>(game->analytics()).events();
        return int(std::count_if(events.begin(), events.end(), [&](auto& e) { return e.name == name; }));
    }
};

TEST(WinScreen, ContinueCreditsTheWinOnceAndReturnsToTheLobby) {
    Paris paris(1);
    ASSERT_TRUE(paris.InPlay());
    paris.level().likeGain = 4;
    paris.StopPlay(30);
    ASSERT_TRUE(paris.RunUntil([&] { return paris.Main() == "WinState"; }, 5));
    // The count-ups have run their course.
    paris.Run(4.5);
    const int credited = brellow::LevelDataController::Instance()->totalCoinGain;
    EXPECT_EQ(credited, brellow::ComputeWinCoins(30, 4, 0, 0, 0, 50, 1, 0).credited);
    const int before = paris.record().coin;
    ASSERT_TRUE(paris.Tap("WinState/Panel/ContinueButton"));
    const glm::vec2 spot{640, 596};
    paris.TapAt(spot);
    // Past the one-second tap guard, while the screen still shows: the tap credits nothing more.
    paris.Run(1.2);
    ASSERT_EQ(paris.Main(), "WinState");
    paris.TapAt(spot);
    paris.game->engine().FindObjectOfType<brellow::WinState>()->ClickContinue();
    EXPECT_EQ(paris.record().coin, before + credited);
    ASSERT_TRUE(paris.RunUntil([&] { return paris.Main() == "LobbyState"; }, 2));
    EXPECT_EQ(paris.record().coin, before + credited);
    EXPECT_EQ(paris.record().levelsDoneByHotel.at(0), 1);
    EXPECT_EQ(paris.Events("level_win"), 1);
}

// The win screen stays in the hotel's scene from one level to the next: each win's shine and
// confetti start afresh, from where the confetti hangs before its first fall, and add no tweens.
TEST(WinScreen, EachWinCelebratesAfreshFromTheSamePlaces) {
    Paris paris(1);
    ASSERT_TRUE(paris.InPlay());
    paris.StopPlay(30);
    ASSERT_TRUE(paris.RunUntil([&] { return paris.Main() == "WinState"; }, 5));
    auto* win = paris.game->engine().FindObjectOfType<brellow::WinState>();
    ASSERT_NE(win->confetti.Get(), nullptr);
    auto& pieces = win->confetti.Get()->children();
    ASSERT_FALSE(pieces.empty());
    // Each time, the same moment of the celebration, once the stars have popped in.
    auto celebration = [&] {
        paris.Run(2.5);
        std::vector<glm::vec3> at;
        at.reserve(pieces.size());
        for (auto& piece : pieces)
            at.push_back(piece->transform.localPosition);
        return std::pair{engine::Tween::Count(), at};
    };
    const auto first = celebration();
    for (int again = 0; again < 2; ++again) {
        win->GetObject().SetActive(false);
        paris.Run(0.5);
        win->GetObject().SetActive(true);
        const auto next = celebration();
        EXPECT_EQ(next.first, first.first);
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_NEAR(glm::distance(next.second[i], first.second[i]), 0, 30) << "piece " << i;
    }
}

TEST(SecondChance, BuyPaysItsPriceOnceAndGivesGuestsAndTime) {
    // {gems held, free one already spent, gems after Buy, offer still open, guests added}
    struct Case {
        int gems;
        bool spent;
        int after;
        bool open;
        int guests;
    };
    for (const Case& c :
         {Case{50, true, 30, false, 3}, Case{19, true, 19, true, 0}, Case{0, false, 0, false, 3}}) {
        SCOPED_TRACE(c.gems);
        Paris paris(1);
        ASSERT_TRUE(paris.InPlay());
        paris.record().gem = c.gems;
        if (c.spent)
            paris.record().tutorialsData.push_back(brellow::SecondChanceState::FREE_TUTORIAL);
        paris.StopPlay(0);
        ASSERT_TRUE(paris.RunUntil([&] { return paris.Popup() == "ViolateState"; }, 2));
        // The free one is taken through the concierge's lit copy of the button, which covers it.
        // The copy is tapped as soon as it shows: that one tap takes the offer (or opens the shop).
        ASSERT_TRUE(paris.Tap(c.spent ? "SecondChanceState/Panel/BuyButton" : "FreeTip/FreeButton/Copy", 4));
        EXPECT_EQ(paris.Events("continues_gem"), c.open ? 0 : 1);
        // A second press while the panel closes, as a quick finger gives it.
        paris.game->engine().FindObjectOfType<brellow::SecondChanceState>()->OnClickBuy();
        paris.Run(1);
        EXPECT_EQ(paris.record().gem, c.after);
        EXPECT_EQ(paris.level().bonusCustomer, c.guests);
        EXPECT_EQ(paris.level().bonusTime, c.guests ? 60 : 0);
        EXPECT_EQ(paris.Popup() == "SecondChanceState", c.open);
        EXPECT_EQ(paris.Events("continues_gem"), c.open ? 0 : 1);
        EXPECT_EQ(std::count(paris.record().tutorialsData.begin(), paris.record().tutorialsData.end(),
                             brellow::SecondChanceState::FREE_TUTORIAL),
                  1);
        if (c.open) {
            // Short of gems, the press opened the gem shop over the offer; closing it leads back.
            ASSERT_TRUE(paris.Tap("ShopPanel/Panel/CloseButton"));
            // Closing the offer, twice over, gives the level up once.
            ASSERT_TRUE(paris.Tap("SecondChanceState/Panel/CloseButton"));
            paris.game->engine().FindObjectOfType<brellow::SecondChanceState>()->OnClickClose();
            ASSERT_TRUE(paris.RunUntil([&] { return paris.Main() == "LoseState"; }, 4));
            EXPECT_EQ(paris.record().lostCount, 1);
        } else {
            EXPECT_TRUE(paris.level().InPlay());
            EXPECT_EQ(paris.game->engine().time().timeScale, 1);
        }
    }
}

// The video's more guests and time, and the gem button's price, each read as one line that fits its
// button in every language, on the narrowest screen and the widest.
TEST(SecondChance, TheButtonsTextsStayOnOneLineInEveryLanguage) {
    for (const char* language : {"English", "French", "Spanish"})
        for (glm::ivec2 size : {glm::ivec2{1024, 768}, glm::ivec2{1680, 720}}) {
            SCOPED_TRACE(std::string(language) + " at " + std::to_string(size.x));
            Paris paris(1, language, "fill", size);
            ASSERT_TRUE(paris.InPlay());
            paris.record().tutorialsData.push_back(brellow::SecondChanceState::FREE_TUTORIAL);
            paris.StopPlay(0);
            ASSERT_TRUE(
                paris.RunUntil([&] { return paris.Find("AdsSecondChanceState/Panel/VideoButton"); }, 10));
            brellow::SecondChanceState* offer = nullptr;
            for (auto* state : paris.game->engine().FindObjectsOfType<brellow::SecondChanceState>())
                if (state->GetObject().name == "AdsSecondChanceState")
                    offer = state;
            ASSERT_NE(offer, nullptr);
            for (engine::ui::Label* label : {offer->adsDescription.Get(), offer->gemCostText.Get()}) {
                ASSERT_NE(label, nullptr);
                SCOPED_TRACE(label->text);
                const engine::TextLayout* layout = label->Layout();
                ASSERT_NE(layout, nullptr);
                ASSERT_FALSE(layout->glyphs.empty());
                EXPECT_FALSE(layout->overflowed);
                const float baseline = layout->glyphs.front().pen.y;
                EXPECT_TRUE(std::all_of(layout->glyphs.begin(), layout->glyphs.end(),
                                        [&](const engine::PlacedGlyph& g) { return g.pen.y == baseline; }))
                    << "the text breaks into lines";
            }
        }
}

TEST(PauseScreen, ABoostTakenOnItIsSpentOnlyByContinueAndThenLockedOn) {
    Paris paris(1);
    ASSERT_TRUE(paris.InPlay());
    // Far enough on for Super Speed to be open.
    paris.record().levelsDoneByHotel = {5};
    auto* speed = paris.record().GetBoost(int(brellow::BoostType::MoveSpeed));
    speed->quantity = 2;
    speed->firstTime = false;
    auto& picked = brellow::LevelDataController::Instance()->boosts;
    auto pause = [&] {
        paris.level().mainStateMachine->EnterState("PauseState");
        paris.Run(0.4);
        EXPECT_EQ(paris.game->engine().time().timeScale, 0);
    };
    pause();
    ASSERT_TRUE(paris.Tap("PauseState/Panel/Boosts/Row/Speed"));
    EXPECT_EQ(picked.size(), 1u);
    ASSERT_TRUE(paris.Tap("PauseState/Panel/CloseButton"));
    paris.Run(0.4);
    EXPECT_EQ(paris.Main(), "PlayState");
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(speed->quantity, 2);

    pause();
    ASSERT_TRUE(paris.Tap("PauseState/Panel/Boosts/Row/Speed"));
    ASSERT_TRUE(paris.Tap("PauseState/Panel/ContinueButton"));
    paris.game->engine().FindObjectOfType<brellow::PauseState>()->ClickContinue();
    paris.Run(0.4);
    EXPECT_EQ(paris.Main(), "PlayState");
    EXPECT_EQ(paris.game->engine().time().timeScale, 1);
    EXPECT_EQ(speed->quantity, 1);
    EXPECT_EQ(paris.Events("booster_use"), 1);

    // Taken for the rest of the level: on the next pause it is locked on and can't be dropped.
    pause();
    ASSERT_TRUE(paris.Tap("PauseState/Panel/Boosts/Row/Speed"));
    EXPECT_EQ(picked.size(), 1u);
    ASSERT_TRUE(paris.Tap("PauseState/Panel/ContinueButton"));
    paris.Run(0.4);
    EXPECT_EQ(speed->quantity, 1);
    EXPECT_EQ(picked.size(), 1u);
}

TEST(QuitScreen, AConfirmedQuitIsOneLossAndReloadsTheHotel) {
    Paris paris(1);
    ASSERT_TRUE(paris.InPlay());
    const GameController* before = &paris.level();
    paris.level().mainStateMachine->EnterState("PauseState");
    ASSERT_TRUE(paris.Tap("PauseState/Panel/QuitButton"));
    ASSERT_TRUE(paris.RunUntil([&] { return paris.Main() == "QuitState"; }, 1));
    EXPECT_EQ(paris.game->engine().time().timeScale, 0);
    ASSERT_TRUE(paris.Tap("QuitState/Panel/ConfirmButton"));
    paris.game->engine().FindObjectOfType<brellow::QuitState>()->ClickConfirm();
    EXPECT_EQ(paris.record().lostCount, 1);
    EXPECT_EQ(paris.game->engine().time().timeScale, 1);
    ASSERT_TRUE(paris.RunUntil(
        [&] { return GameController::Instance() && GameController::Instance() != before; }, 10));
    paris.Run(0.5);
    EXPECT_EQ(paris.Main(), "LobbyState");
    EXPECT_EQ(brellow::LevelDataController::Instance()->totalCoinGain, brellow::LOST_COIN_GAIN);
    EXPECT_EQ(paris.record().lostCount, 1);
    EXPECT_EQ(paris.Events("level_quit"), 1);
}

} // namespace
