// The lobby: what the play button shows and starts, and the gates of the map, missions and market.
#include "../foundation/support.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/save_file.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/util/utils.h"
#include "platform/preferences.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/select_hotel_state.h"
#include "simulation/floor/sprite_level_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"

namespace brellow::test {
namespace {

// Two hotels of 5 and 10 levels, the lobby of `hotel` open, with its play button, its screens' machine and
// a level controller whose main machine goes from the lobby to the target screen.
struct LobbyFloor {
    // The order of these members matters: they are initialized as declared, so the world exists
    // before its Boot gives the data reference, and the level controller's instance is taken after
    // that boot.
    World world;
    DataController& data;
    LevelDataController& levels;
    LobbyState* lobby = nullptr;
    LobbyEffect* effect = nullptr;
    engine::ui::Label* number = nullptr;
    engine::ui::Button* play = nullptr;
    engine::ui::StateMachine* main = nullptr;
    engine::ui::StateMachine* screens = nullptr;

    // The level table and the record are filled before the scene loads, so the lobby's first entry
    // already works from them. The pointers stay null until the scene's callback has run Build.
    explicit LobbyFloor(int hotel, std::vector<int> done, int total = -1)
        : data(world.Boot()), levels(*LevelDataController::Instance()) {
        // Paris gets 5 levels and the second hotel 10, so a test can complete a hotel with small
        // counts.
        levels.maxLevels = {5, 10};
        data.gameData().levelsDoneByHotel = std::move(done);
        (void)total;
        const std::string name = "Hotel_" + std::to_string(hotel);
        // The callback keeps this object's address, so a LobbyFloor has to stay where it was
        // built. Every test here holds it as a local.
        world.engine.RegisterScene(name, [this](engine::Scene& scene) { Build(scene); });
        world.engine.LoadScene(name);
        world.engine.SetActiveScene(world.engine.FindScene(name));
        // A few frames pass so that the lobby's first entry is over before a test changes the
        // levels or the hearts.
        world.Frames(0.1);
    }
    // A destructor's body runs before the members go, so the services are reset while the world
    // they may refer to still stands.
    ~LobbyFloor() { ResetFloorServices(); }

