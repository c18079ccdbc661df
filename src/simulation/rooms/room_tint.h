#pragma once
// A room's own colour on the parts of its look drawn in white (wall wash, curtains, blankets, mat), so
// that a scene gives each room its colour in one place: the colour its guests' requests show.
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/render/renderer.h"

#include <vector>

namespace brellow {

class RoomTint : public engine::Component {
    COMPONENT(RoomTint, engine::Component)
public:
    engine::Color color;
    std::vector<engine::Ref<engine::Renderer>> renderers;
    FIELDS(color, renderers)

    void Apply();
    void Awake() override { Apply(); }
};

} // namespace brellow
