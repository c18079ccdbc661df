// The lucky wheel: its draw, resting angle, prices and reward log as rules, then the popup in the gem
// shop built from its templates: free and paid spins, the not-enough-coins path and a long day of spins.
#include "../monetization/support.h"
#include "engine/ui/canvas.h"
#include "engine/ui/state_machine.h"
#include "liveops/wheel/lucky_wheel.h"
#include "screen_types.h"
#include "screens/common/popups/no_coin_panel.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/shop/item_spin.h"
#include "screens/shop/shop_panel_state.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace brellow;
using namespace brellow::test;

namespace {

const std::vector<int> DEFAULTS(wheel::DEFAULT_RATIO.begin(), wheel::DEFAULT_RATIO.end());

// The gem shop in the lobby's overlay machine, its wheel forced by a remote table of weights.
struct WheelWorld : AnimatedScreenAssets, AdsWorld {
    DataController* data = nullptr;
    engine::ui::StateMachine* overlay = nullptr;
    ShopPanelState* shop = nullptr;

    explicit WheelWorld(std::string remoteRatio = R"({"ratio": [0, 0, 0, 0, 0, 0, 0, 100, 0, 0]})")
        : AdsWorld({}, false) {
        world.remote.values["lucky_wheel_ratio"] = std::move(remoteRatio);
        EXPECT_TRUE(library->Install(world.engine));
        data = &Boot();
        auto* canvas = world.engine.activeScene()->CreateRoot("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        auto* holder = canvas->AddChild("Sub2Canvas");
        holder->SetActive(false);
        overlay = holder->AddComponent<engine::ui::StateMachine>();
        holder->AddChild("EmptyState");
        world.engine.Instantiate(*library->FindTemplate("gem_shop"), holder);
        holder->SetActive(true);
        overlay->EnterState("ShopPanel");
        world.Frames(0.5);
        shop = overlay->CurrentState()->GetComponent<ShopPanelState>();
        shop->SetStateBtnSpin(); // the entries, as past level 18
    }
    ~WheelWorld() { world.engine.Frame(0); }

    ItemSpin& entry() { return *shop->itemsSpin[0].Get()->GetComponent<ItemSpin>(); }
    LuckyWheel& wheel() { return *shop->luckyWheel.Get()->GetComponent<LuckyWheel>(); }
    int spins() { return SpinDataController::Instance()->countSpinInDay(); }
    bool Shown(const engine::Ref<engine::ui::Button>& b) { return b.Get()->GetObject().activeInHierarchy(); }

    void OpenWheel() {
        entry().btnFreeSpin_Onclick();
        world.Frames(0.5);
    }
    // Turns to rest, then collects the reward panel that opens.
    void FinishSpin() {
        world.Frames(wheel::SPIN_SECONDS + 0.2);
        auto panels = world.engine.FindObjectsOfType<RewardPanel>();
        ASSERT_EQ(panels.size(), 1u);
        panels[0]->OnClickReceiveReward();
        world.Frames(1);
    }
    int Events(const std::string& action) {
        int n = 0;
        for (auto& e : analytics.events())
            n += e.name == "lucky_wheel" && e.Text("wheel_action") == action;
        return n;
    }
    const platform::AnalyticsEvent* Last(const std::string& name) {
        for (auto it = analytics.events().rbegin(); it != analytics.events().rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
};

} // namespace

TEST(LuckyWheelRules, TheDrawFollowsTheRunningSumOfTheWeights) {
    const std::vector<int> zeros(10, 0), short_{5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const std::vector<int>* weights;
        int r, sector;
    } cases[] = {
        {&DEFAULTS, 0, 0},   {&DEFAULTS, 199, 0}, {&DEFAULTS, 200, 1}, {&DEFAULTS, 249, 1},
        {&DEFAULTS, 250, 2}, {&DEFAULTS, 949, 8}, {&DEFAULTS, 950, 9}, {&DEFAULTS, 999, 9},
        {&zeros, 0, 0},      {&zeros, 500, 0},    {&zeros, 999, 0},    {&short_, 49, 0},
        {&short_, 50, 0}, // past the weights' sum: the first sector
    };
    for (const auto& c : cases)
        EXPECT_EQ(wheel::SectorForDraw(*c.weights, c.r), c.sector) << "r " << c.r;
    // Over every draw, each default sector comes up its weight in tenths of a percent.
    std::vector<int> counts(10, 0);
    for (int r = 0; r < wheel::DRAW_RANGE; ++r)
        ++counts[static_cast<size_t>(wheel::SectorForDraw(DEFAULTS, r))];
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(counts[i], DEFAULTS[i] * 10) << "sector " << i;
}

// Each sector ends 35 turns and half a sector past its angle, and rests at −(36 i + 18); the turn
// starts and stops gently and never turns back.
TEST(LuckyWheelRules, EachSectorRestsUnderThePointer) {
    for (int i = 0; i < wheel::SECTORS; ++i) {
        const float final = wheel::FinalAngle(i);
        EXPECT_FLOAT_EQ(final, -(36.0f * i + 18 + 12600)) << i;
        EXPECT_FLOAT_EQ(wheel::RestingAngle(final), -(36.0f * i + 18)) << i;
        EXPECT_FLOAT_EQ(wheel::SpinAngle(-90, final, 0), -90);
        EXPECT_FLOAT_EQ(wheel::SpinAngle(-90, final, wheel::SPIN_SECONDS), final);
        EXPECT_FLOAT_EQ(wheel::SpinAngle(-90, final, 9), final) << "past the end it stays";
        EXPECT_FLOAT_EQ(wheel::SpinAngle(-90, final, 2), (-90 + final) / 2);
        float last = -90;
        for (float t = 0.05f; t <= wheel::SPIN_SECONDS; t += 0.05f) {
            const float a = wheel::SpinAngle(-90, final, t);
            EXPECT_LE(a, last) << t;
            last = a;
        }
    }
    // Slow at both ends: the first and last tenth of a second turn far less than the middle one.
    const float f = wheel::FinalAngle(3);
    const float start = wheel::SpinAngle(0, f, 0.1f),
                middle = wheel::SpinAngle(0, f, 2.05f) - wheel::SpinAngle(0, f, 1.95f);
    EXPECT_LT(std::abs(start), std::abs(middle) / 20);
}

// 0 before the first spin, then 200 doubling; far into a day the price stops at the largest int and
// never wraps into a negative one.
TEST(LuckyWheelRules, ThePriceDoublesAndSaturates) {
    const std::pair<int, int> cases[] = {{0, 0},        {-3, 0},       {1, 200},         {2, 400},
                                         {3, 800},      {4, 1600},     {24, 1677721600}, {25, INT_MAX},
                                         {32, INT_MAX}, {33, INT_MAX}, {1000, INT_MAX},  {INT_MAX, INT_MAX}};
    for (auto [n, price] : cases)
        EXPECT_EQ(wheel::SpinPrice(n), price) << n;
    int last = 0;
    for (int n = 1; n < 200; ++n) {
        const int price = wheel::SpinPrice(n);
        EXPECT_GE(price, last) << n;
        last = price;
    }
}

TEST(LuckyWheelRules, TheRewardLogAndLabelOfEachKindOfPack) {
    auto pack = [](int gem, int coin, int hearts, std::vector<int> items, std::vector<int> amounts) {
        Pack p;
        p.gem = gem;
        p.coin = coin;
        p.unlimitedHeartTime = hearts;
        p.items = std::move(items);
        p.amounts = std::move(amounts);
        return p;
    };
    struct Case {
        Pack pack;
        wheel::RewardLog log;
        std::string amount;
        int icon;
    } cases[] = {
        {pack(10, 100, 0, {}, {}), {"Gem", 10}, "x10", 0}, // gems come first
        {pack(0, 250, 1800, {}, {}), {"Coin", 250}, "x250", 7},
        {pack(0, 0, 1830, {}, {}), {"UnlimitedTime", 30}, "30m", 6},
        {pack(0, 0, 0, {1000000}, {1}), {"booster_speed", 1}, "x1", 1},
        {pack(0, 0, 0, {2000000}, {4}), {"booster_time", 4}, "x4", 2},
        {pack(0, 0, 0, {3000000}, {2}), {"booster_x2gold", 2}, "x2", 3},
        {pack(0, 0, 0, {4000000, 1000000}, {3, 9}), {"booster_hat", 3}, "x3", 4},
        {pack(0, 0, 0, {5000000}, {1}), {"booster_candy", 1}, "x1", 5},
        {pack(0, 0, 0, {}, {}), {"", 1}, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wheel::RewardLogOf(c.pack), c.log) << c.log.type;
        const auto label = wheel::SectorLabelOf(c.pack);
        EXPECT_EQ(label.amount, c.amount) << c.log.type;
        EXPECT_EQ(label.icon, c.icon) << c.log.type;
    }
}

// The day's free spin from the shop's entry, then paid spins at 200 and 400: the wheel rests on the
// forced sector, its pack is granted once collected, the coins go and every log says what happened.
TEST(LuckyWheel, AFreeSpinThenPaidSpinsAtDoublingPrices) {
    WheelWorld w;
    w.data->SetCoin(1000);
    auto& entry = w.entry();
    EXPECT_TRUE(entry.buttonFreeSpin.Get()->activeInHierarchy());
    EXPECT_FALSE(entry.buttonBuySpin.Get()->activeInHierarchy());
    w.OpenWheel();
    auto& wheel = w.wheel();
    EXPECT_EQ(wheel.ratioRandomAngle, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 100, 0, 0}));
    EXPECT_TRUE(w.Shown(wheel.FreeButton));
    EXPECT_FALSE(w.Shown(wheel.CoinSpinButton));
    EXPECT_FALSE(wheel.countDownObject.Get()->activeInHierarchy());
    wheel.btnCoinSpin_Onclick(); // nothing to pay for before the free spin
    EXPECT_EQ(w.spins(), 0);

