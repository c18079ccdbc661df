#pragma once
// For development and tests only: `--level N` plays level N of a hotel scene at once, without the
// boot and title scenes or the lobby. The controllers that the boot and title scenes would hold are
// made in the persistent scene; once the player's record has loaded, the level becomes the current
// one, the hotel scene loads, and the level is started as the play button starts it (StartGame). From
// there the level's own screens carry it: the target card, the HUD, the violation and second-chance
// screens, the result, and back to the lobby or a reload of the hotel. The scene's own tutorials and
// the one-shot tips stay out of it, also after the hotel reloads (the screens' own tips, such as the
// free second chance's, do not).
#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <string>

namespace app {

// Where a level of the development start stands.
enum class LevelStartPhase : int { Loading = 0, Starting = 1, Playing = 2, Ended = 3, Failed = 4 };

class DevelopmentLevelStart : public engine::Component {
    COMPONENT(DevelopmentLevelStart, engine::Component)
public:
    std::string sceneName = "Hotel_1"; // "Hotel_" and the hotel id
    int level = 1;
    // Before the level starts, the record becomes one that reached it: the hotels before this one
    // finished, this one's levels before it done, and its items at the levels recommended up to it.
    bool asReached = false;

    LevelStartPhase phase = LevelStartPhase::Loading;

    // The hotel id in a hotel scene's name ("Hotel_3" is 3), or 0 for any other name.
    static int HotelOfScene(const std::string& sceneName);
    // Makes the controllers and a starter for `level` of `sceneName` in the persistent scene.
    static DevelopmentLevelStart& Install(engine::Engine& engine, const std::string& sceneName, int level);

    void Start() override;

private:
    engine::Async<> Run();
    // Follows the hotel's level for as long as the run lasts.
    void Follow();
};

} // namespace app
