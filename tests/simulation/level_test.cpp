/*
 * Plays levels through GameController on a simulated floor and checks the screens, messages,
 * tallies and saved data that result. The usual test sets up FloorWorld's level, calls Open(),
 * starts play and steps frames until an expected state shows. A miss leads from the violation
 * screen to a second-chance screen, where the test answers on the controller; the loop then
 * resumes play or ends the level, and the result screen follows 2 s after the end. Tallies are
 * counted against a LevelTicket, so a count from an ended level is refused. Game time stands still
 * behind the miss screens, so waits there run in real seconds.
 */
#include "support.h"

using namespace brellow;
using namespace brellow::test;
using K = KivMessageType;

namespace {

// The three guests of SimpleLevel pay 10 each, the last about 9 s after the start: the objective of
// 30 is reached as the last one leaves, and the level ends on guests.
TEST(GameController, ALevelFromPlayToARecordedWin) {
    FloorWorld w;
    w.Open();
    GameController& g = *w.game;
    EXPECT_EQ(w.MainState(), "LobbyState");
    g.coinGain = 99; // left from an earlier level
    g.guestOut = 2;
    // No frame runs between this call and the checks below it, so StartGame itself has to clear
    // the tallies, reset the assistant and ask for the zoom.
    w.game->StartGame();
    EXPECT_EQ(g.coinGain, 0);
    EXPECT_EQ(g.guestOut, 0);
    EXPECT_EQ(w.staff->resets, 1) << "the assistant starts the level at rest";
    EXPECT_EQ(w.seams.currency, std::vector<std::string>{""});
    EXPECT_EQ(w.seams.zoomIns, std::vector<float>{GameController::ZOOM_IN_DELAY});
    // 1.4 s falls just short of the 1.5 s delay and the next 0.2 s makes 1.6 s, so the two checks
    // bracket it without depending on an exact frame.
    w.Frames(1.4);
    EXPECT_EQ(w.MainState(), "LobbyState") << "the target screen comes 1.5 s after play";
    w.Frames(0.2);
    EXPECT_EQ(w.MainState(), "TargetState");
    EXPECT_FALSE(g.InPlay()) << "the clock hasn't started on the target screen";

    g.StartGameLoop();
    ASSERT_TRUE(w.RunUntil([&] { return g.InPlay() && w.guests->runs.size() == 1; }, 1));
    // Read only after InPlay() has turned true: the length of the level is measured from this
    // stamp.
    const double start = g.startTimeStamp;
    ASSERT_TRUE(w.RunUntil([&] { return w.bus->Count(K::OnGameEnd) == 1; }, 30));
    EXPECT_NEAR(engine::GameTime().time - start, 9, 0.1) << "ended as the last guest left";
    EXPECT_EQ(w.MainState(), "TargetState");
    // The same bracket around the 2 s result delay: still the target screen at 1.9 s, the win
    // screen by 2.1 s.
    w.Frames(1.9);
    EXPECT_EQ(w.MainState(), "TargetState");
    w.Frames(0.2);
    EXPECT_EQ(w.MainState(), "WinState") << "2 s after the end";

    EXPECT_EQ(g.coinGain, 30);
    EXPECT_EQ(g.retryCount, 0);
    // The kind given to Kinds is left out of the list, so the order of the others can be compared
    // whole. OnGamePlay is expected twice in a row.
    EXPECT_EQ(w.bus->Kinds({K::OnDataChange}), (std::vector<K>{K::OnGameStart, K::OnGamePlay, K::OnGamePlay,
                                                               K::OnGamePause, K::OnGameEnd, K::OnWinGame}));
    const Message& won = w.bus->heard.back();
    // The payload is itself a pointer, so Get yields a pointer to a pointer, or null. It is
    // asserted before the next line dereferences it to check that the message carries this very
    // level and not a copy.
    ASSERT_NE(won.Get<const LevelData*>(0), nullptr);
    EXPECT_EQ(*won.Get<const LevelData*>(0), &w.level);
    EXPECT_EQ(w.station->initsWhenStarted, std::vector<int>{1})
        << "the station was readied for the level before it heard the level start";
    EXPECT_EQ(w.seams.sounds, (std::vector<std::string>{"objective", "win"}));
    EXPECT_EQ(w.seams.analytics, (std::vector<std::string>{"level_start 1_1", "level_end 1_1"}));
    EXPECT_EQ(w.seams.tracked, (std::vector<std::string>{"1_1 start 0", "fw_1_1 firstwin 1"}));
    const GameData saved = w.Saved();
    EXPECT_EQ(saved.levelsDoneByHotel.at(0), 1);
    EXPECT_EQ(saved.lostCount, 0);
    EXPECT_EQ(LevelDataController::Instance()->latestPassLevel, &w.level);

    w.game->ShowLobbyState();
    EXPECT_EQ(w.MainState(), "LobbyState");
    EXPECT_EQ(w.seams.currency.back(), "CoinGemEnergyState");
    EXPECT_EQ(w.seams.zoomOuts, std::vector<float>{0});
    EXPECT_EQ(w.guests->resets, 1);
    // One reset came from StartGame and the second from going home; the guests are reset once in
    // the whole run.
    EXPECT_EQ(w.staff->resets, 2);
    EXPECT_EQ(w.orders->orderCount, 0);
}

// A level whose clock runs out at 8 s, before the third guest pays at 9 s.
struct ShortLevel : FloorWorld {
    // The default objective of 1000 is far beyond the 30 coins three guests pay, so time running
    // out is a miss. An objective of 30 is missed too, since only 20 has been paid by 8 s.
    explicit ShortLevel(int objective = 1000, std::vector<int> conditions = {}) {
        level.limitTime = 8;
        level.objective = objective;
        level.conditions = std::move(conditions);
        Open();
    }
    // Plays until the violation screen shows.
    void PlayToAMiss(double step = 1.0 / 60) {
        Play(step);
        // A failed ASSERT here leaves only this helper, not the calling test, which then carries
        // on and fails at its own checks.
        ASSERT_TRUE(RunUntil([&] { return Popup() == "ViolateState"; }, 30, step));
    }
    // The second-chance screen, 3 s of real time after the violation screen.
    void WaitForTheOffer(const char* screen = "SecondChanceState", double step = 1.0 / 60) {
        // The limit is the 3 s of the violation screen plus 0.2 s of slack, counted from the
        // moment that screen shows.
        ASSERT_TRUE(RunUntil([&] { return Popup() == screen; }, 3.2, step));
        EXPECT_TRUE(game->waitForSecondChance);
    }
    // The screen closes as the second-chance screens do: back to no popup.
    void ClosePopup() { popups->EnterState(0); }
};

TEST(GameController, ALossOnTime) {
    ShortLevel w;
    GameController& g = *w.game;
    w.PlayToAMiss();
    // The loop notices the end on a frame, so the clock may already be slightly below zero.
    EXPECT_LE(g.RemainTime(), 0);
    EXPECT_EQ(g.retryCount, 1);
    EXPECT_EQ(engine::GameTime().timeScale, 0) << "the level stands still behind the screens";
    EXPECT_EQ(w.bus->Kinds({K::OnDataChange}).back(), K::OnGamePause);
    // Kept so the clock can be compared exactly after the wait: with a time scale of 0 not even a
    // fraction of a frame may be lost.
    const float left = g.RemainTime();
    w.Frames(2.9);
    EXPECT_EQ(w.Popup(), "ViolateState") << "shown 3 s of real time";
    w.WaitForTheOffer();
    w.Frames(5);
    EXPECT_EQ(g.RemainTime(), left) << "the clock doesn't run while the offer waits";
    EXPECT_EQ(w.bus->Count(K::OnGameEnd), 0) << "the loop waits for the player's answer";

    // The refusal is what releases the waiting loop; closing the popup comes after it. The 3 s
    // limit below covers the 2 s between the level's end and the result screen.
    g.OnPlayerCloseSecondChancePanel();
    w.ClosePopup();
    ASSERT_TRUE(w.RunUntil([&] { return w.MainState() == "LoseState"; }, 3));
    EXPECT_EQ(engine::GameTime().timeScale, 1);
    EXPECT_EQ(w.bus->Count(K::OnLoseGame), 1);
    EXPECT_EQ(w.bus->Count(K::OnWinGame), 0);
    EXPECT_EQ(w.Saved().lostCount, 1) << "the loss streak is saved";
    EXPECT_EQ(w.Saved().levelsDoneByHotel.at(0), 0);
    EXPECT_EQ(w.seams.sounds, std::vector<std::string>{"time_out"}) << "under 2 s left, once; no win sound";
    EXPECT_EQ(w.seams.analytics, std::vector<std::string>{"level_start 1_1"})
        << "the lose screen logs its own";
    EXPECT_EQ(w.seams.tracked, std::vector<std::string>{"1_1 start 0"});
}

// Each condition is broken at 6 s, after the first guest has paid the objective's 10 coins: still a miss,
// and a loss when the player declines the second chance.
TEST(GameController, ALossOnEachCondition) {
    // Each condition is paired with a pointer to the tally that breaks it, so one body can run all
    // three cases.
    struct Case {
        LevelCondition condition;
        int GameController::*tally;
    } cases[] = {{LevelCondition::NoGuestLeaves, &GameController::guestOut},
                 {LevelCondition::NoItemThrown, &GameController::throwCount},
                 {LevelCondition::NoGuestUnserved, &GameController::noServeCount}};
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.condition));
        FloorWorld w;
        w.level.objective = 10;
        w.level.conditions = {static_cast<int>(c.condition)};
        w.Open();
        GameController& g = *w.game;
        w.Play();
        // By 6 s the first guest has paid its 10 coins, so the objective is met and only the
        // broken condition can cause the miss.
        ASSERT_TRUE(w.RunUntil([&] { return g.InPlay() && engine::GameTime().time - g.startTimeStamp > 6; }));
        EXPECT_GE(g.GetObjectiveGain(), 10);
        EXPECT_FALSE(g.IsConditionViolate());
        EXPECT_TRUE(GameController::CountOn(c.tally, 1, GameController::CurrentTicket()));
        w.Frames(0.05);
        EXPECT_EQ(w.Popup(), "ViolateState") << "a broken condition stops play at once";
        EXPECT_EQ(g.violatedId, static_cast<int>(c.condition));
        EXPECT_EQ(g.retryCount, 1);
        ASSERT_TRUE(w.RunUntil([&] { return w.Popup() == "SecondChanceState"; }, 3.2));
        // The popup is left open here: the refusal alone is enough to bring the loss.
        g.OnPlayerCloseSecondChancePanel();
        ASSERT_TRUE(w.RunUntil([&] { return w.MainState() == "LoseState"; }, 3));
        EXPECT_EQ(w.bus->Count(K::OnLoseGame), 1);
    }
}

