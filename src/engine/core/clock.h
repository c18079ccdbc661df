#pragma once
#include <cstdint>

namespace engine {

// The frame's clocks. Game time is scaled and stands still at time scale 0; real time is not.
struct Time {
    double time = 0;              // game seconds since the engine started
    double deltaTime = 0;         // game seconds of this frame (during a fixed step: the fixed step)
    double unscaledTime = 0;      // real seconds since the engine started
    double unscaledDeltaTime = 0; // real seconds of this frame
    double timeScale = 1;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 0.1; // a slower frame is cut to this, so nothing jumps
    uint64_t frameCount = 0;
};

// A local date and time.
struct LocalDate {
    int year = 2000, month = 1, day = 1; // month 1..12
    int hour = 0, minute = 0, second = 0;
    int dayOfYear = 1; // 1..366
    int dayOfWeek = 6; // 0 = Sunday; 2000-01-01 was a Saturday
};

// The local wall clock as the game sees it: seconds since 2000-01-01 00:00 local time. It is handed
// in at start and then moves with real time; leaving the game may move it further.
class Calendar {
public:
    void SetNow(double localSecondsSince2000) { start_ = localSecondsSince2000 - elapsed_; }
    // Moves the clock by `seconds` (may be negative), as time spent away from the game.
    void Advance(double seconds) { start_ += seconds; }
    void Tick(double realSeconds) { elapsed_ += realSeconds; }
    double Now() const { return start_ + elapsed_; }
    LocalDate Date() const { return DateOf(Now()); }

    static LocalDate DateOf(double localSecondsSince2000);
    static double SecondsOf(const LocalDate& date); // uses year, month, day, hour, minute, second
    static bool IsLeapYear(int year);

private:
    double start_ = 0;
    double elapsed_ = 0;
};

// The one random source of the game: seeded, repeatable, the same on every machine.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    double Value(); // [0, 1)
    // min inclusive, max exclusive (returns min when max <= min).
    int Range(int min, int max);
    // min and max inclusive.
    float Range(float min, float max);

private:
    uint64_t s_[2] = {};
};

} // namespace engine
