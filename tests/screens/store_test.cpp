// Buying packs: the gem shop's buttons through the desktop store and its sheet, the purchase overlay,
// purchases delivered at start and after a kill, and the no-coin popup. The store keeps its paid
// transactions in the player's folder, so a new world on the same folder is the game started again.
#include "../foundation/support.h"
#include "../monetization/support.h"
#include "../simulation/templates.h"
#include "engine/anim/animation_library.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/state_machine.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/save/save_file.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "monetization/store/iap_silent_processer.h"
#include "monetization/store/iap_transaction_status.h"
#include "monetization/store/kiv_iap_button.h"
#include "monetization/store/purchase_grant.h"
#include "monetization/store/register.h"
#include "monetization/store/store_services.h"
#include "monetization/store/store_sheet.h"
#include "platform/files.h"
#include "screen_types.h"
#include "screens/common/popups/no_coin_panel.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/register.h"
#include "screens/shop/register.h"
#include "screens/shop/shop_panel_state.h"

#include <fstream>

using namespace brellow;
using namespace brellow::test;
using Answer = platform::DesktopStore::Answer;
using Mode = platform::DesktopStore::Mode;

namespace {

const std::string GEMS1 = "com.lumetra.brellow.restaurant.gems1"; // 80 gems, 0.99
const std::string GEMS3 = "com.lumetra.brellow.restaurant.gems3"; // 500 gems, 4.99
const std::string VIP = "com.lumetra.brellow.restaurant.vip";
constexpr const char* PENDING = "store_pending.txt";

// The file as the game reads it, a save still on its way to the disk included; empty when missing.
std::string ReadText(const std::filesystem::path& p) {
    auto read = platform::ReadFile(p);
    return read ? *read : std::string();
}

using StoreAssets = AnimatedScreenAssets;

// The game over a player's folder: the store selling the catalogue as the app sets it up, the
// collector of the start-up scene, the store's canvas, and a lobby whose overlay machine holds the gem
// shop. `shopAt` > 0 builds the lobby that many seconds after the record loads; 0 builds none.
struct StoreWorld : StoreAssets, AdsWorld {
    std::unique_ptr<platform::DesktopStore> store;
    DataController* data = nullptr;
    engine::ui::StateMachine* overlayMachine = nullptr;

    explicit StoreWorld(const std::filesystem::path& folder = {}, Mode mode = Mode::Sheet,
                        bool collector = true)
        : AdsWorld(folder, false) {
        std::vector<platform::DesktopStore::Offer> offers;
        std::vector<std::string> ids;
        for (auto& p : IAPPackController::ReadCatalogue().packs) {
            offers.push_back({p.id, p.name, "", "$" + std::to_string(p.price).substr(0, 4)});
            ids.push_back(p.id);
        }
        store = std::make_unique<platform::DesktopStore>(
            offers, world.folder / PENDING,
            [](std::function<void()> f) { engine::Engine::Get().Post(std::move(f)); }, mode);
        ResetStoreServices();
        StoreLinks().store = store.get();
        StoreLinks().answerSheet = [s = store.get()](int a) { s->AnswerSheet(static_cast<Answer>(a)); };
        store->showSheet = [](const platform::StoreProduct& p) { StoreSheet::Instance()->Show(p); };
        Services().releaseEarlyPurchases = [] {
            if (auto* c = IAPSilentProcesser::Instance())
                c->canProcessIAP = true;
        };
        EXPECT_TRUE(library->Install(world.engine));
        auto& persistent = world.engine.persistentScene();
        if (collector)
            persistent.CreateRoot("PurchaseCollector")->AddComponent<IAPSilentProcesser>();
        store->Initialize(ids);
        data = &Boot();
        world.engine.Instantiate(*library->FindTemplate("store_canvas"));
    }
    ~StoreWorld() {
        world.engine.Frame(0); // buttons unregister as their objects go
        ResetStoreServices();
    }

