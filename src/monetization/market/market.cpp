/*
 * Draws, stores, shows and settles the market's daily packs and exchange offers. Opening the
 * screen compares the stored day with today: a new day draws the slots afresh, while the same day
 * restores each slot from the preferences and draws only those that can't be read. A draw ends in
 * the slot's Reset, which clears the day's mark, stores the offer and redraws, so the stored text
 * and the mark outlive the screen. Keys are a prefix plus the slot's idItem, so idItem must differ
 * within a row. Packs are settled by the purchase button's two operations, exchange offers by
 * their own click handlers, which mark the slot before spawning the reward.
 */
#include "monetization/market/market.h"

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/show.h"
#include "engine/text/localization.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/boost_type.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/util/utils.h"
#include "monetization/ads/ads_controller.h"
#include "monetization/classify/player_classify_controller.h"
#include "monetization/store/kiv_iap_button.h"
#include "monetization/store/purchase_grant.h"
#include "platform/preferences.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/common/popups/no_coin_panel.h"
#include "screens/common/reward/reward_panel.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>
#include <fmt/format.h>

namespace brellow {

using engine::Show;

namespace {

constexpr const char* SOURCE = "market";
constexpr int REWARD_BOX_SKIN = 2; // the reward panel's box look for the market's rewards
constexpr const char* KIND_WEIGHT_NAMES[] = {"super", "low", "medium", "high"};

// A label reference that is empty is skipped, so a layout may leave labels unset.
void SetText(const engine::Ref<engine::ui::Label>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}

bool Tester() {
    return FirebaseServiceController::IsTester();
}

// Events from testers are dropped, as are events sent while there is no analytics connection.
void LogMarket(std::vector<platform::AnalyticsParameter> parameters) {
    if (Tester())
        return;
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({market::EVENT, std::move(parameters)});
}

// Without the controller a player counts as class 0, which takes the first weight row and still
// gets the day without interstitials in the last exchange slot.
int PlayerClass() {
    auto* classes = PlayerClassifyController::Instance();
    return classes ? classes->GetPlayerClassifyLevel() : 0;
}

engine::Random& Chance() {
    return engine::Engine::Get().random();
}

// The returned pointer belongs to `out`, so it is good only until `out` changes or goes out of
// scope. Callers may reuse one string for several keys because each key is used up before the next
// is built. The prefix "MarketItemPackSave_" with 2 gives "MarketItemPackSave_2".
const char* Key(const char* prefix, int n, std::string& out) {
    out = prefix + std::to_string(n);
    return out.c_str();
}

} // namespace

// --- the rules

namespace market {

// Columns are kinds 0 to 3. Each row must add up to 100, because DailyKind multiplies by 10 to
// cover rolls 0 to 999; a smaller total would send the uncovered rolls to kind 0.
const int* KindWeights(int playerClass) {
    static constexpr int ROWS[4][KIND_COUNT] = {
        {20, 50, 30, 0},
        {10, 35, 45, 10},
        {5, 15, 55, 25},
        {3, 5, 30, 62},
    };
    // Classes 0, 1 and 2 also go through the default, so they share the first row, the one where
    // kind 3 has weight 0 and can't be drawn.
    switch (playerClass) {
    case 3: return ROWS[1];
    case 4:
    case 5: return ROWS[2];
    case 6: return ROWS[3];
    default: return ROWS[0];
    }
}

// For class 3 and a roll of 450 the running sums are 100, 450 and 900. The comparison is strict,
// so 450 doesn't stop at kind 1 and the result is kind 2.
int DailyKind(int playerClass, int r) {
    const int* weights = KindWeights(playerClass);
    int sum = 0;
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        sum += weights[kind] * 10;
        if (sum > r)
            return kind;
    }
    // Reached only by a roll of 1000 or more, since the weights of a row sum to exactly 1000 here.
    return 0;
}

// An empty list gives 0, and values after the second are ignored. {5, 10} gives 5 to 9.
int DrawAmount(const std::vector<int>& amounts, engine::Random& random) {
    if (amounts.empty())
        return 0;
    if (amounts.size() == 1)
        return amounts[0];
    return random.Range(amounts[0], amounts[1]);
}

MarketChangeItemSave DrawOffer(const MarketModelChange& model, engine::Random& random) {
    MarketChangeItemSave offer{model.idPack, model.idItem, 0, model.idItemChange, 0};
    // The amounts keep their 0 for the no-ads item, so no random number is used up for it.
    if (offer.idItem != NO_ADS_ITEM) {
        offer.amountItem = DrawAmount(model.amountItem, random);
        offer.amountItemChange = DrawAmount(model.amountItemChange, random);
    }
    return offer;
}

// Only the pack id comes from the template; item and price are replaced, so any template will do.
MarketChangeItemSave NoAdsOffer(const MarketModelChange& model) {
    return {model.idPack, NO_ADS_ITEM, 0, VIDEO_PRICE, 0};
}

// The price kind picks the label, and the number inside the label is not the price kind: price 0
// gives "offer3". NO_ADS_ITEM and VIDEO_PRICE are both 2 but are compared with different fields,
// so a video offer needs the second test on idItem.
std::string OfferLabel(const MarketChangeItemSave& offer) {
    switch (offer.idItemChange) {
    case 0: return "offer3_gold_to_item";
    case 1: return "offer2_gem_to_item";
    case 2: return offer.idItem == NO_ADS_ITEM ? "offer4_ads_to_removead_or_reward" : "offer1_ads_to_item";
    default: return "offer_unknown";
    }
}

std::string AmountText(const MarketChangeItemSave& offer) {
    if (offer.idItem == NO_ADS_ITEM) {
        auto* words = engine::Localization::Current();
        return words ? words->Get("market_one_day", "1 Day") : "1 Day";
    }
    // Whole minutes only, as the division drops the rest: 1850 seconds show as "x30m".
    if (offer.idItem == RewardId::UnlimitedHeart)
        return "x" + std::to_string(offer.amountItem / 60) + "m";
    return "x" + std::to_string(offer.amountItem);
}

// Shared by ReadOffer and ReadPack, which add the checks on the values. Each failure returns
// nothing and logs why, and the caller answers by drawing the slot again.
template <class T>
std::optional<T> ReadSaved(const std::string& text, const std::string& what) {
    if (text.empty()) {
        engine::LogWarningF("market: {} has no saved offer; it is drawn again", what);
        return std::nullopt;
    }
    // The last argument turns parse exceptions off, so damaged text comes back as a discarded
    // value that the next test catches.
    auto json = engine::Json::parse(text, nullptr, false);
    T out;
    std::string error;
    // The order matters: FromJson runs only on a parsed object. When the value isn't an object,
    // `error` is still empty, which is how the log message tells the two cases apart.
    if (json.is_discarded() || !json.is_object() || !engine::FromJson(json, out, error)) {
        engine::LogWarningF("market: the saved offer of {} doesn't read ({}); it is drawn again", what,
                            json.is_discarded() ? "not JSON"
                            : error.empty()     ? "not an object"
                                                : error);
        return std::nullopt;
    }
    return out;
}

std::optional<MarketChangeItemSave> ReadOffer(const std::string& text, const std::string& what) {
    auto offer = ReadSaved<MarketChangeItemSave>(text, what);
    // A price kind outside 0 to 2 has no handler, and a negative price would turn a payment into a
    // gift: with -5, AddCoin(-price) would add 5 coins.
    if (offer && (offer->idItemChange < 0 || offer->idItemChange > VIDEO_PRICE || offer->amountItem < 0 ||
                  offer->amountItemChange < 0)) {
        engine::LogWarningF("market: the saved offer of {} is not an offer; it is drawn again", what);
        return std::nullopt;
    }
    return offer;
}

std::optional<Pack> ReadPack(const std::string& text, const std::string& what) {
    auto pack = ReadSaved<Pack>(text, what);
    // The id is what the purchase button sells, and an empty one elsewhere means that the slot has
    // no pack yet.
    if (pack && pack->id.empty()) {
        engine::LogWarningF("market: the saved pack of {} has no product; it is drawn again", what);
        return std::nullopt;
    }
    return pack;
}

} // namespace market

