// Item upgrades on the real templates over the foundation's save: what a level costs and when it
// arrives, the lobby's announcement of deliveries that came while away, and the panels that explain a
// locked feature and introduce newly opened items.
#include "../foundation/support.h"
#include "../monetization/support.h"
#include "../simulation/templates.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/text/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/state_machine.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "monetization/store/register.h"
#include "screen_types.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/feature_panels/feature_panels.h"
#include "screens/lobby/register.h"
#include "screens/lobby/upgrade_complete/upgrade_complete_panel.h"
#include "screens/lobby/upgrades/upgrade_panel_state.h"
#include "screens/lobby/upgrades/upgrade_rules.h"
#include "screens/settings/register.h"
#include "screens/shop/register.h"

#include <map>
#include <set>

using namespace brellow;
using namespace brellow::test;

namespace {

// Ids shared by the save record, the upgrade rows and the preference keys; the key "1200" read
// further down is COFFEE_MACHINE written as text.
constexpr int COFFEE_MACHINE = 1200, COFFEE = 1100, OVEN = 1300;

// Paris with `done` levels passed, 500 coins and 40 gems, and the lobby's sub-screen machine on a
// canvas holding the upgrade screen and the lock panel from their templates.
struct UpgradeWorld : AnimatedScreenAssets, World {
    DataController* data = nullptr;
    engine::ui::StateMachine* machine = nullptr;
    // Null until Open() has run; Row() and Select() read it, so a test that reaches the screen by
    // another route must not use them before that.
    UpgradePanelState* screen = nullptr;
    // Filled, like machine, when the scene's builder runs, not by the constructor's own
    // statements.
    engine::Object* canvas = nullptr;

    // The engine's current localization points at this member, so the destructor has to clear that
    // pointer before the member goes.
    engine::Localization words;
    ScriptedAdProvider* provider = nullptr;

