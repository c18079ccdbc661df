/*
 * Plays the clips of a shared skeleton on one object and works out where its bones and slots
 * stand. Load fetches the data on first need, and calls that change the visible pose end with
 * Pose. PoseBones computes bone matrices, for the whole rig or for the chain above one bone that
 * BoneAt asks for; PoseNow adds each slot's sprite and alpha, and CollectDrawn turns these into a
 * draw list. Step advances the clips, then reports those that ended to the animator and to
 * onComplete.
 */
#include "engine/anim/skeleton_animation.h"

#include "engine/anim/animation_library.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
glm::mat3 Compose(float x, float y, float rotDegrees, float sx, float sy) {
    // Most bones are not turned; the cosine and sine of a zero angle (of either sign) are exact.
    const float r = glm::radians(rotDegrees);
    const float c = r == 0 ? 1.0f : std::cos(r), s = r == 0 ? r : std::sin(r);
    glm::mat3 m(1.0f);
    // The columns are the x axis, the y axis and the position, so a point is scaled, then turned,
    // then moved. With a rotation of 90 and sx 2, the point (1, 0) lands at (x, y + 2).
    m[0] = glm::vec3(c * sx, s * sx, 0);
    m[1] = glm::vec3(-s * sy, c * sy, 0);
    m[2] = glm::vec3(x, y, 1);
    return m;
}
glm::mat3 Scale(float s) {
    return Compose(0, 0, 0, s, s);
}
} // namespace

void SkeletonAnimation::Awake() {
    if (!Load())
        return;
    if (!animation.empty())
        Play(animation);
}

void SkeletonAnimation::OnEnable() {
    animation_system::Add(*this);
}

void SkeletonAnimation::OnDisable() {
    animation_system::Remove(*this);
}

bool SkeletonAnimation::Load() {
    // `skeleton` is read only while nothing is loaded, so changing the name later has no effect
    // here. After a failure the next call looks again.
    if (data_)
        return true;
    auto found = AnimationLibrary::Current().FindSkeleton(skeleton);
    if (!found) {
        LogErrorF("{}: no skeleton \"{}\"", GetObject().Path(), skeleton);
        return false;
    }
    // Shared ownership keeps skin_ and the clip pointers in player_ valid even after the library
    // is cleared.
    data_ = std::move(found);
    Reset();
    return true;
}

// Goes back to the loaded data with no clips and no overrides, wearing the skin named in `skin`.
// An unknown skin is only logged; slots then show just what clips or overrides give them.
void SkeletonAnimation::Reset() {
    player_.ClearAll();
    overrides_.clear();
    skin_ = nullptr;
    if (!data_)
        return;
    skin_ = data_->FindSkin(skin);
    if (!skin_ && !skin.empty())
        LogErrorF("{}: no skin \"{}\" in skeleton \"{}\"", GetObject().Path(), skin, data_->name);
    Pose();
}

bool SkeletonAnimation::HasSkin(const std::string& name) {
    return Load() && data_->FindSkin(name) != nullptr;
}

bool SkeletonAnimation::SetSkin(const std::string& name) {
    if (!Load())
        return false;
    const Skin* found = data_->FindSkin(name);
    if (!found) {
        LogErrorF("{}: no skin \"{}\" in skeleton \"{}\"", GetObject().Path(), name, data_->name);
        return false;
    }
    // Reached only with a skin that exists, so a failed call leaves the old one on.
    skin = name;
    skin_ = found;
    Pose();
    return true;
}

const Clip* SkeletonAnimation::Resolve(const std::string& clip) const {
    const Clip* c = data_ ? data_->FindClip(clip) : nullptr;
    if (!c)
        LogErrorF("{}: no clip \"{}\" in skeleton \"{}\"", GetObject().Path(), clip, skeleton);
    return c;
}

void SkeletonAnimation::Play(const std::string& clip) {
    if (!Load())
        return;
    if (const Clip* c = Resolve(clip))
        SetAnimation(0, clip, c->loop);
}

bool SkeletonAnimation::SetAnimation(int track, const std::string& clip, bool loop) {
    if (!Load())
        return false;
    const Clip* c = Resolve(clip);
    if (!c)
        return false;
    player_.Set(track, *c, loop);
    Pose();
    return true;
}

bool SkeletonAnimation::AddAnimation(int track, const std::string& clip, bool loop, float delay) {
    if (!Load())
        return false;
    const Clip* c = Resolve(clip);
    if (!c)
        return false;
    Posed(); // the pose stands as it was before the queue grew
    // No Pose follows, because a queued entry shows nothing until a later Step starts it.
    player_.Add(track, *c, loop, delay);
    return true;
}

