#pragma once
// Lets a scene's buttons start a switch. On the splash screen its play button starts the game proper:
// the scene of the current level's hotel.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/selectable.h"

#include <string>

namespace brellow {

class SceneLoader : public engine::Component {
    COMPONENT(SceneLoader, engine::Component)
public:
    bool saveData = false; // saves the record before the switch
    bool isCurrentAddressable = true;
    bool isNextAddressable = true;
    FIELDS(saveData, isCurrentAddressable, isNextAddressable)

    void OnClickLoadScene(std::string sceneName);
    // Loads the hotel of the current level; the button stops taking taps.
    void OnClickSplashPlayBtn();
    OPERATIONS(OnClickLoadScene, OnClickSplashPlayBtn)
};

// Keeps a button out of reach until the player's record has loaded and the current level is chosen,
// then springs it in and lets it take taps. On the splash screen nothing can press Play too early.
class WaitForGameData : public engine::Component {
    COMPONENT(WaitForGameData, engine::Component)
public:
    static constexpr float APPEAR_DURATION = 0.35f; // seconds, real time
    engine::Ref<engine::ui::Selectable> button;     // the object's own when left empty
    FIELDS(button)

    void Awake() override;
    void Start() override;
    // The record is there and the play button knows where to go.
    static bool GameDataReady();

private:
    engine::Routine Appear();
};

} // namespace brellow