    // With the default of 3 passed levels the player stands at 1-4. The record is filled after
    // Boot() and before the scene loads, so the lobby and its panels are built over this progress.
    explicit UpgradeWorld(int done = 3) {
        std::vector<std::string> problems;
        EXPECT_TRUE(words.LoadFolder((SourceDir() / "assets" / "text").string(), problems));
        // A failure for each problem, without stopping, so one run lists them all.
        for (auto& p : problems)
            ADD_FAILURE() << p;
        engine::Localization::SetCurrent(&words);
        // Made before the hook below is set, because the hook calls Instance() without checking
        // it.
        auto* adsObject = engine.persistentScene().CreateRoot("AdsController");
        provider = adsObject->AddChild("Provider")->AddComponent<ScriptedAdProvider>();
        adsObject->AddComponent<AdsController>();
        Services().loadAdCounters = [] { AdsController::Instance()->LoadAdsData(); };
        // As the app connects the lobby's lock panel.
        brellow::Lobby().initLockFeature = [](FeatureType feature) {
            // Without a panel in the scene the request is dropped.
            if (auto* panel = engine::Engine::Get().FindObjectOfType<LockFeaturePanel>())
                panel->Init(feature);
        };
        data = &Boot();
        EXPECT_TRUE(library->Install(engine));
        auto& levels = *LevelDataController::Instance();
        // One entry for each hotel, counted from hotel 1, so this player has progress in the first
        // hotel only.
        data->gameData().levelsDoneByHotel = {done};
        data->gameData().coin = 500;
        data->gameData().gem = 40;
        // The level to play next, not the last one passed: 3 passed gives level 4. Its hotel also
        // decides whose items the upgrade screen lists.
        levels.currentLevel = levels.GetLevelData(1, done + 1);
        engine.RegisterScene("Hotel_1", [this](engine::Scene& scene) {
            canvas = scene.CreateRoot("Canvas");
            canvas->AddComponent<engine::ui::Canvas>();
            auto* lobbyObject = canvas->AddChild("LobbyState");
            // Kept inactive until the states are in place and the machine is assigned, so that the
            // lobby starts complete.
            lobbyObject->SetActive(false);
            auto* menu = lobbyObject->AddChild("SubCanvasMenu");
            machine = menu->AddComponent<engine::ui::StateMachine>();
            // First among the states, since a test goes back to it with EnterState(0) instead of
            // by name.
            menu->AddChild("EmptyState");
            // A bare object is enough here: tests only check that the machine has come back to a
            // state of this name.
            menu->AddChild("PlayPanelState");
            engine.Instantiate(*library->FindTemplate("upgrade_panel"), menu)->SetActive(false);
            engine.Instantiate(*library->FindTemplate("lock_feature"), menu)->SetActive(false);
            auto* lobby = lobbyObject->AddComponent<LobbyState>();
            lobby->subStateMachine = machine;
            lobbyObject->SetActive(true);
        });
        engine.LoadScene("Hotel_1");
        engine.SetActiveScene(engine.FindScene("Hotel_1"));
        Frames(0.1);
    }
    // Runs while the members still exist. The lobby hooks are global, so they are reset here to
    // keep this world's connections out of the next test.
    ~UpgradeWorld() {
        engine::Localization::SetCurrent(nullptr);
        ResetLobbyServices();
    }
    // Inside this struct the name hides the namespace's function, which is why the constructor
    // writes brellow::Lobby() for the hooks.
    LobbyState& Lobby() { return *canvas->Find("LobbyState")->GetComponent<LobbyState>(); }
    // Goes through the lobby's own button, then waits for the screen to settle. Reopening shows
    // the same component again, so a reference kept from an earlier call still works.
    UpgradePanelState& Open() {
        Lobby().OnClickUpgrade();
        screen = machine->CurrentState()->GetComponent<UpgradePanelState>();
        Frames(0.3);
        return *screen;
    }
    // Finds a row by item id. An unknown id fails the test but still returns the first row, so
    // that the caller has a valid reference; the list must therefore not be empty.
    UpgradeElement& Row(int id) {
        for (auto& r : screen->elements)
            if (r.Get()->id == id)
                return *r.Get();
        ADD_FAILURE() << "no row for " << id;
        return *screen->elements.front().Get();
    }
    // The click handler takes the row's elementID, not the item id, so the row is looked up first.
    // Selecting also redraws the details, which tests need after changing the record or the ad
    // provider behind the screen's back.
    void Select(int id) {
        screen->OnClickElement(Row(id).elementID);
        Frames(0.1);
    }
    // Asks for activity in the whole hierarchy, so an object inside a hidden group counts as
    // hidden.
    bool Shown(const engine::Ref<engine::Object>& o) const { return o.Get()->activeInHierarchy(); }
    // A reference into the live record: writing through it skips prices and delivery times. The id
    // must be one the record holds.
    ItemState& Item(int id) { return *data->gameData().GetItem(id); }
    // 1 from the purchase until the level is handed over or the delivery is announced, then 0.
    int Flag(int id) { return prefs.GetInt(DeliveryFlagKey(id)); }
    // Deliveries run on the calendar, not on frame time, so the clock jumps first and the frames
    // after it let the open screen notice.
    void Advance(double seconds) {
        engine.calendar().Advance(seconds);
        Frames(0.2);
    }
};

} // namespace

TEST(UpgradeRules, FinishingCostsAGemPerStartedTenMinutes) {
    // The time left is divided by 600 seconds and rounded up: 600 s is one gem, half a second more
    // is two, and 1799.5 s is still three. Even 0.4 s costs one.
    for (auto [left, gems] : {std::pair{600.0, 1}, {600.5, 2}, {29 * 60 + 59.5, 3}, {0.4, 1}, {7200.0, 12}})
        EXPECT_EQ(FinishGemPrice(left), gems) << left;
}