// --- a daily pack slot

int MarketPackItem::getIndexItem(int id) {
    switch (id) {
    case 1000000: return 0;
    case 2000000: return 1;
    case 3000000: return 2;
    case 4000000: return 3;
    case 5000000: return 4;
    default: return 1;
    }
}

// A missing key reads as 0, so a slot counts as not bought until BuyComplete writes 1.
bool MarketPackItem::Bought() const {
    std::string key;
    return Preferences().GetInt(Key(market::PACK_BOUGHT_KEY, idItem, key), 0) == 1;
}

// Kind and number are both rolled again while the product is already in `others`. After 32 tries
// the last roll is kept even if it is a duplicate, so the loop ends however long `others` is.
void MarketPackItem::Draw(int playerClass, engine::Random& random, const std::vector<std::string>& others) {
    static constexpr int TRIES = 32;
    int kind = 0, number = 1;
    std::string id;
    for (int attempt = 0; attempt < TRIES; ++attempt) {
        kind = market::DailyKind(playerClass, random.Range(0, 1000));
        // The upper bound of Range is exclusive, hence the + 1: kind 0 has numbers 1 to 2, the
        // other kinds 1 to 5.
        number = random.Range(1, (kind == 0 ? market::SUPER_NUMBERS : market::OTHER_NUMBERS) + 1);
        id = MarketDataController::DailyPackId(kind, number);
        if (std::find(others.begin(), others.end(), id) == others.end())
            break;
    }
    auto* table = MarketDataController::Instance();
    const Pack* found = table ? table->getPackDaily(kind, number) : nullptr;
    Pack drawn;
    if (found)
        drawn = *found;
    else {
        // The slot still keeps the id, so other slots avoid it and ReadPack accepts the stored
        // record later the same day.
        engine::LogErrorF("market: the pack catalogue has no daily pack \"{}\" ({} {})", id,
                          KIND_WEIGHT_NAMES[kind], number);
        drawn.id = id;
    }
    Reset(drawn);
}