void SkeletonAnimation::ClearTrack(int track) {
    player_.Clear(track);
    Pose();
}

const Clip* SkeletonAnimation::CurrentClip(int track) const {
    const TrackEntry* e = player_.Current(track);
    return e ? e->clip : nullptr;
}

bool SkeletonAnimation::SetAttachment(const std::string& slot, const std::string& sprite) {
    if (!Load())
        return false;
    const int index = data_->rig.FindSlot(slot);
    if (index < 0) {
        LogErrorF("{}: no slot \"{}\" in skeleton \"{}\"", GetObject().Path(), slot, data_->name);
        return false;
    }
    // Overrides are laid over the skin and the clips, so this sprite stays whatever plays, until
    // ClearAttachment or Reset. An empty name hides the slot, as CollectDrawn skips it.
    overrides_[index] = sprite;
    Pose();
    return true;
}

void SkeletonAnimation::ClearAttachment(const std::string& slot) {
    if (!data_)
        return;
    // An unknown slot gives a negative index, which SetAttachment never stores, so nothing is
    // erased.
    overrides_.erase(data_->rig.FindSlot(slot));
    Pose();
}

std::optional<WorldPlacement> SkeletonAnimation::FindBone(std::string_view bone) const {
    return BoneAt(BoneIndex(bone));
}

int SkeletonAnimation::BoneIndex(std::string_view bone) const {
    return data_ ? data_->rig.FindBone(bone) : -1;
}

std::optional<WorldPlacement> SkeletonAnimation::BoneAt(int index) const {
    if (!data_)
        return std::nullopt;
    const Rig& rig = data_->rig;
    if (index < 0 || size_t(index) >= rig.bones.size())
        return std::nullopt;
    if (!posed_) {
        // Only the bone and those it hangs from, less those already posed since the last Pose: a
        // hand followed each frame needs no whole pose, and the other hand shares its body bones.
        bonePosedAt_.resize(rig.bones.size(), 0);
        if (bonePosedAt_[size_t(index)] != poseCount_) {
            chain_.assign(rig.bones.size(), 0);
            chainBones_.clear();
            // Can stop at the first bone already posed, since those above it were posed with it or
            // earlier. If one hand has been asked for, the walk from the other goes up its own arm
            // and ends at the body bone they share.
            for (int b = index; b >= 0 && bonePosedAt_[size_t(b)] != poseCount_;
                 b = rig.bones[size_t(b)].parent) {
                chain_[size_t(b)] = 1;
                chainBones_.push_back(b);
                bonePosedAt_[size_t(b)] = poseCount_;
            }
            std::reverse(chainBones_.begin(), chainBones_.end()); // parents first
            PoseBones(&chainBones_);
        }
    }
    WorldPlacement w = GetObject().World();
    // Bone matrices are in art pixels. The pair of scales changes only the translation, dividing
    // it by kArtPixelsPerUnit; the bone's own rotation and scale come through as they were.
    w.matrix = w.matrix * Scale(1 / kArtPixelsPerUnit) * world_[size_t(index)] * Scale(kArtPixelsPerUnit);
    return w;
}

void SkeletonAnimation::FaceRight(bool right) {
    transform().localYaw = right ? 180.0f : 0.0f;
}

bool SkeletonAnimation::facingRight() const {
    // The cosine is -1 at the 180 degrees FaceRight sets and 1 at 0. Testing its sign also handles
    // yaws past a full turn, such as 540.
    return std::cos(glm::radians(transform().localYaw)) < 0;
}

void SkeletonAnimation::Step(float dt) {
    completed_.clear();
    player_.Advance(dt * timeScale, completed_);
    Pose();
    if (completed_.empty())
        return;
    // Handlers may play other clips or destroy this object; each sees the pose after the step.
    const auto done = completed_;
    Ref<SkeletonAnimation> self(this);
    for (auto& c : done) {
        // The animator goes first, so onComplete handlers find the state that follows already
        // playing. It is looked up for each clip because a handler may have removed it.
        if (auto* animator = GetComponent<Animator>())
            animator->ClipCompleted(c.track, *c.clip);
        if (!self)
            return;
        onComplete.Invoke(c.clip->name);
        if (!self)
            return;
    }
    Pose();
}

void SkeletonAnimation::Posed() const {
    if (posed_)
        return;
    posed_ = true;
    PoseNow();
}