TEST(UpgradeRules, StatBarsMeasureAFallingStatAgainstItsFirstValue) {
    // {stats, level, max level, current share, next share, mirrored}
    struct Case {
        std::vector<float> stats;
        int level, maxLevel;
        float current, next;
        bool mirrored;
    };
    // A rising stat is measured against its last value: 2 of 4 gives 0.5, and the next level's 3
    // gives 0.75. A falling one is measured against its first, so 4 to 3.4 gives 1 and 0.85; the
    // shorter, future share then goes in current and mirrored is set. At the last level next is 0
    // and nothing is mirrored, as in 2.2 / 4 = 0.55.
    for (const Case& c :
         {Case{{2, 3, 3, 4}, 1, 4, 0.5f, 0.75f, false},      // slots rise to 4
          Case{{4, 3.4f, 2.8f, 2.2f}, 1, 4, 0.85f, 1, true}, // a work time falls from 4
          Case{{4, 3.4f, 2.8f, 2.2f}, 4, 4, 0.55f, 0, false}, Case{{2, 3, 3, 4}, 4, 4, 1, 0, false}}) {
        const StatBars bars = StatBarShares(c.stats, c.level, c.maxLevel);
        EXPECT_NEAR(bars.current, c.current, 1e-4);
        EXPECT_NEAR(bars.next, c.next, 1e-4);
        EXPECT_EQ(bars.mirrored, c.mirrored);
    }
    // One decimal where there is one, none for a whole number.
    EXPECT_EQ(FormatStat(3.4f), "3.4");
    EXPECT_EQ(FormatStat(4), "4");
}

TEST(UpgradeScreen, ABoughtLevelIsPaidOnceAndArrivesWhenItsTimeIsOver) {
    UpgradeWorld w;
    auto& screen = w.Open();
    w.Select(COFFEE_MACHINE);
    EXPECT_EQ(screen.coinText.Get()->text, "120");
    EXPECT_FALSE(w.Shown(screen.gemUpgradePanel)) << "a first step costs no gems";
    EXPECT_TRUE(w.Shown(screen.upgradeBtnPanel));
    // Pressed again before the buttons change, and again after: one purchase.
    screen.OnClickUpgrade();
    // The handler is called directly, so hiding the button would not stop it: the handler itself
    // must refuse an item already on its way. One purchase leaves 500 - 120 = 380 coins.
    screen.OnClickUpgrade();
    w.Frames(0.1);
    screen.OnClickUpgrade();
    EXPECT_EQ(w.data->Coin(), 380);
    EXPECT_EQ(w.data->Gem(), 40);
    EXPECT_EQ(w.Flag(COFFEE_MACHINE), 1);
    // timeStamp is 0 while nothing is on its way and holds a time during a delivery.
    EXPECT_GT(w.Item(COFFEE_MACHINE).timeStamp, 1);
    EXPECT_FALSE(w.Shown(screen.upgradeBtnPanel));
    EXPECT_TRUE(w.Shown(screen.upgradeBtnFinishPanel));
    EXPECT_TRUE(w.Shown(w.Row(COFFEE_MACHINE).truckIcon));
    // A tenth of a second of the five minutes has gone, so the countdown already reads four
    // minutes and some seconds.
    EXPECT_EQ(screen.waitTime.Get()->text.substr(0, 3), "04:");

    // Closed and opened again after the five minutes: the shown row hands the level over.
    screen.OnClickClose();
    // Closing takes a moment; the machine changes state only after it.
    w.Frames(0.4);
    EXPECT_EQ(w.machine->CurrentStateName(), "EmptyState");
    // One second past the five minutes, with the screen closed.
    w.Advance(301);
    EXPECT_EQ(w.Item(COFFEE_MACHINE).level, 1) << "only a shown row raises the level";
    w.Open();
    EXPECT_EQ(w.Item(COFFEE_MACHINE).level, 2);
    EXPECT_EQ(w.Item(COFFEE_MACHINE).timeStamp, 0);
    // Cleared with the hand-over, so the lobby does not announce a delivery the player has already
    // seen arrive.
    EXPECT_EQ(w.Flag(COFFEE_MACHINE), 0);
    EXPECT_EQ(w.prefs.GetInt("1200"), 1) << "the station's upgrade pop is armed";
    EXPECT_EQ(screen.currentElement.Get()->id, COFFEE_MACHINE) << "the arrived row is selected";
    // The price of the following step; the 380 coins left are untouched by the arrival.
    EXPECT_EQ(screen.coinText.Get()->text, "350");
    EXPECT_EQ(w.Row(COFFEE_MACHINE).elementIcon.Get()->sprite, "upgrades/coffee_machine_2");

    EXPECT_FALSE(w.Shown(screen.gemUpgradePanel));

    // A late step also costs gems: short of them, nothing is spent; with them, both are paid.
    w.Item(COFFEE_MACHINE).level = 3;
    w.data->SetCoin(1000);
    // One gem short of the 25 this step costs, with coins to spare, so only the gems can be the
    // reason for refusing.
    w.data->SetGem(24);
    w.Select(COFFEE_MACHINE);
    EXPECT_EQ(screen.coinText.Get()->text, "800");
    ASSERT_TRUE(w.Shown(screen.gemUpgradePanel));
    EXPECT_EQ(screen.gemText.Get()->text, "25");
    screen.OnClickUpgrade();
    w.Frames(0.1);
    EXPECT_EQ(w.data->Coin(), 1000);
    EXPECT_EQ(w.Item(COFFEE_MACHINE).timeStamp, 0);
    w.data->SetGem(40);
    screen.OnClickUpgrade();
    w.Frames(0.1);
    // Both prices are taken together: 1000 - 800 coins and 40 - 25 gems.
    EXPECT_EQ(w.data->Coin(), 200);
    EXPECT_EQ(w.data->Gem(), 15);
    EXPECT_GT(w.Item(COFFEE_MACHINE).timeStamp, 1);
}

