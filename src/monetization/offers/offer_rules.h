#pragma once
// The rules of the timed offers that are plain arithmetic: countdown texts, the falling stock counter,
// the hotel gift's price tier by player class, the calendar tests of each offer, and which starter
// product is on sale. Stamps kept in the preferences are floats, so every remaining time is taken in
// single precision from the stored stamp.
#include "foundation/save/progress_records.h"

#include <string>
#include <vector>

namespace brellow {

inline constexpr const char* FIRST_SPAWN_SUFFIX = "_first_spawn";
inline constexpr const char* DAILY_SALE_COUNT = "daily_sale_count";
inline constexpr const char* TIME_STAMP_DAILY = "time_stamp_daily";
inline constexpr float STOCK_START = 500;
inline constexpr float STOCK_RATE_MIN = 0.25f, STOCK_RATE_MAX = 0.345f;
inline constexpr int STARTER_LAST = 2;   // the third starter product, sold without a limit
inline constexpr int PAYER_CLASS = 3;    // the weekday and weekend offers start at this class
inline constexpr int PLAYER_CLASSES = 7; // classes 0 to 6
inline constexpr double DAY_SECONDS = 86400;

// "HH:MM:SS" of the time left; the hours run past 24, a negative time shows as 00:00:00.
std::string FormatOfferCountdown(float left);

// One step of the stock counter: the count after `minute` (of the day) when it was `count` at
// `lastMinute`; `rate` and `restartRate` are draws between STOCK_RATE_MIN and STOCK_RATE_MAX. A new
// day (the minute went back) or a count that would go below 0 starts again from STOCK_START.
float NextStock(int lastMinute, float count, int minute, float rate, float restartRate);

// The hotel gift's tier table: the tier plus one for player classes 0 to 6.
std::vector<int> ProgressSaleTiers();
// The price tier 0 to 3 of a class (a class outside 0..6 is taken as the nearest one).
int ProgressTier(const std::vector<int>& tiers, int playerClass);
// The sale saved after level 11 of `hotel` was won; its tier is fixed from then on.
ProgressSale MakeProgressSale(int hotel, int playerClass, double now);

// Stamps of the local calendar: today 00:00, tomorrow 00:00, and 00:00 of the latest Saturday (today
// when today is one).
double StartOfDay(double now);
double StartOfTomorrow(double now);
double LatestSaturday(double now);

// max(0, lifeTime + stamp - now) in single precision.
float RemainingSingle(float lifeTime, float stamp, double now);

bool StarterUnlocked(int hotel, int level, bool boughtAny);
// dayOfWeek: 0 Sunday .. 6 Saturday.
bool DailyUnlocked(bool boughtAny, int dayOfWeek, int playerClass, bool boughtToday);
bool WeekendUnlocked(bool boughtAny, int dayOfWeek, int playerClass);
bool FlashUnlocked(int lostCount, int moveSpeedBoosts, int workSpeedBoosts);

// Template index of the weekday and weekend popups (classes 3 to 6) and of the flash popups (0 to 6),
// kept inside the list.
int PayerTemplateIndex(int playerClass, int count);
int ClassTemplateIndex(int playerClass, int count);

} // namespace brellow
