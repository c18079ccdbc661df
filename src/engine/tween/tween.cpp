/*
 * Runs timed animations by calling a setter with an eased share on each animation step. A Tween is
 * only an id: its methods look the state up in a single TweenSystem and do nothing once that state
 * is gone. The system is created on first use or by InstallTweens, and steps its tweens in the
 * engine's Animation phase. Ending a tween just marks it dead, and the memory is released after
 * the step, so callbacks may kill or start tweens freely. The helpers at the end wrap common
 * properties as setters bound to their target.
 */
#include "engine/tween/tween.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {
// Bounds the plays run in one step, so a tiny duration in an endless loop can't stall a frame.
constexpr int kMaxPlaysPerStep = 64;

struct TweenState {
    uint64_t id = 0;
    // Stays true after the target is gone and both references are empty, which tells a lost target
    // from a tween that had none.
    bool bound = false;
    Ref<Object> object;       // the target, when it is an object
    Ref<Component> component; // the target, when it is a component
    std::function<void(float)> apply;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    float duration = 0;
    float delay = 0;
    float elapsed = 0; // within the current play
    Ease ease = Ease::Linear;
    bool realtime = false;
    int plays = 1; // -1: forever
    bool yoyo = false;
    // Finished plays; with yoyo, an odd number means the current play runs backwards.
    int played = 0;
    uint64_t createdFrame = 0;
    bool dead = false;
};

// Checks the ancestors too, so a tween also ends when a parent of its target is queued. Null gives
// false.
bool QueuedForDestroy(const Object* o) {
    for (; o; o = o->parent())
        if (o->destroyQueued())
            return true;
    return false;
}

// states_ owns the tweens and byId_ points into them. Each state has its own allocation, so
// references to it survive growth of the vector.
class TweenSystem {
public:
    static TweenSystem* Instance(bool create);

    TweenState* Find(uint64_t id) {
        auto it = byId_.find(id);
        // A dead state stays in the map until Sweep, so it has to be hidden here.
        return it == byId_.end() || it->second->dead ? nullptr : it->second;
    }
    TweenState& Add(Tracked* target, float duration, std::function<void(float)> apply) {
        auto s = std::make_unique<TweenState>();
        s->id = nextId_++;
        if (target) {
            s->bound = true;
            if (auto* o = dynamic_cast<Object*>(target))
                s->object = o;
            else if (auto* c = dynamic_cast<Component*>(target))
                s->component = c;
        }
        s->duration = std::max(0.0f, duration);
        s->apply = std::move(apply);
        // Lets Step recognise a tween made earlier in the same frame and give it no time yet.
        s->createdFrame = Engine::Get().frame();
        auto& ref = *s;
        byId_[ref.id] = &ref;
        states_.push_back(std::move(s));
        return ref;
    }
    int KillAll(const Tracked* target) {
        int n = 0;
        for (auto& s : states_)
            if (!s->dead && s->bound && Target(*s) == target) {
                s->dead = true;
                ++n;
            }
        // none
        return n;
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& s : states_)
            n += s->dead ? 0 : 1;
        return n;
    }
    // none
    void Step();

private:
    static Tracked* Target(const TweenState& s) {
        if (Object* o = s.object.Get())
            return o;
        return s.component.Get();
    }
    // Whether the tween may go on: unbound, or its target neither gone nor queued for destruction.
    // `where` gets the target (none for an unbound tween).
    static bool TargetAlive(const TweenState& s, Tracked*& where) {
        where = nullptr;
        if (!s.bound)
            return true;
        if (Object* o = s.object.Get()) {
            where = o;
            return !QueuedForDestroy(o);
        }
        if (Component* c = s.component.Get()) {
            where = c;
            return !c->destroyQueued() && !QueuedForDestroy(c->object());
        }
        return false;
    }
    static bool TargetAlive(const TweenState& s) {
        Tracked* where = nullptr;
        return TargetAlive(s, where);
    }
    void Advance(TweenState& s, float dt);
    // Must not run while Step is looping, since erasing would shift the indices and free the state
    // being advanced. The map entry goes first, as it points to the state about to be freed.
    void Sweep() {
        std::erase_if(states_, [this](const std::unique_ptr<TweenState>& s) {
            if (!s->dead)
                return false;
            byId_.erase(s->id);
            return true;
        });
    }

    std::vector<std::unique_ptr<TweenState>> states_;
    std::unordered_map<uint64_t, TweenState*> byId_;
    // Starts at 1 because Lookup treats 0 as no tween.
    uint64_t nextId_ = 1;
    bool stepping_ = false;
};

