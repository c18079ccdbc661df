#pragma once
// The daily market's exchange offers, and the lookup of its daily packs in the catalogue.
#include "foundation/tables/pack.h"
#include "foundation/util/registered_controller.h"

namespace brellow {

struct MarketModelChange {
    int idPack = 0;
    int idItem = 0;                    // a reward id
    std::vector<int> amountItem;       // one value, or [low, high)
    int idItemChange = 0;              // price: 0 coins, 1 gems, 2 a rewarded video
    std::vector<int> amountItemChange; // one value, or [low, high)
    RECORD(MarketModelChange, idPack, idItem, amountItem, idItemChange, amountItemChange)
};

struct MarketData {
    std::vector<MarketModelChange> arrPackChange1, arrPackChange2, arrPackChange3, arrPackChange4;
    RECORD(MarketData, arrPackChange1, arrPackChange2, arrPackChange3, arrPackChange4)
};

// "" when the three drawn lists have offers and every offer names a known item, price and amounts.
std::string CheckMarket(const MarketData& table);

class MarketDataController : public RegisteredController<MarketDataController> {
    COMPONENT(MarketDataController, RegisteredController<MarketDataController>)
public:
    MarketData marketData;

    // The day of the last refresh of the offers, a Utils::DayStamp (a bare day of the year from older
    // builds); written by the market screen.
    int countDay() const;
    void SetCountDay(int day);
    bool IsUnlock() const { return true; }
    // The daily pack of kind 0 to 3 ("super", "low", "medium", "high") and number `idPack`.
    const Pack* getPackDaily(int indexTypeDaily, int idPack) const;
    static std::string DailyPackId(int indexTypeDaily, int idPack);
    double timeCountDown() const;

    void LoadTable();

protected:
    void Register() override { LoadTable(); }
};

} // namespace brellow