TEST(UpgradeScreen, LosAngelesListsItsOwnItemsInTheOrderTheyOpen) {
    UpgradeWorld w;
    auto& levels = *LevelDataController::Instance();
    w.data->gameData().levelsDoneByHotel = {30, 4};
    // This, not the number of levels passed, is what makes the screen show the second hotel.
    levels.currentLevel = levels.GetLevelData(2, 5);
    ASSERT_NE(levels.currentLevel, nullptr);
    auto& screen = w.Open();
    const HotelData* la = HotelDataController::Instance()->GetHotelDataById(2);
    ASSERT_NE(la, nullptr);
    // Every item of the hotel by id, gathered from its four sources: the tip item, rooms,
    // ingredients and machines.
    std::map<int, const ItemData*> items{{la->tipData.id, &la->tipData}};
    for (const auto& r : la->rooms)
        items[r.id] = &r;
    for (const auto& i : la->ingredients)
        items[i.id] = &i;
    for (const auto& m : la->machines)
        items[m.id] = &m;

    EXPECT_EQ(screen.hotelTittle.Get()->text, la->hotelName);
    // Equal counts, together with the checks below that each row belongs to the hotel and none
    // repeats, prove that no item is left out.
    ASSERT_EQ(screen.elements.size(), items.size()) << "a row for every item of the hotel";
    int lastUnlock = 0;
    std::set<int> seen;
    for (auto& ref : screen.elements) {
        const UpgradeElement& row = *ref.Get();
        auto it = items.find(row.id);
        ASSERT_NE(it, items.end()) << row.id << " is not an item of Los Angeles";
        EXPECT_TRUE(seen.insert(row.id).second) << row.id << " listed twice";
        // Items that open after the same level may stand in any order among themselves.
        EXPECT_GE(it->second->unlock, lastUnlock) << row.id << " listed before an item that opens sooner";
        lastUnlock = it->second->unlock;
        EXPECT_EQ(row.elementSprites.size(), it->second->upgradePrices.size())
            << row.id << " needs a picture for each level";
    }
    // Back in Paris, the screen shows Paris's list again.
    screen.OnClickClose();
    w.Frames(0.4);
    // Changed while the screen is closed; the list is chosen anew when it opens.
    levels.currentLevel = levels.GetLevelData(1, 4);
    w.Open();
    // Row() reports a failure by itself when the list lacks the Paris item.
    EXPECT_EQ(w.Row(COFFEE_MACHINE).id, COFFEE_MACHINE);
}