std::unique_ptr<TweenSystem> gSystem;

TweenSystem* TweenSystem::Instance(bool create) {
    if (!gSystem && create && Engine::Exists()) {
        gSystem = std::make_unique<TweenSystem>();
        auto& engine = Engine::Get();
        // Registered once, when the system is created. The callback tests gSystem because shutdown
        // resets it.
        engine.OnPhase(Phase::Animation, [] {
            if (gSystem)
                gSystem->Step();
        });
        engine.AtShutdown([] { gSystem.reset(); });
    }
    return gSystem.get();
}

void TweenSystem::Step() {
    // A callback that makes this phase run again must not advance tweens that are halfway through
    // their own step.
    if (stepping_)
        return;
    stepping_ = true;
    const auto& time = Engine::Get().time();
    const uint64_t frame = Engine::Get().frame();
    // Tweens started by a callback during this step wait for the next frame.
    const size_t count = states_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenState& s = *states_[i]; // states stay put until Sweep; only the vector may grow
        if (s.dead)
            continue;
        Tracked* where = nullptr;
        if (!TargetAlive(s, where)) {
            s.dead = true;
            continue;
        }
        float dt = float(s.realtime ? time.unscaledDeltaTime : time.deltaTime);
        // A tween made before this phase in the same frame shows its starting value first and
        // begins to move on the next frame.
        if (s.createdFrame == frame)
            dt = 0;
        Engine::Guard(where, "tween", [&] { Advance(s, dt); });
    }
    stepping_ = false;
    Sweep();
}

// Uses up the delay, then runs as many plays as the elapsed time covers. With a duration of 0.5 in
// an endless loop and 1.2 elapsed, two plays finish and the third is applied at progress 0.4, all
// in one call.
void TweenSystem::Advance(TweenState& s, float dt) {
    // A failing setter or callback ends this tween (Guard logs it). The target is alive on entry, and
    // each call that may end it is followed by a check that marks the tween dead.
    struct KillOnThrow {
        TweenState& s;
        // Still set only when an exception leaves Advance. A normal exit has to clear it, or a
        // running tween would end.
        bool armed = true;
        ~KillOnThrow() {
            if (armed)
                s.dead = true;
        }
    } guard{s};

    if (s.delay > 0) {
        s.delay -= dt;
        if (s.delay > 0) {
            guard.armed = false;
            return;
        }
        // Time beyond the delay goes to the first play: a delay of 0.1 and a dt of 0.25 leave
        // 0.15.
        dt = -s.delay;
        s.delay = 0;
    }
    s.elapsed += dt;
    // Time left when the bound is reached stays in elapsed and is worked off in later steps.
    for (int step = 0; step < kMaxPlaysPerStep; ++step) {
        const bool finished = s.elapsed >= s.duration;
        // A zero duration counts as complete at once, which also avoids dividing by zero.
        const float progress = s.duration > 0 ? std::min(1.0f, s.elapsed / s.duration) : 1.0f;
        const bool backwards = s.yoyo && (s.played % 2 == 1);
        // Progress is reversed before easing, so the way back retraces the same curve.
        const float eased = ApplyEase(s.ease, backwards ? 1 - progress : progress);
        s.apply(eased);
        // The setter may have killed this tween or queued its target for destruction, and then no
        // further callback may run.
        if (s.dead || !TargetAlive(s)) {
            s.dead = true;
            break;
        }
        if (s.onUpdate) {
            auto callback = s.onUpdate; // the callback may replace itself
            // Receives progress before easing, which also rises from 0 to 1 on a backwards play.
            callback(progress);
            if (s.dead || !TargetAlive(s)) {
                s.dead = true;
                break;
            }
        }
        if (!finished)
            break;
        ++s.played;
        if (s.plays >= 0 && s.played >= s.plays) {
            // Marked before the callback, so IsAlive is already false inside it. The state itself
            // stays in memory until Sweep, even if the callback starts more tweens.
            s.dead = true;
            if (s.onComplete) {
                auto callback = std::move(s.onComplete);
                callback();
            }
            break;
        }
        // A counted loop of zero length likewise spends one frame on each play.
        if (s.duration <= 0) { // an endless zero-length loop plays once a frame
            s.elapsed = 0;
            break;
        }
        // Keeps the excess instead of resetting to 0, so a loop doesn't drift behind the clock.
        s.elapsed -= s.duration;
    }
    guard.armed = false;
}

} // namespace

