#pragma once
// A pair guest's companion: a second figure with no guest logic of its own that walks behind its
// guest, moves on its own to its seat when the pair takes a double room, sits, mirrors the guest's
// room animations and goes when its guest goes.
#include "engine/anim/animator.h"
#include "engine/core/routine.h"
#include "engine/nav/navigation.h"

#include <functional>
#include <string>

namespace brellow {

class CustomerController;

enum class FollowerState : int { Follow = 0, FreeMove = 1, Sit = 2 };

class FollowerController : public engine::Component {
    COMPONENT(FollowerController, engine::Component)
public:
    static constexpr float BEHIND = 0.5f;    // units behind the guest along x
    static constexpr float DEPTH = 0.3f;     // and this much further in z
    static constexpr float RUN_SPEED = 0.1f; // above this it plays "Run"
    static constexpr float ARRIVED = 0.2f;   // a free move has arrived within this

    engine::Ref<engine::Animator> characterAnimator;
    engine::Ref<engine::NavAgent> navAgent;
    FollowerState state = FollowerState::Follow;
    std::function<void()> onReachDestination;
    engine::Ref<CustomerController> mainCharacter;
    engine::Ref<engine::Object> spineTransform; // the figure, turned for facing

    CustomerController* MainCharacter() const;
    void SetMainCharacter(CustomerController* c);
    engine::Object* SpineTransform() const { return spineTransform.Get(); }

    void FreeMove(glm::vec3 destination, std::function<void()> onReachDestination);
    void ChangeState(FollowerState s) { state = s; }
    void ChangeSortingOrder(int index);
    void PlayAnimation(const std::string& anim);
    // -1 while the guest's figure faces -x (yaw 0), else +1.
    float GetFacing() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Routine FollowLoop();
};

} // namespace brellow

ENUM_NAMES(brellow::FollowerState, Follow, FreeMove, Sit)
