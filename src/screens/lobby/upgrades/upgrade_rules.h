#pragma once
// The rules of buying and delivering item levels, as plain functions: how long a delivery has left,
// what finishing it costs, and how the stat bars fill.
#include <string>
#include <vector>

namespace brellow {

struct ItemData;

struct UpgradeRules {
    static constexpr double SECONDS_PER_MINUTE = 60;
    static constexpr double FINISH_SECONDS_PER_GEM = 600;
    static constexpr double VIDEO_CUT = 1800; // seconds a watched video takes off a delivery
    static constexpr double NO_DELIVERY = 1;  // stamps below this: nothing is on its way
};

// The preferences key that says a bought level has neither arrived nor been announced.
std::string DeliveryFlagKey(int itemId);

// Seconds left of the delivery of the step from `level`, bought at `stamp`, as of `now`; 0 or less
// once it is due. A level with no further step has nothing to wait for (0).
double DeliveryWaitSeconds(const ItemData& item, int level, double stamp, double now);

// Gems that finish a delivery with `waitSeconds` left: one per started 600 s (600 s cost 1, 600.5 s 2).
int FinishGemPrice(double waitSeconds);

// The two bars of a stat row, as shares of the full width: the value at the level and, below the last
// level, the next one. A stat that falls as the level rises (a work time) is measured against its first
// value, the bars swapped so that the longer one is always the better value; `mirrored` then says the
// next bar grows from the right edge.
struct StatBars {
    float current = 0;
    float next = 0;
    bool mirrored = false;
};
StatBars StatBarShares(const std::vector<float>& stats, int level, int maxLevel);

// A stat value as the rows write it: whole numbers without a point, others with up to two decimals.
std::string FormatStat(float value);

} // namespace brellow
