/*
 * Turns state names, triggers and bool parameters into clips on numbered tracks: track 0 for the
 * current state, higher ones for layers. With a skeleton on the object the clips are handed to it,
 * and it reports their ends through ClipCompleted. Without one the animator advances its own
 * player, and PoseTargets writes the result into child objects. States start in Play, which
 * resolves the name through Lookup and FindClip. Step adds the time, takes at most one transition,
 * then advances the animator's own clips.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animation_library.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace engine {

void Animator::Awake() {
    if (auto* s = skeleton()) {
        // Only ever switches the skeleton to real time; one that was set so by itself keeps it
        // when the flag here is false.
        if (useUnscaledTime)
            s->useUnscaledTime = true;
        s->Load();
    } else if (!clipSet_ && !clips.empty()) {
        clipSet_ = AnimationLibrary::Current().FindClips(clips);
        if (!clipSet_)
            LogErrorF("{}: no clip set \"{}\"", GetObject().Path(), clips);
    }
    // Comes last because without a skeleton Play looks for its clip in the clip set found above.
    if (!defaultState.empty())
        Play(defaultState, true);
}

void Animator::OnEnable() {
    animation_system::Add(*this);
}

void Animator::OnDisable() {
    animation_system::Remove(*this);
}

SkeletonAnimation* Animator::skeleton() const {
    return GetComponent<SkeletonAnimation>();
}

const Clip* Animator::FindClip(const std::string& name) const {
    if (auto* s = skeleton())
        return s->Load() ? s->data()->FindClip(name) : nullptr; // it may not be awake yet
    return clipSet_ ? clipSet_->Find(name) : nullptr;
}

void Animator::AddState(const std::string& name, const std::string& clip, bool loop,
                        const std::string& next) {
    for (auto& s : states)
        if (s.name == name) {
            s = AnimatorState{name, clip, loop, next};
            return;
        }
    states.push_back(AnimatorState{name, clip, loop, next});
}

void Animator::AddTransition(const std::string& trigger, const std::string& to, const std::string& from) {
    transitions.push_back(AnimatorTransition{trigger, to, from});
}

// Declared states win over clips of the same name, so an entry in `states` can change how a clip
// loops or what follows it. A bare clip has no entry to point at, hence the copy in `out`.
bool Animator::Lookup(const std::string& state, AnimatorState& out) const {
    for (auto& s : states)
        if (s.name == state) {
            out = s;
            return true;
        }
    if (const Clip* c = FindClip(state)) {
        out = AnimatorState{state, state, c->loop, ""};
        return true;
    }
    return false;
}

bool Animator::HasState(const std::string& state) const {
    AnimatorState s;
    return Lookup(state, s);
}

bool Animator::Play(const std::string& state) {
    return Play(state, false);
}

bool Animator::Play(const std::string& state, bool restart) {
    AnimatorState s;
    if (!Lookup(state, s)) {
        LogErrorF("{}: no animation state \"{}\"", GetObject().Path(), state);
        return false;
    }
    // Lets callers ask for the same state every frame without sending its clip back to the start.
    if (state == current_ && !restart)
        return true;
    const Clip* clip = s.clip.empty() ? nullptr : FindClip(s.clip);
    if (!s.clip.empty() && !clip) {
        LogErrorF("{}: state \"{}\" plays clip \"{}\", which is not there", GetObject().Path(), state,
                  s.clip);
        return false;
    }
    // Set only once both lookups have succeeded: a failed Play leaves the old state, its time and
    // its clip running.
    current_ = state;
    stateTime_ = 0;
    if (auto* sk = skeleton()) {
        if (clip)
            sk->SetAnimation(0, clip->name, s.loop);
        else
            sk->ClearTrack(0);
        return true;
    }
    if (clip)
        player_.Set(0, *clip, s.loop);
    else
        player_.Clear(0);
    PoseTargets();
    return true;
}

float Animator::StateLength(const std::string& state) const {
    AnimatorState s;
    if (!Lookup(state, s) || s.clip.empty())
        return 0;
    const Clip* clip = FindClip(s.clip);
    if (!clip)
        return 0;
    const float scale = skeleton() ? skeleton()->timeScale : 1.0f;
    // A 2 second clip at time scale 0.5 lasts 4 seconds; a scale of 0 or less gives 0 and avoids
    // the division.
    return scale > 0 ? clip->length / scale : 0;
}

// --- parameters

void Animator::SetBool(const std::string& name, bool value) {
    auto it = parameters_.find(name);
    // The variant compares type as well as value, so an int 1 stored under this name differs from
    // true. A name not set before counts as changed too.
    const bool changed = it == parameters_.end() || it->second != Value(value);
    parameters_[name] = value;
    if (changed && FindClip(name))
        UpdateLayer(name, value);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

void Animator::SetInt(const std::string& name, int value) {
    parameters_[name] = value;
}

int Animator::GetInt(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : 0;
}

void Animator::SetFloat(const std::string& name, float value) {
    parameters_[name] = value;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second)
                                                                                : 0;
}

void Animator::SetTrigger(const std::string& name) {
    // Stays set until a transition in Step uses it; setting it twice before then counts once.
    triggers_[name] = true;
}

bool Animator::GetTrigger(const std::string& name) const {
    return triggers_.count(name) > 0;
}

// A name gets its track the first time it is turned on and keeps it, since names are never taken
// out of layers_. The first layer (index 0) plays on track 1, the second on track 2, and where
// both key the same channel the second wins.
void Animator::UpdateLayer(const std::string& name, bool on) {
    auto it = std::find(layers_.begin(), layers_.end(), name);
    if (it == layers_.end()) {
        if (!on)
            return;
        layers_.push_back(name);
        it = layers_.end() - 1;
    }
    const int track = int(it - layers_.begin()) + 1;
    if (auto* sk = skeleton()) {
        if (on)
            sk->SetAnimation(track, name, true);
        else
            sk->ClearTrack(track);
        return;
    }
    // SetBool calls this only after finding the clip, so the pointer is not null here.
    if (on)
        player_.Set(track, *FindClip(name), true);
    else
        player_.Clear(track);
    PoseTargets();
}

// --- stepping

SkeletonAnimation* Animator::SteppedSkeleton() {
    if (!skeletonFoundAt_ || *skeletonFoundAt_ < SkeletonAnimation::StaticType().treeVersion) {
        skeleton_ = skeleton();
        skeletonFoundAt_ = TreeVersion();
    }
    return skeleton_;
}

void Animator::Step(float dt) {
    SkeletonAnimation* sk = SteppedSkeleton();
    stateTime_ += dt * (sk ? sk->timeScale : 1.0f);
    if (!triggers_.empty())
        for (auto& t : transitions) {
            if (!triggers_.count(t.trigger) || (!t.from.empty() && t.from != current_))
                continue;
            // The trigger is used up even if Play fails. The first match in `transitions` wins,
            // and other set triggers wait for a later step.
            triggers_.erase(t.trigger);
            Play(t.to, true);
            break;
        }
    if (sk)
        return; // the skeleton steps itself and reports its clips' ends
    completed_.clear();
    player_.Advance(dt, completed_);
    PoseTargets();
    // Walks a copy, so completed_ may change during the calls, and stops as soon as this object is
    // gone.
    const auto done = completed_;
    Ref<Animator> self(this);
    for (auto& c : done) {
        ClipCompleted(c.track, *c.clip);
        if (!self)
            return;
    }
}

void Animator::ClipCompleted(int track, const Clip& clip) {
    if (track != 0)
        return;
    AnimatorState s;
    // An end counts only for the clip of the current state, and only if that state does not loop
    // and names a follower. The end of a clip that another has since replaced is ignored.
    if (!Lookup(current_, s) || s.loop || s.next.empty() || s.clip != clip.name)
        return;
    Play(s.next, true);
}

// The object's transform and alpha at the first lookup become its rest values for good. A missing
// child is stored as well, with no object, so it is logged once and then passed over.
Animator::Target& Animator::TargetFor(const std::string& path) {
    auto it = targets_.find(path);
    if (it == targets_.end()) {
        Object* o = path.empty() || path == "." ? &GetObject() : GetObject().Find(path);
        if (!o)
            LogErrorF("{}: no child \"{}\" to animate", GetObject().Path(), path);
        Target t;
        t.object = o;
        if (o) {
            t.rest = o->transform;
            t.renderer = o->GetComponent<Renderer>();
            if (t.renderer)
                t.restAlpha = t.renderer->color.a;
        }
        it = targets_.emplace(path, t).first;
    }
    return it->second;
}

// Found by the clip's address, so the same clip is resolved only once. The returned reference
// lasts until a call for a new clip grows bindings_; the Target pointers inside stay valid because
// a std::map does not move its elements.
const Animator::Binding& Animator::BindingFor(const Clip& clip) {
    for (auto& b : bindings_)
        if (b.clip == &clip)
            return b;
    Binding b{&clip, {}, {}};
    for (const BoneTrack& bt : clip.bones)
        b.bones.push_back(&TargetFor(bt.bone));
    // The null keeps b.slots index for index with clip.slots.
    for (const SlotTrack& st : clip.slots)
        b.slots.push_back(st.alpha.empty() ? nullptr : &TargetFor(st.slot));
    bindings_.push_back(std::move(b));
    return bindings_.back();
}

void Animator::PoseTargets() {
    // The targets' renderers stand as found until a renderer comes, goes or moves anywhere.
    const bool findRenderers = !renderersFoundAt_ || *renderersFoundAt_ < Renderer::StaticType().treeVersion;
    if (findRenderers)
        renderersFoundAt_ = TreeVersion();
    // Everything this animator has moved goes back to rest, then each track sets what it keys.
    for (auto& [path, t] : targets_)
        if (Object* o = t.object.Get()) {
            // Without this, a channel that no playing clip keys any more would keep its last
            // value.
            o->transform.localPosition = t.rest.localPosition;
            o->transform.localRotation = t.rest.localRotation;
            o->transform.localScale = t.rest.localScale;
            if (findRenderers)
                t.renderer = o->GetComponent<Renderer>();
            if (t.renderer)
                t.renderer->color.a = t.restAlpha;
        }
    player_.ForEachPlaying([&](int, const TrackEntry& e) {
        const float time = e.LocalTime();
        const Binding& binding = BindingFor(*e.clip);
        for (size_t i = 0; i < e.clip->bones.size(); ++i) {
            const BoneTrack& bt = e.clip->bones[i];
            Target* t = binding.bones[i];
            Object* o = t->object.Get();
            if (!o)
                continue;
            // Counted from rest, not from what a lower track set: with rest 10, track 0 at 20 and
            // track 1 at 5, the child ends at 15. Where track 1 has no key, track 0's value
            // stands.
            if (auto& c = bt[BoneChannel::Rot]; !c.empty())
                o->transform.localRotation = t->rest.localRotation + c.Sample(time);
            if (auto& c = bt[BoneChannel::X]; !c.empty())
                o->transform.localPosition.x = t->rest.localPosition.x + c.Sample(time) / kArtPixelsPerUnit;
            if (auto& c = bt[BoneChannel::Y]; !c.empty())
                o->transform.localPosition.y = t->rest.localPosition.y + c.Sample(time) / kArtPixelsPerUnit;
            // Scale multiplies rest: 2 at rest and a sample of 1.5 give 3.
            if (auto& c = bt[BoneChannel::ScaleX]; !c.empty())
                o->transform.localScale.x = t->rest.localScale.x * c.Sample(time);
            if (auto& c = bt[BoneChannel::ScaleY]; !c.empty())
                o->transform.localScale.y = t->rest.localScale.y * c.Sample(time);
        }
        for (size_t i = 0; i < e.clip->slots.size(); ++i) {
            Target* t = binding.slots[i];
            // Alpha replaces the rest value outright instead of scaling it.
            if (t && t->renderer && t->object.Get())
                t->renderer->color.a = e.clip->slots[i].alpha.Sample(time);
        }
    });
}

} // namespace engine