TEST(GameController, TheLastBrokenConditionInTheLevelsOrderIsTheOneNamed) {
    FloorWorld w;
    w.level.conditions = {0, 2, 7};
    w.Open();
    GameController& g = *w.game;
    // 1 is not among this level's conditions, so a write made while nothing is broken would show.
    g.violatedId = 1;
    EXPECT_FALSE(g.IsConditionViolate());
    EXPECT_EQ(g.violatedId, 1) << "kept while nothing is broken";
    // The tallies are set directly because no level is in play, and CountOn refuses to count then.
    g.guestOut = 1;
    g.noServeCount = 1;
    g.throwCount = 1; // not a condition of this level
    // The check also writes violatedId. Two of the level's conditions are broken and the later
    // one, 2, stays. The 7 names no broken condition but still counts in TotalConditions.
    EXPECT_TRUE(g.IsConditionViolate());
    EXPECT_EQ(g.violatedId, 2);
    EXPECT_EQ(g.TotalConditions(), 3);
}

TEST(GameController, ASecondChanceForTimeAddsGuestsAndSecondsAndPlayGoesOnToAWin) {
    // With 20 coins at 8 s the objective of 30 is one guest short, so the level is missed on time
    // although it can still be won.
    ShortLevel w(30);
    GameController& g = *w.game;
    // This switch makes the offer appear as AdsSecondChanceState instead of SecondChanceState.
    w.seams.videoSecondChance = true;
    w.PlayToAMiss();
    EXPECT_EQ(g.coinGain, 20) << "two guests paid before time ran out";
    w.WaitForTheOffer("AdsSecondChanceState");
    g.AddCustomerAndTime(3, 60);
    w.ClosePopup();
    EXPECT_EQ(g.TotalCustomers(), 6);
    EXPECT_GT(g.RemainTime(), 59);
    // The -1 was recorded when the level's own guests started; the 3 comes from the second chance.
    EXPECT_EQ(w.guests->runs, (std::vector<int>{-1, 3})) << "a run of three more guests";
    // The time scale is given 0.2 s to return, since the loop picks the answer up on a later frame
    // and not inside the call.
    ASSERT_TRUE(w.RunUntil([&] { return engine::GameTime().timeScale == 1; }, 0.2));
    EXPECT_EQ(w.bus->Kinds({K::OnDataChange}).back(), K::OnGamePlay) << "play resumes";
    ASSERT_TRUE(w.RunUntil([&] { return w.MainState() == "WinState"; }, 30));
    // 20 before the miss, 10 from the third guest and 3 x 10 from the added ones make 60. Passing
    // the objective of 30 doesn't end play; the last guest leaving does.
    EXPECT_EQ(g.coinGain, 60) << "the level's third guest and the three added ones paid too";
    EXPECT_EQ(g.retryCount, 1);
    EXPECT_EQ(w.Saved().lostCount, 0);
}

