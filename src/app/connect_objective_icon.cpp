/*
 * Installs a lookup that runs at each call, giving the current PlayState's icon, or null when
 * there is none.
 */
#include "app/connect_objective_icon.h"

#include "engine/core/engine.h"
#include "screens/level/play_state.h"
#include "simulation/floor/level_floor_links.h"

namespace app {

void ConnectObjectiveIcon() {
    brellow::ConnectTargetIcon([]() -> engine::Object* {
        auto* hud = engine::Engine::Get().FindObjectOfType<brellow::PlayState>();
        return hud ? hud->targetIcon() : nullptr;
    });
}

} // namespace app
