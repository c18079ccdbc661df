#pragma once
// Named states and parameters over clips. On an object with a SkeletonAnimation it drives that; else it
// plays its own clip set (`clips`) on child objects: a bone track names a child by path ("Lid",
// "Door/Panel"; "." is the object itself), its rot, x and y offsetting the child's rest rotation and
// position (in art pixels) and sx, sy scaling it; a slot track's alpha tints the child's Renderer.
//
// Every clip is a state of the same name, looping as the clip says; `states` adds others (a clip under
// another name, a state with no clip, a state that moves on when its clip ends). A bool parameter named
// like a clip ("LeftHand", "RightHand") plays that clip as a layer over the body while it is true.
#include "engine/anim/clip_player.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/object.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class Renderer;
class SkeletonAnimation;

// A state: its clip ("" for none: the rest pose), whether it loops, and the state that follows when a
// non-looping clip ends ("" stays on the last frame).
struct AnimatorState {
    std::string name;
    std::string clip;
    bool loop = true;
    std::string next;
    RECORD(AnimatorState, name, clip, loop, next)
};

// When `trigger` is set while in state `from` ("" any state), `to` plays at the next step.
struct AnimatorTransition {
    std::string trigger;
    std::string to;
    std::string from;
    RECORD(AnimatorTransition, trigger, to, from)
};

class Animator : public Component {
    COMPONENT(Animator, Component)
public:
    std::string clips;            // a clip set in the AnimationLibrary, for objects without a skeleton
    std::string defaultState;     // played at Awake when set
    bool useUnscaledTime = false; // real time; also set on the driven skeleton
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    FIELDS(clips, defaultState, useUnscaledTime, states, transitions)

    // Scene operations.
    bool Play(const std::string& state);
    void SetTrigger(const std::string& name);
    OPERATIONS(Play, SetTrigger)

    // Adds to (or replaces in) `states` and `transitions`.
    void AddState(const std::string& name, const std::string& clip, bool loop, const std::string& next = "");
    void AddTransition(const std::string& trigger, const std::string& to, const std::string& from = "");
    // Plays a state from its start; playing the current state again goes on where it is unless
    // `restart`. False (logged) for an unknown state.
    bool Play(const std::string& state, bool restart);
    const std::string& currentState() const { return current_; }
    bool HasState(const std::string& state) const;
    // Seconds a state's clip lasts, at the skeleton's time scale (0 for a state with no clip or an
    // unknown one).
    float StateLength(const std::string& state) const;
    float CurrentStateLength() const { return StateLength(current_); }
    // Seconds since the current state began.
    float CurrentStateTime() const { return stateTime_; }

    // --- parameters
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetInt(const std::string& name, int value);
    int GetInt(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool GetTrigger(const std::string& name) const;

    // The skeleton driven, if any.
    SkeletonAnimation* skeleton() const;

    // --- the animation system calls these
    void Step(float dt);
    void ClipCompleted(int track, const Clip& clip);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Target {
        Ref<Object> object;
        Transform rest;
        float restAlpha = 1;
        Renderer* renderer = nullptr; // the object's, as last found (see renderersFoundAt_)
    };
    const Clip* FindClip(const std::string& name) const;
    bool Lookup(const std::string& state, AnimatorState& out) const;
    void UpdateLayer(const std::string& name, bool on);
    // The targets a clip's bone and slot tracks move, in track order, found when it first plays.
    struct Binding {
        const Clip* clip;
        std::vector<Target*> bones;
        std::vector<Target*> slots;
    };
    void PoseTargets();
    // The skeleton driven, found again only once a skeleton has come, gone or moved in the tree.
    SkeletonAnimation* SteppedSkeleton();
    const Binding& BindingFor(const Clip& clip);
    Target& TargetFor(const std::string& path);

    using Value = std::variant<bool, int, float>;
    std::map<std::string, Value> parameters_;
    std::map<std::string, bool> triggers_;
    std::vector<std::string> layers_; // clip names in layer order; layer i plays on track i + 1
    std::string current_;
    float stateTime_ = 0;
    std::shared_ptr<const ClipSet> clipSet_;
    ClipPlayer player_;                     // without a skeleton
    std::map<std::string, Target> targets_; // never shrinks: bindings point into it
    std::vector<Binding> bindings_;
    std::vector<ClipPlayer::Completion> completed_;
    // The tree versions at which the skeleton and the targets' renderers were last looked up; a lookup
    // stands while no component of its class has changed since.
    SkeletonAnimation* skeleton_ = nullptr;
    std::optional<uint64_t> skeletonFoundAt_;
    std::optional<uint64_t> renderersFoundAt_;
};

} // namespace engine