TEST(GameController, ASecondChanceForABrokenConditionClearsItsTallies) {
    FloorWorld w;
    w.level.objective = 30;
    w.level.conditions = {0, 1, 2};
    w.Open();
    GameController& g = *w.game;
    w.Play();
    ASSERT_TRUE(w.RunUntil([&] { return g.InPlay() && engine::GameTime().time - g.startTimeStamp > 3; }));
    // Two conditions are broken in the same frame, yet a single SecondChance() has to clear all
    // the tallies, or the loop would stop play again at once.
    GameController::CountOn(&GameController::guestOut, 1, g.Ticket());
    GameController::CountOn(&GameController::throwCount, 2, g.Ticket());
    ASSERT_TRUE(w.RunUntil([&] { return w.Popup() == "SecondChanceState"; }, 3.5));
    g.SecondChance();
    w.popups->EnterState(0);
    EXPECT_EQ(g.guestOut, 0);
    EXPECT_EQ(g.throwCount, 0);
    EXPECT_EQ(g.noServeCount, 0);
    ASSERT_TRUE(w.RunUntil([&] { return w.MainState() == "WinState"; }, 30));
    EXPECT_EQ(g.coinGain, 30);
}

// A throw breaks the level's only condition after every second chance. The first five misses are
// undone; the sixth shows both screens too, and then the level ends whatever the player answers: a
// taken chance that clears the condition with the objective reached is a win, a refusal a loss.
TEST(GameController, TheSixthMissEndsTheLevelWhateverIsChosen) {
    for (bool takeTheLastChance : {true, false}) {
        SCOPED_TRACE(takeTheLastChance);
        FloorWorld w;
        w.level.objective = 10;
        // Ten minutes, so that the clock can't be what ends the level.
        w.level.limitTime = 600;
        w.level.conditions = {static_cast<int>(LevelCondition::NoItemThrown)};
        w.Open();
        GameController& g = *w.game;
        int violations = 0;
        w.popups->onStateChanged.AddListener(
            [&](const std::string& s) { violations += s == "ViolateState"; });
        w.Play();
        // The objective is reached before the first throw, which leaves the condition alone to
        // decide between win and loss.
        ASSERT_TRUE(w.RunUntil([&] { return g.InPlay() && g.coinGain >= 10; }));
        for (int miss = 1; miss <= GameController::MAX_RETRY; ++miss) {
            GameController::CountOn(&GameController::throwCount, 1, g.Ticket());
            ASSERT_TRUE(w.RunUntil([&] { return w.Popup() == "SecondChanceState"; }, 3.5)) << miss;
            EXPECT_EQ(g.retryCount, miss);
            // Misses 1 to 5 always take the chance. At the sixth, which equals MAX_RETRY, the
            // outer loop's flag decides the answer.
            if (miss < GameController::MAX_RETRY || takeTheLastChance)
                g.SecondChance();
            else
                g.OnPlayerCloseSecondChancePanel();
            w.popups->EnterState(0);
            // Gives the loop a few frames to act on the answer before its effect is checked.
            w.Frames(0.2);
            if (miss < GameController::MAX_RETRY) {
                EXPECT_EQ(w.bus->Count(K::OnGameEnd), 0) << miss;
                EXPECT_EQ(engine::GameTime().timeScale, 1) << "play goes on after miss " << miss;
            }
        }
        EXPECT_EQ(violations, 6);
        EXPECT_EQ(w.bus->Count(K::OnGameEnd), 1);
        // The target screen stays up until the result delay has passed, so leaving it is the sign
        // that a result has come.
        ASSERT_TRUE(w.RunUntil([&] { return w.MainState() != "TargetState"; }, 3));
        EXPECT_EQ(w.MainState(), takeTheLastChance ? "WinState" : "LoseState");
        EXPECT_LT(engine::GameTime().time - g.startTimeStamp, 60) << "not on time: on the sixth miss";
    }
}

