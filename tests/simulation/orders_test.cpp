/*
 * Checks how orders are paced: OrderFactory hands out item ids group by group with a pause between
 * groups, and the pass helper table supplies adjustments chosen by the saved loss streak, such as
 * a longer pause. Callers ask CanGetOrder() first and then take an id with GetOrderData(), which
 * moves the schedule on whether or not the gate is open. Schedule starts the factory by sending
 * OnGameStart itself, without playing the level.
 */
#include "support.h"

using namespace brellow;
using namespace brellow::test;

namespace {

// The schedule of a level, started as the level loop starts it.
struct Schedule : FloorWorld {
    OrderFactory* f = nullptr;
    explicit Schedule(std::vector<OrderData> groups, float interval, int lostCount = 0) {
        level.orders = std::move(groups);
        level.orderInterval = interval;
        Open();
        // The streak must be stored before the message goes out, because a test reads the
        // lengthened orderInterval straight after construction.
        DataController::Required().gameData().lostCount = lostCount;
        f = orders;
        Frames(0.1);
        // No frame follows, so each test begins in the very frame of the level start, while the
        // gate is still closed.
        MessageManager::Instance()->SendMessage(Message(KivMessageType::OnGameStart));
    }
    // Takes an order the way a waiting room does: once a frame, when the schedule allows.
    int TakeWhenOpen(double atMost = 30) {
        for (double t = 0;; t += 1.0 / 60) {
            if (f->CanGetOrder())
                return f->GetOrderData();
            // With atMost at 0 the gate is tried once and no frame runs. The -2 tells a timeout
            // from the -1 the factory gives when it has no order.
            if (t >= atMost)
                return -2;
            engine.Frame(1.0 / 60);
        }
    }
    double Now() const { return engine::GameTime().time; }
};

TEST(OrderFactory, HandsOutAGroupAtOnceThenPausesBeforeTheNext) {
    Schedule s({OrderData{{7, 8}}, OrderData{{9}}}, 5);
    EXPECT_FALSE(s.f->CanGetOrder()) << "not in the very frame of the level start";
    // Items are counted, not groups: two in the first and one in the second.
    EXPECT_EQ(s.f->orderCount, 3);
    s.Frames(1.0 / 60);
    EXPECT_EQ(s.TakeWhenOpen(0), 7);
    EXPECT_TRUE(s.f->CanGetOrder()) << "the group stays open until its last item";
    EXPECT_EQ(s.f->GetOrderData(), 8);
    const double closed = s.Now();
    EXPECT_FALSE(s.f->CanGetOrder());
    EXPECT_EQ(s.TakeWhenOpen(), 9);
    // The tolerance is one and a half frames, since the gate can open only on a frame.
    EXPECT_NEAR(s.Now() - closed, 5, 1.5 / 60) << "opened once more than 5 s had passed";
    const double again = s.Now();
    EXPECT_EQ(s.TakeWhenOpen(), 7) << "round again from the first group";
    EXPECT_NEAR(s.Now() - again, 5, 1.5 / 60);
}

TEST(OrderFactory, WithNoPauseTheNextGroupOpensOnTheNextFrame) {
    Schedule s({OrderData{{1}}, OrderData{{2}}}, 0);
    s.Frames(1.0 / 60);
    EXPECT_EQ(s.TakeWhenOpen(0), 1);
    EXPECT_FALSE(s.f->CanGetOrder()) << "never in the same frame";
    s.Frames(1.0 / 60);
    EXPECT_TRUE(s.f->CanGetOrder());
}

TEST(OrderFactory, AClosedGateStillHandsOutWhenAskedAndAPauseStopsTheWait) {
    Schedule s({OrderData{{4}}, OrderData{{5, 6}}}, 2);
    s.Frames(1.0 / 60);
    EXPECT_EQ(s.f->GetOrderData(), 4);
    EXPECT_FALSE(s.f->CanGetOrder());
    EXPECT_EQ(s.f->GetOrderData(), 5) << "the asker tests the gate, not the schedule";
    EXPECT_EQ(s.f->orderIndex, 1);
    EXPECT_EQ(s.f->GetOrderData(), 6);
    // 3 s pass with the game stopped, longer than the 2 s pause, so a wait in real time would have
    // opened the gate.
    engine::GameTime().timeScale = 0;
    s.Frames(3);
    EXPECT_FALSE(s.f->CanGetOrder()) << "the pause between groups stops with the game";
    engine::GameTime().timeScale = 1;
    s.Frames(2.05);
    EXPECT_TRUE(s.f->CanGetOrder());
}

// 2.5 s of the level's own plus the 2 s of help make 4.5 s.
TEST(OrderFactory, TheLossStreaksHelpLengthensThePause) {
    // The built-in table gives a streak of 4 two more seconds.
    Schedule s({OrderData{{1}}}, 2.5f, 4);
    EXPECT_FLOAT_EQ(s.f->orderInterval, 4.5f);
}

TEST(OrderFactory, ALevelWithoutOrdersAndAResetScheduleHandOutNothing) {
    Schedule s({}, 1);
    EXPECT_EQ(s.f->GetOrderData(), -1);
    Schedule t({OrderData{{3}}}, 1);
    t.f->ResetOrderFactory();
    EXPECT_EQ(t.f->orderIndex, -1);
    EXPECT_EQ(t.f->GetOrderData(), -1);
}

// --- the pass helper

PassHelper Table(const std::vector<int>& ids) {
    // Each entry's speedMult is ten times its id, which shows later which entry was picked.
    PassHelper t;
    for (int id : ids)
        t.passHelpers.push_back(HelperData{id, id * 10});
    return t;
}

TEST(PassHelper, EachStreakGetsTheFirstEntryForItAndLongStreaksGetTheFourth) {
    PassHelperController c;
    c.passHelpers = Table({0, 1, 2, 3, 4, 7, 2});
    // Marks the second entry with id 2, so picking it instead of the first would give 99 and not
    // 20.
    c.passHelpers.passHelpers.back().speedMult = 99;
    struct Case {
        int streak, entry, speed;
    } cases[] = {{0, 0, 0}, {2, 2, 20}, {4, 4, 40}, {5, 4, 40}, {6, 4, 40}, {7, 4, 40}};
    for (auto& k : cases) {
        const HelperData* h = c.GetHelperData(k.streak);
        ASSERT_NE(h, nullptr) << k.streak;
        EXPECT_EQ(h->id, k.entry) << k.streak;
        EXPECT_EQ(h->speedMult, k.speed) << k.streak << ": the first of two entries 2 counts";
    }
    // Neither a streak without an entry nor a negative one falls back to another entry.
    c.passHelpers = Table({0, 1});
    EXPECT_EQ(c.GetHelperData(3), nullptr);
    EXPECT_EQ(c.GetHelperData(-1), nullptr);
}

TEST(PassHelper, TheTableIsCheckedAndAMissingEntryCountsAsZeros) {
    EXPECT_EQ(CheckPassHelpers(Table({0, 1, 2, 3, 4})), "");
    EXPECT_NE(CheckPassHelpers(Table({0, 1, 3, 4})).find("streak of 2"), std::string::npos);
    PassHelper cut = Table({0, 1, 2, 3, 4});
    cut.passHelpers[2].workTimeMult = 100;
    EXPECT_NE(CheckPassHelpers(cut), "");

    FloorWorld w;
    engine::AllowError("guarantee_pass_data");
    // This table breaks two rules: it has no entries for streaks 2 to 4, and its workTimeMult is
    // above 100, a value already refused.
    w.remote.values["guarantee_pass_data"] =
        R"({"passHelpers": [{"id": 0}, {"id": 1, "workTimeMult": 150}]})";
    w.Open();
    auto* helper = PassHelperController::Instance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->passHelpers.passHelpers.size(), 5u)
        << "a remote table the floor can't run on is left out";
    auto& data = DataController::Required();
    data.gameData().lostCount = 9;
    EXPECT_EQ(PassHelperController::Current().id, 4);
    EXPECT_GT(PassHelperController::Current().workTimeMult, 0);
    // A streak of 9 now finds no entry. Current() then gives zeros where GetHelperData gives null,
    // so its callers need no null check.
    helper->passHelpers = Table({0});
    EXPECT_EQ(PassHelperController::Current().workTimeMult, 0) << "no entry: the floor as it is";
    EXPECT_EQ(PassHelperController::Current().maxQueue, 0);
}

} // namespace
