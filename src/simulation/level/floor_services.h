#pragma once
// What the hotel floor needs from the shell, the screens and the tracking server, none of which it may
// include. app/ fills these in before a hotel scene loads (tests fill in their own); a seam left empty
// does nothing rather than pretend.
#include <functional>
#include <string>

namespace engine {
class Camera;
}

namespace brellow {

struct FloorServices {
    // --- the shell
    // A one-shot sound effect, under the player's switch (AudioController.PlaySfx(clip, false, 0)).
    std::function<void(const std::string& clip)> playSfx;
    // The camera between its wide lobby view and its close level view, after `delay` real seconds.
    std::function<void(float delay)> zoomIn;
    std::function<void(float delay)> zoomOut;
    // The camera those zooms drive, which the energy buff also zooms and shakes; none: the main one.
    std::function<engine::Camera*()> camera;

    // --- the screens
    // The currency bar (CurrencyState.ChangeState).
    std::function<void(const std::string& state, bool saveToStack)> changeCurrencyState;
    // The second chance is offered for a rewarded video rather than for gems.
    std::function<bool()> shouldShowSecondChanceWithVideo;

    // --- the tracking server: a level record (APIController.TrackLevel)
    std::function<void(const std::string& name, const std::string& value, int num)> trackLevel;
};

// The one set. ResetFloorServices() empties it (the app at shutdown, tests between cases).
FloorServices& Floor();
void ResetFloorServices();

// Shorthands that do nothing when the seam is empty.
void PlayFloorSound(const std::string& clip);
engine::Camera* FloorCamera();

} // namespace brellow