// What a run of a level comes to, for comparing runs at different frame rates.
struct Outcome {
    std::string result;
    int coins = 0, retries = 0, customers = 0;
    double endedAt = 0; // game seconds from the level clock's start to its end
    std::vector<std::string> sounds;
};

// The short level missed on time, a second chance of 3 guests and 60 s, then played out to its end.
Outcome PlayAt(double fps) {
    const double step = 1.0 / fps;
    // An objective of 50 can't be met by the level's own guests (30 coins); at least two of the
    // added ones must pay.
    ShortLevel w(50);
    GameController& g = *w.game;
    Outcome out;
    // The time is caught as the end message goes out. Read after the wait below, it would include
    // the delay before the result screen.
    w.bus->onMessage = [&](const Message& m) {
        if (m.type == K::OnGameEnd)
            out.endedAt = engine::GameTime().time - g.startTimeStamp;
    };
    w.PlayToAMiss(step);
    w.WaitForTheOffer("SecondChanceState", step);
    g.AddCustomerAndTime(3, 60);
    w.ClosePopup();
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. Either result stops the wait, so a loss is reported as an outcome.
    EXPECT_TRUE(
        w.RunUntil([&] { return w.MainState() == "WinState" || w.MainState() == "LoseState"; }, 60, step));
    out.result = w.MainState();
    out.coins = g.coinGain;
    out.retries = g.retryCount;
    out.customers = w.guests->completed;
    out.sounds = w.seams.sounds;
    return out;
}

