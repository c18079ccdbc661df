#pragma once
// Walks its object round a list of points for ever, running between them and catching its breath at
// each: the showcase scene's way of putting the floor, the figures and the navigation together.
#include "engine/anim/skeleton_animation.h"
#include "engine/nav/navigation.h"

namespace app {

class Patrol : public engine::Component {
    COMPONENT(Patrol, engine::Component)
public:
    std::vector<engine::Ref<engine::Object>> points;
    float pause = 0.6f; // seconds of game time at each point
    FIELDS(points, pause)
    void Start() override;

private:
    engine::Routine Walk();
    glm::vec2 PointAt(size_t index) const;
};

} // namespace app