    // Builds by hand the part of the hotel scene that these tests touch. The play and target
    // states are bare objects, because the tests ask only which state is current.
    void Build(engine::Scene& scene) {
        auto* controllers = scene.CreateRoot("Controllers");
        auto* game = controllers->AddComponent<GameController>();
        auto* machineObject = scene.CreateRoot("Screens");
        // The root stays inactive while components are added and wired. If it were active, the
        // machine and the lobby could start with their references still null.
        machineObject->SetActive(false);
        main = machineObject->AddComponent<engine::ui::StateMachine>();
        auto* lobbyObject = machineObject->AddChild("LobbyState");
        machineObject->AddChild("PlayState");
        machineObject->AddChild("TargetState");
        game->mainStateMachine = main;
        auto* button = lobbyObject->AddChild("PlayButton");
        button->AddComponent<engine::ui::Image>();
        play = button->AddComponent<engine::ui::Button>();
        number = button->AddChild("Number")->AddComponent<engine::ui::Label>();
        auto* sub = lobbyObject->AddChild("SubCanvasMenu");
        screens = sub->AddComponent<engine::ui::StateMachine>();
        // The order counts: the machine opens in its first child, which is why tests can expect
        // EmptyState without entering it. The other names are the states the lobby asks for on
        // play, on a closed gate and on an open map.
        for (const char* state : {"EmptyState", "PlayPanelState", "LockFeatureState", "SelectHotelState"})
            sub->AddChild(state);
        lobby = lobbyObject->AddComponent<LobbyState>();
        effect = lobbyObject->AddComponent<LobbyEffect>();
        lobby->playBtn = button->GetComponent<engine::ui::Image>();
        lobby->playButton = play;
        lobby->levelText = number;
        lobby->subStateMachine = screens;
        // This comes last, when every reference above is set, and it starts both machines and the
        // lobby together.
        machineObject->SetActive(true);
    }
};

// The open hotel alone decides. Each case checks the text and the button twice, first after the
// win's bump animation and then after a plain entry to the lobby, so the two paths can't drift
// apart.
TEST(LobbyPlayButton, OnlyTheOpenHotelBeingCompleteTurnsPlayOff) {
    // {open hotel, levels done in hotels 1 and 2, text after the bump, play on}
    struct Case {
        int hotel;
        std::vector<int> done;
        std::string text;
        bool on;
    };
    // With 5 levels in Paris, 3 passed show "4" even though hotel 2 is complete at 10 of 10. With
    // 5 passed, Paris shows "Coming Soon" although hotel 2 still has 7 levels left.
    for (const Case& c : {Case{1, {3, 10}, "4", true}, // the last hotel is done, Paris is not
                          Case{1, {4, 10}, "5", true}, // ... still one level left in Paris
                          Case{1, {5, 3}, "Coming Soon", false}, Case{2, {5, 10}, "Coming Soon", false}}) {
        SCOPED_TRACE(c.hotel);
        SCOPED_TRACE(c.text);
        LobbyFloor floor(c.hotel, c.done);
        // The win just counted: the popup chain has moved the current level on, then bumps the number.
        floor.levels.currentLevel = floor.levels.GetLatestLevelByHotel(c.hotel);
        // A text that no level produces, so the check during the hold can tell an untouched label
        // from one rewritten too early.
        floor.number->SetText("won");
        floor.effect->IncreaseLevel(*floor.number);
        // This stops in the middle of the hold: the growth is over and half of the hold is still
        // to come.
        floor.world.Frames(LobbyEffect::GROW + LobbyEffect::HOLD / 2);
        EXPECT_EQ(floor.number->text, "won") << "the number holds until it shrinks back";
        floor.world.Frames(0.8);
        EXPECT_EQ(floor.number->text, c.text);
        EXPECT_EQ(floor.play->interactable, c.on);
        // The entry shows the same, by the same rule.
        floor.levels.latestPassLevel = nullptr;
        // Leaving for another state and coming back makes the lobby run its entry again. The
        // passed level was cleared just before, so the entry has no win to show and writes the
        // number directly.
        floor.main->EnterState("PlayState");
        floor.main->EnterState("LobbyState");
        floor.world.Frames(0.1);
        EXPECT_EQ(floor.number->text, c.text);
        EXPECT_EQ(floor.play->interactable, c.on);
    }
}

// Three passed levels start the next one directly, four open the start panel, and a level that is
// already passed does neither. Each block builds its own floor, so no state carries over.
TEST(LobbyPlayButton, StartsTheLevelAtOnceUpToThreePassedLevels) {
    {
        LobbyFloor floor(1, {3, 0});
        floor.levels.currentLevel = floor.levels.GetLevelData(1, 4);
        ASSERT_NE(floor.levels.currentLevel, nullptr);
        floor.lobby->OnClickPlay();
        // The change to the target screen comes after a delay, so the test waits that long plus a
        // margin. The blocks below wait the same time, which would let a wrongly started level
        // show itself.
        floor.world.Frames(GameController::TARGET_DELAY + 0.2);
        EXPECT_EQ(floor.main->CurrentStateName(), "TargetState");
        EXPECT_EQ(floor.screens->CurrentStateName(), "EmptyState");
        // And back: the level controller's return shows the lobby again.
        GameController::Instance()->ShowLobbyState();
        EXPECT_EQ(floor.main->CurrentStateName(), "LobbyState");
    }
    {
        // Past three levels, the start panel opens (the upgrade it recommends already shown).
        LobbyFloor floor(1, {4, 0});
        floor.levels.currentLevel = floor.levels.GetLevelData(1, 5);
        // The recommendation is optional, and without one there is nothing to mark. The key stored
        // is the two parts of the pick added together, which has to match the key the lobby looks
        // up, or the panel would not open in the plain way checked here.
        if (auto pick = HotelDataController::Instance()->GetUpgradeProgress(1, 5))
            floor.data.gameData().tutorialsData.push_back(pick->first + pick->second);
        floor.lobby->OnClickPlay();
        floor.world.Frames(GameController::TARGET_DELAY + 0.2);
        EXPECT_EQ(floor.main->CurrentStateName(), "LobbyState");
        EXPECT_EQ(floor.screens->CurrentStateName(), "PlayPanelState");
    }
    {
        // A level already passed starts nothing.
        LobbyFloor floor(1, {5, 0});
        // Level 5 is the last of Paris and the record counts 5 as done, so the current level lies
        // behind the player's progress.
        floor.levels.currentLevel = floor.levels.GetLevelData(1, 5);
        floor.lobby->OnClickPlay();
        floor.world.Frames(GameController::TARGET_DELAY + 0.2);
        EXPECT_EQ(floor.main->CurrentStateName(), "LobbyState");
        EXPECT_EQ(floor.screens->CurrentStateName(), "EmptyState");
    }
}

// The gate adds up the levels of all hotels: 5 + 7 = 12 shows the locked notice and 5 + 8 = 13
// opens the map. Neither hotel reaches 13 alone, so a rule that read one hotel would fail the
// second case.
TEST(LobbyGates, MapOpensAtThirteenPassedLevels) {
    for (auto [done, state] : {std::pair{std::vector<int>{5, 7}, "LockFeatureState"},
                               std::pair{std::vector<int>{5, 8}, "SelectHotelState"}}) {
        LobbyFloor floor(1, done);
        floor.lobby->OnClickChangeWorld();
        // The map shows behind the fog, so the wait covers the lead and both halves of the fog,
        // plus a margin.
        floor.world.Frames(LobbyState::FOG_LEAD + 2 * LobbyState::FOG_HALF + 0.2);
        EXPECT_EQ(floor.screens->CurrentStateName(), state);
    }
    // Each gate is checked on both sides of its limit: missions open at 23, the market at 26 and
    // the side offers at 6.
    EXPECT_FALSE(LobbyGates::Missions(22));
    EXPECT_TRUE(LobbyGates::Missions(23));
    EXPECT_FALSE(LobbyGates::Market(25));
    EXPECT_TRUE(LobbyGates::Market(26));
    EXPECT_FALSE(LobbyGates::SideOffers(5));
    EXPECT_TRUE(LobbyGates::SideOffers(6));
}

// A win is shown in two steps: the entry displays the level just won, then the chain returns the
// heart, moves the current level on and bumps the number. A loss goes straight to the next level's
// number and leaves the hearts alone.
TEST(LobbyPopupChain, AWonLevelGivesItsHeartBackAndMovesPlayOn) {
    // {levels done, just won, hearts before, hearts after, number shown}
    struct Case {
        int done;
        int won; // 0: the lobby opens after a loss
        int hearts, heartsAfter;
        std::string number;
    };
    // With 2 hearts a win gives 3. With 5 the bar is full and stays at 5. After a loss the 2
    // hearts stay 2. The number ends at "5" each time because 4 levels are done.
    for (const Case& c : {Case{4, 4, 2, 3, "5"}, Case{4, 4, 5, 5, "5"}, Case{4, 0, 2, 2, "5"}}) {
        SCOPED_TRACE(c.won);
        SCOPED_TRACE(c.hearts);
        LobbyFloor floor(1, {c.done, 0});
        // The lobby is already open after construction, so the floor leaves it first. The later
        // return then counts as a new entry, which reads the win or loss set up in between.
        floor.main->EnterState("PlayState");
        auto& record = floor.data.gameData();
        record.heart = c.hearts;
        record.heartTimeStamp = 1000;
        // After a win the current level is still the one just won, 4, and the chain has to move it
        // to 5. After a loss it is already 5, the level the player failed.
        floor.levels.currentLevel = floor.levels.GetLevelData(1, c.won ? c.won : c.done + 1);
        floor.levels.latestPassLevel = c.won ? floor.levels.GetLevelData(1, c.won) : nullptr;
        floor.levels.totalCoinGain = c.won ? 60 : -9;
        floor.main->EnterState("LobbyState");
        if (c.won)
            EXPECT_EQ(floor.number->text, std::to_string(c.won)) << "the won level's number first";
        floor.world.Frames(1.5);
        EXPECT_EQ(record.heart, c.heartsAfter);
        EXPECT_EQ(record.heartTimeStamp, 1000) << "a heart given back restarts no clock";
        // The win is used up by the chain. If it stayed set, the next entry would treat the same
        // level as won again.
        EXPECT_EQ(floor.levels.latestPassLevel, nullptr);
        ASSERT_NE(floor.levels.currentLevel, nullptr);
        EXPECT_EQ(floor.levels.currentLevel->id, c.done + 1);
        EXPECT_EQ(floor.number->text, c.number);
    }
}

// An item is delivered when four things hold: it is in the tables, its delivery has a start time,
// the whole duration has passed and its announcement is recorded. The first item meets them all,
// and each of the others breaks one.
TEST(LobbyPopupChain, OnlyUpgradesAnnouncedAndDueAreDelivered) {
    World w;
    w.Boot();
    auto& record = DataController::Required().gameData();
    auto& hotels = *HotelDataController::Instance();
    const double now = 900000;
    auto* coffee = hotels.GetItemDataById(1200);
    ASSERT_NE(coffee, nullptr);
    // Despite its name this holds seconds: the table's duration in minutes times 60. Index 1
    // matches the level 1 that the item has in the record below.
    const double minutes = 60.0 * coffee->upgradeDuration[1];
    // Each entry is an id, a level and the time its delivery began. Here the start lies one second
    // more than the full duration back, so the item is just due.
    record.items = {{1200, 1, now - minutes - 1}, // due and announced
                    {1300, 1, now - 1},           // still on its way
                    {1400, 1, 0},                 // no delivery running
                    {9990, 1, now - 99999},       // not in the tables
                    {1500, 1, now - 99999}};      // due, but never announced
    // Item 1500 is left out on purpose, so the missing announcement is its only obstacle. Item
    // 9990 is included, so only its absence from the tables can rule it out.
    for (int id : {1200, 1300, 1400, 9990})
        w.prefs.SetInt(std::to_string(id) + "_noti_upgrade", 1);
    EXPECT_EQ(DeliveredUpgrades(record, hotels, w.prefs, now), std::vector<int>{1200});
}

// A map of six cards built as the template builds it, over the lobby of `floor`.
struct MapOf {
    SelectHotelState* map = nullptr;
    std::vector<SelectHotelElement*> cards;
    // The map goes into the scene named Hotel_1, so the floor passed in must have been opened on
    // hotel 1. Level limits that a test wants to change must be set before this runs, because the
    // cards read them as they wake.
    explicit MapOf(LobbyFloor& floor) {
        auto* scene = floor.world.engine.FindScene("Hotel_1");
        auto* root = scene->CreateRoot("Map");
        // Inactive until the end of the constructor, so the cards wake with their labels, panels
        // and buttons in place and the map with its full list.
        root->SetActive(false);
        map = root->AddComponent<SelectHotelState>();
        auto* content = root->AddChild("Cards");
        // No card is given a hotel number here. A card's place in the row is what ties it to its
        // hotel, so the order of creation has to follow the order of the hotels.
        for (int i = 0; i < 6; ++i) {
            auto* o = content->AddChild("Card" + std::to_string(i + 1));
            auto* card = o->AddComponent<SelectHotelElement>();
            auto label = [&](const char* name) {
                return o->AddChild(name)->AddComponent<engine::ui::Label>();
            };
            card->levelText = label("Levels");
            card->hotelText = label("Name");
            card->textTime = label("Time");
            card->textCoinBonus = label("Amount");
            card->textInfo = label("InfoText");
            card->lockImg = o->AddChild("Lock");
            card->completedPanel = o->AddChild("Completed");
            card->levelTextPanel = o->AddChild("LevelPanel");
            card->infoPanel = o->AddChild("Info");
            card->coinBonusBg = o->AddChild("Shine");
            card->selection = o->AddChild("Pin");
            auto* bonus = o->AddChild("Bonus");
            bonus->AddComponent<engine::ui::Image>();
            card->coinBonusBtn = bonus->AddComponent<engine::ui::Button>();
            card->banner = o->AddChild("Banner")->AddComponent<engine::ui::Image>();
            cards.push_back(card);
            map->elements.push_back(card);
        }
        root->SetActive(true);
    }
    // Hotels count from 1 and the list from 0. A hotel of 0 or less, or above 6, would index
    // outside the list.
    SelectHotelElement& Card(int hotel) { return *cards[static_cast<size_t>(hotel - 1)]; }
    // Switching the card off and on makes it set itself up again from the record, as it would when
    // the map is opened anew.
    void Rebuild(int hotel) {
        Card(hotel).GetObject().SetActive(false);
        Card(hotel).GetObject().SetActive(true);
    }
};

// The number after the slash changes with progress: 12 passed count towards the 30 that open the
// next hotel, and from 30 on they count towards the hotel's own 40. The completed panel waits for
// 40.
TEST(HotelMap, CardsCountTowardsTheNextHotelAndLockWhatIsNotOpen) {
    // {levels done in Paris, text, completed}: Paris needs 30 for the next hotel and has 40 levels.
    for (auto [done, text, completed] :
         {std::tuple{12, "12/30", false}, std::tuple{30, "30/40", false}, std::tuple{40, "40/40", true}}) {
        SCOPED_TRACE(done);
        LobbyFloor floor(1, {done, 0, 0, 0, 0});
        // The floor starts with two short hotels. The six full ones have to be in place before the
        // map is built, or the cards would count against the wrong totals.
        floor.levels.maxLevels = {40, 40, 40, 40, 40, 40};
        MapOf map(floor);
        auto& paris = map.Card(1);
        EXPECT_EQ(paris.hotelId(), 1);
        EXPECT_EQ(paris.levelText->text, text);
        EXPECT_EQ(paris.completedPanel->activeSelf(), completed);
        EXPECT_EQ(paris.hotelText->text, "Paris");
        EXPECT_TRUE(paris.selection->activeSelf()) << "the hotel the player is in";
        EXPECT_FALSE(paris.lockImg->activeSelf());
        EXPECT_EQ(paris.banner->sprite, "ui/ribbon");
        // Gouda waits for the hotel before it, whatever Paris has done.
        auto& gouda = map.Card(3);
        EXPECT_EQ(gouda.hotelText->text, "Gouda");
        EXPECT_TRUE(gouda.lockImg->activeSelf());
        EXPECT_FALSE(gouda.levelTextPanel->activeSelf());
        EXPECT_FALSE(gouda.selection->activeSelf());
        EXPECT_EQ(gouda.banner->sprite, "ui/ribbon_grey") << "a locked hotel's ribbon is grey";
        // A locked hotel only says how it opens, for three seconds; nothing else happens.
        engine::AllowError("info_hotel_3"); // no text table in this world: the key stands for itself
        gouda.OnClickChangeWorld();
        EXPECT_TRUE(gouda.infoPanel->activeSelf());
        floor.world.Frames(SelectHotelElement::INFO_TIME + 0.2);
        EXPECT_FALSE(gouda.infoPanel->activeSelf());
        // The click on the locked card must not have moved the player: the current level still
        // belongs to Paris.
        EXPECT_EQ(floor.levels.currentLevel->chapter, 1);
    }
}

// The card works from the time of the last collection, not from a counter of its own. That is why
// the test moves the calendar and rebuilds the card in between.
TEST(HotelMap, TheCoinBonusPaysOnceEveryFourHours) {
    LobbyFloor floor(1, {13, 0});
    MapOf map(floor);
    auto& paris = map.Card(1);
    ASSERT_TRUE(paris.coinBonusBtn->interactable) << "never collected: ready";
    EXPECT_EQ(paris.textCoinBonus->text, "400");
    const int coins = floor.data.Coin();
    paris.OnClickBonusCoin();
    EXPECT_EQ(floor.data.Coin(), coins + 400);
    EXPECT_FALSE(paris.coinBonusBtn->interactable);
    floor.world.Frames(0.1);
    // A tenth of a second into the four hours, 14399.9 seconds remain. The text drops the
    // fraction, which gives 03:59:59 and not 04:00:00.
    EXPECT_EQ(paris.textTime->text, "03:59:59");
    floor.world.engine.calendar().Advance(3600);
    // An hour later 10799.9 seconds remain, and the rebuilt card must find that from the saved
    // time: 02:59:59, with the button still off.
    map.Rebuild(1);
    floor.world.Frames(0.05);
    EXPECT_EQ(paris.textTime->text, "02:59:59");
    EXPECT_FALSE(paris.coinBonusBtn->interactable);
    // The hours moved now add up to four, and the frames run in between take the total just past
    // it. The card isn't rebuilt this time, so its running countdown has to notice the end.
    floor.world.engine.calendar().Advance(3 * 3600);
    floor.world.Frames(0.1);
    EXPECT_TRUE(paris.coinBonusBtn->interactable) << "the countdown opens the button when it runs out";
    EXPECT_TRUE(paris.textCoinBonus->GetObject().activeSelf());
    EXPECT_FALSE(paris.textTime->GetObject().activeSelf());
    // A time already past reads as zero, not as a negative clock.
    EXPECT_EQ(FormatBonusCountdown(-5), "00:00:00");
}

// Level 2 serves as a marker. A choice that is accepted moves the current level to the hotel's
// latest one, so finding 2 still in place shows that the second choice did nothing.
TEST(HotelMap, ChoosingTheOpenHotelClosesTheMapAndASecondChoiceWithinASecondIsIgnored) {
    LobbyFloor floor(1, {13, 0});
    MapOf map(floor);
    // The state entered here is the floor's own empty child. The cards stand in a separate root,
    // so the test reads the closing of the map from the lobby's machine.
    floor.screens->EnterState("SelectHotelState");
    floor.levels.currentLevel = floor.levels.GetLevelData(1, 2);
    map.map->OnClickChangeWorld(1);
    EXPECT_EQ(floor.levels.currentLevel->id, floor.levels.GetLatestLevelByHotel(1)->id);
    // The marker is set again after the first choice moved the level, so that the second choice
    // has something to change if it were let through.
    floor.levels.currentLevel = floor.levels.GetLevelData(1, 2);
    floor.world.Frames(0.5);
    map.map->OnClickChangeWorld(1);
    EXPECT_EQ(floor.levels.currentLevel->id, 2) << "within a second: ignored";
    floor.world.Frames(2 * LobbyState::FOG_HALF + 0.2);
    EXPECT_EQ(floor.screens->CurrentStateName(), "EmptyState");
    // The chosen hotel is the one already open, so the map closes without another scene taking
    // over.
    EXPECT_EQ(floor.world.engine.activeScene()->name(), "Hotel_1");
}

// A decor sprite shows its item's level as the lobby opens and follows it as upgrades arrive; an item
// the record lacks shows level 1, and a hidden sprite stops listening.
TEST(HotelDecor, ASpriteFollowsItsItemsLevel) {
    World world;
    auto& data = world.Boot();
    ASSERT_FALSE(data.gameData().items.empty());
    const int item = data.gameData().items.front().id;
    data.SetItemLevel(item, 3);
    auto* jar = world.engine.activeScene()->CreateRoot("TipJar");
    // The sprite stays inactive until its item and pictures are set, because it picks its first
    // picture and begins to listen when it wakes.
    jar->SetActive(false);
    auto* sprite = jar->AddComponent<engine::SpriteRenderer>();
    auto* decor = jar->AddComponent<SpriteLevelController>();
    decor->id = item;
    // Level 1 uses the first picture, so level 3 shows jar_3. Four pictures cover levels 1 to 4,
    // which makes level 5 in the steps below run past the end.
    decor->sprites = {"jar_1", "jar_2", "jar_3", "jar_4"};
    jar->SetActive(true);
    EXPECT_EQ(sprite->sprite, "jar_3");
    auto send = [](KivMessageType type) { MessageManager::Instance()->SendMessage(Message(type)); };
    // The steps go up, past the end and back down, and use both messages, so the picture must
    // follow the record each time and not merely advance.
    struct Step {
        int level;
        KivMessageType message;
        const char* shown;
    } steps[] = {{4, KivMessageType::OnDataChange, "jar_4"},
                 {5, KivMessageType::OnGameStart, "jar_4"}, // past its last picture: the last one
                 {1, KivMessageType::OnGameStart, "jar_1"}};
    for (auto& step : steps) {
        data.SetItemLevel(item, step.level);
        send(step.message);
        EXPECT_EQ(sprite->sprite, step.shown) << "level " << step.level;
    }
    jar->SetActive(false);
    // Level 2 would show jar_2, so a picture that stays jar_1 proves that the message didn't reach
    // the hidden sprite.
    data.SetItemLevel(item, 2);
    send(KivMessageType::OnDataChange);
    EXPECT_EQ(sprite->sprite, "jar_1") << "hidden, it no longer listens";
    decor->id = 999999;
    jar->SetActive(true);
    EXPECT_EQ(sprite->sprite, "jar_1") << "an item the record lacks shows its first level";
}

// Everything after the underscore has to be a number: "2b" gives 0 and not 2, "12" is read whole,
// and a name without an underscore or with nothing after it also gives 0.
TEST(LobbyWorldIndex, IsTheNumberAfterTheSceneNamesUnderscore) {
    for (auto [name, hotel] : {std::pair{"Hotel_2", 2}, std::pair{"Hotel_", 0}, std::pair{"Lobby", 0},
                               std::pair{"Hotel_2b", 0}, std::pair{"Hotel_12", 12}})
        EXPECT_EQ(HotelOfSceneName(name), hotel) << name;
}

} // namespace
} // namespace brellow::test