TEST(GameController, PlayComesToTheSameAt20_60And144FramesASecond) {
    // The 60 frame run is checked against fixed numbers first, then serves as the reference for
    // the other rates.
    const Outcome at60 = PlayAt(60);
    EXPECT_EQ(at60.result, "WinState");
    EXPECT_EQ(at60.coins, 60);
    EXPECT_EQ(at60.customers, 6);
    // This is game time, so the seconds spent behind the miss screens add nothing to the 17.
    EXPECT_NEAR(at60.endedAt, 17, 0.1) << "the last added guest leaves at 8 + 1 + 2 + 2 + 4 s";
    for (double fps : {20.0, 144.0}) {
        SCOPED_TRACE(fps);
        const Outcome o = PlayAt(fps);
        EXPECT_EQ(o.result, at60.result);
        EXPECT_EQ(o.coins, at60.coins);
        EXPECT_EQ(o.retries, at60.retries);
        EXPECT_EQ(o.customers, at60.customers);
        EXPECT_EQ(o.sounds, at60.sounds);
        // Two frames at the slowest rate, 0.1 s. The 20.0 matters: 2 / 20 in integers would allow
        // no difference at all.
        EXPECT_NEAR(o.endedAt, at60.endedAt, 2 / 20.0) << "within a frame or two";
    }
}

