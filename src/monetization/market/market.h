#pragma once
// The daily market, the lobby screen "MarketState": a row of daily packs sold for real money and a
// row of four exchange offers (coins, gems or a video for an item), drawn anew on the first visit of
// each day and restored from the preferences until the next. Richer player classes see
// dearer pack kinds; players of class 2 or below are offered a day without interstitials for a video
// in the last exchange slot. Each offer can be taken once a day.
//
// A slot whose saved offer is missing or doesn't read is drawn again (logged), so a damaged
// preference never empties or breaks the screen.
#include "engine/core/clock.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "foundation/tables/market_data.h"
#include "foundation/tables/pack.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"

#include <optional>
#include <string>
#include <vector>

namespace brellow {

// The drawn offer of one exchange slot.
struct MarketChangeItemSave {
    int idPack = 0;
    int idItem = 0;
    int amountItem = 0;
    int idItemChange = 0;
    int amountItemChange = 0;
    RECORD(MarketChangeItemSave, idPack, idItem, amountItem, idItemChange, amountItemChange)
};

namespace market {

inline constexpr int KIND_COUNT = 4; // "super", "low", "medium", "high"
inline constexpr int SUPER_NUMBERS = 2, OTHER_NUMBERS = 5;
inline constexpr int LAST_NO_ADS_CLASS = 2;
inline constexpr int NO_ADS_ITEM = 2, VIDEO_PRICE = 2;
inline constexpr const char* COUNT_DAY_KEY = "CountDay_Market";
inline constexpr const char* PACK_SAVE_KEY = "MarketItemPackSave_";
inline constexpr const char* PACK_BOUGHT_KEY = "HaveBuyItemDailyPackInDay";
inline constexpr const char* CHANGE_SAVE_KEY = "MarketItemChangeSave_";
inline constexpr const char* CHANGE_TAKEN_KEY = "HaveBuyItemChangeInDay";
inline constexpr const char* EVENT = "daily_market";

// The kind weights in percent for a player class (any class outside 0 to 6 takes class 0's).
const int* KindWeights(int playerClass);
// The kind for a roll r of 0 to 999: the first whose running sum of weight × 10 exceeds r.
int DailyKind(int playerClass, int r);
// One value, or a random integer from the first up to the second − 1.
int DrawAmount(const std::vector<int>& amounts, engine::Random& random);
// A slot's fresh offer from a template; the day without interstitials keeps amount and price 0.
MarketChangeItemSave DrawOffer(const MarketModelChange& model, engine::Random& random);
MarketChangeItemSave NoAdsOffer(const MarketModelChange& model);
// The analytics label of an offer.
std::string OfferLabel(const MarketChangeItemSave& offer);
// "1 Day", "x30m" for heart seconds, else "x" and the amount.
std::string AmountText(const MarketChangeItemSave& offer);
// A saved offer or pack, or nothing (logged with `what`) when the text is missing or doesn't read.
std::optional<MarketChangeItemSave> ReadOffer(const std::string& text, const std::string& what);
std::optional<Pack> ReadPack(const std::string& text, const std::string& what);

} // namespace market

class MarketPackItem : public engine::Component {
    COMPONENT(MarketPackItem, engine::Component)
public:
    static constexpr float DRAW_DELAY = 0.3f; // game seconds before the slot draws
    static constexpr int HEART_CELL = 5;

    engine::Ref<engine::ui::Image> imageItemPack, imageBaner;
    engine::Ref<engine::ui::Label> textNamePack, textCollected, textGem, textTagSale;
    std::vector<engine::Ref<engine::ui::Label>> arrayTextAmountItem;
    std::vector<engine::Ref<engine::Object>> arrayItem; // 0 to 4 the boosts, 5 unlimited hearts
    engine::Ref<engine::Object> buttonBuy;
    std::vector<engine::Ref<engine::Object>> transformBgItems; // one row background per two cells
    std::vector<std::string> arraySpriteItem;
    engine::Ref<engine::Object> imageCollected;
    int idItem = 0;
    FIELDS(imageItemPack, imageBaner, textNamePack, textCollected, textGem, textTagSale, arrayTextAmountItem,
           arrayItem, buttonBuy, transformBgItems, arraySpriteItem, imageCollected, idItem)

    Pack pack;
    bool isSetUp = false;

    // The reward cell of a boost id; any other id shows in cell 1.
    static int getIndexItem(int id);

    // A fresh pack for the player's class, other than the products of `others` (two slots selling one
    // product would share the store's answer, and the wrong slot would be marked bought).
    void Draw(int playerClass, engine::Random& random, const std::vector<std::string>& others = {});
    // Today's saved pack; false when it is missing or unreadable.
    bool Restore();
    bool Bought() const;
    // The purchase button's completion: the slot is bought for the day.
    void BuyComplete();
    // Grants the bought pack's contents (bound in the slot's template, so a product change keeps it).
    void GrantPack(std::string productId);
    OPERATIONS(BuyComplete, GrantPack)

    void OnEnable() override;

private:
    void Reset(const Pack& drawn);
    void Redraw();
    void GiveButtonProduct();
    engine::Routine SetUpItem();
};

class MarketChangeItem : public engine::Component {
    COMPONENT(MarketChangeItem, engine::Component)
public:
    engine::Ref<engine::ui::Image> imageItem, imageItemChange;
    engine::Ref<engine::ui::Label> textAmountItem, textAmountItemChange, textName;
    engine::Ref<engine::Object> buttonChange, buttonAds, textHaveChange, imageCollected;
    std::vector<std::string> spriteItemChange;     // price icons: 0 coins, 1 gems
    engine::Ref<engine::Object> noCoinPanelPrefab; // none: the game's no-coin template
    int idItem = 0;
    FIELDS(imageItem, imageItemChange, textAmountItem, textAmountItemChange, textName, buttonChange,
           buttonAds, textHaveChange, imageCollected, spriteItemChange, noCoinPanelPrefab, idItem)

    MarketChangeItemSave model;

    static Pack GetPack(const MarketChangeItemSave& _itemSave);

    // A fresh offer: from `model` as drawn, the bought mark cleared.
    void Reset(const MarketChangeItemSave& offer);
    // Today's saved offer, redrawn; false when it is missing or unreadable.
    bool SetItem();
    bool Taken() const;
    void btnChange_Onclick();
    void btnAds_Onclick();
    OPERATIONS(btnChange_Onclick, btnAds_Onclick)

private:
    void Redraw();
    void MarkTaken();
    void SpawnReward();
    void LogAccept() const;
};

class Market : public engine::Component {
    COMPONENT(Market, engine::Component)
public:
    static constexpr double CLOSE_DELAY = 0.25; // real seconds from "Disappear" to the empty state

    std::vector<engine::Ref<MarketPackItem>> arrayItemPackDaily;
    std::vector<engine::Ref<MarketChangeItem>> arrayItemChange;
    engine::Ref<engine::ui::Label> textTime;
    engine::Ref<PopupAnimation> motion;
    FIELDS(arrayItemPackDaily, arrayItemChange, textTime, motion)

    MarketData data;

    void SetPanel();
    void OnClickBack();
    OPERATIONS(OnClickBack)

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void DrawDay(int playerClass);
    void DrawPack(size_t slot, int playerClass);
    void DrawChange(size_t slot, int playerClass);
    engine::Async<> Close();
    TopBarTurn barTurn_;
    bool closing_ = false;
};

} // namespace brellow