namespace brellow::test {
namespace {

// The lobby's entry counts the hearts, then asks for the hearts-full notice for the moment the bar is
// full again; a full bar asks for none.
TEST(LobbyHeartsNotice, IsScheduledForTheMissingHeartsOnly) {
    // Each missing heart takes 1800 seconds: 5 - 2 = 3 hearts make 5400, one makes 1800. The -1
    // stands for no notice at all.
    for (auto [hearts, wait] : {std::pair{2, 5400.0}, std::pair{4, 1800.0}, std::pair{5, -1.0}}) {
        SCOPED_TRACE(hearts);
        struct Notice {
            int id;
            std::string channel;
            double at;
        };
        std::vector<Notice> notices;
        ResetLobbyServices();
        // The recorder is installed before the world is built, so it is there for the lobby's
        // entry. It writes to a local list by reference, so the reset at the end of the round must
        // come before that list goes.
        Lobby().scheduleNotice = [&](int id, const std::string& channel, const std::string&,
                                     const std::string&, double at) {
            notices.push_back({id, channel, at});
        };
        World world;
        auto& data = world.Boot();
        data.gameData().heart = hearts;
        // The hearts' clock starts now, so no heart has been earned yet and the whole wait is
        // still ahead.
        data.gameData().heartTimeStamp = Utils::Now();
        auto* lobby = world.engine.activeScene()->CreateRoot("LobbyState")->AddComponent<LobbyState>();
        (void)lobby;
        world.Frames(0.05);
        if (wait < 0) {
            EXPECT_TRUE(notices.empty());
        } else {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].id, 1);
            EXPECT_EQ(notices[0].channel, "news_channel2");
            // The time moves on a little during the frames, so the wait is compared within one
            // second.
            EXPECT_NEAR(notices[0].at - Utils::Now(), wait, 1);
        }
        ResetLobbyServices();
    }
}