    // The lobby's overlay machine with the gem shop in it, opened.
    ShopPanelState& OpenShop() {
        auto* canvas = world.engine.activeScene()->CreateRoot("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        auto* holder = canvas->AddChild("Sub2Canvas");
        holder->SetActive(false);
        overlayMachine = holder->AddComponent<engine::ui::StateMachine>();
        holder->AddChild("EmptyState");
        world.engine.Instantiate(*library->FindTemplate("gem_shop"), holder);
        holder->SetActive(true);
        overlayMachine->EnterState("ShopPanel");
        world.Frames(0.5);
        return *overlayMachine->CurrentState()->GetComponent<ShopPanelState>();
    }
    KivIAPButton& Button(const std::string& card) {
        auto* o = overlayMachine->CurrentState()->Find("Panel/FirstPage/" + card + "/BuyButton");
        return *o->GetComponent<KivIAPButton>();
    }
    IAPTransactionStatus& overlay() { return *IAPTransactionStatus::Instance(); }
    std::string Headline() { return overlay().transactionStatus.Get()->text; }
    std::string Detail() { return overlay().buyStatus.Get()->text; }
    std::string Pending() { return ReadText(world.folder / PENDING); }
    GameData Saved() {
        GameData d;
        std::string problem;
        EXPECT_TRUE(DecodeSaveFile(ReadText(world.savePath), data->KEY, d, problem)) << problem;
        return d;
    }
    void Tap() {
        world.engine.input().Push(engine::PointerEvent{engine::PointerEvent::Kind::Down, 0, {1, 1}});
        world.engine.Frame(1.0 / 30);
        world.engine.input().Push(engine::PointerEvent{engine::PointerEvent::Kind::Up, 0, {1, 1}});
        world.engine.Frame(1.0 / 30);
    }
};

} // namespace

// Each answer of the sheet, from the shop's first pack: only a bought pack is credited (with its
// record: the bought list, the money, the day, one "IAP" gem earn) and confirmed; a refusal shows
// "Failed" with the store's reason and the double-tap hint, and changes nothing.
TEST(Purchase, EachAnswerOfTheSheet) {
    struct Case {
        Answer answer;
        bool bought;
        std::string detail;
    } cases[] = {
        {Answer::Buy, true, ""},
        {Answer::Cancel, false, "UserCancelled"},
        {Answer::Decline, false, "PaymentDeclined"},
        {Answer::Fail, false, "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        StoreWorld w;
        if (!c.bought)
            engine::AllowError("Failed"); // the overlay's warning names the product and the reason
        w.OpenShop();
        const int gems = w.data->Gem();
        w.Button("Gems1").PurchaseProduct();
        w.world.Frames(0.2);
        EXPECT_TRUE(w.overlay().IsOpen());
        EXPECT_EQ(w.Headline(), "Processing");
        ASSERT_TRUE(StoreSheet::Instance()->panel.Get()->activeSelf());
        EXPECT_EQ(StoreSheet::Instance()->price.Get()->text.substr(0, 1), "$");
        w.store->AnswerSheet(c.answer);
        w.world.Frames(0.2);
        auto& prefs = w.world.prefs;
        if (c.bought) {
            EXPECT_FALSE(w.overlay().IsOpen());
            EXPECT_EQ(w.data->Gem(), gems + 80);
            EXPECT_EQ(w.Saved().gem, gems + 80);
            EXPECT_EQ(w.Saved().packsHaveBuy, std::vector<std::string>{GEMS1});
            EXPECT_FLOAT_EQ(prefs.GetFloat(TOTAL_SPENDED), 0.99f);
            EXPECT_EQ(prefs.GetInt(GEMS1 + BOUGHT_DAY_SUFFIX, -1), Utils::DayOfYear());
            EXPECT_EQ(prefs.GetInt(GEMS1), 1);
            int earns = 0;
            for (auto& e : w.analytics.events())
                earns += e.name == platform::analytics::kEarnVirtualCurrency &&
                         e.Text("item_name") == "IAP" && e.Text("value") == "80";
            EXPECT_EQ(earns, 1);
            EXPECT_EQ(w.Pending(), "") << "granted, saved, then confirmed";
            EXPECT_TRUE(engine::Engine::Get().FindObject("RewardPanel")) << "shown, for display";
        } else {
            EXPECT_TRUE(w.overlay().IsOpen());
            EXPECT_EQ(w.Headline(), "Failed");
            EXPECT_EQ(w.Detail(), c.detail + IAPTransactionStatus::DOUBLE_TAP_HINT);
            EXPECT_EQ(w.data->Gem(), gems);
            EXPECT_TRUE(w.data->gameData().packsHaveBuy.empty());
            EXPECT_EQ(prefs.GetFloat(TOTAL_SPENDED), 0);
            EXPECT_EQ(w.Pending(), "");
        }
    }
}

// A failure closes on two taps less than 0.25 s apart, not on one; a purchase that is never answered
// keeps the overlay up and deaf to taps for 15 s, then closes on a double tap or after 45 s of game time.
TEST(Purchase, OverlayClosesOnADoubleTapOnceClosable) {
    StoreWorld w;
    engine::AllowError("Failed");
    w.OpenShop();
    w.Button("Gems1").PurchaseProduct();
    w.world.Frames(0.1);
    w.store->AnswerSheet(Answer::Cancel);
    w.world.Frames(0.5);
    w.Tap();
    w.world.Frames(0.5);
    EXPECT_TRUE(w.overlay().IsOpen()) << "one tap";
    w.Tap();
    w.world.Frames(0.1);
    w.Tap();
    EXPECT_FALSE(w.overlay().IsOpen()) << "two taps 0.13 s apart";

    w.Button("Gems1").PurchaseProduct();
    w.world.Frames(0.1);
    w.store->AnswerSheet(Answer::LeaveUnanswered);
    w.world.Frames(5);
    w.Tap();
    w.Tap();
    EXPECT_TRUE(w.overlay().IsOpen()) << "taps before 15 s do nothing";
    EXPECT_EQ(w.Headline(), "Processing");
    w.world.Frames(IAPTransactionStatus::CLOSABLE_AFTER - 5 + 0.2);
    w.world.Frames(IAPTransactionStatus::CLOSE_AFTER - 1);
    EXPECT_TRUE(w.overlay().IsOpen());
    w.world.Frames(1.5);
    EXPECT_FALSE(w.overlay().IsOpen()) << "45 s after it became closable";
    EXPECT_EQ(w.Pending(), "") << "nothing was paid";
}

// A purchase paid for while the game was killed before granting it (on disk, pending) is delivered at
// the next start, before the record has loaded: the collector grants it once the record loads, with
// the same record a button makes, and the store is told. A third start grants nothing more.
TEST(Purchase, KilledBetweenPaymentAndGrantIsGrantedOnceAtTheNextStart) {
    TempFolder folder;
    { std::ofstream(folder.path / PENDING) << "desk-killed\t" << GEMS3 << "\n"; }
    int gems = 0;
    {
        StoreWorld w(folder.path);
        w.world.Frames(1.5);
        gems = w.data->Gem();
        EXPECT_EQ(w.Saved().gem, gems);
        EXPECT_EQ(w.Saved().packsHaveBuy, std::vector<std::string>{GEMS3});
        EXPECT_EQ(w.Saved().grantedTransactions, std::vector<std::string>{"desk-killed"});
        EXPECT_FLOAT_EQ(w.world.prefs.GetFloat(TOTAL_SPENDED), 4.99f);
        EXPECT_EQ(w.Pending(), "");
        EXPECT_EQ(IAPSilentProcesser::Instance(), nullptr) << "the collector is done";
    }
    {
        StoreWorld w(folder.path);
        w.world.Frames(1.5);
        EXPECT_EQ(w.data->Gem(), gems);
    }
    // The new player's gems came with the record, the pack's on top of them.
    StoreWorld fresh;
    EXPECT_EQ(gems, fresh.data->Gem() + 500);
}

// Killed after the grant's save but before the store heard of it: the transaction comes again, the
// record already holds it, so it is only confirmed. The same transaction delivered twice in one run,
// to the collector or to a button, is granted once.
TEST(Purchase, ATransactionDeliveredTwiceIsGrantedOnce) {
    TempFolder folder;
    int before = 0;
    {
        StoreWorld w(folder.path);
        before = w.data->Gem();
        w.data->gameData().grantedTransactions = {"desk-granted"};
        w.data->gameData().gem = before + 500;
        ASSERT_TRUE(w.data->SaveData());
    }
    std::ofstream(folder.path / PENDING)
        << "desk-granted\t" << GEMS3 << "\ndesk-new\t" << GEMS1 << "\ndesk-new\t" << GEMS1 << "\n";
    {
        StoreWorld w(folder.path);
        w.world.Frames(1.5);
        EXPECT_EQ(w.data->Gem(), before + 500 + 80) << "the granted one again: nothing; the new one once";
        EXPECT_EQ(w.Pending(), "");
    }
    StoreWorld w(folder.path);
    w.OpenShop();
    auto& button = w.Button("Gems1");
    const int gems = w.data->Gem();
    auto& bought = w.data->gameData().packsHaveBuy;
    const auto boughtBefore = std::count(bought.begin(), bought.end(), GEMS1);
    const platform::StoreTransaction t{"desk-twice", GEMS1};
    button.OnStorePurchaseComplete(t, {GEMS1, "", "", ""});
    button.OnStorePurchaseComplete(t, {GEMS1, "", "", ""});
    EXPECT_EQ(w.data->Gem(), gems + 80);
    EXPECT_EQ(std::count(bought.begin(), bought.end(), GEMS1), boughtBefore + 1);
}

// A button given its product at run time keeps only its template's calls: a slot changed each day
// would otherwise grant once more for each change.
TEST(Purchase, SetupIAPDropsListenersAddedInCode) {
    StoreWorld w({}, Mode::AlwaysBuy);
    w.OpenShop();
    auto& button = w.Button("Gems1");
    const size_t persistent = button.onPurchaseComplete.persistent.size();
    int heard = 0;
    button.onPurchaseComplete.AddListener([&](const std::string&) { ++heard; });
    button.onPurchaseFailed.AddListener([&](const std::string&, int) { ++heard; });
    button.SetupIAP(GEMS1);
    button.onPurchaseComplete.AddListener([&](const std::string&) { ++heard; });
    button.SetupIAP(GEMS1);
    button.onPurchaseComplete.Invoke(GEMS1);
    button.onPurchaseFailed.Invoke(GEMS1, 1);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(button.onPurchaseComplete.ListenerCount(), persistent);
}

// The grant reaches the file whole, with the transaction's id, in one write: while the listeners grant,
// the file still holds the record as it was before the purchase.
TEST(Purchase, TheGrantIsOneWrite) {
    StoreWorld w({}, Mode::AlwaysBuy);
    w.OpenShop();
    ASSERT_TRUE(w.data->SaveData());
    const int before = w.data->Gem();
    auto& button = w.Button("Gems1");
    int seen = -1;
    size_t bought = 99;
    button.onPurchaseComplete.AddListener([&](const std::string&) {
        seen = w.Saved().gem;
        bought = w.Saved().packsHaveBuy.size();
    });
    button.PurchaseProduct();
    w.world.Frames(0.3);
    EXPECT_EQ(seen, before) << "nothing of the grant is on disk before it is whole";
    EXPECT_EQ(bought, 0u);
    EXPECT_EQ(w.Saved().gem, before + 80);
    EXPECT_EQ(w.Saved().grantedTransactions.size(), 1u);
}

// When the grant's write fails the store is not told, and the transaction waits; delivered again it is
// found granted in the record, saved and confirmed.
TEST(Purchase, ConfirmedOnlyOnceGrantedAndSaved) {
    StoreWorld w({}, Mode::AlwaysBuy);
    w.OpenShop();
    engine::AllowError("can't be written");
    engine::AllowError("stays pending");
    const std::string good = w.data->dataPath;
    w.data->dataPath = (w.world.folder / "missing" / "data.dat").string();
    w.Button("Gems1").PurchaseProduct();
    w.world.Frames(0.3);
    EXPECT_NE(w.Pending(), "") << "not saved, so not confirmed";
    EXPECT_EQ(w.store->Pending().size(), 1u);

    w.data->dataPath = good;
    int writes = 0;
    w.store->RestoreTransactions([&](bool) { ++writes; });
    w.world.Frames(0.3);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(w.Pending(), "") << "delivered again, found granted in the record, saved, confirmed";
    EXPECT_EQ(w.Saved().grantedTransactions.size(), 1u);
    EXPECT_EQ(w.Saved().gem, w.data->Gem());
}

// A VIP product reported with no button active: the collector records it, so the player is a member
// (no interstitials, instant upgrades) with the VIP skin, and the pack's contents are credited.
TEST(Purchase, TheCollectorGivesAVipProductItsMembership) {
    TempFolder folder;
    std::ofstream(folder.path / PENDING) << "desk-vip\t" << VIP << "\n";
    StoreWorld w(folder.path);
    w.world.Frames(1.5);
    const GameData saved = w.Saved();
    EXPECT_TRUE(saved.haveUnlockInstantUpgrade);
    EXPECT_NE(std::find(saved.skins.begin(), saved.skins.end(), VIP_SKIN), saved.skins.end());
    EXPECT_EQ(saved.packsHaveBuy, std::vector<std::string>{VIP});
    EXPECT_EQ(saved.unlimitedHeartDuration, 604800);
    EXPECT_TRUE(w.ads().HasBoughtAnyPack());
    EXPECT_FLOAT_EQ(w.world.prefs.GetFloat(TOTAL_SPENDED), 9.99f);
}

// With neither a button nor the collector, a paid transaction stays on disk for the next start.
TEST(Purchase, NobodyToTakeItLeavesItPending) {
    TempFolder folder;
    std::ofstream(folder.path / PENDING) << "desk-later\t" << GEMS1 << "\n";
    StoreWorld w(folder.path, Mode::Sheet, false);
    w.world.Frames(1.5);
    EXPECT_EQ(w.Pending(), "desk-later\t" + GEMS1 + "\n");
}

// A damaged line in the pending file is kept aside with the file; the lines that read still count.
TEST(Purchase, ADamagedPendingFileLosesNothing) {
    TempFolder folder;
    std::ofstream(folder.path / PENDING) << "junk line\n\ndesk-ok\t" << GEMS1 << "\n";
    engine::AllowError("damaged");
    StoreWorld w(folder.path);
    w.world.Frames(1.5);
    EXPECT_EQ(w.Pending(), "");
    bool kept = false;
    for (auto& e : std::filesystem::directory_iterator(folder.path))
        kept |= e.path().filename().string().starts_with(std::string(PENDING) + ".damaged");
    EXPECT_TRUE(kept);
}

// The wheel's entries show once level 18 of the first hotel is passed; the shop opens on its first page
// again after the second was shown; back empties the overlay machine.
TEST(GemShop, PagesWheelAndBack) {
    EXPECT_FALSE(ShopPanelState::WheelEntriesShown(1, 18));
    EXPECT_TRUE(ShopPanelState::WheelEntriesShown(1, 19));
    EXPECT_TRUE(ShopPanelState::WheelEntriesShown(2, 1));
    StoreWorld w;
    auto& shop = w.OpenShop();
    EXPECT_TRUE(shop.itemMaster.Get()->activeSelf()) << "a new player's next level is 1-1";
    shop.OnClickMore();
    w.world.Frames(0.5);
    EXPECT_FALSE(shop.firstPanel.Get()->activeSelf());
    EXPECT_TRUE(shop.secondPanel.Get()->activeSelf());
    shop.OnClickBack();
    w.world.Frames(0.5);
    EXPECT_EQ(w.overlayMachine->CurrentIndex(), 0);
    w.overlayMachine->EnterState("ShopPanel");
    w.world.Frames(0.2);
    EXPECT_TRUE(shop.firstPanel.Get()->activeSelf());
    EXPECT_FALSE(shop.secondPanel.Get()->activeSelf());
}

TEST(NoCoinPanel, GemPrice) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {100, 1}, {101, 2}, {150, 2}, {250, 3}};
    for (auto [lack, gems] : cases)
        EXPECT_EQ(NoCoinGemPrice(lack), gems) << lack;
}

