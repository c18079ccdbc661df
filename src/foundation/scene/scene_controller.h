#pragma once
// Every switch between the game's scenes: the loading screen comes up over the current scene, which is
// unloaded while the bar fills to its middle; the target loads while it fills to its end, becomes the
// active scene, and the loading screen opens onto it and goes. Every wait counts real time, so a switch
// runs while the game is paused.
#include "engine/core/engine.h"
#include "foundation/util/registered_controller.h"

#include <string>

namespace brellow {

class SceneController : public RegisteredController<SceneController> {
    COMPONENT(SceneController, RegisteredController<SceneController>)
public:
    static constexpr const char* LOADING_SCENE = "Loading";
    static constexpr double CHECK_INTERVAL = 0.1; // seconds between two looks at a load or unload
    static constexpr double REVEAL_WAIT = 1.66;   // the loading screen fades in and shows its bar
    static constexpr double OPENING_WAIT = 1.33;  // the loading screen fades out and opens
    static constexpr float UNLOAD_BAR_STEP = 0.06f;

    // With `saveData`, saves the player's record first; then starts the switch to `sceneName` and
    // returns. The last two flags are accepted and ignored. One switch runs at a time: a switch asked
    // for while one runs follows it (only the latest such request waits, and none is needed when it
    // names the scene already on its way).
    void LoadScene(std::string sceneName, bool saveData, bool isCurrentAddressable, bool isNextAddressable);

    // A switch is running.
    bool switching() const { return switching_; }

protected:
    // Sets the time scale to 1.
    void Register() override;

private:
    engine::Routine SwitchScene(std::string sceneName);
    bool switching_ = false;
    std::string target_;  // the scene the running switch brings
    std::string pending_; // the scene to switch to once it has: empty for none
};

} // namespace brellow
