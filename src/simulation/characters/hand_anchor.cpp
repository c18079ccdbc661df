/*
 * Once a frame, moves its object to a skeleton bone and makes the renderers below it sort by one
 * shared ground y. The first time a renderer is seen, its own sort settings are saved in held_;
 * Release writes them back when it is no longer below the hand or the hand is disabled.
 */
#include "simulation/characters/hand_anchor.h"

#include <algorithm>

namespace brellow {

void HandAnchor::OnEnable() {
    StartRoutine(FollowEachFrame());
}

void HandAnchor::OnDisable() {
    // Backwards, since Release erases the entry and shifts those after it.
    for (size_t i = held_.size(); i-- > 0;)
        Release(i);
}

engine::Routine HandAnchor::FollowEachFrame() {
    for (;;) {
        // After animation and navigation, so the hand is where the figure is drawn this frame.
        co_await engine::EndOfFrame();
        Follow();
    }
}

void HandAnchor::Follow() {
    auto& self = GetObject();
    engine::SkeletonAnimation* figure = skeleton.Get();
    // Without a placement for the bone the hand stays where it is; its z is kept in either case.
    if (figure)
        if (auto placement = figure->BoneAt(BoneIndex(*figure))) {
            const glm::vec2 p = placement->Apply({0, 0});
            self.SetPosition({p.x, p.y, self.Position().z});
        }
    engine::Object* sorter = sortWith.Get();
    if (!sorter && figure)
        sorter = figure->object();
    scratch_.clear();
    for (auto& child : self.children())
        child->GetComponentsInChildren<engine::Renderer>(scratch_, true);
    for (size_t i = held_.size(); i-- > 0;) {
        auto* r = held_[i].renderer.Get();
        if (!r || std::find(scratch_.begin(), scratch_.end(), r) == scratch_.end())
            Release(i);
    }
    if (scratch_.empty())
        return;
    const float sortY = sorter ? sorter->Position().y : 0.0f;
    for (auto* r : scratch_) {
        // Saved only at first sight: on later frames the renderer already carries the hand's
        // values, and saving those would lose its own.
        auto known = std::find_if(held_.begin(), held_.end(), [r](const Held& h) { return h.renderer == r; });
        if (known == held_.end())
            held_.push_back({r, r->useSortPoint, r->sortPointY});
        if (sorter) {
            r->useSortPoint = true;
            r->sortPointY = sortY;
        }
    }
}

int HandAnchor::BoneIndex(engine::SkeletonAnimation& figure) {
    // The lookup by name is repeated only if the figure, its data or the bone name differs from
    // last time.
    if (boneSkeleton_ != &figure || boneData_ != figure.data() || boneName_ != bone) {
        boneSkeleton_ = &figure;
        boneData_ = figure.data();
        boneName_ = bone;
        boneIndex_ = figure.BoneIndex(bone);
    }
    return boneIndex_;
}

void HandAnchor::Release(size_t index) {
    if (auto* r = held_[index].renderer.Get()) {
        r->useSortPoint = held_[index].useSortPoint;
        r->sortPointY = held_[index].sortPointY;
    }
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace brellow