// Without an engine the returned handle is empty, and the chained setters then have no effect.
Tween Tween::Start(Tracked* target, float duration, std::function<void(float)> apply) {
    auto* system = TweenSystem::Instance(true);
    if (!system) {
        LogError("a tween needs a running engine");
        return {};
    }
    return Tween(system->Add(target, duration, std::move(apply)).id);
}

namespace {
TweenState* Lookup(uint64_t id) {
    // Asks without creating, so using a handle doesn't bring the system into being.
    auto* system = TweenSystem::Instance(false);
    return system && id ? system->Find(id) : nullptr;
}
} // namespace

Tween& Tween::Ease(engine::Ease ease) {
    if (auto* s = Lookup(id_))
        s->ease = ease;
    return *this;
}
Tween& Tween::Delay(float seconds) {
    // Replaces the remaining delay; it doesn't add to it.
    if (auto* s = Lookup(id_))
        s->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::Realtime(bool on) {
    if (auto* s = Lookup(id_))
        s->realtime = on;
    return *this;
}
Tween& Tween::Loop(int count, bool yoyo) {
    if (auto* s = Lookup(id_)) {
        // Counts single plays, so Loop(2, true) goes there and back once. Zero is raised to 1 and
        // any negative count means forever.
        s->plays = count < 0 ? -1 : std::max(1, count);
        s->yoyo = yoyo;
    }
    return *this;
}
Tween& Tween::OnUpdate(std::function<void(float)> callback) {
    if (auto* s = Lookup(id_))
        s->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* s = Lookup(id_))
        s->onComplete = std::move(callback);
    return *this;
}
// Leaves the property at the last applied value and doesn't call onComplete.
void Tween::Kill() {
    if (auto* s = Lookup(id_))
        s->dead = true;
}
bool Tween::IsAlive() const {
    return Lookup(id_) != nullptr;
}
int Tween::KillAll(const Tracked* target) {
    auto* system = TweenSystem::Instance(false);
    // Null is refused because a tween whose target has gone also compares as null. The match is
    // exact: killing an object's tweens leaves those bound to its components running.
    return system && target ? system->KillAll(target) : 0;
}
size_t Tween::Count() {
    auto* system = TweenSystem::Instance(false);
    return system ? system->Count() : 0;
}

Tween Tween::Timer(Tracked* target, float duration) {
    // The empty setter leaves only the timing, for use with OnUpdate and OnComplete.
    return Start(target, duration, [](float) {});
}

Tween Tween::Path(Object& target, Spline spline, float duration, PathFacing facing) {
    return FollowPath(target, std::move(spline), duration, facing, false);
}

Tween Tween::LocalPath(Object& target, Spline spline, float duration, PathFacing facing) {
    return FollowPath(target, std::move(spline), duration, facing, true);
}

