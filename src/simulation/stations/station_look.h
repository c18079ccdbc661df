#pragma once
// The look of a station that follows its upgrade level: the renderer shows the sprite of the station's
// item level (the last one past the end of the list). It takes the level whenever it is shown, at
// each level start and on the way home, and when the player's items change.
#include "engine/render/sprite_renderer.h"
#include "foundation/bus/message.h"
#include "simulation/stations/machine_base.h"

#include <string>
#include <vector>

namespace brellow {

class StationLevelLook : public engine::Component, public IMessageHandle {
    COMPONENT(StationLevelLook, engine::Component)
public:
    engine::Ref<MachineBase> station;
    engine::Ref<engine::SpriteRenderer> look; // its object's own when empty
    std::vector<std::string> sprites;         // one per item level, from level 1
    FIELDS(station, look, sprites)

    // The sprite for `level` out of `sprites`: the entry of that level, clamped into the list.
    static const std::string& SpriteFor(const std::vector<std::string>& sprites, int level);
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void Handle(const Message& message) override;
};

} // namespace brellow
