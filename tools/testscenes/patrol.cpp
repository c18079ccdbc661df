/*
 * Sends the agent to the points in turn from one endless coroutine, which waits a frame at a time
 * while walking and `pause` between legs.
 */
#include "testscenes/patrol.h"

#include "engine/core/log.h"

namespace app {
namespace {
constexpr float kArrival = 0.05f;
}

void Patrol::Start() {
    // Walk takes its index modulo the number of points, so an empty list must not reach it.
    if (points.empty())
        return;
    StartRoutine(Walk());
}

glm::vec2 Patrol::PointAt(size_t index) const {
    return glm::vec2(points[index]->Position());
}

engine::Routine Patrol::Walk() {
    auto* agent = GetComponent<engine::NavAgent>();
    auto* figure = GetComponent<engine::SkeletonAnimation>();
    if (!agent) {
        engine::LogErrorF("{}: a patrol needs a NavAgent", GetObject().Path());
        co_return;
    }
    for (size_t next = 0;; next = (next + 1) % points.size()) {
        if (!agent->SetDestination(PointAt(next))) {
            // The wait also keeps the loop yielding when no point can be reached.
            co_await engine::GameSeconds(pause);
            continue;
        }
        if (figure)
            figure->Play("Run");
        while (agent->hasPath() && agent->remainingDistance() > kArrival) {
            // Near-zero sideways speed keeps the last facing.
            if (figure && std::abs(agent->velocity().x) > 0.01f)
                figure->FaceRight(agent->velocity().x > 0);
            co_await engine::NextFrame();
        }
        if (figure)
            figure->Play("Idle");
        co_await engine::GameSeconds(pause);
    }
}

} // namespace app
