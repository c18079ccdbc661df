/*
 * Works out the numbers and yes-or-no tests behind the timed offers from arguments alone, without
 * reading the clock, the preferences or the save. The popup and the offer buttons pass in the
 * time, the stored stamp or the player's class, and keep the results themselves. The day functions
 * all go through StartOfDay, so they agree on where a local day begins.
 */
#include "monetization/offers/offer_rules.h"

#include "engine/core/clock.h"
#include "foundation/util/utils.h"

#include <algorithm>
#include <fmt/format.h>

namespace brellow {

namespace {
constexpr int SATURDAY = 6, SUNDAY = 0;
} // namespace

std::string FormatOfferCountdown(float left) {
    left = std::max(left, 0.0f);
    return fmt::format("{:02}:{:02}:{:02}", Utils::GetHours(left), Utils::GetMinutes(left) % 60,
                       Utils::GetSeconds(left) % 60);
}

float NextStock(int lastMinute, float count, int minute, float rate, float restartRate) {
    float elapsed = static_cast<float>(minute - lastMinute);
    if (elapsed < 0) {
        elapsed = static_cast<float>(minute);
        count = STOCK_START;
    }
    float drop = std::max(rate * elapsed, 0.0f);
    // With 500 at minute 600 and a rate of 0.3, minute 660 gives 482. A count of 5 would fall
    // below 0, so it restarts as if falling since midnight: 500 - 0.3 * 660 = 302.
    if (count - drop < 0) {
        drop = restartRate * static_cast<float>(minute);
        count = STOCK_START;
    }
    return count - drop;
}

std::vector<int> ProgressSaleTiers() {
    return {1, 1, 1, 2, 3, 3, 4};
}

int ProgressTier(const std::vector<int>& tiers, int playerClass) {
    if (tiers.empty())
        return 0;
    // Class 5 reads entry 3 of the standard table and gets tier 2.
    const int i = std::clamp(playerClass, 0, static_cast<int>(tiers.size()) - 1);
    return std::max(tiers[static_cast<size_t>(i)] - 1, 0);
}

ProgressSale MakeProgressSale(int hotel, int playerClass, double now) {
    ProgressSale sale;
    sale.packs = ProgressSaleTiers();
    sale.iapType = ProgressTier(sale.packs, playerClass);
    sale.hotel = hotel;
    sale.timeStamp = static_cast<float>(now);
    return sale;
}

double StartOfDay(double now) {
    auto date = engine::Calendar::DateOf(now);
    date.hour = date.minute = date.second = 0;
    return engine::Calendar::SecondsOf(date);
}

double StartOfTomorrow(double now) {
    // The extra hour matters on a 25-hour day, when midnight plus 24 hours is still 23:00 of the
    // same date.
    return StartOfDay(StartOfDay(now) + DAY_SECONDS + 3600);
}

double LatestSaturday(double now) {
    // Sunday gives (0 - 6 + 7) % 7 = 1 day back, Friday 6, Saturday 0.
    const int back = (engine::Calendar::DateOf(now).dayOfWeek - SATURDAY + 7) % 7;
    // Noon of each day on the way keeps a clock change from skipping a date.
    return StartOfDay(StartOfDay(now) + 43200 - back * DAY_SECONDS);
}

float RemainingSingle(float lifeTime, float stamp, double now) {
    return std::max(0.0f, static_cast<float>(static_cast<double>(lifeTime) + stamp - now));
}

bool StarterUnlocked(int hotel, int level, bool boughtAny) {
    return !boughtAny && (hotel > 1 || (hotel == 1 && level > 5));
}

bool DailyUnlocked(bool boughtAny, int dayOfWeek, int playerClass, bool boughtToday) {
    return boughtAny && dayOfWeek != SATURDAY && dayOfWeek != SUNDAY && playerClass >= PAYER_CLASS &&
           !boughtToday;
}

bool WeekendUnlocked(bool boughtAny, int dayOfWeek, int playerClass) {
    return boughtAny && (dayOfWeek == SATURDAY || dayOfWeek == SUNDAY) && playerClass >= PAYER_CLASS;
}

bool FlashUnlocked(int lostCount, int moveSpeedBoosts, int workSpeedBoosts) {
    return lostCount >= 3 && moveSpeedBoosts <= 1 && workSpeedBoosts < 2;
}

int PayerTemplateIndex(int playerClass, int count) {
    // Class 3 maps to the first template; -1 tells the caller that the list is empty.
    return count <= 0 ? -1 : std::clamp(playerClass - PAYER_CLASS, 0, count - 1);
}

int ClassTemplateIndex(int playerClass, int count) {
    return count <= 0 ? -1 : std::clamp(playerClass, 0, count - 1);
}

} // namespace brellow
