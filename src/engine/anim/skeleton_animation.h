#pragma once
// A cut-out skeleton on an object: a rig posed by clips on tracks and dressed by a skin. Track 0 plays
// the body; tracks 1 and up are layers (the LeftHand and RightHand arm poses) that override only the
// bones and slots they key. The skeleton is drawn facing left; an object yaw of 180 mirrors it (see
// Transform), and FaceRight does that. A SkeletonRenderer on the same object draws it.
//
// The object's origin is the skeleton's root, at the feet: 100 art pixels make one world unit.
#include "engine/anim/clip_player.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

inline constexpr float kArtPixelsPerUnit = 100;

class SkeletonAnimation : public Component {
    COMPONENT(SkeletonAnimation, Component)
public:
    std::string skeleton = "person"; // skeleton data in the AnimationLibrary, found at Awake
    std::string skin = "base";
    std::string animation; // played on track 0 from Awake, looping as the clip says; empty: rest pose
    float timeScale = 1;
    bool useUnscaledTime = false;   // real time (UI figures on panels opened at time scale 0)
    Signal<std::string> onComplete; // a clip's name when it reaches its end (a looping one at each wrap)
    FIELDS(skeleton, skin, animation, timeScale, useUnscaledTime, onComplete)

    // Scene operations: Play(name) is SetAnimation(0, name, the clip's own loop).
    void Play(const std::string& clip);
    OPERATIONS(Play, SetSkin)

    const SkeletonData* data() const { return data_.get(); }
    // Looks `skeleton` up if no data is set yet (Awake does this); false, logged, when there is none.
    bool Load();

    // Changes the look: the new skin's attachments and the rest pose; clips go on playing.
    bool SetSkin(const std::string& name);
    // Whether the skeleton has a skin of that name (its data read first).
    bool HasSkin(const std::string& name);
    // Plays a clip on a track from its start, dropping what was queued there. False (logged) for an
    // unknown clip.
    bool SetAnimation(int track, const std::string& clip, bool loop);
    // Queues a clip after the track's last one, `delay` seconds after its end.
    bool AddAnimation(int track, const std::string& clip, bool loop, float delay = 0);
    // The speed of the clip playing on a track, on top of `timeScale`; the next clip starts at 1.
    void SetTrackSpeed(int track, float speed) {
        Posed();
        player_.SetSpeed(track, speed);
    }
    // Stops a track; a layer cleared shows the body's pose again.
    void ClearTrack(int track);
    const TrackEntry* Current(int track) const { return player_.Current(track); }
    // The clip playing on a track; nullptr when none.
    const Clip* CurrentClip(int track = 0) const;

    // Draws `sprite` in `slot` (a carried item in "prop_front") over whatever the skin or a clip puts
    // there; "" hides the slot. ClearAttachment gives the slot back.
    bool SetAttachment(const std::string& slot, const std::string& sprite);
    void ClearAttachment(const std::string& slot);

    // A bone's placement in the world: its joint at (0, 0), its axes turned and mirrored with it, in
    // world units. None for an unknown bone.
    std::optional<WorldPlacement> FindBone(std::string_view bone) const;
    // The same by the bone's place in the rig, as BoneIndex found it: for a bone followed each frame.
    std::optional<WorldPlacement> BoneAt(int index) const;
    // A bone's place in the rig; -1 for an unknown bone or while no data is loaded.
    int BoneIndex(std::string_view bone) const;
    // Faces right (yaw 180) or left (yaw 0, as drawn).
    void FaceRight(bool right);
    bool facingRight() const;

    // --- posing; the animation system calls Step each frame
    // Advances the tracks by `dt` seconds (before timeScale), poses, then reports completed clips.
    void Step(float dt);
    // Poses at the current track times without moving them. The pose is worked out when it is
    // first read (a bone, the bone matrices, what is drawn), as it stood at the last call: a
    // skeleton nobody draws or asks about costs nothing to pose.
    void Pose() {
        posed_ = false;
        ++poseCount_;
    }
    // Bone placements in skeleton space (art pixels, y up, the root at the feet).
    const std::vector<glm::mat3>& boneMatrices() const {
        Posed();
        return world_;
    }

    // What a slot draws now, in slot order.
    struct DrawnSlot {
        int slot;
        const std::string* sprite; // never empty
        glm::mat3 matrix;          // sprite pivot space to skeleton space
        float alpha;
    };
    void CollectDrawn(std::vector<DrawnSlot>& out) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct BoneLocal {
        float x, y, rot, sx, sy;
    };
    const Clip* Resolve(const std::string& clip) const;
    void Reset(); // tracks, attachments and pose for the current data and skin
    // Works out the pose asked for by the last Pose, if it isn't yet.
    void Posed() const;
    void PoseNow() const;
    // Poses the bones listed in `bones`, parents first and each marked in `chain_` (all when null);
    // their parents are listed too or posed already.
    void PoseBones(const std::vector<int>* bones) const;

    std::shared_ptr<const SkeletonData> data_;
    const Skin* skin_ = nullptr;
    ClipPlayer player_;
    std::map<int, std::string> overrides_; // slot -> sprite set by code
    // The pose: worked out from the tracks, skin and attachments as they stood at the last Pose.
    mutable bool posed_ = true;
    mutable std::vector<BoneLocal> locals_;
    mutable std::vector<glm::mat3> world_;
    mutable std::vector<const std::string*> slotSprite_;
    mutable std::vector<float> slotAlpha_;
    mutable std::vector<char> chain_;     // the bones BoneAt poses: one and those it hangs from
    mutable std::vector<int> chainBones_; // the same, listed parents first
    // Counts calls of Pose; a bone BoneAt has posed holds the count its placement was worked out at.
    uint64_t poseCount_ = 1;
    mutable std::vector<uint64_t> bonePosedAt_;
    std::vector<ClipPlayer::Completion> completed_;
};

} // namespace engine
