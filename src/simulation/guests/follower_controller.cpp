/*
 * Moves a companion figure through a three-state loop that runs one step per frame while the
 * component is enabled. Following, it re-aims the nav agent behind the guest each frame; in a free
 * move it waits for arrival and runs a stored callback; sitting, it only keeps turned to the
 * guest. Update separately turns the figure along its horizontal speed, whatever the state.
 */
#include "simulation/guests/follower_controller.h"

#include "engine/anim/skeleton_renderer.h"
#include "engine/core/engine.h"
#include "simulation/characters/command.h"
#include "simulation/guests/customer_controller.h"

#include <cmath>

namespace brellow {
namespace {

constexpr float kFaceRight = 180, kFaceLeft = 0;
constexpr float kYawTolerance = 0.5f; // degrees: a yaw this near 0 faces -x

void SetYaw(engine::Object* o, float yaw) {
    if (o)
        o->transform.localYaw = yaw;
}

} // namespace

CustomerController* FollowerController::MainCharacter() const {
    return mainCharacter.Get();
}

void FollowerController::SetMainCharacter(CustomerController* c) {
    mainCharacter = c;
}

// The callback is only stored here; FollowLoop runs it on arrival, and a second call before then
// replaces it.
void FollowerController::FreeMove(glm::vec3 destination, std::function<void()> onReach) {
    state = FollowerState::FreeMove;
    if (navAgent)
        navAgent->SetDestination(glm::vec2(destination));
    onReachDestination = std::move(onReach);
}

void FollowerController::ChangeSortingOrder(int index) {
    if (characterAnimator)
        if (auto* r = characterAnimator->GetObject().GetComponent<engine::Renderer>())
            r->sortingOrder = index;
}

// FollowLoop calls this every frame, so the check keeps a running clip from restarting each time.
void FollowerController::PlayAnimation(const std::string& anim) {
    if (characterAnimator && characterAnimator->currentState() != anim)
        characterAnimator->Play(anim);
}

float FollowerController::GetFacing() const {
    const CustomerController* main = mainCharacter.Get();
    const engine::Object* figure = main ? main->SpineTransform() : nullptr;
    if (!figure)
        return -1;
    // Yaw 0 gives -1, so a guest at x = 4 gets its companion at 4 - 0.5 * -1 = 4.5; at yaw 180 the
    // spot is 3.5.
    return std::abs(figure->transform.localYaw) < kYawTolerance ? -1.0f : 1.0f;
}

void FollowerController::Awake() {
    if (auto* figure = GetObject().GetComponentInChildren<engine::SkeletonRenderer>(true))
        spineTransform = &figure->GetObject();
}

void FollowerController::OnEnable() {
    characterAnimator = GetObject().GetComponentInChildren<engine::Animator>(true);
    navAgent = GetComponent<engine::NavAgent>();
    StartRoutine(FollowLoop());
}

// Each enable starts a new FollowLoop, so the old one must end here or two would run.
void FollowerController::OnDisable() {
    StopAllRoutines();
}

void FollowerController::Update() {
    if (!navAgent)
        return;
    // Speeds from -0.1 to 0.1 leave the yaw as it is, so a nearly still figure doesn't flip.
    const float vx = navAgent->velocity().x;
    if (vx > RUN_SPEED)
        SetYaw(SpineTransform(), kFaceRight);
    else if (vx < -RUN_SPEED)
        SetYaw(SpineTransform(), kFaceLeft);
}

engine::Routine FollowerController::FollowLoop() {
    co_await engine::NextFrame();
    for (;;) {
        CustomerController* main = mainCharacter.Get();
        const glm::vec3 at = GetObject().Position();
        auto faceMain = [&] {
            if (main)
                SetYaw(SpineTransform(), main->GetObject().Position().x < at.x ? kFaceLeft : kFaceRight);
        };
        switch (state) {
        case FollowerState::Follow: {
            if (navAgent && glm::length(navAgent->velocity()) > RUN_SPEED) {
                PlayAnimation(CharacterBase::RUN);
            } else {
                PlayAnimation(CharacterBase::IDLE);
                faceMain();
            }
            if (!main || !navAgent)
                break;
            // Half a unit behind its guest and drawn just behind it.
            const glm::vec3 lead = main->GetObject().Position();
            const glm::vec2 spot(lead.x - BEHIND * GetFacing(), lead.y);
            GetObject().transform.localPosition.z += lead.z + DEPTH - at.z;
            // With no surface or no walkable point near the spot, the agent keeps its last
            // destination.
            if (auto* surface = engine::NavSurface::Current())
                if (auto point = surface->mesh().SamplePosition(spot, WALKABLE_SEARCH_RADIUS))
                    navAgent->SetDestination(*point);
            break;
        }
        case FollowerState::FreeMove:
            // The exchange empties the member before the call, so the callback runs once and may
            // itself start another FreeMove without losing the new callback.
            if (onReachDestination && navAgent &&
                glm::distance(navAgent->destination(), glm::vec2(at)) < ARRIVED)
                std::exchange(onReachDestination, nullptr)();
            break;
        case FollowerState::Sit: faceMain(); break;
        }
        co_await engine::NextFrame();
    }
}

} // namespace brellow
