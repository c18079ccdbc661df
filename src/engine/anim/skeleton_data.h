#pragma once
// Keyframe data, shared by cut-out skeletons and animators: rigs (bones and slots), skins (which sprite
// each slot draws) and clips (keyed curves per bone and per slot), read from XML. Art units: pixels,
// y up, degrees counter-clockwise. Errors name the file and line.
//
//   <rig name="person"> <bone name="hip" parent="root" x="0" y="34"/> <slot name="torso" bone="torso"/>
//   <skins rig="person"> <skin name="guest" base="base"> <attach slot="hat" sprite="people/hat" x="0" y="2"/>
//   <clips rig="person"> <clip name="Run" length="0.44" loop="true">
//       <bone name="leg_f"> <rot t="0" v="30" ease="inout"/> ... </bone>
//       <slot name="face"> <sprite t="0" v="people/face_happy"/> <alpha t="0" v="1"/> </slot>
#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How a key moves on to the next one: `ease` on a key shapes the motion from that key to the next.
enum class KeyEase { Linear, In, Out, InOut, Step };

struct CurveKey {
    float t = 0;
    float v = 0;
    KeyEase ease = KeyEase::Linear;
};

// One keyed number over time. Before the first key it holds the first value, after the last the last.
struct Curve {
    std::vector<CurveKey> keys;
    bool empty() const { return keys.empty(); }
    float Sample(float t) const;
};

// A sprite swap; an empty sprite hides the slot.
struct SpriteKey {
    float t = 0;
    std::string sprite;
    int line = 0;
};
// The sprite key in force at `t` (the last one at or before it; the first before any).
const SpriteKey* SampleSprites(const std::vector<SpriteKey>& keys, float t);

enum class BoneChannel { Rot, X, Y, ScaleX, ScaleY };
inline constexpr int kBoneChannels = 5;

// Curves for one bone (or, for an animator's clips, one child object by path). rot, x and y are
// offsets from the rest pose; sx and sy are scales.
struct BoneTrack {
    std::string bone;
    int index = -1; // the rig's bone index, for clips read against a rig
    std::array<Curve, kBoneChannels> channels;
    int line = 0;
    const Curve& operator[](BoneChannel c) const { return channels[size_t(c)]; }
};

struct SlotTrack {
    std::string slot;
    int index = -1;
    std::vector<SpriteKey> sprites;
    Curve alpha;
    int line = 0;
};

struct Clip {
    std::string name;
    float length = 0; // seconds
    bool loop = false;
    std::vector<BoneTrack> bones;
    std::vector<SlotTrack> slots;
    std::string source; // "file:line", for messages
    // Where `time` seconds of play fall in the clip: wrapped when looping, held at the end when not.
    float LocalTime(float time) const;
};

struct ClipSet {
    std::string rig; // the rig the clips were written for; empty for an animator's clips
    std::vector<Clip> clips;
    const Clip* Find(std::string_view name) const;
};

struct BoneData {
    std::string name;
    int parent = -1; // always an earlier bone
    float x = 0, y = 0, rot = 0;
};

struct SlotData {
    std::string name;
    int bone = 0;
};

struct Rig {
    std::string name;
    std::vector<BoneData> bones; // parents before children
    std::vector<SlotData> slots; // in draw order, later in front
    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
};

// A sprite placed on a slot: its pivot at the bone's joint plus `offset`, turned by `rot`.
struct Attachment {
    std::string sprite;
    glm::vec2 offset{0, 0};
    float rot = 0;
    int line = 0;
};

struct Skin {
    std::string name;
    std::string source; // "file:line"
    // One per rig slot, its base skin's attachments included; none: the slot draws nothing.
    std::vector<std::optional<Attachment>> attachments;
};

struct SkeletonData {
    std::string name;
    Rig rig;
    std::vector<Skin> skins;
    ClipSet clips;
    std::string rigFile, skinsFile, clipsFile;
    const Skin* FindSkin(std::string_view name) const;
    const Clip* FindClip(std::string_view name) const { return clips.Find(name); }
};

// --- reading. `file` names the source in errors: "file:line: what is wrong".
bool ParseRig(std::string_view xml, const std::string& file, Rig& out, std::string& error);
// Skins may name a base skin anywhere in the file; an attach with sprite="" clears the base's.
bool ParseSkins(std::string_view xml, const std::string& file, const Rig& rig, std::vector<Skin>& out,
                std::string& error);
// Against a rig, track names must be its bones and slots. Without one (an animator's clips), they are
// paths of child objects.
bool ParseClips(std::string_view xml, const std::string& file, const Rig* rig, ClipSet& out,
                std::string& error);
// Reads <folder>/<name>.rig.xml, .skins.xml and .clips.xml.
bool LoadSkeleton(const std::string& folder, const std::string& name, SkeletonData& out, std::string& error);
bool LoadClipSet(const std::string& path, ClipSet& out, std::string& error);
bool ReadTextFile(const std::string& path, std::string& out, std::string& error);

// Checks every sprite the skins and clips name; each unknown one is reported as "file:line: ...".
bool CheckSprites(const SkeletonData& data, const std::function<bool(const std::string&)>& hasSprite,
                  std::string& error);

} // namespace engine