// The mark is cleared before the redraw, because SetUpItem reads it to choose between the buy
// button and the collected look. `pack` must be set before GiveButtonProduct, which passes its id
// on.
void MarketPackItem::Reset(const Pack& drawn) {
    std::string key;
    Preferences().SetInt(Key(market::PACK_BOUGHT_KEY, idItem, key), 0);
    pack = drawn;
    Preferences().SetString(Key(market::PACK_SAVE_KEY, idItem, key), engine::ToJson(pack).dump());
    GiveButtonProduct();
    Redraw();
}

// Before the first draw or restore the id is empty and there is nothing to show; Reset or Restore
// then does the redraw.
void MarketPackItem::OnEnable() {
    if (!pack.id.empty())
        Redraw();
}

// The screen draws its slots as it opens, before they are shown: a hidden slot draws when it shows.
void MarketPackItem::Redraw() {
    // An earlier SetUpItem may still be waiting. Stopping it keeps two runs from writing the same
    // cells.
    StopAllRoutines();
    if (GetObject().activeInHierarchy())
        StartRoutine(SetUpItem());
}

bool MarketPackItem::Restore() {
    std::string key;
    auto saved = market::ReadPack(Preferences().GetString(Key(market::PACK_SAVE_KEY, idItem, key)),
                                  "daily pack " + std::to_string(idItem));
    if (!saved)
        return false;
    pack = *saved;
    engine::LogInfoF("{}\npack.id:{}", engine::ToJson(pack).dump(), pack.id);
    // The button needs its product only once for a restored pack. Reset calls GiveButtonProduct
    // itself whenever the product changes.
    if (!isSetUp) {
        engine::LogInfoF("Set Up: {}", pack.id);
        GiveButtonProduct();
    }
    Redraw();
    return true;
}

// Without a button isSetUp keeps its value, so a slot that was never set up tries again at the
// next Restore.
void MarketPackItem::GiveButtonProduct() {
    auto* object = buttonBuy.Get();
    auto* button = object ? object->GetComponent<KivIAPButton>() : nullptr;
    if (!button) {
        engine::LogErrorF("market: daily pack {} has no purchase button", idItem);
        return;
    }
    button->SetupIAP(pack.id);
    isSetUp = true;
}