// The first entry of a day adds it to the days played and keeps it on disk, also when the hearts'
// count has nothing to change; a second entry that day adds nothing.
TEST(LobbyDaysPlayed, TheFirstEntryOfADayIsSavedEvenWithAFullBar) {
    World world;
    auto& data = world.Boot();
    data.gameData().heart = DataController::MAX_ENERGY;
    data.gameData().dayPlayed.clear();
    // The cleared list is written first, so the file starts without the day. A day found there
    // afterwards can only come from the lobby's entry.
    data.SaveData();
    auto* lobbyObject = world.engine.activeScene()->CreateRoot("LobbyState");
    lobbyObject->AddComponent<LobbyState>();
    world.Frames(0.05);
    const auto today = world.engine.calendar().Date();
    const int key = DayKey(today.year, today.month, today.day);
    GameData saved;
    std::string problem;
    // The check decodes the file on disk, because the record in memory would hold the day even if
    // nothing had been saved.
    ASSERT_TRUE(DecodeSaveFile(world.ReadSave(), data.KEY, saved, problem)) << problem;
    EXPECT_EQ(saved.dayPlayed, std::vector<int>{key});
    // Switching the lobby off and on is a second entry on the same date. Comparing the whole list
    // afterwards catches a day added twice.
    lobbyObject->SetActive(false);
    lobbyObject->SetActive(true);
    world.Frames(0.05);
    EXPECT_EQ(data.gameData().dayPlayed, std::vector<int>{key});
}

} // namespace
} // namespace brellow::test
