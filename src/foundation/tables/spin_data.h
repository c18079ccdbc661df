#pragma once
// The lucky wheel's packs, one per sector, and the spins used today.
#include "foundation/tables/pack.h"
#include "foundation/util/registered_controller.h"

namespace brellow {

constexpr size_t kWheelSectors = 10;

class SpinDataController : public RegisteredController<SpinDataController> {
    COMPONENT(SpinDataController, RegisteredController<SpinDataController>)
public:
    Packs spinPacks;

    // The day of the last reset of the counter, a Utils::DayStamp (a bare day of the year from older
    // builds).
    int CountDay() const;
    void SetCountDay(int day);
    int countSpinInDay() const;
    void SetCountSpinInDay(int count);
    double TimeCountDown() const;

    void LoadTable();

protected:
    // Reads the packs; on a new day of the year the day's spins start again from 0.
    void Register() override;
};

// "" when there is a pack for every sector, each item a boost with its amount.
std::string CheckSpinPacks(const Packs& packs);

// The wheel's sector weights in sector order, in percent: "lucky_wheel_ratio".
struct LuckyWheelRatio {
    std::vector<int> ratio;
    RECORD(LuckyWheelRatio, ratio)
};

// "" when there is one weight for each sector and none is negative.
std::string CheckLuckyWheelRatio(const LuckyWheelRatio& table);
// The remote weights when they are usable, else the built-in ones; false (logged) when neither is.
bool ReadLuckyWheelRatio(LuckyWheelRatio& out);

} // namespace brellow