    wheel.FreeButton.Get()->onClick.Invoke();
    EXPECT_EQ(w.spins(), 1);
    EXPECT_FALSE(wheel.buttonClose.Get()->activeInHierarchy());
    EXPECT_FALSE(w.Shown(wheel.FreeButton));
    EXPECT_EQ(w.Events("freespin"), 1);
    EXPECT_TRUE(std::any_of(w.audio.played().begin(), w.audio.played().end(),
                            [](auto& p) { return p.id == "sound/effects/wheel_spin"; }));
    EXPECT_TRUE(entry.buttonBuySpin.Get()->activeInHierarchy()) << "the shop's entry follows at once";
    EXPECT_EQ(entry.textPriceSpin.Get()->text, "200");
    wheel.btnFreeSpin_Onclick(); // turning: nothing
    EXPECT_EQ(w.spins(), 1);
    w.world.Frames(wheel::SPIN_SECONDS - 0.3);
    EXPECT_TRUE(wheel._isStarted);
    w.world.Frames(0.5);
    EXPECT_FALSE(wheel._isStarted);
    EXPECT_EQ(wheel.indexAngle, 7);
    EXPECT_FLOAT_EQ(wheel.Circle.Get()->transform.localRotation, -(36 * 7 + 18));
    auto panels = w.world.engine.FindObjectsOfType<RewardPanel>();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->pack.id, "spin_7");
    EXPECT_EQ(w.Events("spin_done"), 0) << "logged as the panel closes";
    panels[0]->OnClickReceiveReward();
    w.world.Frames(1);
    EXPECT_EQ(w.Events("spin_done"), 1);
    EXPECT_EQ(w.Last("lucky_wheel")->Text("wheel_type"), "booster_x2gold");
    EXPECT_TRUE(wheel.buttonClose.Get()->activeInHierarchy());
    EXPECT_TRUE(w.Shown(wheel.CoinSpinButton));
    EXPECT_TRUE(wheel.countDownObject.Get()->activeInHierarchy());
    EXPECT_EQ(wheel.txtCoinSpin.Get()->text, "200");
    EXPECT_EQ(wheel.txtTimeCountDown.Get()->text,
              Utils::FormatTimeSecond(static_cast<int>(Utils::timeCountDownNextDay())));
    EXPECT_EQ(w.data->Coin(), 1000);