engine::Routine MarketPackItem::SetUpItem() {
    co_await engine::GameSeconds(DRAW_DELAY);
    // All cells are hidden first, so those of the previous pack don't linger when the new one has
    // fewer items.
    for (auto& cell : arrayItem)
        Show(cell, false);
    if (pack.tagSale > 0) {
        Show(textTagSale, true);
        auto* words = engine::Localization::Current();
        const std::string pattern = words ? words->Get("market_off", "{0}% off") : "{0}% off";
        // The cast drops any fraction, so 12.5 would show as 12.
        SetText(textTagSale, engine::FormatText(pattern, {std::to_string(static_cast<int>(pack.tagSale))}));
    } else {
        Show(textTagSale, false);
    }
    if (!pack.name.empty())
        SetText(textNamePack, PackName(pack));
    SetText(textGem, pack.gem > 0 ? std::to_string(pack.gem) : "0");
    std::vector<size_t> shown;
    // A cell outside arrayItem is ignored. The cells shown are noted in order, and the row
    // backgrounds below are placed from that list.
    auto showCell = [&](size_t cell, int amount) {
        if (cell >= arrayItem.size())
            return;
        Show(arrayItem[cell], true);
        if (cell < arrayTextAmountItem.size())
            SetText(arrayTextAmountItem[cell], "x" + std::to_string(amount));
        shown.push_back(cell);
    };
    // An item without a matching amount shows "x0" instead of reading past the end of `amounts`.
    for (size_t i = 0; i < pack.items.size(); ++i)
        showCell(static_cast<size_t>(getIndexItem(pack.items[i])),
                 i < pack.amounts.size() ? pack.amounts[i] : 0);
    if (pack.unlimitedHeartTime > 0)
        showCell(HEART_CELL, pack.unlimitedHeartTime);
    const bool bought = Bought();
    Show(buttonBuy, !bought);
    Show(textCollected, bought);
    Show(imageCollected, bought);
    // The rows below copy cell positions, so the read waits one frame after the cells were
    // switched on or off.
    co_await engine::NextFrame();
    for (size_t i = 0; i < transformBgItems.size(); ++i) {
        auto* bg = transformBgItems[i].Get();
        if (!bg)
            continue;
        // One row per two cells, rounded up: 3 cells give 1.5, which is greater than 0 and 1, so
        // two rows show.
        const bool rowShown = static_cast<double>(shown.size()) * 0.5 > static_cast<double>(i);
        bg->SetActive(rowShown);
        if (!rowShown || 2 * i >= shown.size())
            continue;
        // Row i takes its height from the first cell of its pair: row 1 from the third cell shown,
        // shown[2].
        auto* cell = arrayItem[shown[2 * i]].Get();
        auto* cellRect = cell ? cell->GetComponent<engine::ui::RectTransform>() : nullptr;
        auto* bgRect = bg->GetComponent<engine::ui::RectTransform>();
        if (cellRect && bgRect)
            bgRect->anchoredPosition.y = cellRect->anchoredPosition.y;
    }
}

// Marks and redraws the slot but credits nothing; the contents come from GrantPack.
void MarketPackItem::BuyComplete() {
    std::string key;
    Preferences().SetInt(Key(market::PACK_BOUGHT_KEY, idItem, key), 1);
    Redraw();
    LogMarket({{"market_accept", "offer_" + pack.id}});
}

// Credits by product id, not by slot. It needs loaded game data and otherwise returns before
// anything is credited or announced.
void MarketPackItem::GrantPack(std::string productId) {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData()) {
        engine::LogErrorF("market: \"{}\" bought before the save has loaded", productId);
        return;
    }
    Pack bought = pack;
    // The slot may hold another pack by now, for example after a new day's draw. The product that
    // was paid for is then looked up in the catalogue, so the player doesn't get the slot's
    // current contents instead.
    if (bought.id != productId) {
        const auto* table = IAPPackController::Instance();
        const Pack* found = table ? table->GetPackById(productId) : nullptr;
        if (!found) {
            engine::LogErrorF("market: the pack catalogue has no \"{}\"; nothing is granted", productId);
            return;
        }
        bought = *found;
    }
    GrantPackContents(*data, bought);
    if (bought.gem > 0)
        FirebaseServiceController::LogGemEarn("IAP", bought.gem);
    data->SaveData();
    // Display only: everything is credited above.
    RewardPanel::SpawnDefault(bought, false, {}, false, false, "default", REWARD_BOX_SKIN);
    // Sent last, so listeners find the contents already credited and the save requested.
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnBuyIAP, {productId}));
}

// --- an exchange slot

