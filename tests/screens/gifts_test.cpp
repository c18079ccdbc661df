// Hotel gift boxes and gift codes: which box a lobby visit offers and what it holds, the full-box popup
// through the real lobby and its popup queue, and the gift-code popup against a server whose answers
// the test hands over when it likes (or never).
#include "../foundation/support.h"
#include "engine/text/localization.h"
#include "engine/ui/state_machine.h"
#include "foundation/tables/boost_type.h"
#include "liveops/gifts/gift_code_panel.h"
#include "liveops/gifts/gift_rules.h"
#include "liveops/gifts/panel_full_gift_box.h"
#include "screen_types.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/lobby/lobby_state.h"
#include "services/api/api_controller.h"

namespace brellow::test {
namespace {

// Each bonus is an {id, amount} pair. In these tests id 0 is coins, 1 is gems, 6000000 is seconds
// of unlimited hearts, and the other ids are boosts.
GiftBoxModel Box(int levelBonus, std::vector<GiftBoxBonus> bonuses) {
    return {levelBonus, std::move(bonuses)};
}

// The second case shows the two ways bonuses combine: coins 100 then 300 leave 300, not 400, while
// boosts 2000000 and 1000000 both stay, in box order, with amounts 1 and 3. `items` and `amounts`
// are read in parallel, so their order must match.
TEST(GiftBoxRules, ABoxBecomesAPackOfItsBonuses) {
    struct Case {
        const char* name;
        GiftBoxModel box;
        int coin, gem, hearts;
        std::vector<int> items, amounts;
    } cases[] = {
        {"one of each kind",
         Box(5, {{0, 500}, {1, 5}, {6000000, 1800}, {3000000, 2}}),
         500,
         5,
         1800,
         {3000000},
         {2}},
        {"a later coin, gem or heart bonus replaces an earlier one; boosts add up in order",
         Box(10,
             {{0, 100}, {2000000, 1}, {0, 300}, {1, 4}, {1, 9}, {6000000, 60}, {6000000, 120}, {1000000, 3}}),
         300,
         9,
         120,
         {2000000, 1000000},
         {1, 3}},
        {"an empty box", Box(15, {}), 0, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        const Pack pack = GiftBoxPack(c.box);
        // The id doesn't depend on the contents: even the empty box gets it.
        EXPECT_EQ(pack.id, "progress_box") << c.name;
        EXPECT_EQ(pack.coin, c.coin) << c.name;
        EXPECT_EQ(pack.gem, c.gem) << c.name;
        EXPECT_EQ(pack.unlimitedHeartTime, c.hearts) << c.name;
        EXPECT_EQ(pack.items, c.items) << c.name;
        EXPECT_EQ(pack.amounts, c.amounts) << c.name;
    }
}

TEST(GiftBoxRules, AVisitOffersTheFirstUnshownBoxFilledAtExactlyTheLevelsDone) {
    GiftBoxDatas table;
    // Both hotels have a 5-level box, so a pick from the wrong hotel shows up in the results; the
    // 10-level and 30-level boxes exist in hotel 1 alone.
    table.arrGiftBoxHotel = {{1, {Box(5, {}), Box(10, {}), Box(30, {})}}, {2, {Box(5, {}), Box(20, {})}}};
    struct Case {
        const char* name;
        int world, nextLevel, done; // done: in the hotel the rule picks
        std::vector<std::pair<int, int>> shown;
        int hotel, index; // 0: no box
    } cases[] = {
        {"the open hotel's box at its levels done", 1, 11, 10, {}, 1, 1},
        {"between two boxes", 1, 8, 7, {}, 0, 0},
        {"past a box: only an exact count fills one", 1, 12, 11, {}, 0, 0},
        {"shown before", 1, 11, 10, {{1, 10}}, 0, 0},
        {"another hotel's box of the same level does not count", 1, 11, 10, {{2, 10}}, 1, 1},
        {"the first level of a later hotel: the box of the hotel just finished", 2, 1, 30, {}, 1, 2},
        {"further into the later hotel: its own box", 2, 6, 5, {}, 2, 0},
        {"the first level of the first hotel stays in it", 1, 1, 0, {}, 0, 0},
        {"a hotel the table does not have", 3, 6, 5, {}, 0, 0},
    };
    for (const auto& c : cases) {
        // The hotel has to be settled first, because `done` is counted in it. World 2 with next
        // level 1 steps back to hotel 1, whose 30 levels done match its third box, index 2; world
        // 1 with next level 1 has no earlier hotel and stays.
        const int hotel = GiftBoxHotelFor(c.world, c.nextLevel);
        // A shown box is remembered by hotel and level count together, not by its index, so {2,
        // 10} doesn't hide hotel 1's 10-level box.
        auto shown = [&c](int h, int levelBonus) {
            return std::find(c.shown.begin(), c.shown.end(), std::pair{h, levelBonus}) != c.shown.end();
        };
        const auto pick = PickGiftBox(table, hotel, c.done, shown);
        // Hotel numbers start at 1, which leaves 0 free to mean that no box is expected.
        if (c.hotel == 0) {
            EXPECT_FALSE(pick) << c.name;
            continue;
        }
        // Stops the test on an empty pick, as the lines below read through it.
        ASSERT_TRUE(pick) << c.name;
        EXPECT_EQ(pick->hotel, c.hotel) << c.name;
        EXPECT_EQ(pick->index, c.index) << c.name;
        EXPECT_EQ(pick->box->levelBonus, c.done) << c.name;
    }
}

// A hotel's lobby with its screens and popup queue, the gift box step connected as the game connects
// it, opened with `done` levels of Paris passed.
struct GiftLobby : ScreenAssets, World {
    engine::ui::StateMachine* screens = nullptr;
    LobbyState* lobby = nullptr;
    DataController* data = nullptr;
    // The save, the current level and the gift box step are all set before the scene loads, so the
    // lobby finds them in place when it starts.
    explicit GiftLobby(int done) {
        data = &Boot();
        EXPECT_TRUE(library->Install(engine));
        auto& levels = *LevelDataController::Instance();
        data->gameData().levelsDoneByHotel[0] = done;
        // The current level is the one after those done: with 10 done it is level 11, the pair of
        // numbers the box rule works from.
        levels.currentLevel = levels.GetLevelData(1, done + 1);
        // The world index is read when the lobby runs this step, not when it is connected. The
        // inner function keeps a reference to the lobby and so must not be called after the lobby
        // has gone.
        Lobby().spawnFullGiftBox = [](LobbyState& lobby) {
            PanelFullGiftBox::SpawnFullGiftBox(
                LobbyState::WorldIndex(),
                [&lobby](const std::string& s, auto give) { return lobby.SpawnHolder(s, std::move(give)); });
        };
        engine.RegisterScene("Hotel_1", [this](engine::Scene& scene) {
            engine.Instantiate(*library->FindTemplate("currency_canvas"), scene.CreateRoot("Bar"));
            engine.Instantiate(*library->FindTemplate("lobby"), scene.CreateRoot("Hotel"));
        });
        engine.LoadScene("Hotel_1");
        engine.SetActiveScene(engine.FindScene("Hotel_1"));
        lobby = engine.FindObjectOfType<LobbyState>();
        // Stays null if the lobby wasn't built. `Screen` and `Box` read through it unchecked, so a
        // test needs a built lobby before it calls them.
        screens = lobby ? lobby->subStateMachine.Get() : nullptr;
    }
    // The connected steps are kept outside this fixture, and some capture it, so they are reset
    // here rather than left for the next test to call.
    ~GiftLobby() {
        ResetLobbyServices();
        ResetGiftServices();
    }
    std::string Screen() const { return screens->CurrentStateName(); }
    // Null when the current screen isn't the full-box popup.
    PanelFullGiftBox* Box() const { return screens->CurrentState()->GetComponent<PanelFullGiftBox>(); }
    // The reward panel that shows now, if any.
    RewardPanel* Reward() const {
        // A panel object alone isn't enough: it must be active in the scene and hold a ticket to
        // count as showing.
        for (auto* panel : engine.FindObjectsOfType<RewardPanel>())
            if (panel->GetObject().activeInHierarchy() && panel->ticket())
                return panel;
        return nullptr;
    }
    int Queued() const { return QueuePopupController::Instance()->Count(); }
    // Leaves the lobby and comes back: the chain runs again.
    void Revisit() {
        // The short run of frames lets the lobby be seen as off before it comes back. The caller
        // must run more frames for the new chain to do its work.
        lobby->GetObject().SetActive(false);
        Frames(0.1);
        lobby->GetObject().SetActive(true);
    }
};

// `index` counts from 0 in table order, so 1 is the box at 10 levels. The reference points into
// the live table and is good only as long as that table is.
const GiftBoxModel& ParisBox(int index) {
    return GiftBoxData::Instance()->giftBoxDatas.arrGiftBoxHotel[0].arrGiftBoxModel[static_cast<size_t>(
        index)];
}

TEST(FullGiftBox, ABoxFilledByTheLevelsDoneShowsOnceAndGrantsItsPack) {
    GiftLobby w(10);
    ASSERT_NE(w.screens, nullptr);
    const auto& boxes = GiftBoxData::Instance()->giftBoxDatas.arrGiftBoxHotel[0].arrGiftBoxModel;
    ASSERT_EQ(ParisBox(1).levelBonus, 10) << "the second of Paris's boxes fills at 10 levels";
    const Pack pack = GiftBoxPack(ParisBox(1));
    // Balances are compared as differences, so the test doesn't depend on what a new save starts
    // with.
    const int coins = w.data->Coin(), gems = w.data->Gem();
    // Half a second is enough to queue the holder but not to open the popup; the next second opens
    // it. The two checks between them pin down that queuing alone doesn't use up the box.
    w.Frames(0.5);
    EXPECT_EQ(w.Queued(), 1) << "the box's holder waits in the queue";
    EXPECT_FALSE(GiftBoxData::Instance()->isClaim(1, 10)) << "marked only once it opens";
    w.Frames(1);
    ASSERT_EQ(w.Screen(), "FullGiftBoxState");
    EXPECT_TRUE(GiftBoxData::Instance()->isClaim(1, 10));
    auto& box = *w.Box();
    EXPECT_EQ(box.txtTitle->text, "Hotel 1");
    // The box at index 1 is shown as the second. The total comes from the table, so adding a box
    // doesn't break the check.
    EXPECT_EQ(box.txtState->text, "State 2 of " + std::to_string(boxes.size()));
    EXPECT_EQ(box.txtValueGiftBar->text, "10/10");
    EXPECT_EQ(box.imgItemHotel->sprite, "map/map_card_1");
    EXPECT_EQ(w.Reward(), nullptr) << "the reward comes after two seconds";
    w.Frames(PanelFullGiftBox::REWARD_DELAY + 0.3);
    ASSERT_NE(w.Reward(), nullptr);
    EXPECT_EQ(w.Reward()->pack.id, "progress_box");
    w.Reward()->OnClickReceiveReward();
    // No frames run after the click, so the grant must happen within it.
    EXPECT_EQ(w.data->Coin(), coins + pack.coin);
    EXPECT_EQ(w.data->Gem(), gems + pack.gem);
    w.Frames(0.5);
    EXPECT_EQ(w.Screen(), "EmptyState");
    EXPECT_EQ(w.Queued(), 0) << "its holder is gone: the chain goes on";
    // The stored number is the box's place, not how many were shown: index 1 stores 2 although
    // this is the first box opened, and index 0 stores 1 in the next test.
    EXPECT_EQ(Preferences().GetInt("CountClaim_GiftBox_1"), 2);

    // The next visit with the same levels done offers nothing.
    w.Revisit();
    // Longer than the 1.5 seconds the first visit took to open its popup, so a repeat would have
    // shown by now.
    w.Frames(2);
    EXPECT_EQ(w.Queued(), 0);
    EXPECT_EQ(w.Screen(), "EmptyState");
    EXPECT_EQ(w.data->Coin(), coins + pack.coin);
}

// The box is marked as shown the moment it opens, so its reward must come however the popup is left:
// here the currency bar's energy plus takes the screen machine before the two seconds are over, and
// then the app quits during the wait.
TEST(FullGiftBox, APopupLeftBeforeItsRewardStillGivesTheBox) {
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "another screen");
        // Each pass builds its own lobby, so the box marked as shown in the first pass is on offer
        // again in the second.
        GiftLobby w(5);
        const Pack pack = GiftBoxPack(ParisBox(0));
        const int coins = w.data->Coin();
        w.Frames(1.5);
        ASSERT_EQ(w.Screen(), "FullGiftBoxState");
        if (quit)
            w.engine.ApplicationQuit();
        else
            w.screens->EnterStateByName("RefillEnergyState");
        // Checked with no frame in between: on quitting there may be no later frame, so the pack
        // has to be granted while the popup is being left.
        EXPECT_EQ(w.data->Coin(), coins + pack.coin) << "granted at once";
        EXPECT_EQ(Preferences().GetInt("CountClaim_GiftBox_1"), 1);
        if (quit)
            continue;
        // Runs past the moment the delayed reward was due, so a wait that survived the change of
        // screen would show itself as a panel or a second grant.
        w.Frames(PanelFullGiftBox::REWARD_DELAY + 0.5);
        EXPECT_EQ(w.Reward(), nullptr) << "no panel over the screen that took over";
        EXPECT_EQ(w.Screen(), "RefillEnergyState");
        EXPECT_EQ(w.Queued(), 0) << "the holder has gone";
        EXPECT_EQ(w.data->Coin(), coins + pack.coin) << "granted once";
    }
}

// A server whose answers come when the test hands them over.
class HeldHttp final : public platform::HttpClient {
public:
    std::vector<platform::HttpRequest> sent;
    // Runs in step with `sent`: entry i is the open answer to request i.
    std::vector<engine::Completer<platform::HttpResponse>> waiting;
    engine::Future<platform::HttpResponse> Send(platform::HttpRequest request) override {
        sent.push_back(std::move(request));
        waiting.emplace_back();
        return waiting.back().GetFuture();
    }
    // The HTTP status is always 200, so acceptance or refusal is told by the body alone. An index
    // with no request behind it throws.
    void Answer(size_t i, std::string body) {
        waiting.at(i).Complete(platform::HttpResponse{200, std::move(body), ""});
    }
};

// Code 0 accepts. The gift is 50 gems and two of item 1000000, which the test sees arrive as two
// MoveSpeed boosts.
constexpr const char* kAccepted =
    R"({"code":0,"result":{"gift":{"id":"gift_hotel_gems","gem":50,"items":[1000000],"amounts":[2]},"giftType":0,"message":""}})";
constexpr const char* kRefusedSubscribing =
    R"({"code":1,"result":{"giftType":2,"message":"This gift code has been used up."}})";

struct GiftCodes : GiftLobby {
    HeldHttp http;
    APIController* api = nullptr;
    int checks = 0;
    // Six levels done is past the 5-level box and short of the 10-level one, so no gift box popup
    // gets in the way of the code popup.
    GiftCodes() : GiftLobby(6) {
        APIController::Connect({&http, "https://track.example", {"dev 1", "Desktop", "linux", "1.0.0"}, {}});
        api = engine.activeScene()->CreateRoot("Api")->AddComponent<APIController>();
        Gifts().checkForSubscription = [this] { ++checks; };
        Frames(0.5);
    }
    // Disconnects while `http` still exists; members are destroyed after this body, and the
    // controller must not keep a pointer to it.
    ~GiftCodes() { APIController::Connect({}); }
    GiftCodePanel* Open() {
        auto* panel = GiftCodePanel::Spawn();
        Frames(0.5);
        return panel;
    }
    // A missing or destroyed object counts as hidden.
    static bool Shown(const engine::Ref<engine::Object>& o) { return o && o->activeInHierarchy(); }
    // The request goes out within these frames, but the popup stays waiting until the test calls
    // `Answer`.
    void Redeem(GiftCodePanel& panel, const std::string& code) {
        panel.inputField->SetText(code);
        panel.OnClickRedeem();
        Frames(0.1);
    }
};

TEST(GiftCode, AnAcceptedCodeClosesThePopupAndGivesItsPack) {
    GiftCodes w;
    auto* panel = w.Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(w.Shown(panel->failPanel));
    EXPECT_FALSE(w.Shown(panel->retryBtn));
    EXPECT_TRUE(w.Shown(panel->redeemBtn));
    EXPECT_FALSE(w.Shown(panel->blockPanel));
    // `panel` is a raw pointer that dangles once the popup is destroyed; the ref turns false
    // instead, which is how closing is checked.
    const engine::Ref<GiftCodePanel> ref = panel;
    w.Redeem(*panel, "HOTEL-GEMS");
    ASSERT_EQ(w.http.sent.size(), 1u);
    EXPECT_EQ(w.http.sent[0].url, "https://track.example/api/giftcodev2/check");
    EXPECT_EQ(w.http.sent[0].timeoutSeconds, APIController::GIFT_CODE_TIMEOUT);
    EXPECT_TRUE(w.Shown(panel->blockPanel));
    const int gems = w.data->Gem();
    const int boosts = w.data->GetBoostQuantity(BoostType::MoveSpeed);
    w.http.Answer(0, kAccepted);
    w.Frames(0.5);
    EXPECT_FALSE(ref) << "closed";
    EXPECT_EQ(w.checks, 1);
    ASSERT_NE(w.Reward(), nullptr);
    w.Reward()->OnClickReceiveReward();
    EXPECT_EQ(w.data->Gem(), gems + 50);
    EXPECT_EQ(w.data->GetBoostQuantity(BoostType::MoveSpeed), boosts + 2);
}

TEST(GiftCode, ARefusalShowsTheServersTextAndRetryClearsTheEntry) {
    GiftCodes w;
    auto* panel = w.Open();
    w.Redeem(*panel, "USED-CODE");
    w.http.Answer(0, kRefusedSubscribing);
    w.Frames(0.2);
    EXPECT_FALSE(w.Shown(panel->blockPanel));
    EXPECT_TRUE(w.Shown(panel->failPanel));
    EXPECT_EQ(panel->failMessage->text, "This gift code has been used up.");
    EXPECT_FALSE(w.Shown(panel->redeemBtn));
    EXPECT_TRUE(w.Shown(panel->retryBtn));
    EXPECT_TRUE(w.data->gameData().hasSubscribe) << "a subscription gift subscribes even when refused";
    EXPECT_EQ(w.checks, 1);
    EXPECT_EQ(w.Reward(), nullptr);
    // Retry puts the popup back as it opened, at once and without a new request.
    panel->OnClickRetry();
    EXPECT_EQ(panel->inputField->text, "");
    EXPECT_FALSE(w.Shown(panel->failPanel));
    EXPECT_TRUE(w.Shown(panel->redeemBtn));
    EXPECT_FALSE(w.Shown(panel->retryBtn));
}

// The game's own failure text shows in the player's language; the server's words come as they are.
TEST(GiftCode, AFailedCheckShowsTheGamesOwnTextInThePlayersLanguage) {
    GiftCodes w;
    engine::Localization words;
    std::vector<std::string> problems;
    ASSERT_TRUE(words.LoadFolder((SourceDir() / "assets" / "text").string(), problems));
    ASSERT_TRUE(words.SetLanguage("French"));
    // The current language is held by pointer to a local, so it must be cleared before the test
    // ends.
    engine::Localization::SetCurrent(&words);
    auto* panel = w.Open();
    w.Redeem(*panel, "ANY-CODE");
    w.http.Answer(0, ""); // no reply text
    w.Frames(0.2);
    EXPECT_EQ(panel->failMessage->text, "Erreur du serveur !");
    // Brings the entry back so that a second code can be sent; its answer is then number 1.
    panel->OnClickRetry();
    w.Redeem(*panel, "USED-CODE");
    w.http.Answer(1, kRefusedSubscribing);
    w.Frames(0.2);
    EXPECT_EQ(panel->failMessage->text, "This gift code has been used up.");
    engine::Localization::SetCurrent(nullptr);
}

// No answer within 15 s: the popup is usable again. The player closes it, and the answers come after:
// the accepted gift is still given, the refusal only logged, and nothing touches the popup that went.
TEST(GiftCode, AnswersAfterThePopupClosedGiveTheGiftAndTouchNothingGone) {
    GiftCodes w;
    auto* panel = w.Open();
    const engine::Ref<GiftCodePanel> ref = panel;
    w.Redeem(*panel, "SLOW-BELL");
    // With the block at 15 seconds, the redeem's 0.1 and these 14 make 14.1, still blocked; 1.2
    // more make 15.3, past the limit.
    w.Frames(GiftCodePanel::BLOCK_SECONDS - 1);
    EXPECT_TRUE(w.Shown(panel->blockPanel)) << "still waiting";
    w.Frames(1.2);
    EXPECT_FALSE(w.Shown(panel->blockPanel)) << "the overlay has gone";
    EXPECT_TRUE(w.Shown(panel->redeemBtn));
    // The first request is still open when this one goes out, so both are waiting, as 0 and 1,
    // when the popup closes.
    w.Redeem(*panel, "USED-CODE");
    w.Frames(GiftCodePanel::BLOCK_SECONDS + 0.5);
    panel->OnClickClose();
    w.Frames(0.5);
    ASSERT_FALSE(ref) << "the popup has gone";
    const int gems = w.data->Gem();
    // The block running out didn't cancel the request: its late answer is still handled, with the
    // popup destroyed.
    w.http.Answer(0, kAccepted);
    w.http.Answer(1, kRefusedSubscribing);
    w.Frames(0.5);
    EXPECT_EQ(w.checks, 2) << "the lobby rechecks after each answer";
    ASSERT_NE(w.Reward(), nullptr) << "the accepted gift still comes";
    w.Reward()->OnClickReceiveReward();
    EXPECT_EQ(w.data->Gem(), gems + 50);
    // The subscription comes from the refused answer, so a refusal takes effect without a popup to
    // show it.
    EXPECT_TRUE(w.data->gameData().hasSubscribe);
}

} // namespace
} // namespace brellow::test