    for (int price : {200, 400}) {
        SCOPED_TRACE(price);
        const int coins = w.data->Coin();
        wheel.CoinSpinButton.Get()->onClick.Invoke();
        EXPECT_EQ(w.data->Coin(), coins - price);
        const auto* spend = w.Last(std::string(platform::analytics::kSpendVirtualCurrency));
        ASSERT_NE(spend, nullptr);
        EXPECT_EQ(spend->Text("item_name"), "lucky_wheel");
        EXPECT_EQ(spend->Text("value"), std::to_string(price));
        const auto* spin = w.Last("lucky_wheel");
        EXPECT_EQ(spin->Text("wheel_action"), "paidspin");
        EXPECT_EQ(spin->Text("value"), std::to_string(price));
        w.FinishSpin();
        EXPECT_EQ(wheel.txtCoinSpin.Get()->text, std::to_string(price * 2));
        EXPECT_EQ(entry.textPriceSpin.Get()->text, std::to_string(price * 2));
        EXPECT_FLOAT_EQ(wheel.Circle.Get()->transform.localRotation, -(36 * 7 + 18));
    }
    EXPECT_EQ(w.spins(), 3);
    EXPECT_EQ(w.Events("paidspin"), 2);
    wheel.OnClose();
    w.world.Frames(0.5);
    EXPECT_FALSE(wheel.GetObject().activeSelf());
}

