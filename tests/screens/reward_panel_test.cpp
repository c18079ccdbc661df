// The reward panel and the small popups, built from their real templates over the foundation's save
// and the ad controller, driven by taps through the real hit test: what a pack shows and grants, the
// doubling video, collecting once, and a reward that is pending from the moment it is given, however
// the panel ends.
#include "../monetization/support.h"
#include "../simulation/templates.h"
#include "engine/anim/animation_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/bus/message_manager.h"
#include "foundation/view/button_effect.h"
#include "monetization/store/register.h"
#include "monetization/vip/register.h"
#include "platform/links.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/popups.h"
#include "screens/common/register.h"
#include "screens/common/reward/pending_rewards.h"
#include "screens/common/reward/reward_box_element.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/shop/register.h"
#include "testscenes/popup_gallery.h"

using namespace brellow;
using namespace brellow::test;

namespace {

struct PanelAssets {
    engine::TypeRegistry types;
    std::unique_ptr<engine::SceneLibrary> library;
    PanelAssets() {
        engine::RegisterEngineComponents(types);
        RegisterCommonScreenComponents(types);
        RegisterStoreComponents(types);
        RegisterShopComponents(types);
        RegisterVipComponents(types);
        types.Add<ButtonEffect>();
        types.Add<ButtonClickAudio>();
        library = std::make_unique<engine::SceneLibrary>(types);
        // Only the shared panels, so that the test stands apart from the screens around them.
        for (const char* name : {"screens/reward_panel", "screens/message_popup", "screens/confirm_popup",
                                 "screens/rate_popup", "screens/simple_popup", "screens/vip_member",
                                 "screens/currency_bar", "screens/currency_canvas", "kit/popup_dim"}) {
            const std::string file = std::string("assets/templates/") + name + ".xml";
            std::ifstream in(SourceDir() / file);
            std::stringstream text;
            text << in.rdbuf();
            library->AddTemplate(file, text.str());
        }
        std::string error;
        EXPECT_TRUE(engine::AnimationLibrary::Current().LoadFolder(
            (SourceDir() / "assets/animations").string(), error))
            << error;
    }
};

// Counts the bus messages the panel sends.
struct BusCount : IMessageHandle {
    int dataChanges = 0, rewards = 0;
    void Handle(const Message& m) override {
        dataChanges += m.type == KivMessageType::OnDataChange;
        rewards += m.type == KivMessageType::OnReceiveReward;
    }
};

// The title scene's controllers, the ad controller with a scripted provider, a hotel scene, the panel
// templates, and a 1920 by 1080 screen to tap.
struct PanelWorld : PanelAssets, AdsWorld {
    std::unique_ptr<engine::ui::UiSystem> ui;
    BusCount bus;
    platform::RecordingLinks links;