// Enough gems: every coin and the price plus the caller's part go, then the caller acts, once however
// often the button is pressed while the popup fades. Too few: nothing is spent, the no-gem callback
// runs and the gem shop opens.
TEST(NoCoinPanel, BuysTheMissingCoinsOrOpensTheShop) {
    struct Case {
        int lack, extra, gems;
        bool buys;
        int charged;
    } cases[] = {{150, 0, 2, true, 2}, {150, 0, 1, false, 0}, {250, 5, 8, true, 8}, {150, 0, 9, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lack * 100 + c.gems);
        StoreWorld w;
        w.OpenShop();
        w.overlayMachine->EnterState(0);
        w.data->SetCoin(40);
        w.data->SetGem(c.gems);
        auto* popup = w.world.engine.Instantiate(*w.library->FindTemplate("no_coin_panel"));
        auto& panel = *popup->GetComponent<NoCoinPanel>();
        int bought = 0, noGem = 0;
        panel.SetPopup([&] { ++bought; }, c.lack, "upgrade_cost", [&] { ++noGem; }, "Upgrade", c.extra);
        panel.SetPopup([&] { ++bought; }, c.lack, "upgrade_cost", [&] { ++noGem; }, "Upgrade", c.extra);
        EXPECT_EQ(panel.gemText.Get()->text, std::to_string(NoCoinGemPrice(c.lack)));
        EXPECT_EQ(panel.coinRealText.Get()->text, "40");
        panel.buttonAction.Get()->onClick.Invoke();
        w.world.Frames(0.1);
        if (popup->activeSelf())
            panel.buttonAction.Get()->onClick.Invoke();
        w.world.Frames(0.5);
        EXPECT_EQ(bought, c.buys ? 1 : 0);
        EXPECT_EQ(noGem, c.buys ? 0 : 1);
        EXPECT_EQ(w.data->Coin(), c.buys ? 0 : 40);
        EXPECT_EQ(w.data->Gem(), c.gems - c.charged);
        EXPECT_FALSE(popup->activeSelf());
        EXPECT_EQ(w.overlayMachine->CurrentIndex() != 0, !c.buys)
            << "the shop opens only when gems are short";
    }
}