TEST(UpgradeScreen, FinishingNowChargesForTheTimeLeftOnce) {
    UpgradeWorld w;
    auto& screen = w.Open();
    w.Select(OVEN);
    screen.OnClickUpgrade(); // 150 coins, 5 minutes
    w.Frames(0.1);
    // Just under five minutes are left, which is one started block of ten.
    EXPECT_EQ(screen.gemTextFinish.Get()->text, "Finish 1");
    screen.OnClickFinish();
    // The second press finds no delivery left to finish, so it must neither charge again nor raise
    // the level twice.
    screen.OnClickFinish();
    w.Frames(0.3);
    EXPECT_EQ(w.data->Gem(), 40 - 1);
    EXPECT_EQ(w.Item(OVEN).level, 2);
    EXPECT_TRUE(w.Shown(screen.upgradeBtnPanel));
    EXPECT_EQ(screen.durationText.Get()->text, "Delivery time 30:00");

    // Without the gems a delivery can't be finished, and nothing is spent.
    screen.OnClickUpgrade(); // 30 minutes: 3 gems to finish
    w.Frames(0.1);
    // One fewer than the three gems that almost 30 minutes cost.
    w.data->SetGem(2);
    screen.OnClickFinish();
    w.Frames(0.3);
    EXPECT_EQ(w.data->Gem(), 2);
    EXPECT_EQ(w.Item(OVEN).level, 2);
}

TEST(UpgradeScreen, AWatchedVideoTakesHalfAnHourOffTheDelivery) {
    UpgradeWorld w;
    auto& screen = w.Open();
    w.Select(OVEN);
    screen.OnClickUpgrade(); // 5 minutes
    w.Frames(0.1);
    EXPECT_FALSE(w.Shown(screen.watchAdButton)) << "no video is ready";
    w.provider->videoReady = true;
    // The button's visibility is decided when the details are drawn, so the row is selected again
    // once a video is ready.
    w.Select(OVEN);
    ASSERT_TRUE(w.Shown(screen.watchAdButton));
    screen.OnClickWatchAd();
    ASSERT_EQ(w.provider->videosShown, 1);
    EXPECT_EQ(w.Item(OVEN).level, 1) << "nothing until the video has been watched";
    // Plays the provider's part at the end of a video. Half an hour off a five-minute delivery
    // leaves no time, so the shown row hands the level over at once.
    w.provider->reward();
    w.Frames(0.2);
    EXPECT_EQ(w.Item(OVEN).level, 2);
    EXPECT_LT(w.Item(OVEN).timeStamp, 1);
}

TEST(UpgradeScreen, AtTheLastLevelOnlyTheDoneGroupShowsAndNothingIsSold) {
    UpgradeWorld w;
    w.Item(1500).level = 3; // the cake stand's last level
    // Set before the screen opens, so the rows are built from these levels.
    w.Item(OVEN).level = 5;
    auto& screen = w.Open();
    w.Select(OVEN);
    EXPECT_TRUE(w.Shown(screen.upgradeBtnDonePanel));
    EXPECT_FALSE(w.Shown(screen.upgradeBtnPanel));
    EXPECT_EQ(screen.currentItemImage.Get()->sprite, "upgrades/oven_5");
    // Called although its button is hidden: with no further level to sell, the coins must stay at
    // 500.
    screen.OnClickUpgrade();
    EXPECT_EQ(w.data->Coin(), 500);
    // A locked row can't be chosen: the cake stand opens at level 8 of Paris.
    EXPECT_FALSE(w.Row(1500).button.Get()->interactable);
    // The level of 3 written into the record does not open the item; the player's progress does,
    // and only three levels are passed.
    EXPECT_TRUE(w.Shown(w.Row(1500).mask));
}

TEST(UpgradeScreen, ClosingGoesBackToTheLevelStartPanelWhenThatOpenedIt) {
    UpgradeWorld w;
    w.machine->EnterState("PlayPanelState");
    w.Lobby().OpenUpgrades(true); // as the lobby's play button opens it for a recommended upgrade
    w.Frames(0.2);
    // Taken from the machine because this route does not go through Open() and leaves the screen
    // field unset.
    auto& screen = *w.machine->CurrentState()->GetComponent<UpgradePanelState>();
    screen.OnClickClose();
    // A second press while the screen is leaving must not send the machine elsewhere.
    screen.OnClickClose();
    w.Frames(0.4);
    EXPECT_EQ(w.machine->CurrentStateName(), "PlayPanelState");
    // The machine stands on PlayPanelState this time too, yet closing leads to EmptyState: the way
    // the screen was opened decides, not the state it was opened over.
    w.Open().OnClickClose();
    w.Frames(0.4);
    EXPECT_EQ(w.machine->CurrentStateName(), "EmptyState");
}

