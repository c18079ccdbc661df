#pragma once
// A hand that things are carried in: its object stays on a bone of the figure's skeleton, and what it
// holds is drawn just in front of the figure (at the figure's ground y, nearer by the hand's z) rather
// than by its own height above the floor. A held thing taken away gets its own drawing order back.
#include "engine/anim/skeleton_animation.h"
#include "engine/render/renderer.h"

#include <string>
#include <utility>
#include <vector>

namespace brellow {

class HandAnchor : public engine::Component {
    COMPONENT(HandAnchor, engine::Component)
public:
    engine::Ref<engine::SkeletonAnimation> skeleton;
    std::string bone = "hand_f";
    engine::Ref<engine::Object>
        sortWith; // whose ground y the held things draw at; the skeleton's object when empty
    FIELDS(skeleton, bone, sortWith)

    void OnEnable() override;
    void OnDisable() override;
    // Moves to the bone and sorts what is held now.
    void Follow();

private:
    engine::Routine FollowEachFrame();
    void Release(size_t index);
    struct Held {
        engine::Ref<engine::Renderer> renderer;
        bool useSortPoint;
        float sortPointY;
    };
    std::vector<Held> held_;
    std::vector<engine::Renderer*> scratch_;
    // `bone` as found in `figure`'s rig (the skeleton's), looked up again when either changes.
    int BoneIndex(engine::SkeletonAnimation& figure);
    engine::Ref<engine::SkeletonAnimation> boneSkeleton_;
    const engine::SkeletonData* boneData_ = nullptr;
    std::string boneName_;
    int boneIndex_ = -1;
};

} // namespace brellow