// Waits cut short by the end of a level, or finishing after it, count for nothing: not for the level
// they began in, whose result and screens read the tallies, nor for the next.
TEST(GameController, OnceALevelHasEndedItsWaitsAddToNoTally) {
    FloorWorld w;
    w.Open();
    GameController& g = *w.game;
    EXPECT_FALSE(GameController::CountOn(&GameController::coinGain, 5, GameController::CurrentTicket()))
        << "no level in play";
    w.Play();
    ASSERT_TRUE(w.RunUntil([&] { return g.InPlay(); }, 1));
    // Kept past the end of its level to play the part of a wait that finishes late.
    const LevelTicket first = g.Ticket();
    // A count that succeeds, so that likeGain back at 0 in the next level proves the tallies were
    // cleared.
    EXPECT_TRUE(g.Count(&GameController::likeGain, 1, first));
    ASSERT_TRUE(w.RunUntil([&] { return w.bus->Count(K::OnGameEnd) == 1; }, 30));
    EXPECT_FALSE(g.InPlay());
    EXPECT_FALSE(g.Count(&GameController::guestOut, 1, first)) << "a guest walking out at the end";
    // Refused even with the controller's own ticket: once the level has ended no ticket counts.
    EXPECT_FALSE(g.Count(&GameController::coinGain, 7, g.Ticket()));
    ASSERT_TRUE(w.RunUntil([&] { return w.MainState() == "WinState"; }, 3));
    EXPECT_EQ(g.guestOut, 0);
    EXPECT_EQ(g.coinGain, 30);

    g.ShowLobbyState();
    w.Play();
    ASSERT_TRUE(w.RunUntil([&] { return g.InPlay(); }, 1));
    EXPECT_NE(g.Ticket(), first);
    EXPECT_FALSE(g.Count(&GameController::noServeCount, 1, first)) << "a wait of the last level";
    EXPECT_TRUE(g.Count(&GameController::noServeCount, 1, g.Ticket()));
    EXPECT_EQ(g.noServeCount, 1);
    EXPECT_EQ(g.likeGain, 0) << "the new level started from nothing";
}

TEST(GameController, EveryStationIsReadiedAtEachLevelStartAndOnTheWayHome) {
    FloorWorld w;
    w.Open();
    w.Play();
    ASSERT_TRUE(w.RunUntil([&] { return w.station->inits == 1; }, 1));
    // The message reaches the station within the call, so the second init is seen without a frame.
    MessageManager::Instance()->SendMessage(Message(K::OnGoToHomeScreen));
    EXPECT_EQ(w.station->inits, 2);
    // Switching the controller off announces the scene change and also ends its part in the
    // messages: the next trip home leaves the count at 2.
    w.game->GetObject().SetActive(false);
    EXPECT_EQ(w.bus->Kinds().back(), K::OnChangeScene) << "leaving the hotel scene";
    MessageManager::Instance()->SendMessage(Message(K::OnGoToHomeScreen));
    EXPECT_EQ(w.station->inits, 2);
}

} // namespace