Pack MarketChangeItem::GetPack(const MarketChangeItemSave& _itemSave) {
    // Turns an offer into the pack that the reward panel takes. Hearts, gems and coins have fields
    // of their own; any other id becomes a single item entry. A no-ads offer taken by video
    // doesn't come through here, as btnAds_Onclick settles it.
    Pack pack;
    pack.id = "market";
    switch (_itemSave.idItem) {
    case RewardId::UnlimitedHeart: pack.unlimitedHeartTime = _itemSave.amountItem; break;
    case RewardId::Gem: pack.gem = _itemSave.amountItem; break;
    case RewardId::Coin: pack.coin = _itemSave.amountItem; break;
    default: pack.items = {_itemSave.idItem}; pack.amounts = {_itemSave.amountItem};
    }
    return pack;
}

bool MarketChangeItem::Taken() const {
    std::string key;
    return Preferences().GetInt(Key(market::CHANGE_TAKEN_KEY, idItem, key), 0) == 1;
}

// Clearing the mark comes first, since Redraw reads it and would otherwise show the fresh offer as
// taken.
void MarketChangeItem::Reset(const MarketChangeItemSave& offer) {
    std::string key;
    Preferences().SetInt(Key(market::CHANGE_TAKEN_KEY, idItem, key), 0);
    model = offer;
    Preferences().SetString(Key(market::CHANGE_SAVE_KEY, idItem, key), engine::ToJson(model).dump());
    Redraw();
}

// Used both to restore the slot when the screen opens and to refresh it from the reward panel's
// callback. On failure `model` keeps its old value.
bool MarketChangeItem::SetItem() {
    std::string key;
    auto saved = market::ReadOffer(Preferences().GetString(Key(market::CHANGE_SAVE_KEY, idItem, key)),
                                   "exchange offer " + std::to_string(idItem));
    if (!saved)
        return false;
    model = *saved;
    Redraw();
    return true;
}

// Exactly one of three states shows: the video button, the price button or the taken look.
void MarketChangeItem::Redraw() {
    const bool taken = Taken();
    const bool video = model.idItemChange == market::VIDEO_PRICE;
    Show(buttonAds, !taken && video);
    Show(buttonChange, !taken && !video);
    Show(textHaveChange, taken);
    Show(imageCollected, taken);
    Show(textAmountItem, !taken);
    SetText(textAmountItem, market::AmountText(model));
    SetText(textAmountItemChange, std::to_string(model.amountItemChange));
    // Only coins (0) and gems (1) have a price icon; a video offer leaves the icon as it was.
    if (auto* icon = imageItemChange.Get(); icon && model.idItemChange >= 0 && model.idItemChange <= 1 &&
                                            static_cast<size_t>(model.idItemChange) < spriteItemChange.size())
        icon->SetSprite(spriteItemChange[static_cast<size_t>(model.idItemChange)]);
    if (auto* icon = imageItem.Get())
        icon->SetSprite(Utils::GetSpriteItem(model.idItem));
    SetText(textName, Utils::GetNameBoost(model.idItem));
}

void MarketChangeItem::MarkTaken() {
    std::string key;
    Preferences().SetInt(Key(market::CHANGE_TAKEN_KEY, idItem, key), 1);
}

// The slot credits nothing itself: the panel receives the item through GetPack. The callback holds
// a Ref because the slot may be gone by the time it runs.
void MarketChangeItem::SpawnReward() {
    engine::Ref<MarketChangeItem> self = this;
    RewardPanel::SpawnDefault(
        GetPack(model), false,
        [self] {
            if (auto* slot = self.Get())
                slot->SetItem();
        },
        true, false, "default", REWARD_BOX_SKIN);
}

void MarketChangeItem::LogAccept() const {
    LogMarket({{"market_accept", market::OfferLabel(model)}});
}