// Null poses the whole rig. A list must name parents before children, leave out only ancestors
// that are already posed, and have its bones marked in chain_, which filters the clip tracks
// below.
void SkeletonAnimation::PoseBones(const std::vector<int>* bones) const {
    const Rig& rig = data_->rig;
    const size_t boneCount = rig.bones.size();
    auto forEachBone = [&](auto&& f) {
        if (bones)
            for (int b : *bones)
                f(size_t(b));
        else
            for (size_t i = 0; i < boneCount; ++i)
                f(i);
    };
    locals_.resize(boneCount);
    world_.resize(boneCount);
    forEachBone([&](size_t i) {
        const BoneData& b = rig.bones[i];
        // Each pass starts from rest, so nothing of the previous pose lingers.
        locals_[i] = {b.x, b.y, b.rot, 1, 1};
    });
    // Each track replaces what it keys; later tracks (layers) win.
    player_.ForEachPlaying([&](int, const TrackEntry& e) {
        const float t = e.LocalTime();
        for (const BoneTrack& bt : e.clip->bones) {
            if (bt.index < 0 || size_t(bt.index) >= boneCount || (bones && !chain_[size_t(bt.index)]))
                continue;
            BoneLocal& l = locals_[size_t(bt.index)];
            const BoneData& rest = rig.bones[size_t(bt.index)];
            // Rotation and position add to rest, while scale is taken as keyed. With x at rest 5,
            // track 0 at 3 and track 1 at -2, the result is 3, not 6.
            if (auto& c = bt[BoneChannel::Rot]; !c.empty())
                l.rot = rest.rot + c.Sample(t);
            if (auto& c = bt[BoneChannel::X]; !c.empty())
                l.x = rest.x + c.Sample(t);
            if (auto& c = bt[BoneChannel::Y]; !c.empty())
                l.y = rest.y + c.Sample(t);
            if (auto& c = bt[BoneChannel::ScaleX]; !c.empty())
                l.sx = c.Sample(t);
            if (auto& c = bt[BoneChannel::ScaleY]; !c.empty())
                l.sy = c.Sample(t);
        }
    });
    forEachBone([&](size_t i) {
        const BoneLocal& l = locals_[i];
        const glm::mat3 local = Compose(l.x, l.y, l.rot, l.sx, l.sy);
        const int parent = rig.bones[i].parent;
        // Reads the parent's finished matrix, so rig.bones has to list a parent before its
        // children.
        world_[i] = parent >= 0 ? world_[size_t(parent)] * local : local;
    });
}

void SkeletonAnimation::PoseNow() const {
    if (!data_)
        return;
    PoseBones(nullptr);
    const Rig& rig = data_->rig;
    const size_t slotCount = rig.slots.size();
    // These point into the skin, the clips and overrides_ instead of copying names, so a change to
    // any of them has to be followed by Pose.
    slotSprite_.assign(slotCount, nullptr);
    slotAlpha_.assign(slotCount, 1.0f);
    // The order sets the priority: skin, then clips from the lowest track up, then overrides.
    // attachments is indexed by slot and needs an entry for each.
    if (skin_)
        for (size_t s = 0; s < slotCount; ++s)
            if (auto& a = skin_->attachments[s])
                slotSprite_[s] = &a->sprite;
    player_.ForEachPlaying([&](int, const TrackEntry& e) {
        const float t = e.LocalTime();
        for (const SlotTrack& st : e.clip->slots) {
            if (st.index < 0 || size_t(st.index) >= slotCount)
                continue;
            // With no key for this time, the sprite from the skin or a lower track stays.
            if (const SpriteKey* k = SampleSprites(st.sprites, t))
                slotSprite_[size_t(st.index)] = &k->sprite;
            if (!st.alpha.empty())
                slotAlpha_[size_t(st.index)] = st.alpha.Sample(t);
        }
    });
    for (auto& [slot, sprite] : overrides_)
        if (slot >= 0 && size_t(slot) < slotCount)
            slotSprite_[size_t(slot)] = &sprite;
}

void SkeletonAnimation::CollectDrawn(std::vector<DrawnSlot>& out) const {
    out.clear();
    Posed();
    if (!data_ || slotSprite_.size() != data_->rig.slots.size())
        return;
    const Rig& rig = data_->rig;
    for (size_t s = 0; s < rig.slots.size(); ++s) {
        const std::string* sprite = slotSprite_[s];
        if (!sprite || sprite->empty() || slotAlpha_[s] <= 0)
            continue;
        glm::mat3 m = world_[size_t(rig.slots[s].bone)];
        // The skin's offset for the slot applies even when a clip or an override chose the sprite.
        if (skin_)
            if (auto& a = skin_->attachments[s])
                m = m * Compose(a->offset.x, a->offset.y, a->rot, 1, 1);
        // The sprite is passed as a pointer, good only until the skin, clip or override it comes
        // from changes.
        out.push_back({int(s), sprite, m, slotAlpha_[s]});
    }
}

} // namespace engine
