// The login calendar: its rules as plain functions, and its popup built from the real templates in a
// lobby, claimed plainly and through a video, across the weekly cycle and up to the 30-day bonus.
#include "../monetization/support.h"
#include "engine/ui/state_machine.h"
#include "foundation/tables/skin_data.h"
#include "liveops/daily_reward/daily_reward_controller.h"
#include "liveops/daily_reward/daily_reward_rules.h"
#include "screen_types.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/lobby/lobby_state.h"

namespace brellow::test {
namespace {

using Controller = DailyRewardController;
constexpr int kHeartItem = 6000000, kBoost2 = 2000000;

TEST(DailyRewardRules, WhenDueAndHowAClaimCounts) {
    struct Due {
        bool level10;
        int last, today;
        bool due;
    };
    for (auto [level10, last, today, due] : std::vector<Due>{{false, -1, 40, false},
                                                             {true, -1, 40, true},
                                                             {true, 40, 40, false},
                                                             {true, 39, 40, true},
                                                             {true, 365, 1, true}, // 31 Dec, then 1 Jan
                                                             {true, 366, 1, true}}) {
        EXPECT_EQ(daily_reward::IsDue(level10, last, today), due) << level10 << " " << last << " " << today;
    }
    struct Count {
        int before;
        bool doubled;
        int after;
    };
    for (auto [before, doubled, after] :
         std::vector<Count>{{0, false, 1}, {0, true, 2}, {29, false, 30}, {29, true, 31}, {-1, true, -1}})
        EXPECT_EQ(daily_reward::CountAfterClaim(before, doubled), after) << before << " " << doubled;
    EXPECT_EQ(daily_reward::NextCycleDay(5), 6);
    EXPECT_EQ(daily_reward::NextCycleDay(6), 0);
}

TEST(DailyRewardRules, DoubledPackAndTheCardsOrder) {
    Pack p;
    p.gem = 5;
    p.coin = 100;
    p.unlimitedHeartTime = 1800;
    p.items = {kBoost2, kHeartItem};
    p.amounts = {1, 3};
    p.skin1 = true;
    const Pack twice = daily_reward::DoublePack(p);
    EXPECT_EQ(twice.gem, 10);
    EXPECT_EQ(twice.coin, 200);
    EXPECT_EQ(twice.unlimitedHeartTime, 3600);
    EXPECT_EQ(twice.amounts, (std::vector<int>{2, 6}));
    EXPECT_EQ(twice.items, p.items);
    EXPECT_TRUE(twice.skin1);
    EXPECT_FALSE(twice.skin2);

    using Slots = std::vector<daily_reward::DaySlot>;
    EXPECT_EQ(daily_reward::DaySlots(p, 9, "Premium skin"),
              (Slots{{0, "x5"}, {7, "x100"}, {6, "30m"}, {2, "x1"}, {6, "x3"}, {8, "Premium skin"}}))
        << "gems, coins, heart time, items in turn (6000000 shows the heart), then the outfit";
    EXPECT_EQ(daily_reward::DaySlots(p, 2, "Premium skin"), (Slots{{0, "x5"}, {7, "x100"}}));
    Pack outfitOnly;
    outfitOnly.skin2 = true;
    EXPECT_EQ(daily_reward::DaySlots(outfitOnly, 2, "P"), (Slots{{8, "P"}}));
}

// A lobby of Paris with the tutorial's tenth level done, the ad controller with a scripted
// provider, and the popup's template as the lobby holds it.
struct Calendar : AnimatedScreenAssets, AdsWorld {
    Controller* templ = nullptr;
    explicit Calendar(int levelsDone = 13) {
        auto& data = Boot();
        EXPECT_TRUE(library->Install(world.engine));
        data.gameData().levelsDoneByHotel[0] = levelsDone;
        auto& e = world.engine;
        e.RegisterScene("Hotel_1", [this](engine::Scene& scene) {
            scene.CreateRoot("Skins")->AddComponent<SkinDataController>();
            world.engine.Instantiate(*library->FindTemplate("currency_canvas"), scene.CreateRoot("Bar"));
            world.engine.Instantiate(*library->FindTemplate("lobby"), scene.CreateRoot("Hotel"));
        });
        e.LoadScene("Hotel_1");
        e.SetActiveScene(e.FindScene("Hotel_1"));
        world.Frames(1);
        templ = Controller::FindTemplate();
    }
    platform::Preferences& prefs() { return world.prefs; }
    DataController& data() { return DataController::Required(); }
    int Today() { return world.engine.calendar().Date().dayOfYear; }
    void NextDay() { world.engine.calendar().Advance(86400); }
    CurrencyState& bar() { return *CurrencyState::Instance(); }
    // The copy on screen, once the queue shows it.
    Controller* Open() {
        templ->Spawn();
        for (double t = 0; t < 2; t += 1.0 / 30) {
            world.Frames(1.0 / 30);
            for (auto* c : world.engine.FindObjectsOfType<Controller>())
                if (c != templ)
                    return c;
        }
        return nullptr;
    }
    std::vector<RewardPanel*> Panels() {
        std::vector<RewardPanel*> out;
        for (auto& root : world.engine.activeScene()->roots())
            if (auto* p = root->GetComponent<RewardPanel>(); p && !root->destroyQueued())
                out.push_back(p);
        return out;
    }
    // Waits for the one reward panel, checks what it holds and collects it.
    void Collect(const std::function<void(RewardPanel&)>& check = {}) {
        world.Frames(0.5);
        auto panels = Panels();
        ASSERT_EQ(panels.size(), 1u);
        if (check)
            check(*panels.front());
        panels.front()->OnClickReceiveReward();
        world.Frames(0.4);
    }
    bool Gone(Controller* popup) {
        for (auto* c : world.engine.FindObjectsOfType<Controller>(true))
            if (c == popup && !c->destroyQueued())
                return false;
        return true;
    }
    int Claims() {
        int n = 0;
        for (auto& ev : analytics.events())
            n += ev.name == "lucky_wheel" && ev.Text("wheel_action") == "freespin_reward";
        return n;
    }
};

// A first popup stores yesterday's day number; the claim grants day 0, moves the cycle, counts
// toward the bonus and gives the currency bar back once. A popup of a day already taken closes at
// once and gives the bar back too.
TEST(DailyRewardPopup, FirstClaimGrantsDayZeroAndGivesTheBarBackOnce) {
    Calendar w;
    ASSERT_NE(w.templ, nullptr);
    EXPECT_TRUE(Controller::ShouldOpenDailyReward());
    const auto barBefore = w.bar().stateQueue();
    const int gems = w.data().Gem(), coins = w.data().Coin();
    Controller* popup = w.Open();
    ASSERT_NE(popup, nullptr);
    w.world.Frames(0.1);
    EXPECT_EQ(w.prefs().GetInt(Controller::LAST_REWARD_DAY), w.Today() - 1);
    EXPECT_EQ(w.bar().stateQueue().size(), barBefore.size() + 1);
    auto* lobby = w.world.engine.FindObjectOfType<LobbyState>();
    ASSERT_NE(lobby, nullptr);
    w.world.Frames(0.3);
    EXPECT_FALSE(lobby->rightSideBtns->activeSelf()) << "the side buttons go with the bar";
    EXPECT_EQ(popup->txtCountDayBonus->text, "0/30");
    EXPECT_TRUE(popup->popUpBonus->activeSelf());
    EXPECT_FALSE(popup->popUpDefault->activeSelf());
    auto& day1 = *popup->elements[0];
    EXPECT_EQ(day1.contents[0]->text, "x5");
    EXPECT_EQ(day1.icons[0]->sprite, "icons/gem");
    EXPECT_EQ(day1.contents[1]->text, "x100");
    EXPECT_EQ(day1.icons[1]->sprite, "icons/coin");
    EXPECT_TRUE(day1.effects[0]->activeSelf()) << "today's glow";
    EXPECT_FALSE(popup->elements[1]->effects[0]->activeSelf());
    EXPECT_FALSE(day1.tickIcon->activeSelf());

    popup->OnClickClaim();
    popup->OnClickClaim();
    EXPECT_FALSE(popup->buttonClaim->activeSelf());
    EXPECT_EQ(w.Claims(), 1);
    w.Collect([](RewardPanel& p) { EXPECT_EQ(p.pack.id, "daily_reward_1"); });
    EXPECT_EQ(w.data().Gem(), gems + 5);
    EXPECT_EQ(w.data().Coin(), coins + 100);
    EXPECT_TRUE(w.Gone(popup));
    EXPECT_EQ(w.bar().stateQueue(), barBefore);
    EXPECT_TRUE(lobby->rightSideBtns->activeSelf()) << "and come back with it";
    EXPECT_EQ(w.prefs().GetInt(Controller::DAILY_REWARD_PROGRESS), 1);
    EXPECT_EQ(w.prefs().GetInt(Controller::LAST_REWARD_DAY), w.Today());
    EXPECT_EQ(Controller::countReward(), 1);
    EXPECT_FALSE(Controller::ShouldOpenDailyReward());

    Controller* again = w.Open();
    ASSERT_NE(again, nullptr);
    w.world.Frames(0.1);
    EXPECT_TRUE(again->elements[0]->tickIcon->activeSelf()) << "day 1 is taken";
    again->OnClickClaim();
    w.world.Frames(0.3);
    EXPECT_TRUE(w.Gone(again));
    EXPECT_TRUE(w.Panels().empty());
    EXPECT_EQ(w.bar().stateQueue(), barBefore);
    EXPECT_EQ(Controller::countReward(), 1);
}

// The week's last day opens the loot box and wraps the cycle; a skipped video grants nothing and
// leaves both buttons.
TEST(DailyRewardPopup, SeventhDayOpensTheBoxAndASkippedVideoGrantsNothing) {
    Calendar w;
    w.prefs().SetInt(Controller::DAILY_REWARD_PROGRESS, 6);
    w.provider->videoReady = true;
    Controller* popup = w.Open();
    ASSERT_NE(popup, nullptr);
    popup->OnclickClaimX2();
    ASSERT_EQ(w.provider->videosShown, 1);
    w.provider->closed();
    w.world.Frames(0.5);
    EXPECT_TRUE(w.Panels().empty());
    EXPECT_TRUE(popup->buttonClaim->activeSelf());
    EXPECT_TRUE(popup->buttonX2->activeSelf());
    EXPECT_EQ(w.prefs().GetInt(Controller::DAILY_REWARD_PROGRESS), 6);

    popup->OnClickClaim();
    w.Collect([](RewardPanel& p) {
        EXPECT_EQ(p.pack.id, "daily_reward_7");
        EXPECT_EQ(p.pack.gem, 30);
        EXPECT_EQ(p.views->CurrentStateName(), "BoxView") << "the seventh day's loot box";
    });
    EXPECT_EQ(w.prefs().GetInt(Controller::DAILY_REWARD_PROGRESS), 0);
}

// A doubled claim at 29 reaches 31: the outfit is unlocked, the doubled day and then the bonus are
// granted, the counter ends at -1 and the bar comes back once. Afterwards the popup shows the
// default counter area at "30/30" and no bonus comes again.
TEST(DailyRewardPopup, DoubledClaimAt29GivesTheOutfitAndTheBonusOnce) {
    Calendar w;
    Controller::setCountReward(29);
    w.prefs().SetInt(Controller::DAILY_REWARD_PROGRESS, 3);
    w.provider->videoReady = true;
    const auto barBefore = w.bar().stateQueue();
    const int gems = w.data().Gem(), coins = w.data().Coin();
    Controller* popup = w.Open();
    ASSERT_NE(popup, nullptr);
    popup->OnclickClaimX2();
    w.provider->reward();
    w.provider->closed();
    EXPECT_EQ(Controller::countReward(), 31);
    EXPECT_TRUE(SkinDataController::Instance()->CheckUnlockUseSkin(1));
    w.Collect([](RewardPanel& p) {
        EXPECT_EQ(p.pack.coin, 600);
        EXPECT_EQ(p.pack.unlimitedHeartTime, 3600);
    });
    EXPECT_FALSE(w.Gone(popup)) << "the popup stays for the bonus";
    EXPECT_EQ(w.bar().stateQueue().size(), barBefore.size() + 1) << "the bar is still set aside";
    w.world.Frames(Controller::BONUS_FULL_WAIT + Controller::BONUS_TEXT_WAIT + 0.1);
    EXPECT_EQ(popup->txtCountDayBonus->text, "30/30");
    w.Collect([](RewardPanel& p) { EXPECT_EQ(p.pack.id, "daily_reward_bonus"); });
    EXPECT_EQ(Controller::countReward(), daily_reward::BONUS_DONE);
    EXPECT_TRUE(w.Gone(popup));
    EXPECT_EQ(w.bar().stateQueue(), barBefore);
    EXPECT_EQ(w.data().Coin(), coins + 600 + 1000);
    EXPECT_EQ(w.data().Gem(), gems + 50);

    w.NextDay();
    ASSERT_TRUE(Controller::ShouldOpenDailyReward());
    Controller* next = w.Open();
    ASSERT_NE(next, nullptr);
    w.world.Frames(0.1);
    EXPECT_FALSE(next->popUpBonus->activeSelf());
    EXPECT_TRUE(next->popUpDefault->activeSelf());
    EXPECT_EQ(next->txtCountDayBonus->text, "30/30");
    next->OnClickClaim();
    w.Collect([](RewardPanel& p) { EXPECT_EQ(p.pack.id, "daily_reward_5"); });
    w.world.Frames(2);
    EXPECT_TRUE(w.Panels().empty()) << "no second bonus";
    EXPECT_TRUE(w.Gone(next));
    EXPECT_EQ(Controller::countReward(), daily_reward::BONUS_DONE);
    EXPECT_EQ(w.bar().stateQueue(), barBefore);
}

// A table short of the week and the bonus is named in the log; the claim still counts the day, hands
// out nothing, and the popup goes with the bar given back.
TEST(DailyRewardPopup, AShortTableHandsOutNothingAndLosesNothing) {
    Calendar w;
    w.world.assets.patches[daily_reward::TABLE] = R"({"packs": [{"id": "only", "gem": 5}]})";
    engine::AllowError("the daily rewards table \"daily_rewards\" holds 1 packs");
    const auto barBefore = w.bar().stateQueue();
    const int gems = w.data().Gem();
    Controller* popup = w.Open();
    ASSERT_NE(popup, nullptr);
    w.world.Frames(0.1);
    EXPECT_FALSE(popup->elements[0]->contents[0]->GetObject().activeSelf()) << "nothing to show";
    popup->OnClickClaim();
    w.world.Frames(1);
    EXPECT_TRUE(w.Panels().empty());
    EXPECT_TRUE(w.Gone(popup));
    EXPECT_EQ(w.bar().stateQueue(), barBefore);
    EXPECT_EQ(w.data().Gem(), gems);
    EXPECT_EQ(Controller::countReward(), 1);
    EXPECT_EQ(w.prefs().GetInt(Controller::LAST_REWARD_DAY), w.Today());
}

// Before the tutorial hotel's tenth level is done the calendar isn't due.
TEST(DailyRewardPopup, NotDueBeforeLevelTen) {
    Calendar w(9);
    EXPECT_FALSE(Controller::ShouldOpenDailyReward());
}

} // namespace
} // namespace brellow::test