TEST(UpgradeCompletePanel, AnnouncesEachDeliveryOnceWithItsPictureAndRaisesNoLevel) {
    UpgradeWorld w;
    w.Item(COFFEE).level = 2;
    for (int id : {COFFEE_MACHINE, COFFEE, 999})
        w.prefs.SetInt(DeliveryFlagKey(id), 1);
    // The instance made from the template is only the source: Spawn() creates the popup that is
    // shown, and this one stays hidden on the canvas.
    auto* holder = w.engine.Instantiate(*w.library->FindTemplate("upgrade_complete"), w.canvas);
    auto& panel = *holder->GetComponent<UpgradeCompletePanel>();
    // No item has this id, which is logged as an error; it has to be allowed before Spawn() runs.
    engine::AllowError("999");
    auto* popup = panel.Spawn({COFFEE_MACHINE, COFFEE, 999});
    w.Frames(0.2);
    std::vector<UpgradeCompleteItem*> tiles;
    popup->itemList.Get()->GetComponentsInChildren<UpgradeCompleteItem>(tiles);
    ASSERT_EQ(tiles.size(), 3u);
    // The picture is that of the level still in the record, while the text names the level being
    // delivered: coffee at level 2 shows picture 2 and "Level 3".
    EXPECT_EQ(tiles[0]->itemImage.Get()->sprite, "upgrades/coffee_machine_1");
    EXPECT_EQ(tiles[1]->itemImage.Get()->sprite, "upgrades/coffee_2");
    EXPECT_EQ(tiles[1]->itemLevel.Get()->text, "Level 3");
    EXPECT_EQ(tiles[2]->itemImage.Get()->sprite, panel.defaultSprite);
    // Announcing clears the flag, so the next visit is silent, but the level waits for the upgrade
    // screen's row.
    EXPECT_EQ(w.Flag(COFFEE_MACHINE), 0);
    EXPECT_EQ(w.Flag(COFFEE), 0);
    EXPECT_EQ(w.Item(COFFEE_MACHINE).level, 1);
    popup->OnClickOk();
    popup->OnClickOk();
    w.Frames(0.4);
    std::vector<UpgradeCompletePanel*> left;
    // The second argument includes inactive objects; without it the hidden template would not be
    // counted.
    w.canvas->GetComponentsInChildren<UpgradeCompletePanel>(left, true);
    EXPECT_EQ(left.size(), 1u) << "only the hidden template stays";
}

TEST(FeaturePanels, TheLockPanelNamesTheFeatureAndTheLevelThatOpensIt) {
    // Twelve passed is one short of level 13, so even the earliest of the three features is still
    // locked.
    UpgradeWorld w(12);
    // {feature, title, description}
    for (auto [feature, title, text] :
         {std::tuple{FeatureType::Map, "Map", "Pass level 13 in hotel 1 to open this!"},
          std::tuple{FeatureType::Mission, "Daily Missions", "Pass level 23 in hotel 1 to open this!"},
          std::tuple{FeatureType::Market, "Market", "Pass level 26 in hotel 1 to open this!"}}) {
        if (feature == FeatureType::Map)
            w.Lobby().OnClickChangeWorld();
        else if (feature == FeatureType::Mission)
            w.Lobby().OnClickDailyMission();
        else
            w.Lobby().OnClickMarket();
        w.Frames(0.1);
        // Fatal, because the next line takes the lock panel from whatever state is current.
        ASSERT_EQ(w.machine->CurrentStateName(), "LockFeatureState");
        auto& panel = *w.machine->CurrentState()->GetComponent<LockFeaturePanel>();
        EXPECT_EQ(panel.title.Get()->text, title);
        EXPECT_EQ(panel.description.Get()->text, text);
        // Leaves the lock panel, so the next button has to open it again by itself.
        w.machine->EnterState(0);
    }
    w.Lobby().OnClickChangeWorld();
    auto& panel = *w.machine->CurrentState()->GetComponent<LockFeaturePanel>();
    panel.OnClickGo();
    // Pressed while the panel is already leaving: the first choice, Go, must win.
    panel.OnClickClose();
    w.Frames(0.4);
    EXPECT_EQ(w.machine->CurrentStateName(), "PlayPanelState");
}