// With enough currency the slot is marked, the price deducted and saved, and the reward spawned.
// With too little, nothing is deducted here: gems lead to the shop and leave the offer open, coins
// lead to the no-coin panel, whose callback can finish the exchange. The accept event is sent when
// the player falls short as well.
void MarketChangeItem::btnChange_Onclick() {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData() || Taken())
        return;
    const int price = model.amountItemChange;
    if (model.idItemChange == 1) {
        if (data->Gem() < price) {
            auto* holder = engine::Engine::Get().FindObject("Sub2Canvas");
            auto* machine = holder ? holder->GetComponent<engine::ui::StateMachine>() : nullptr;
            if (!machine || !machine->EnterState("ShopPanel"))
                engine::LogWarning("market: the gem shop can't open here");
            LogAccept();
            return;
        }
        // Marked before anything is paid, so a further click is stopped by the Taken test at the
        // top.
        MarkTaken();
        data->AddGem(-price);
        data->SaveData();
        FirebaseServiceController::LogGemSpend(SOURCE, price);
        SpawnReward();
        Redraw();
        LogAccept();
    } else if (model.idItemChange == 0) {
        if (data->Coin() < price) {
            auto& engine = engine::Engine::Get();
            // The slot's own prefab wins; the shared template is looked up by name only when none
            // is set.
            const engine::Object* templ = noCoinPanelPrefab.Get();
            if (!templ)
                templ = engine.templates().FindRoot("NoCoinPanel");
            if (!templ) {
                engine::LogError("market: there is no no-coin panel template");
                return;
            }
            engine::Object* copy = engine.Instantiate(*templ, engine.FindObject("Sub2Canvas"),
                                                      [](engine::Object& o) { o.SetActive(true); });
            engine::Ref<MarketChangeItem> self = this;
            if (auto* panel = copy ? copy->GetComponent<NoCoinPanel>() : nullptr)
                panel->SetPopup(
                    [self] {
                        // Runs later, from the panel, so the slot is checked again. It marks and
                        // rewards but deducts no coins itself. The panel is given the shortfall: a
                        // price of 500 with 350 coins passes 150.
                        if (auto* slot = self.Get()) {
                            slot->MarkTaken();
                            slot->SpawnReward();
                            slot->Redraw();
                        }
                    },
                    price - data->Coin(), SOURCE, {}, "ok", 0);
            LogAccept();
            return;
        }
        MarkTaken();
        data->AddCoin(-price);
        data->SaveData();
        FirebaseServiceController::LogGoldSpend(SOURCE, price);
        SpawnReward();
        Redraw();
        LogAccept();
    } else {
        // A video offer ends here without any exchange; Redraw hides this button for such offers.
        LogAccept();
    }
}

void MarketChangeItem::btnAds_Onclick() {
    auto* ads = AdsController::Instance();
    if (!ads || Taken())
        return;
    engine::Ref<MarketChangeItem> self = this;
    // The slot changes only in the first callback. The second does nothing, so the offer then
    // stays open.
    ads->ShowVideoReward(
        [self] {
            auto* slot = self.Get();
            if (!slot)
                return;
            slot->MarkTaken();
            // The day without interstitials is a flag in the save, not an item, so there is no
            // reward panel and SetItem just redraws the slot as taken.
            if (slot->model.idItem == market::NO_ADS_ITEM) {
                if (auto* data = DataController::Instance(); data && data->HasGameData()) {
                    data->SetRemoveAdsInDay(true);
                    data->SaveData();
                }
                slot->SetItem();
            } else {
                slot->SpawnReward();
                slot->Redraw();
            }
        },
        [] {});
}

// --- the screen

void Market::OnEnable() {
    // Close leaves the flag set, so it has to be cleared here or the back button would stay dead
    // on the next visit.
    closing_ = false;
    SetPanel();
    barTurn_.Take("GemCoinState");
    if (auto* bar = CurrencyState::Instance())
        Show(bar->plusIcon, false);
    if (auto* m = motion.Get())
        m->Appear();
}

// Undoes what OnEnable did to the currency bar. GiveBack is also called in Close, so after a
// normal close it can run a second time; this call covers a screen that is switched off without
// Close.
void Market::OnDisable() {
    if (auto* bar = CurrencyState::Instance())
        Show(bar->plusIcon, true);
    barTurn_.GiveBack();
    StopAllRoutines();
}

// Only the countdown changes here. Reaching zero draws nothing: the new day's offers come with the
// next SetPanel. A negative rest shows as 0.
void Market::Update() {
    auto* table = MarketDataController::Instance();
    const double left = table ? table->timeCountDown() : Utils::timeCountDownNextDay();
    auto* words = engine::Localization::Current();
    SetText(textTime, (words ? words->Get("market_new_deals", "NEW DEALS IN") : "NEW DEALS IN") + " " +
                          Utils::FormatTimeSecond(std::max(0, static_cast<int>(left))));
}