Tween Tween::FollowPath(Object& target, Spline spline, float duration, PathFacing facing, bool local) {
    Object* raw = &target;
    // The raw pointer is usable because the tween is bound to the same object, and its being alive
    // is checked before the setter runs.
    return Start(raw, duration, [raw, spline = std::move(spline), facing, local](float e) {
        // Evaluate clamps its input, so an overshooting ease waits at the path's end and doesn't
        // leave it.
        const glm::vec2 p = spline.Evaluate(e);
        if (local)
            raw->transform.localPosition = {p.x, p.y, raw->transform.localPosition.z};
        else
            raw->SetPosition({p.x, p.y, raw->Position().z});
        if (facing == PathFacing::None)
            return;
        // Heading (0, 1) gives a rotation of 90 degrees. Flip turns to 180 degrees of yaw when
        // moving right and keeps the last facing when the path is nearly vertical.
        const glm::vec2 d = spline.Tangent(e);
        if (facing == PathFacing::Rotate && glm::length(d) > 0)
            raw->transform.localRotation = glm::degrees(std::atan2(d.y, d.x));
        else if (facing == PathFacing::Flip && std::abs(d.x) > 1e-4f)
            raw->transform.localYaw = d.x > 0 ? 180.0f : 0.0f;
    });
}
// Creates the system ahead of the first tween, which fixes when its step is registered with the
// engine.
void InstallTweens() {
    TweenSystem::Instance(true);
}

// --- helpers

Tween TweenScale(Object& target, float to, float duration) {
    Object* raw = &target;
    // The start value is read now, not when a delay ends, so changes made during the delay are
    // overwritten. Only x and y are written, and z keeps its value.
    const glm::vec3 s = target.transform.localScale;
    return Tween::To<glm::vec2>(raw, {s.x, s.y}, {to, to}, duration, [raw](const glm::vec2& v) {
        raw->transform.localScale.x = v.x;
        raw->transform.localScale.y = v.y;
    });
}
Tween TweenScale(Object& target, glm::vec3 to, float duration) {
    Object* raw = &target;
    return Tween::To<glm::vec3>(raw, target.transform.localScale, to, duration,
                                [raw](const glm::vec3& v) { raw->transform.localScale = v; });
}
Tween TweenPosition(Object& target, glm::vec3 to, float duration) {
    Object* raw = &target;
    // Reads and writes through Position and SetPosition, while TweenLocalPosition works on the
    // transform's local field directly.
    return Tween::To<glm::vec3>(raw, target.Position(), to, duration,
                                [raw](const glm::vec3& v) { raw->SetPosition(v); });
}
Tween TweenLocalPosition(Object& target, glm::vec3 to, float duration) {
    Object* raw = &target;
    return Tween::To<glm::vec3>(raw, target.transform.localPosition, to, duration,
                                [raw](const glm::vec3& v) { raw->transform.localPosition = v; });
}
Tween TweenRotation(Object& target, float toDegrees, float duration) {
    Object* raw = &target;
    // Both angles are passed on as given, with no wrapping to the shorter way round.
    return Tween::To<float>(raw, target.transform.localRotation, toDegrees, duration,
                            [raw](float v) { raw->transform.localRotation = v; });
}
Tween TweenAlpha(Renderer& target, float to, float duration) {
    Renderer* raw = &target;
    return Tween::To<float>(raw, target.color.a, to, duration, [raw](float a) { raw->color.a = a; });
}

Tween TweenAlpha(ui::CanvasGroup& target, float to, float duration) {
    ui::CanvasGroup* raw = &target;
    return Tween::To<float>(raw, target.alpha, to, duration, [raw](float a) { raw->alpha = a; });
}

Tween TweenAlpha(ui::Graphic& target, float to, float duration) {
    ui::Graphic* raw = &target;
    // Goes through SetAlpha, where the Renderer overload writes the colour field directly.
    return Tween::To<float>(raw, target.color.a, to, duration, [raw](float a) { raw->SetAlpha(a); });
}

} // namespace engine
