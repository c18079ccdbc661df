#pragma once
// A short buzz, where the device has a motor for it.
#include <memory>

namespace platform {

class Vibration {
public:
    virtual ~Vibration() = default;
    // One short buzz; does nothing where there is no motor.
    virtual void Vibrate() = 0;
};

// Rumbles game controllers and haptic devices that SDL finds, if any.
std::unique_ptr<Vibration> OpenDesktopVibration();

// Counts the buzzes, for tests and playtest.
class RecordingVibration final : public Vibration {
public:
    void Vibrate() override { ++count_; }
    int count() const { return count_; }

private:
    int count_ = 0;
};

} // namespace platform