    PanelWorld() {
        Boot();
        EXPECT_TRUE(library->Install(world.engine));
        auto& e = world.engine;
        e.RegisterScene("Hotel", [](engine::Scene&) {});
        e.RegisterScene("Other", [](engine::Scene&) {});
        Enter("Hotel");
        engine::ui::UiSystem::Resources r;
        r.sprite = [](const std::string&) -> const engine::Sprite* { return nullptr; };
        r.font = [](const std::string&) -> engine::Font* { return nullptr; };
        ui = std::make_unique<engine::ui::UiSystem>(e, r);
        ui->SetScreenSize({1920, 1080});
        for (auto kind : {KivMessageType::OnDataChange, KivMessageType::OnReceiveReward})
            MessageManager::Instance()->AddSubcriber(kind, &bus);
        ResetPopupServices();
        Popups().openUrl = [this](const std::string& url) { return links.OpenUrl(url); };
    }
    ~PanelWorld() {
        if (auto* m = MessageManager::Instance())
            for (auto kind : {KivMessageType::OnDataChange, KivMessageType::OnReceiveReward})
                m->RemoveSubcriber(kind, &bus);
        ResetPopupServices();
    }
    // Loads `scene` and makes it the active one; the scene it replaces is unloaded, as a change of
    // scene does.
    void Enter(const std::string& scene) {
        auto& e = world.engine;
        engine::Scene* before = e.activeScene();
        const std::string old = before && before != &e.persistentScene() ? before->name() : "";
        e.LoadScene(scene);
        e.SetActiveScene(e.FindScene(scene));
        if (!old.empty() && old != scene && old != "Boot")
            e.UnloadSceneAsync(old);
        e.Frame(0.02);
    }
    DataController& data() { return DataController::Required(); }
    RewardPanel& Template() {
        return *world.engine.templates().FindRoot(RewardPanel::TEMPLATE_ROOT)->GetComponent<RewardPanel>();
    }
    // The copies of the panel now in the hotel's scene.
    std::vector<RewardPanel*> Panels() {
        std::vector<RewardPanel*> out;
        if (auto* scene = world.engine.activeScene())
            for (auto& root : scene->roots())
                if (auto* p = root->GetComponent<RewardPanel>(); p && !root->destroyQueued())
                    out.push_back(p);
        return out;
    }
    RewardPanel& Spawned(Pack pack, bool canShowAds = false, std::function<void()> onClose = {},
                         bool shouldClaim = true) {
        Template().Spawn(std::move(pack), false, std::move(onClose), shouldClaim, canShowAds, "x2Lobby", 2);
        world.Frames(0.5, 0.02);
        EXPECT_EQ(Panels().size(), 1u);
        return *Panels().front();
    }
    engine::Object* Find(RewardPanel& p, const char* path) { return p.GetObject().Find(path); }
    bool Shown(engine::Object* o) { return o && o->activeInHierarchy(); }
    void Tap(engine::Object* o) {
        ASSERT_TRUE(Shown(o));
        ui->Layout();
        const glm::vec2 at = o->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
        for (auto kind : {engine::PointerEvent::Kind::Down, engine::PointerEvent::Kind::Up}) {
            engine::PointerEvent ev;
            ev.kind = kind;
            ev.position = at;
            world.engine.input().Push(ev);
            world.engine.Frame(0.02);
        }
    }
    std::string Amount(RewardPanel& p, int index) { return p.rewardElements[index]->rewardAmount->text; }
};

constexpr int kBoost1 = 1000000, kBoost3 = 3000000;

Pack GemsAndBoosts() {
    Pack p;
    p.id = "daily_mission";
    p.gem = 10;
    p.items = {kBoost1, kBoost3};
    p.amounts = {2, 0};
    return p;
}

} // namespace

// What a pack shows: the elements in the panel's order with their texts, and how they split in rows.
TEST(RewardRules, ElementsTextsAndRows) {
    Pack p;
    p.gem = 10;
    p.coin = 120;
    p.unlimitedHeartTime = 7200;
    p.items = {kBoost3, kBoost1};
    p.amounts = {1, 0};
    p.skin1 = true;
    const auto shown = RewardsToShow(p, 2);
    const std::vector<ShownReward> expected = {{0, 20}, {7, 240}, {6, 14400}, {3, 2}, {8, 1}};
    EXPECT_EQ(shown, expected) << "a boost of 0 gets no element";
    std::vector<std::string> texts;
    texts.reserve(shown.size());
    for (const auto& s : shown)
        texts.push_back(RewardAmountText(s));
    EXPECT_EQ(texts, (std::vector<std::string>{"x20", "x240", "240m", "x2", "Fremium Skin"}));
    EXPECT_EQ(RewardAmountText({RewardIndex::UnlimitedHeart, 90}), "1m");
    for (auto [n, first] : std::vector<std::pair<int, int>>{{1, 1}, {4, 4}, {5, 2}, {6, 3}, {7, 3}})
        EXPECT_EQ(FirstRowCount(n), first) << n << " elements";

    // A box preview lists amounts as they stand and boosts whatever their amount, as slots allow.
    Pack box;
    box.gem = 5;
    box.coin = 100;
    box.items = {kBoost1, kBoost3, 2000000};
    box.amounts = {0, 2, 1};
    const std::vector<ShownReward> preview = {{0, 5}, {7, 100}, {1, 0}, {3, 2}};
    EXPECT_EQ(RewardBoxSlots(box, 4), preview);
}

// A pack the panel can't fully use keeps what it can: an unknown item, an item without an amount and
// a negative amount are left out and named.
TEST(RewardRules, BadPacksKeepWhatIsValid) {
    Pack p;
    p.gem = -5;
    p.items = {kBoost1, 42, kBoost3, kBoost1};
    p.amounts = {2, 1, -1};
    const CheckedPack checked = CheckRewardPack(p);
    EXPECT_EQ(checked.pack.items, std::vector<int>{kBoost1});
    EXPECT_EQ(checked.pack.amounts, std::vector<int>{2});
    EXPECT_EQ(checked.pack.gem, 0);
    EXPECT_EQ(checked.problems.size(), 4u);
}