TEST(FeaturePanels, ContinueFliesEachNewItemToItsButtonOnceAndThePanelGoes) {
    UpgradeWorld w;
    auto* holder = w.engine.Instantiate(*w.library->FindTemplate("unlock_feature"), w.canvas);
    auto& unlock = *holder->GetComponent<UnlockFeaturePanel>();
    EXPECT_TRUE(unlock.Upgradable(OVEN));
    EXPECT_FALSE(unlock.Upgradable(1140)) << "the dough is no upgrade row";
    auto* button = w.canvas->AddChild("UpgradeButton");
    // The place the new items fly to, which is why the button needs a rectangle.
    button->AddComponent<engine::ui::RectTransform>();
    auto* panel = unlock.Spawn({OVEN, 1400, 1110}, *button);
    int closed = 0;
    panel->onClose = [&closed] { ++closed; };
    w.Frames(0.5);
    // The layout is chosen by the number of items, three here, and the other layouts stay hidden.
    EXPECT_TRUE(panel->itemPositions.Get()->Child("Layout3")->activeSelf());
    EXPECT_FALSE(panel->itemPositions.Get()->Child("Layout1")->activeSelf());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(panel->itemSprites,
              (std::vector<std::string>{"upgrades/oven_1", "upgrades/pantry_1", "upgrades/croissant_1"}));
    EXPECT_EQ(panel->items[1].Get()->itemName.Get()->text, "Pantry");
    EXPECT_EQ(panel->unlockDescription.Get()->text, "") << "new items come with no description";
    panel->OnClickContinue();
    // A second press must not start another flight: three items fly, not six, and onClose runs
    // once.
    panel->OnClickContinue();
    w.Frames(0.1);
    auto flying = [&] {
        int n = 0;
        // Looks only at the canvas's direct children, so it depends on the flying copies being put
        // there under this name.
        for (auto& child : w.canvas->children())
            n += child->name == "Flying" ? 1 : 0;
        return n;
    };
    EXPECT_EQ(flying(), 3);
    // Long enough for the flights to end and the panel to remove itself.
    w.Frames(1.6);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(flying(), 0);
    std::vector<UnlockFeaturePanel*> left;
    w.canvas->GetComponentsInChildren<UnlockFeaturePanel>(left, true);
    EXPECT_EQ(left.size(), 1u) << "only the hidden template stays";

    // A booster: its picture, name and what it does.
    auto* boost = unlock.Spawn(BoostType::GoldEarn, *button);
    EXPECT_EQ(boost->items[0].Get()->itemName.Get()->text, "Coin x2");
    EXPECT_EQ(boost->itemSprites, (std::vector<std::string>{"icons/boost_3000000"}));
}

TEST(FeaturePanels, EveryGroupOfItemsThatOpenTogetherHasItsLayout) {
    UpgradeWorld w;
    auto* holder = w.engine.Instantiate(*w.library->FindTemplate("unlock_feature"), w.canvas);
    auto& unlock = *holder->GetComponent<UnlockFeaturePanel>();
    auto* button = w.canvas->AddChild("UpgradeButton");
    button->AddComponent<engine::ui::RectTransform>();
    // The items of a hotel that open after the same level come in one panel, such as the seven that
    // LA opens after its first.
    std::map<std::pair<int, int>, std::vector<int>> together;
    // Items without an upgrade row are left out, since they are not introduced by this panel.
    for (auto* item : HotelDataController::Instance()->GetAllItem())
        if (unlock.Upgradable(item->id))
            together[{item->hotelId, item->unlock}].push_back(item->id);
    // A missing group would be created empty by the lookup and stop the test here, so the loop
    // cannot pass for lack of data. The inner parentheses protect the comma in the key from the
    // macro.
    ASSERT_GE((together[{2, 1}].size()), 7u);
    for (auto& [when, ids] : together) {
        auto* panel = unlock.Spawn(ids, *button);
        EXPECT_EQ(panel->items.size(), ids.size())
            << "hotel " << when.first << ", after level " << when.second;
        // Removed without pressing continue, so nothing flies and the panels of earlier groups do
        // not pile up on the canvas.
        w.engine.Destroy(&panel->GetObject());
    }
}
