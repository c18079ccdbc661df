// Hearts, boosts and free gems: the energy refill, the boost purchase popup and the free-gem ladder,
// built from their real templates over the save, with a scripted video provider on the ad controller.
#include "../monetization/support.h"
#include "../simulation/templates.h"
#include "engine/anim/animation_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "screen_types.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/shop/boosts/buy_boost_panel.h"
#include "screens/shop/free_gem/free_gem_panel.h"
#include "screens/shop/free_gem/ladder_rules.h"
#include "screens/shop/offer_button.h"
#include "screens/shop/refill/refill_energy_state.h"

using namespace brellow;
using namespace brellow::test;

namespace {

using HeartsAssets = AnimatedScreenAssets;

// A lobby canvas whose sub-screen machine holds the ladder and the energy refill, and whose overlay
// holds a stand-in gem shop; `lobby` false builds no lobby, as during a level.
struct HeartsWorld : HeartsAssets, AdsWorld {
    DataController* data = nullptr;
    engine::ui::StateMachine* sub = nullptr;
    engine::ui::StateMachine* overlay = nullptr;

    explicit HeartsWorld(bool lobby = true) {
        EXPECT_TRUE(library->Install(world.engine));
        data = &Boot();
        provider->videoReady = true;
        if (!lobby)
            return;
        auto* canvas = world.engine.activeScene()->CreateRoot("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        auto* menu = canvas->AddChild("SubCanvasMenu");
        menu->SetActive(false);
        sub = menu->AddComponent<engine::ui::StateMachine>();
        menu->AddChild("EmptyState");
        world.engine.Instantiate(*library->FindTemplate("free_gem"), menu);
        world.engine.Instantiate(*library->FindTemplate("refill_energy"), menu);
        auto* shop = canvas->AddChild("Sub2Canvas");
        shop->SetActive(false);
        overlay = shop->AddComponent<engine::ui::StateMachine>();
        shop->AddChild("EmptyState");
        shop->AddChild("ShopPanel");
        menu->SetActive(true);
        shop->SetActive(true);
    }
    ~HeartsWorld() { world.engine.time().timeScale = 1; }

    engine::Object& Screen() { return *sub->CurrentState(); }
    template <class T>
    T& Open(const std::string& state) {
        sub->EnterState(state);
        world.Frames(0.4);
        return *Screen().GetComponent<T>();
    }
    engine::Object* At(const std::string& path) { return Screen().Find(path); }
    std::string Text(const std::string& path) { return At(path)->GetComponent<engine::ui::Label>()->text; }
    bool Enabled(const std::string& path) { return OfferButtonEnabled(At(path)); }
    // Collects the reward panel that is showing.
    void Collect() {
        world.Frames(0.3);
        auto* panel = world.engine.FindObject(RewardPanel::TEMPLATE_ROOT);
        ASSERT_NE(panel, nullptr) << "no reward panel";
        panel->GetComponent<RewardPanel>()->OnClickReceiveReward();
        world.Frames(0.5);
    }
    void WatchVideo() {
        provider->reward();
        provider->closed();
    }
    int Events(const std::string& name) const {
        int n = 0;
        for (auto& e : analytics.events())
            n += e.name == name;
        return n;
    }
};

constexpr const char* GEM_BUTTON = "Window/Offers/GemOffer/GemButton";
constexpr const char* AD_BUTTON = "Window/Offers/VideoOffer/AdButton";

} // namespace

// --- the energy refill

// One heart for 5 gems: the heart goes straight in (the next free heart's clock runs on), the full bar
// switches both offers off and says so; too few gems open the shop and spend nothing.
TEST(RefillEnergy, HeartForGems) {
    struct Case {
        int hearts, gems;
        int heartsAfter, gemsAfter;
        bool shop;
    } cases[] = {
        {4, 5, 5, 0, false},
        {0, 5, 1, 0, false},
        {0, 4, 0, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hearts * 100 + c.gems);
        HeartsWorld w;
        auto& d = w.data->gameData();
        d.heart = c.hearts;
        d.gem = c.gems;
        d.heartTimeStamp = Utils::Now() - 700;
        const double clock = d.heartTimeStamp;
        auto& panel = w.Open<RefillEnergyState>("RefillEnergyState");
        EXPECT_TRUE(w.Enabled(GEM_BUTTON));
        EXPECT_EQ(w.Text("Window/CountDown"), "Energy recovers in 18:20");
        panel.ClickBuyGem();
        w.world.Frames(0.1);
        EXPECT_EQ(w.data->Heart(), c.heartsAfter);
        EXPECT_EQ(w.data->Gem(), c.gemsAfter);
        EXPECT_EQ(d.heartTimeStamp, clock) << "the heart clock is not touched";
        EXPECT_EQ(w.overlay->CurrentState()->name == "ShopPanel", c.shop);
        EXPECT_EQ(w.Events("energy_panel_purchase"), c.shop ? 0 : 1);
        if (c.heartsAfter == DataController::MAX_ENERGY) {
            EXPECT_FALSE(w.Enabled(GEM_BUTTON));
            EXPECT_FALSE(w.Enabled(AD_BUTTON));
            EXPECT_EQ(w.Text("Window/CountDown"), "Energy is full.");
        }
    }
}

// A heart that comes back by itself while the video plays: the video's heart can't make six.
TEST(RefillEnergy, HeartBackDuringVideoNeverMakesSix) {
    HeartsWorld w;
    w.data->gameData().heart = 4;
    w.data->gameData().heartTimeStamp = Utils::Now() - 1790;
    auto& panel = w.Open<RefillEnergyState>("RefillEnergyState");
    ASSERT_TRUE(w.Enabled(AD_BUTTON)) << "a video is ready and the placement may show";
    panel.ClickWatchAd();
    ASSERT_EQ(w.provider->videosShown, 1);
    w.data->SetHeart(5); // the bar's clock brings the fifth back meanwhile
    w.WatchVideo();
    w.world.Frames(0.2);
    EXPECT_EQ(w.data->Heart(), 5);
    EXPECT_EQ(w.world.ReadSave().empty(), false);
    EXPECT_EQ(w.Events("ads_reward"), 1) << "the video still counts for its placement";
    EXPECT_FALSE(w.Enabled(AD_BUTTON));
    EXPECT_FALSE(w.Enabled(GEM_BUTTON));
    EXPECT_EQ(HeartsAfterRefill(5), 5);
    EXPECT_EQ(HeartsAfterRefill(7), 5);
}

// Two hours of unlimited hearts with 2 hearts: added and the offers off; the countdown line comes
// back on the next frame, as hearts are still below 5. Without a ready video the button stays off.
TEST(RefillEnergy, UnlimitedPackAndNoVideo) {
    HeartsWorld w;
    w.provider->videoReady = false;
    w.data->gameData().heart = 2;
    auto& panel = w.Open<RefillEnergyState>("RefillEnergyState");
    EXPECT_FALSE(w.Enabled(AD_BUTTON));
    panel.ClickBuyPack();
    w.world.Frames(1);
    EXPECT_EQ(w.data->UnlimitedHeartDuration(), RefillEnergyState::UNLIMITED_PACK_TIME);
    EXPECT_FALSE(w.Enabled(GEM_BUTTON));
    EXPECT_EQ(w.Text("Window/CountDown").rfind("Energy recovers in ", 0), 0u);
}

// --- the boost purchase

// Bought in a level, the level stands still while the popup and its reward panel are open and runs
// again when it closes; over the pause screen it stays still. 20 gems buy the smaller offer; 19 open
// the shop and take nothing.
TEST(BuyBoost, TimeScaleAndGems) {
    {
        HeartsWorld w(false);
        w.data->gameData().gem = 20;
        auto& time = w.world.engine.time();
        time.timeScale = 0; // as the HUD's button does, with the action that puts it back
        const int owned = w.data->GetBoostQuantity(BoostType::Magic);
        auto* panel = BuyBoostPanel::Spawn(BoostType::Magic, [&time] { time.timeScale = 1; });
        ASSERT_NE(panel, nullptr);
        w.world.Frames(0.4);
        panel->OnClickBuyBoostLess(3);
        EXPECT_EQ(w.data->Gem(), 0);
        EXPECT_EQ(time.timeScale, 0);
        w.Collect();
        EXPECT_EQ(w.data->GetBoostQuantity(BoostType::Magic), owned + 3);
        EXPECT_EQ(time.timeScale, 1);
        EXPECT_EQ(w.world.engine.FindObject(BuyBoostPanel::TEMPLATE_ROOT), nullptr)
            << "closed by the collect";
        bool spent = false, counted = false;
        for (auto& e : w.analytics.events()) {
            spent |= e.name == platform::analytics::kSpendVirtualCurrency && e.Text("item_name") == "Magic";
            counted |= e.name == "buy_booster_purchase" && e.Text("4000000") == "3";
        }
        EXPECT_TRUE(spent);
        EXPECT_TRUE(counted);
    }
    {
        HeartsWorld w(false);
        w.world.engine.activeScene()->CreateRoot("PauseState");
        w.world.engine.time().timeScale = 0;
        auto* panel = BuyBoostPanel::Spawn(BoostType::MoveSpeed, {});
        w.world.Frames(0.4);
        panel->OnClickClose();
        w.world.Frames(0.5);
        EXPECT_EQ(w.world.engine.time().timeScale, 0) << "the pause screen still holds the level";
        EXPECT_EQ(w.world.engine.FindObject(BuyBoostPanel::TEMPLATE_ROOT), nullptr);
    }
    {
        HeartsWorld w;
        w.data->gameData().gem = 19;
        auto* panel = BuyBoostPanel::Spawn(BoostType::MoveSpeed, {});
        w.world.Frames(0.4);
        panel->OnClickBuyBoostLess(3);
        w.world.Frames(0.4);
        EXPECT_EQ(w.data->Gem(), 19);
        EXPECT_EQ(w.overlay->CurrentState()->name, "ShopPanel");
        EXPECT_NE(w.world.engine.FindObject(BuyBoostPanel::TEMPLATE_ROOT), nullptr) << "the popup stays";
        EXPECT_EQ(w.world.engine.FindObject(RewardPanel::TEMPLATE_ROOT), nullptr);
    }
}

// A video's boost in a level held still: it comes 0.1 s of real time after the reward, while the
// popup is open; the gem offers move to the middle, the video offer goes, and collecting closes it.
TEST(BuyBoost, VideoInAStillLevel) {
    HeartsWorld w(false);
    auto& time = w.world.engine.time();
    time.timeScale = 0;
    const int owned = w.data->GetBoostQuantity(BoostType::Candy);
    auto* panel = BuyBoostPanel::Spawn(BoostType::Candy, [&time] { time.timeScale = 1; });
    w.world.Frames(0.4);
    panel->ClickAd();
    auto* ad = panel->adsBtn.Get()->Find("AdButton")->GetComponent<engine::ui::Button>();
    EXPECT_FALSE(ad->interactable);
    ASSERT_EQ(w.provider->videosShown, 1);
    w.WatchVideo();
    w.world.Frames(0.05);
    EXPECT_TRUE(panel->adsBtn.Get()->activeSelf()) << "not before its real-time wait";
    w.world.Frames(0.2);
    EXPECT_FALSE(panel->adsBtn.Get()->activeSelf());
    EXPECT_EQ(panel->gemBtn.Get()->GetComponent<engine::ui::RectTransform>()->anchoredPosition.x, 0);
    EXPECT_EQ(w.Events("ads_reward"), 1);
    EXPECT_EQ(time.timeScale, 0);
    w.Collect();
    EXPECT_EQ(w.data->GetBoostQuantity(BoostType::Candy), owned + 1);
    EXPECT_EQ(time.timeScale, 1);
    EXPECT_EQ(w.world.engine.FindObject(BuyBoostPanel::TEMPLATE_ROOT), nullptr);
}

// --- the free-gem ladder

TEST(FreeGemLadder, StepLooksAndBar) {
    World world; // the table's reader
    auto pack = [](int gem, int coin, int heart, std::vector<int> items, std::vector<int> amounts) {
        Pack p;
        p.gem = gem, p.coin = coin, p.unlimitedHeartTime = heart, p.items = std::move(items),
        p.amounts = std::move(amounts);
        return p;
    };
    struct Case {
        Pack pack;
        std::string label;
        int icon;
    } cases[] = {
        {pack(5, 300, 0, {}, {}), "x5", 0},
        {pack(0, 300, 1800, {}, {}), "x300", 7},
        {pack(0, 0, 1800, {4000000}, {2}), "30m", 6},
        {pack(0, 0, 0, {4000000}, {2}), "2", 4},
    };
    for (const auto& c : cases) {
        const StepLook look = AdRewardStepLook(c.pack);
        EXPECT_EQ(look.label, c.label);
        EXPECT_EQ(look.icon, c.icon);
    }
    for (int i = 0; i < LADDER_STEPS; ++i)
        EXPECT_EQ(IsCheckpointStep(i), i == 4 || i == 9 || i == 14 || i == 19) << i;
    EXPECT_FLOAT_EQ(LadderFill(0), 0.0037f);
    EXPECT_FALSE(LadderMarkerShown(0));
    EXPECT_TRUE(LadderMarkerShown(18));
    EXPECT_FLOAT_EQ(LadderFill(19), 1);
    EXPECT_FALSE(LadderMarkerShown(19));
    EXPECT_NEAR(LadderMarkerPosition(LadderFill(1)).x, (0.0037f + 0.05229474f - 0.005f) * 4825.177f, 0.01f);

    // The whole date counts: a ladder last climbed on the 5th of March starts again on the 5th of
    // April, as it does the next morning; one climbed earlier today doesn't.
    const auto april5 = Utils::ConvertFromUnixTime(Utils::ConvertToUnixTime({2026, 4, 5, 10, 0, 0}));
    EXPECT_TRUE(LadderDayOver(static_cast<float>(Utils::ConvertToUnixTime({2026, 3, 5, 9, 0, 0})), april5));
    EXPECT_TRUE(LadderDayOver(static_cast<float>(Utils::ConvertToUnixTime({2026, 4, 4, 23, 59, 0})), april5));
    EXPECT_FALSE(LadderDayOver(static_cast<float>(Utils::ConvertToUnixTime({2026, 4, 5, 0, 1, 0})), april5));
    EXPECT_TRUE(LadderDayOver(STEP_NOT_TAKEN, april5));
    EXPECT_EQ(LadderCountdown({2026, 4, 5, 22, 58, 30}), "01:01:30");

    Packs table;
    ASSERT_TRUE(ReadAdRewards(table));
    EXPECT_EQ(CheckAdRewards(table), "");
    table.packs.pop_back();
    EXPECT_NE(CheckAdRewards(table), "");
}

// Steps are taken in order, one per video, each stamped when its reward panel closes; the next day
// the ladder starts again. A new day's first opening shows every step open and the first highlighted.
TEST(FreeGemLadder, StepsInOrderAndRenewedNextDay) {
    HeartsWorld w;
    Packs table;
    ASSERT_TRUE(ReadAdRewards(table));
    auto& panel = w.Open<FreeGemAdPanel>("FreeGemState");
    EXPECT_EQ(panel.count, 0);
    EXPECT_EQ(w.Text("Window/Progress/Count"), "0/20");
    EXPECT_FALSE(w.At("Window/Ladder/Content/Bar/Marker")->activeSelf());
    EXPECT_TRUE(w.At("Window/Ladder/Content/Steps/Step1/Highlight")->activeSelf());
    EXPECT_FALSE(w.At("Window/Ladder/Content/Steps/Step2/Highlight")->activeSelf());
    EXPECT_TRUE(w.Enabled("Window/WatchButton"));

    const int gems = w.data->Gem(), coins = w.data->Coin();
    for (int step = 0; step < 2; ++step) {
        panel.OnClickFreeGem();
        w.WatchVideo();
        w.Collect();
    }
    auto& prefs = w.world.prefs;
    EXPECT_GT(StepStamp(prefs, table.packs[0].id), 0);
    EXPECT_GT(StepStamp(prefs, table.packs[1].id), 0);
    EXPECT_EQ(StepStamp(prefs, table.packs[2].id), STEP_NOT_TAKEN);
    EXPECT_EQ(w.data->Gem(), gems + table.packs[0].gem);
    EXPECT_EQ(w.data->Coin(), coins + table.packs[1].coin);
    EXPECT_EQ(panel.count, 2);
    EXPECT_EQ(w.Text("Window/Progress/Count"), "2/20");
    EXPECT_TRUE(w.At("Window/Ladder/Content/Steps/Step2/Tick")->activeSelf());
    EXPECT_TRUE(w.At("Window/Ladder/Content/Steps/Step3/Highlight")->activeSelf());
    EXPECT_TRUE(w.At("Window/Ladder/Content/Bar/Marker")->activeSelf());
    EXPECT_EQ(w.Events("ads_reward"), 2);

    w.sub->EnterState(0);
    w.world.engine.calendar().Advance(86400);
    w.Open<FreeGemAdPanel>("FreeGemState");
    w.world.Frames(0.3);
    EXPECT_EQ(panel.count, 0);
    EXPECT_EQ(StepStamp(prefs, table.packs[0].id), STEP_NOT_TAKEN);
    EXPECT_TRUE(w.At("Window/Ladder/Content/Steps/Step1/Highlight")->activeSelf());
}

// A step taken in the day's last seconds keeps that day's stamp, to the second, and the ladder keeps
// it until midnight; a stamp an older build saved as a float reads as it was saved.
TEST(FreeGemLadder, AStepTakenJustBeforeMidnightStaysTaken) {
    HeartsWorld w;
    Packs table;
    ASSERT_TRUE(ReadAdRewards(table));
    const double late = Utils::ConvertToUnixTime({2026, 4, 5, 23, 59, 45});
    w.world.engine.calendar().SetNow(late);
    auto& panel = w.Open<FreeGemAdPanel>("FreeGemState");
    panel.OnClickFreeGem();
    w.WatchVideo();
    w.Collect();
    auto& prefs = w.world.prefs;
    const double stamp = StepStamp(prefs, table.packs[0].id);
    EXPECT_GE(stamp, late);
    EXPECT_LT(stamp, late + 2);
    EXPECT_EQ(panel.count, 1);
    EXPECT_EQ(w.Text("Window/Progress/Count"), "1/20");

    prefs.SetFloat(StepStampKey(table.packs[1].id), 825760000.0f);
    EXPECT_EQ(StepStamp(prefs, table.packs[1].id), 825760000.0);
    prefs.SetFloat(StepStampKey(table.packs[2].id), -1.0f);
    EXPECT_EQ(StepStamp(prefs, table.packs[2].id), STEP_NOT_TAKEN);
}

// A whole day's ladder: after 19 steps the bar is full and the button still works; after 20 it is off.
TEST(FreeGemLadder, LastSteps) {
    HeartsWorld w;
    Packs table;
    ASSERT_TRUE(ReadAdRewards(table));
    for (int taken : {19, 20}) {
        SCOPED_TRACE(taken);
        for (int i = 0; i < LADDER_STEPS; ++i)
            w.world.prefs.SetFloat(StepStampKey(table.packs[size_t(i)].id),
                                   i < taken ? static_cast<float>(Utils::Now()) : STEP_NOT_TAKEN);
        w.sub->EnterState(0);
        auto& panel = w.Open<FreeGemAdPanel>("FreeGemState");
        EXPECT_EQ(panel.count, taken);
        EXPECT_EQ(w.Text("Window/Progress/Count"), std::to_string(taken) + "/20");
        EXPECT_FLOAT_EQ(w.At("Window/Ladder/Content/Bar/Fill")->GetComponent<engine::ui::Image>()->fillAmount,
                        1);
        EXPECT_FALSE(w.At("Window/Ladder/Content/Bar/Marker")->activeSelf());
        EXPECT_EQ(w.Enabled("Window/WatchButton"), taken < 20);
    }
}

// The one-time gift: 60 gems, "free_gem" stored before the reward panel opens, never shown again.
TEST(FreeGemLadder, GiftOnlyOnce) {
    HeartsWorld w;
    w.Open<FreeGemAdPanel>("FreeGemState");
    auto* gift = w.At("Window/GiftButton");
    ASSERT_TRUE(gift->activeSelf());
    const int gems = w.data->Gem();
    gift->GetComponent<FreeGemPack>()->OnClickClaim();
    EXPECT_EQ(w.world.prefs.GetInt(FreeGemPack::FREE_GEM), 1);
    EXPECT_FALSE(gift->activeSelf());
    gift->GetComponent<FreeGemPack>()->OnClickClaim();
    w.Collect();
    EXPECT_EQ(w.data->Gem(), gems + FreeGemPack::GEMS);
    EXPECT_EQ(w.world.engine.FindObject(RewardPanel::TEMPLATE_ROOT), nullptr) << "one panel only";
    auto* again = w.world.engine.Instantiate(*w.library->FindTemplate("free_gem"), nullptr,
                                             [](engine::Object& o) { o.SetActive(true); });
    EXPECT_FALSE(again->Find("Window/GiftButton")->activeSelf());
}