// Collect grants once however often it is pressed while the panel closes; the reward is pending from
// the moment the panel is asked for; the elements, the bus messages and the caller's callback follow.
TEST(RewardPanel, CollectGrantsOnceAndClosesAfterItsDisappear) {
    PanelWorld w;
    const int gems = w.data().Gem();
    const int boost1 = w.data().GetBoostQuantity(BoostType::MoveSpeed);
    int closed = 0;
    w.Template().Spawn(
        GemsAndBoosts(), false, [&] { ++closed; }, true, false, "x2Lobby", 2);
    EXPECT_EQ(PendingRewards::Count(), 1) << "pending before the panel appears";
    EXPECT_TRUE(w.Panels().empty()) << "the copy appears 100 ms later";
    w.world.Frames(0.5, 0.02);
    ASSERT_EQ(w.Panels().size(), 1u);
    RewardPanel& panel = *w.Panels().front();
    EXPECT_EQ(w.Amount(panel, RewardIndex::Gem), "x10");
    EXPECT_EQ(w.Amount(panel, 1), "x2");
    EXPECT_FALSE(w.Shown(&panel.rewardElements[3]->GetObject())) << "a boost of 0 is not shown";
    EXPECT_FALSE(w.Shown(panel.watchAdRewardBtn.Get())) << "no video is ready";
    EXPECT_EQ(panel.claimBtn->GetComponent<engine::ui::RectTransform>()->anchoredPosition.x, 0);

    engine::Object* collect = w.Find(panel, "Views/RewardView/Window/CollectButton");
    w.Tap(collect);
    panel.OnClickReceiveReward();
    w.Tap(collect);
    EXPECT_EQ(w.data().Gem(), gems + 10);
    EXPECT_EQ(w.data().GetBoostQuantity(BoostType::MoveSpeed), boost1 + 2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(w.bus.dataChanges, 1);
    EXPECT_EQ(w.bus.rewards, 1);
    EXPECT_EQ(PendingRewards::Count(), 0);
    w.world.Frames(0.3, 0.02);
    EXPECT_TRUE(w.Panels().empty()) << "gone 200 ms after collect";
    w.world.engine.ApplicationQuit();
    EXPECT_EQ(w.data().Gem(), gems + 10) << "quitting after collect grants nothing more";
}

// The doubling video: offered when a provider is ready and the placement may show; its reward doubles
// what the panel shows and, at collect, grants; without a ready provider the collect button is centred.
TEST(RewardPanel, VideoDoublesTheGrant) {
    PanelWorld w;
    w.provider->videoReady = true;
    const int gems = w.data().Gem();
    RewardPanel& panel = w.Spawned(GemsAndBoosts(), true);
    EXPECT_EQ(w.Events("ads_show", "x2Lobby"), 1);
    ASSERT_TRUE(w.Shown(panel.watchAdRewardBtn.Get()));
    w.Tap(panel.watchAdRewardBtn.Get());
    EXPECT_FALSE(w.Shown(panel.watchAdRewardBtn.Get()));
    ASSERT_EQ(w.provider->videosShown, 1);
    w.provider->reward();
    w.provider->closed();
    w.world.Frames(0.1, 0.02);
    EXPECT_EQ(w.Events("ads_reward", "x2Lobby"), 1);
    EXPECT_EQ(w.Amount(panel, RewardIndex::Gem), "x20");
    EXPECT_EQ(w.ads().adsDataCollection.GetAdsDataByName("x2Lobby")->adsCount, 1) << "the video is counted";
    w.analytics.Clear();
    w.Tap(panel.claimBtn.Get());
    EXPECT_EQ(w.data().Gem(), gems + 20);
    int earns = 0;
    for (auto& e : w.analytics.events())
        if (e.name == platform::analytics::kEarnVirtualCurrency) {
            ++earns;
            EXPECT_EQ(e.Text(std::string(platform::analytics::kValue)), "20");
            EXPECT_EQ(e.Text(std::string(platform::analytics::kItemName)), "daily_mission");
        }
    EXPECT_EQ(earns, 1);
}

// However the panel ends before it is collected, the reward reaches the player exactly once: a panel
// destroyed by a change of scene, one whose scene changed while it waited to appear, and one still
// waiting when the app quits.
TEST(RewardPanel, PendingRewardSurvivesSceneChangesAndQuit) {
    struct Case {
        const char* how;
        std::function<void(PanelWorld&)> end;
    };
    const std::vector<Case> cases = {
        {"destroyed by a scene change",
         [](PanelWorld& w) {
             w.world.Frames(0.5, 0.02);
             ASSERT_EQ(w.Panels().size(), 1u);
             w.Enter("Other");
             w.world.Frames(0.1, 0.02);
         }},
        {"the scene changed before it appeared",
         [](PanelWorld& w) {
             w.Enter("Other");
             w.world.Frames(0.5, 0.02);
             EXPECT_TRUE(w.Panels().empty());
         }},
        {"the app quit before it appeared", [](PanelWorld& w) { w.world.engine.ApplicationQuit(); }},
        {"the app quit while it showed",
         [](PanelWorld& w) {
             w.world.Frames(0.5, 0.02);
             w.world.engine.ApplicationQuit();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PanelWorld w;
        const int gems = w.data().Gem();
        w.Template().Spawn(GemsAndBoosts(), false, {}, true, false, "x2Lobby", 2);
        c.end(w);
        EXPECT_EQ(w.data().Gem(), gems + 10);
        EXPECT_EQ(PendingRewards::Count(), 0);
        w.world.engine.ApplicationQuit();
        w.Enter("Hotel");
        w.world.Frames(0.3, 0.02);
        EXPECT_EQ(w.data().Gem(), gems + 10) << "granted once";
    }
}

// Packs with nothing to show, unknown items or unequal lists open, grant what is valid, and log the
// rest; a display-only panel changes no balance but still tells the game.
TEST(RewardPanel, BadEmptyAndDisplayOnlyPacks) {
    PanelWorld w;
    const int gems = w.data().Gem();
    const int boost1 = w.data().GetBoostQuantity(BoostType::MoveSpeed);
    Pack bad;
    bad.id = "broken";
    bad.gem = 3;
    bad.items = {kBoost1, 77, kBoost3};
    bad.amounts = {1, 5};
    LogCapture log;
    engine::AllowError("the reward pack \"broken\"");
    RewardPanel& panel = w.Spawned(bad);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "broken"), 2);
    w.Tap(panel.claimBtn.Get());
    EXPECT_EQ(w.data().Gem(), gems + 3);
    EXPECT_EQ(w.data().GetBoostQuantity(BoostType::MoveSpeed), boost1 + 1);
    w.world.Frames(0.3, 0.02);

    int closed = 0;
    RewardPanel& empty = w.Spawned(Pack{}, false, [&] { ++closed; });
    EXPECT_TRUE(w.Shown(empty.emptyNote.Get()));
    EXPECT_FALSE(w.Shown(empty.rewardContainers[0].Get()));
    w.Tap(empty.claimBtn.Get());
    EXPECT_EQ(closed, 1);
    w.world.Frames(0.3, 0.02);

    Pack shopPack;
    shopPack.gem = 500;
    RewardPanel& shown = w.Spawned(shopPack, false, {}, false);
    const int before = w.bus.rewards;
    w.Tap(shown.claimBtn.Get());
    EXPECT_EQ(w.data().Gem(), gems + 3) << "display only";
    EXPECT_EQ(w.bus.rewards, before + 1);
}

// Two rows once five kinds are shown, and the gift box first when asked for, in real time while the
// game is paused.
TEST(RewardPanel, RowsAndGiftBoxAtTimeScaleZero) {
    PanelWorld w;
    w.world.engine.time().timeScale = 0;
    Pack p = PopupShowcase::SamplePack(1);
    w.Template().Spawn(p, true, {}, true, false, "default", 2);
    w.world.Frames(0.5, 0.02);
    ASSERT_EQ(w.Panels().size(), 1u);
    RewardPanel& panel = *w.Panels().front();
    EXPECT_EQ(panel.views->CurrentIndex(), 0) << "the box first";
    w.world.Frames(3.2, 0.02);
    EXPECT_EQ(panel.views->CurrentIndex(), 1);
    EXPECT_EQ(panel.rewardContainers[0]->children().size(), 6u) << "two shown, the others hidden";
    int row1 = 0;
    for (auto& child : panel.rewardContainers[1]->children())
        row1 += child->activeSelf();
    EXPECT_EQ(row1, 3);
    EXPECT_FALSE(
        panel.rewardElements[6]->GetObject().children()[RewardElement::PLUS_SIGN_CHILD]->activeSelf())
        << "the first of the second row has no plus sign";
}

// The popups: a message goes at a tap after 0.4 s or by itself after 1.25 s; a notice ignores its
// button for a second; confirm runs its caller's step once, cancel never; rate writes its preference
// and opens the store, feedback opens a mail and writes nothing.
TEST(Popups, MessageSimpleConfirmAndRate) {
    PanelWorld w;
    auto& e = w.world.engine;
    auto copy = [&](const char* root) {
        return e.Instantiate(*e.templates().FindRoot(root), nullptr,
                             [](engine::Object& o) { o.SetActive(true); });
    };
    auto tapAnywhere = [&] {
        engine::PointerEvent ev;
        ev.kind = engine::PointerEvent::Kind::Down;
        ev.position = {100, 100};
        e.input().Push(ev);
        e.Frame(0.02);
        ev.kind = engine::PointerEvent::Kind::Up;
        e.input().Push(ev);
        e.Frame(0.02);
    };
    auto* messageTemplate = e.templates().FindRoot("MessagePopup")->GetComponent<MessagePopup>();
    auto messages = [&] {
        int n = 0;
        for (auto& root : e.activeScene()->roots())
            n += root->GetComponent<MessagePopup>() && !root->destroyQueued();
        return n;
    };
    messageTemplate->Spawn({0, 0, 0}, "Serve 5 guests");
    w.world.Frames(0.3, 0.02);
    tapAnywhere();
    EXPECT_EQ(messages(), 1) << "a tap within 0.4 s";
    w.world.Frames(0.2, 0.02);
    tapAnywhere();
    e.Frame(0.02);
    EXPECT_EQ(messages(), 0);
    messageTemplate->Spawn({0, 0, 0}, "Serve 5 guests");
    w.world.Frames(1.2, 0.02);
    EXPECT_EQ(messages(), 1);
    w.world.Frames(0.1, 0.02);
    EXPECT_EQ(messages(), 0) << "gone after 1.25 s";

    engine::Object* simple = copy("SimplePopup");
    w.world.Frames(0.3, 0.02);
    EXPECT_EQ(simple->Find("Window/Description")->GetComponent<engine::ui::Label>()->text,
              simple->GetComponent<SimplePanel>()->descriptionText);
    engine::Ref<engine::Object> simpleRef(simple);
    w.Tap(simple->Find("Window/OkButton"));
    w.world.Frames(0.3, 0.02);
    EXPECT_TRUE(simpleRef) << "the button waits a second";
    w.world.Frames(1.0, 0.02);
    w.Tap(simple->Find("Window/OkButton"));
    w.world.Frames(0.3, 0.02);
    EXPECT_FALSE(simpleRef);

    int confirmed = 0;
    for (const char* button : {"Window/CancelButton", "Window/ConfirmButton"}) {
        engine::Object* confirm = copy("ConfirmPopup");
        confirm->GetComponent<ConfirmPanelController>()->onConfirm.AddListener([&] { ++confirmed; });
        w.world.Frames(0.4, 0.02);
        w.Tap(confirm->Find(button));
        confirm->GetComponent<ConfirmPanelController>()->OnClickConfirm();
        w.world.Frames(0.3, 0.02);
    }
    EXPECT_EQ(confirmed, 1);

    Popups().appVersion = "9.8.7";
    engine::Object* rate = copy("RatePopup");
    w.world.Frames(0.4, 0.02);
    w.Tap(rate->Find("Window/ContactButton"));
    EXPECT_FALSE(w.world.prefs.HasKey(RatePanel::RATE_US));
    w.world.Frames(0.3, 0.02);
    rate = copy("RatePopup");
    w.world.Frames(0.4, 0.02);
    w.Tap(rate->Find("Window/RateButton"));
    EXPECT_EQ(w.world.prefs.GetInt(RatePanel::RATE_US), 1);
    ASSERT_EQ(w.links.opened().size(), 2u);
    EXPECT_EQ(w.links.opened()[0].rfind("mailto:", 0), 0u);
    EXPECT_NE(w.links.opened()[0].find("test-device"), std::string::npos);
    EXPECT_NE(w.links.opened()[0].find("_9.8.7&body="), std::string::npos)
        << "the mail names this build's version: " << w.links.opened()[0];
    EXPECT_EQ(w.links.opened()[1], StorePageUrl());

    // One that goes before it is closed (its scene left under it) gives the top bar back all the same.
    e.Instantiate(*e.templates().FindRoot("CurrencyCanvas"), nullptr,
                  [](engine::Object& o) { o.SetActive(true); });
    w.world.Frames(0.1, 0.02);
    auto* bar = CurrencyState::Instance();
    ASSERT_NE(bar, nullptr);
    const auto before = bar->stateQueue();
    for (const char* root : {"RatePopup", "SimplePopup"}) {
        SCOPED_TRACE(root);
        engine::Object* popup = copy(root);
        w.world.Frames(0.4, 0.02);
        EXPECT_EQ(bar->stateQueue().size(), before.size() + 1);
        e.Destroy(popup);
        w.world.Frames(0.1, 0.02);
        EXPECT_EQ(bar->stateQueue(), before);
    }
}
