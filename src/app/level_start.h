#pragma once
// For development and tests only: `--level N` plays level N of a hotel scene at once, without the
// boot and title scenes, the lobby or the level screens. The controllers that the boot and title
// scenes would hold are made in the persistent scene; once the player's record has loaded, the level
// becomes the current one, the hotel scene loads, and its level controller is started as the play
// button and the play screen start it: StartGame, then StartGameLoop when the target screen would
// hand over. With no second-chance screen to answer, a miss is answered as a player closing that
// screen would answer it.
#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <string>

namespace app {

// Where a level of the development start stands.
enum class LevelStartPhase : int { Loading = 0, Starting = 1, Playing = 2, Ended = 3, Failed = 4 };

class DevelopmentLevelStart : public engine::Component {
    COMPONENT(DevelopmentLevelStart, engine::Component)
public:
    // Real seconds from the target screen's entry to the play screen's start of the level loop.
    static constexpr double TARGET_SCREEN_SECONDS = 2.5;
    // Real seconds a miss's second-chance screen would stay open before the player closes it.
    static constexpr double SECOND_CHANCE_ANSWER_SECONDS = 0.5;

    std::string sceneName = "Hotel_1"; // "Hotel_" and the hotel id
    int level = 1;
    // Before the level starts, the record becomes one that reached it: the hotel's levels before it
    // done, and its items at the levels recommended up to it.
    bool asReached = false;

    LevelStartPhase phase = LevelStartPhase::Loading;

    // The hotel id in a hotel scene's name ("Hotel_3" is 3), or 0 for any other name.
    static int HotelOfScene(const std::string& sceneName);
    // Makes the controllers and a starter for `level` of `sceneName` in the persistent scene.
    static DevelopmentLevelStart& Install(engine::Engine& engine, const std::string& sceneName, int level);

    void Start() override;

private:
    engine::Async<> Run();
};

} // namespace app