void Market::SetPanel() {
    auto* table = MarketDataController::Instance();
    if (!table) {
        engine::LogError("market: there is no market table");
        return;
    }
    // DrawChange picks from this copy, so it must be set before any slot is drawn.
    data = table->marketData;
    const auto today = Utils::ConvertFromUnixTime(Utils::Now());
    // Read once, so all slots of this opening are drawn for the same class.
    const int playerClass = PlayerClass();
    // The whole date: a return on the same day of a later year draws a new day too.
    if (!Utils::IsSameDay(table->countDay(), today)) {
        table->SetCountDay(Utils::DayStamp(today));
        DrawDay(playerClass);
        return;
    }
    // Only a slot that fails to restore is drawn, and it starts out as not bought.
    for (size_t n = 0; n < arrayItemPackDaily.size(); ++n)
        if (auto* slot = arrayItemPackDaily[n].Get(); slot && !slot->Restore())
            DrawPack(n, playerClass);
    for (size_t n = 0; n < arrayItemChange.size(); ++n)
        if (auto* slot = arrayItemChange[n].Get(); slot && !slot->SetItem())
            DrawChange(n, playerClass);
}

// Labels are read after each slot's draw, as the draw is what sets its pack or model.
void Market::DrawDay(int playerClass) {
    std::vector<platform::AnalyticsParameter> labels;
    for (size_t n = 0; n < arrayItemPackDaily.size(); ++n)
        if (auto* slot = arrayItemPackDaily[n].Get()) {
            DrawPack(n, playerClass);
            labels.push_back({"market_init", "ofer_" + slot->pack.id});
        }
    for (size_t n = 0; n < arrayItemChange.size(); ++n) {
        DrawChange(n, playerClass);
        if (auto* slot = arrayItemChange[n].Get())
            labels.push_back({"market_init", market::OfferLabel(slot->model)});
    }
    LogMarket(std::move(labels));
}

// Collects the products held by the other slots so that Draw can avoid them. Slots not yet drawn
// today count with the pack they still hold: slot 1 avoids slot 0's new pack and slot 2's old one.
void Market::DrawPack(size_t slotIndex, int playerClass) {
    std::vector<std::string> others;
    for (size_t n = 0; n < arrayItemPackDaily.size(); ++n)
        if (auto* other = arrayItemPackDaily[n].Get(); other && n != slotIndex && !other->pack.id.empty())
            others.push_back(other->pack.id);
    if (auto* slot = arrayItemPackDaily[slotIndex].Get())
        slot->Draw(playerClass, Chance(), others);
}

void Market::DrawChange(size_t slotIndex, int playerClass) {
    auto* slot = slotIndex < arrayItemChange.size() ? arrayItemChange[slotIndex].Get() : nullptr;
    if (!slot)
        return;
    const std::vector<MarketModelChange>* lists[] = {&data.arrPackChange1, &data.arrPackChange2,
                                                     &data.arrPackChange3};
    auto& random = Chance();
    // Slots 0, 1 and 2 draw from lists 1, 2 and 3. The fourth picks one of the three at random,
    // and any slot beyond it would use the third list.
    const bool last = slotIndex == 3;
    const auto& list = *lists[last ? random.Range(0, 3) : std::min<size_t>(slotIndex, 2)];
    // The slot keeps its model and stored offer as they were.
    if (list.empty()) {
        engine::LogErrorF("market: exchange slot {} has no offers to draw from", slotIndex);
        return;
    }
    const auto& templ = list[static_cast<size_t>(random.Range(0, static_cast<int>(list.size())))];
    // For classes up to 2 the last slot gives up the template's item and price and keeps only its
    // pack id.
    slot->Reset(last && playerClass <= market::LAST_NO_ADS_CLASS ? market::NoAdsOffer(templ)
                                                                 : market::DrawOffer(templ, random));
}

// Further clicks during the closing delay are ignored, so Close runs once per visit.
void Market::OnClickBack() {
    if (closing_)
        return;
    closing_ = true;
    StartAsync(Close());
}

engine::Async<> Market::Close() {
    if (auto* m = motion.Get())
        m->Disappear();
    // Real time, so closing doesn't depend on the game clock. The wait gives the disappearing
    // motion time to play before the state changes.
    co_await engine::RealSeconds(CLOSE_DELAY);
    barTurn_.GiveBack();
    auto* parent = GetObject().parent();
    // The screen's parent holds the state machine; without one the screen stays in its current
    // state.
    if (auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr)
        machine->EnterState(0);
}

} // namespace brellow
