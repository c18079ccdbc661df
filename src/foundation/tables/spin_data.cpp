/*
 * Loads the lucky wheel's packs, checks them and the sector weights against the sector count, and
 * keeps the day's spin count. The packs are held in the controller, whereas the weights are read
 * into the caller's object on request. The count and its day stamp are in the preferences, so they
 * outlast a restart.
 */
#include "foundation/tables/spin_data.h"

#include "foundation/tables/table_source.h"
#include "foundation/util/utils.h"

namespace brellow {

std::string CheckSpinPacks(const Packs& packs) {
    // Extra packs are accepted here, unlike weights, whose number must match the sectors exactly.
    if (packs.packs.size() < kWheelSectors)
        return fmt::format("{} packs for {} sectors", packs.packs.size(), kWheelSectors);
    return CheckPacks(packs);
}

std::string CheckLuckyWheelRatio(const LuckyWheelRatio& table) {
    if (table.ratio.size() != kWheelSectors)
        return fmt::format("{} weights for {} sectors", table.ratio.size(), kWheelSectors);
    for (size_t i = 0; i < table.ratio.size(); ++i)
        if (table.ratio[i] < 0)
            return fmt::format("sector {} has a negative weight", i);
    return {};
}

bool ReadLuckyWheelRatio(LuckyWheelRatio& out) {
    // On false `out` keeps what the caller had in it, since nothing is cleared first.
    return ReadDesignTable<LuckyWheelRatio>(
        "lucky_wheel_ratio", "lucky_wheel_ratio", out,
        [](const LuckyWheelRatio& t, const LuckyWheelRatio*) { return CheckLuckyWheelRatio(t); });
}

void SpinDataController::LoadTable() {
    spinPacks = {};
    ReadDesignTable<Packs>("spin_packs", "spin_packs", spinPacks,
                           [](const Packs& t, const Packs*) { return CheckSpinPacks(t); });
}

void SpinDataController::Register() {
    LoadTable();
    const auto today = Utils::ConvertFromUnixTime(Utils::Now());
    if (!Utils::IsSameDay(CountDay(), today)) {
        // Stamping the day along with the reset lets a second start on the same day keep its
        // count.
        SetCountDay(Utils::DayStamp(today));
        SetCountSpinInDay(0);
    }
}

int SpinDataController::CountDay() const {
    return Preferences().GetInt("CountDay_Spin", 0);
}
void SpinDataController::SetCountDay(int day) {
    Preferences().SetInt("CountDay_Spin", day);
}
int SpinDataController::countSpinInDay() const {
    // The setter must use this exact key; respelling it would make saved counts read as 0.
    return Preferences().GetInt("CountSpinInDay_LuckyWhell", 0);
}
void SpinDataController::SetCountSpinInDay(int count) {
    Preferences().SetInt("CountSpinInDay_LuckyWhell", count);
}
double SpinDataController::TimeCountDown() const {
    return Utils::timeCountDownNextDay();
}

} // namespace brellow
