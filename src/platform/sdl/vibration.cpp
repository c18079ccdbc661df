// Rumble through SDL: game controllers first, then other haptic devices.
#include "platform/vibration.h"
#include "engine/core/log.h"
#include "platform/sdl/subsystems.h"

#include <SDL.h>
#include <vector>

namespace platform {
namespace {

// Rumble strengths run from 0 to 0xFFFF, so the low-frequency motor gets about 37.5% and the
// high-frequency one about 62.5%; haptic strength runs from 0 to 1.
constexpr Uint16 kLowStrength = 0x6000, kHighStrength = 0xA000;
constexpr float kHapticStrength = 0.6f;
constexpr Uint32 kBuzzMs = 150;

// Devices are looked for once, in the constructor, so one plugged in later stays silent; if SDL
// can't start, both lists stay empty and Vibrate does nothing.
class SdlVibration final : public Vibration {
public:
    SdlVibration() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
            engine::LogInfoF("No vibration ({})", SDL_GetError());
            return;
        }
        ready_ = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i))
                continue;
            if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
                if (SDL_GameControllerHasRumble(pad))
                    pads_.push_back(pad);
                else
                    SDL_GameControllerClose(pad);
            }
        }
        // Haptic devices are a fallback: once a rumbling controller is found none are opened, so
        // at most one of the two lists is filled.
        if (pads_.empty())
            for (int i = 0; i < SDL_NumHaptics(); ++i)
                if (SDL_Haptic* h = SDL_HapticOpen(i)) {
                    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
                        haptics_.push_back(h);
                    else
                        SDL_HapticClose(h);
                }
    }

    // Devices are closed before their subsystems stop. SDL counts starts and stops, so ready_
    // keeps a failed start from being matched by a stop.
    ~SdlVibration() override {
        for (auto* pad : pads_)
            SDL_GameControllerClose(pad);
        for (auto* h : haptics_)
            SDL_HapticClose(h);
        if (ready_)
            sdl::QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    }

    void Vibrate() override {
        for (auto* pad : pads_)
            SDL_GameControllerRumble(pad, kLowStrength, kHighStrength, kBuzzMs);
        for (auto* h : haptics_)
            SDL_HapticRumblePlay(h, kHapticStrength, kBuzzMs);
    }

private:
    bool ready_ = false;
    std::vector<SDL_GameController*> pads_;
    std::vector<SDL_Haptic*> haptics_;
};

} // namespace

std::unique_ptr<Vibration> OpenDesktopVibration() {
    return std::make_unique<SdlVibration>();
}

} // namespace platform