// Too few coins: the no-coin popup opens over the shop. Buying the missing coins there takes them all,
// so the spin itself leaves the balance at 0; without the gems the wheel closes and nothing is spent.
TEST(LuckyWheel, TooFewCoins) {
    for (bool gems : {true, false}) {
        SCOPED_TRACE(gems);
        WheelWorld w;
        Preferences().SetInt("CountSpinInDay_LuckyWhell", 2); // the next spin costs 400
        w.data->SetCoin(350);
        w.data->SetGem(gems ? 10 : 0);
        w.OpenWheel();
        auto& wheel = w.wheel();
        EXPECT_EQ(wheel.txtCoinSpin.Get()->text, "400");
        wheel.CoinSpinButton.Get()->onClick.Invoke();
        auto popups = w.world.engine.FindObjectsOfType<NoCoinPanel>();
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0]->GetObject().parent(), wheel.GetObject().parent());
        EXPECT_EQ(popups[0]->coinLack, 50);
        EXPECT_EQ(popups[0]->logSource, "lucky_wheel");
        EXPECT_EQ(w.spins(), 2);
        popups[0]->buttonAction.Get()->onClick.Invoke();
        EXPECT_EQ(w.data->Coin(), gems ? 0 : 350);
        EXPECT_EQ(w.data->Gem(), gems ? 9 : 0);
        EXPECT_EQ(w.spins(), gems ? 3 : 2);
        EXPECT_EQ(wheel._isStarted, gems);
        if (gems) {
            w.FinishSpin();
            EXPECT_EQ(w.data->Coin(), 0);
            EXPECT_EQ(wheel.txtCoinSpin.Get()->text, "800");
        } else {
            w.world.Frames(0.6);
            EXPECT_FALSE(wheel.GetObject().activeSelf()) << "the no-gem action closes the wheel";
        }
    }
}

// A long day of spins with a fortune to pay for them: each price is the doubled one up to the largest
// int and stays there, never negative, and each spin takes exactly what its button showed.
TEST(LuckyWheel, ManySpinsNeverMakeANegativePrice) {
    WheelWorld w;
    w.OpenWheel();
    auto& wheel = w.wheel();
    wheel.btnFreeSpin_Onclick();
    w.FinishSpin();
    for (int n = 1; n <= 34; ++n) {
        SCOPED_TRACE(n);
        const int shown = std::stoi(wheel.txtCoinSpin.Get()->text);
        ASSERT_EQ(shown, wheel::SpinPrice(n));
        ASSERT_GT(shown, 0);
        EXPECT_EQ(std::stoi(w.entry().textPriceSpin.Get()->text), shown);
        w.data->SetCoin(INT_MAX);
        wheel.btnCoinSpin_Onclick();
        ASSERT_TRUE(wheel._isStarted);
        EXPECT_EQ(w.data->Coin(), INT_MAX - shown);
        w.FinishSpin();
    }
    EXPECT_EQ(wheel.txtCoinSpin.Get()->text, std::to_string(INT_MAX));
}

// The app quits, or the shop goes with its scene, while the wheel turns: the spin was paid for and
// counted, so its pack is granted all the same, once.
TEST(LuckyWheel, ASpinCutShortStillGrantsItsPack) {
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit);
        WheelWorld w;
        w.OpenWheel();
        auto& wheel = w.wheel();
        auto golds = [&] { return w.data->GetBoostQuantity(BoostType::GoldEarn); };
        const int before = golds();
        wheel.btnFreeSpin_Onclick();
        w.world.Frames(1);
        if (quit)
            wheel.OnApplicationQuit();
        else
            w.world.engine.Destroy(&w.shop->GetObject());
        w.world.Frames(wheel::SPIN_SECONDS);
        EXPECT_EQ(golds(), before + 1);
        EXPECT_TRUE(w.world.engine.FindObjectsOfType<RewardPanel>().empty());
    }
}

// Weights that don't fit the wheel, from the remote configuration, give way to the built-in ones.
TEST(LuckyWheel, UnusableRemoteWeightsFallBackToTheBuiltInOnes) {
    WheelWorld w(R"({"ratio": [100, 0, 0]})");
    engine::AllowError("lucky_wheel_ratio");
    w.OpenWheel();
    EXPECT_EQ(w.wheel().ratioRandomAngle, DEFAULTS);
}
