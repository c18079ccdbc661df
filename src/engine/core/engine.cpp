/*
 * Runs the game one frame at a time: Frame moves the clocks, then takes input, posted work, scene
 * operations, starts, updates, routines, destruction and drawing in a fixed order. Activate,
 * Deactivate and Wake decide which component hooks fire, while the Scheduler resumes coroutines at
 * two points of the frame. Hooks may hide, move or destroy objects, so much of the code holds Ref
 * handles and tests state again after a call. Destruction is normally queued and carried out late
 * in the frame. The phase serial is shared by engine and scheduler and orders suspensions within a
 * frame.
 */
#include "engine/core/engine.h"

#include "engine/core/log.h"

#include <algorithm>

namespace engine {
namespace {
Engine* gCurrent = nullptr;
uint64_t gPhaseSerial = 0;
constexpr int kMaxFixedStepsPerFrame = 8;

std::string ErrorText(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}
} // namespace

namespace detail {
void MarkSuspended(PromiseBase& p) {
    // Ready compares both marks with the present: the frame number for ordinary waits, the serial
    // for end-of-frame waits.
    p.wait.suspendFrame = Engine::Exists() ? Engine::Get().frame() : 0;
    p.wait.suspendSerial = gPhaseSerial;
}
double NowOn(Clock clock) {
    if (!Engine::Exists())
        return 0;
    auto& t = Engine::Get().time();
    return clock == Clock::Game ? t.time : t.unscaledTime;
}
} // namespace detail

// --- Scheduler

RoutineId Scheduler::Start(Component& owner, Routine routine) {
    if (!routine)
        return {};
    // Fetched before the call below, because the order in which arguments are evaluated is
    // unspecified and Release gives up the frame.
    auto& p = routine.Promise();
    return Adopt(owner, routine.Release(), p, true);
}

RoutineId Scheduler::Adopt(Component& owner, std::coroutine_handle<> h, detail::PromiseBase& p, bool timed) {
    // Timed routines need a shown owner, as Deactivate would have stopped them. The handle already
    // belongs to the scheduler here, so a refused routine's frame is destroyed on the spot.
    if (timed && !(owner.object() && owner.object()->activeInHierarchy())) {
        LogWarningF("{}: a routine can't start on a hidden object", owner.Describe());
        h.destroy();
        return {};
    }
    entries_.push_back(Entry{nextId_++, h, &p, Ref<Component>(&owner), timed});
    // Copied before Resume: the routine may start others and grow entries_ before it reaches its
    // first wait.
    const uint64_t id = entries_.back().id;
    Resume(entries_.size() - 1); // runs to its first wait
    return RoutineId{id};
}

void Scheduler::Stop(RoutineId id) {
    for (auto& e : entries_)
        if (e.id == id.value)
            e.stopped = true;
}

void Scheduler::StopAll(Component& owner, bool timedOnly) {
    for (auto& e : entries_)
        if (e.owner.Get() == &owner && (!timedOnly || e.timed))
            e.stopped = true;
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (auto& e : entries_)
        if (e.id == id.value)
            return !e.stopped;
    return false;
}

size_t Scheduler::Count() const {
    size_t n = 0;
    for (auto& e : entries_)
        n += e.stopped ? 0 : 1;
    return n;
}

bool Scheduler::Ready(const detail::PromiseBase& leaf, uint64_t frame, bool endOfFrame) const {
    using K = detail::WaitState::Kind;
    const auto& w = leaf.wait;
    if (w.kind == K::EndOfFrame)
        return endOfFrame && w.suspendSerial < gPhaseSerial;
    // Other waits last until a later frame at least: a wait of 0 seconds begun in frame 10 is
    // first tested in frame 11.
    if (endOfFrame || w.suspendFrame >= frame)
        return false;
    switch (w.kind) {
    case K::None:
    case K::Frame: return true;
    // Game time stands still at time scale 0, and so do waits on it; waits on the other clock
    // carry on.
    case K::Seconds: return detail::NowOn(w.clock) >= w.until;
    case K::Predicate: return w.predicate && w.predicate();
    case K::Future: return w.future && w.future->ready;
    default: return false;
    }
}

void Scheduler::Resume(size_t index) {
    // While this is set, Sweep leaves the frame alone, even if the routine's code destroys its own
    // owner.
    entries_[index].running = true;
    // A finished child hands over to its parent inside resume(), so this returns at the next wait.
    entries_[index].promise->Leaf().handle.resume();
    Entry& e = entries_[index];
    e.running = false;
    if (e.promise->done) {
        // An exception that escapes the routine is logged and ends that routine alone.
        if (e.promise->error)
            LogErrorF("routine of {}: {}", e.owner ? e.owner->Describe() : std::string("(gone)"),
                      ErrorText(e.promise->error));
        e.stopped = true;
    }
}

void Scheduler::Step(uint64_t frame) {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        auto& e = entries_[i];
        if (e.stopped || e.running)
            continue;
        if (!e.owner) {
            e.stopped = true;
            continue;
        }
        bool ready = false;
        auto& leaf = e.promise->Leaf();
        // A predicate is caller code and may throw; that ends its routine, not the frame.
        try {
            ready = Ready(leaf, frame, false);
        } catch (const std::exception& ex) {
            LogErrorF("routine of {}: wait condition failed: {}", e.owner->Describe(), ex.what());
            e.stopped = true;
        }
        if (ready)
            Resume(i);
    }
    Sweep();
}

void Scheduler::StepEndOfFrame(uint64_t frame) {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        auto& e = entries_[i];
        if (e.stopped || e.running || !e.owner)
            continue;
        if (Ready(e.promise->Leaf(), frame, true))
            Resume(i);
    }
    Sweep();
}

void Scheduler::Sweep() {
    // Destroying a frame runs destructors, which may stop further routines, so this repeats until
    // a pass finds none. Entries leave the list before their frames are destroyed, so such code
    // meets a consistent list.
    for (;;) {
        std::vector<std::coroutine_handle<>> dead;
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->stopped && !it->running) {
                dead.push_back(it->root);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        if (dead.empty())
            return;
        // Destroying a frame destroys the child it awaits first, so clean-up runs innermost first.
        for (auto h : dead)
            h.destroy();
    }
}

// --- Engine

Engine::Engine(Config config) : config_(config), random_(config.seed) {
    time_.fixedDeltaTime = config.fixedDeltaTime;
    time_.maximumDeltaTime = config.maximumDeltaTime;
    calendar_.SetNow(config.localTimeAtStart);
    gCurrent = this;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    persistent_->loaded_ = true;
    detail::TreeChanged();
    templates_ = std::make_unique<Scene>("Templates", true);
}

Engine::~Engine() {
    tearingDown_ = true;
    auto destroyAll = [this](Scene& s) {
        // DestroyNow takes the root out of the list, and the list is read afresh each round
        // because OnDestroy may change it.
        while (!s.roots_.empty())
            DestroyNow(*s.roots_.back());
    };
    // Scenes go in reverse order of loading, then the persistent objects, then the templates.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
        destroyAll(**it);
    destroyAll(*persistent_);
    destroyAll(*templates_);
    scheduler_.Sweep();
    scenes_.clear();
    for (auto& f : shutdown_)
        f();
    // Cleared last, because OnDestroy hooks and the shutdown functions above may still call
    // Engine::Get.
    gCurrent = nullptr;
}

Engine& Engine::Get() {
    return *gCurrent;
}
bool Engine::Exists() {
    return gCurrent != nullptr;
}

void Engine::GuardFailed(const Tracked* where, const char* what, const char* error) {
    const std::string who = where ? where->Describe() : std::string("engine");
    if (error)
        LogErrorF("{} of {}: {}", what, who, error);
    else
        LogErrorF("{} of {}: unknown error", what, who);
}

void Engine::OnPhase(Phase phase, std::function<void()> step) {
    phases_[phase].push_back(std::move(step));
}

void Engine::Post(std::function<void()> work) {
    // The lock lets other threads hand work in; it runs inside Frame, on the thread that calls it.
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

void Engine::RunPhase(Phase phase) {
    // Moves on even when the phase has no steps, since end-of-frame waits rely on the serial
    // having changed.
    ++gPhaseSerial;
    auto it = phases_.find(phase);
    if (it == phases_.end())
        return;
    for (size_t i = 0; i < it->second.size(); ++i)
        Guard(nullptr, "frame step", it->second[i]);
}

void Engine::Frame(double realDelta) {
    if (realDelta < 0)
        realDelta = 0;
    // The cut applies to game time alone. With a maximum of 0.1 and time scale 1, a frame of 0.5 s
    // moves game time by 0.1 but real time and the calendar by 0.5.
    const double dt = std::min(realDelta, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = realDelta;
    time_.unscaledTime += realDelta;
    calendar_.Tick(realDelta);
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    RunPhase(Phase::Input);

    ++gPhaseSerial;
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postMutex_);
        // Swapped out under the lock and run without it, so work that calls Post doesn't deadlock;
        // what it posts runs next frame.
        posted.swap(posted_);
    }
    for (auto& w : posted)
        Guard(nullptr, "platform work", w);
    // Taken as a batch: an operation requested while these run, say from an Awake, waits for the
    // next frame.
    auto ops = std::move(sceneOps_);
    sceneOps_.clear();
    for (auto& op : ops) {
        if (op.load) {
            LoadScene(op.name);
        } else if (auto* s = FindScene(op.name)) {
            // The roots are destroyed while the scene is still listed, so their hooks can still
            // find it.
            while (!s->roots_.empty())
                DestroyNow(*s->roots_.back());
            auto it = std::find_if(scenes_.begin(), scenes_.end(), [s](auto& p) { return p.get() == s; });
            if (active_ == s)
                active_ = nullptr;
            scenes_.erase(it);
            detail::TreeChanged();
            // When the active scene was unloaded, the earliest loaded of the rest takes its place,
            // as Instantiate needs a scene for copies without a parent.
            if (!active_ && !scenes_.empty())
                active_ = scenes_.front().get();
        }
        // Completes too when the load failed or the name was not found, so a routine waiting on it
        // goes on instead of hanging.
        op.done.Complete();
    }
    RunPhase(Phase::PlatformWork);

    ++gPhaseSerial;
    // Before both kinds of update, so Start comes ahead of a component's first FixedUpdate or
    // Update. A component enabled later in the frame starts in the next one.
    RunPendingStarts();
    RunPhase(Phase::Start);

    // Fixed steps follow game time, so they stand still while the time scale is 0.
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    const double frameDelta = time_.deltaTime;
    while (fixedAccumulator_ >= time_.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        // Hooks read the fixed step as deltaTime during this loop; the frame's own value is put
        // back after it. With 0.05 s gathered and a step of 0.02, two steps run and about 0.01 s
        // carries over.
        time_.deltaTime = time_.fixedDeltaTime;
        RunUpdates(true);
        RunPhase(Phase::Fixed);
    }
    // At time scale 3 a frame of 0.1 s asks for 15 steps of 0.02. After 8 the backlog is dropped,
    // so one slow frame doesn't burden the following ones.
    if (steps == kMaxFixedStepsPerFrame)
        fixedAccumulator_ = 0;
    time_.deltaTime = frameDelta;

    ++gPhaseSerial;
    RunUpdates(false);
    RunPhase(Phase::Update);

    ++gPhaseSerial;
    scheduler_.Step(time_.frameCount);
    RunPhase(Phase::Routines);
    RunPhase(Phase::Animation);
    RunPhase(Phase::Navigation);

    ++gPhaseSerial;
    scheduler_.StepEndOfFrame(time_.frameCount);
    RunPhase(Phase::EndOfFrame);

    // Late enough that objects destroyed by hooks or routines stay valid for the rest of the
    // frame's logic, yet before Draw, so they are not drawn.
    ProcessDestroyQueue();
    RunPhase(Phase::Destroy);
    RunPhase(Phase::Draw);
    input_.EndFrame();
}

void Engine::ForEachActiveComponent(const char* what, const std::function<void(Component&)>& call) {
    for (auto* s : SearchOrder()) {
        std::vector<Component*> all;
        for (auto& r : s->roots())
            r->GetComponentsInChildren<Component>(all, false);
        for (auto* c : all) {
            Ref<Component> keep(c);
            if (keep && keep->IsActiveAndEnabled())
                Guard(c, what, [&] { call(*keep); });
        }
    }
}

void Engine::ApplicationPause(bool paused) {
    ForEachActiveComponent(paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)",
                           [paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::ApplicationQuit() {
    quitRequested_ = true;
    ForEachActiveComponent("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
}

// --- activity and hooks

void Engine::Wake(Component& c) {
    Ref<Component> keep(&c);
    if (!c.awoken_) {
        // Set before the call, so Awake runs once even if it throws or leads back here. It runs
        // for disabled components too.
        c.awoken_ = true;
        Guard(&c, "Awake", [&] { c.Awake(); });
    }
    // Tested only after Awake, which may have destroyed, disabled or hidden the component.
    if (keep && keep->enabled_ && !keep->destroyQueued_ && keep->object_->activeInHierarchy_ &&
        !keep->enabledCalled_)
        EnableComponent(*keep);
}

void Engine::EnableComponent(Component& c) {
    if (c.enabledCalled_)
        return;
    // Pairs the hooks: OnDisable runs only after an OnEnable, and neither runs twice in a row.
    c.enabledCalled_ = true;
    Ref<Component> keep(&c);
    Guard(&c, "OnEnable", [&] { c.OnEnable(); });
    // OnEnable may disable its own component, which then must not enter the lists below.
    if (!keep || !keep->enabledCalled_)
        return;
    const auto& type = c.Type();
    // A disabled component stays listed until RunUpdates drops it. The flag prevents a second
    // entry, and so two updates a frame, if it is enabled again before that.
    if (type.hasUpdate && !c.inUpdateList_) {
        c.inUpdateList_ = true;
        updateList_.push_back(keep);
    }
    if (type.hasFixedUpdate && !c.inFixedList_) {
        c.inFixedList_ = true;
        fixedList_.push_back(keep);
    }
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(keep);
    }
}

void Engine::DisableComponent(Component& c) {
    if (!c.enabledCalled_)
        return;
    c.enabledCalled_ = false;
    Guard(&c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::Activate(Object& o) {
    if (o.activeInHierarchy_)
        return;
    o.activeInHierarchy_ = true;
    detail::ComponentsChanged(o);
    Ref<Object> keep(&o);
    // The size is read each round, as a hook may add components. Waking one twice does no harm,
    // because its flags stop repeated hooks.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyQueued_)
            continue;
        Wake(c);
        // An object that hides itself in Awake or OnEnable gets no further hook until shown.
        if (!keep || !o.activeInHierarchy_)
            return;
    }
    // A snapshot, since hooks may add, move or destroy children while this goes on. Each child is
    // tested again below and skipped if it is gone, already active or under another parent.
    std::vector<Ref<Object>> kids;
    kids.reserve(o.children_.size());
    for (auto& ch : o.children_)
        kids.emplace_back(ch.get());
    for (auto& k : kids) {
        if (!keep || !o.activeInHierarchy_)
            return;
        if (k && k->activeSelf_ && !k->activeInHierarchy_ && k->parent_ == &o)
            Activate(*k);
    }
}

void Engine::Deactivate(Object& o) {
    if (!o.activeInHierarchy_)
        return;
    // Cleared before the hooks, so OnDisable already sees the object as hidden.
    o.activeInHierarchy_ = false;
    detail::ComponentsChanged(o);
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        DisableComponent(c);
        // Untimed routines outlive hiding; TearDown ends them.
        scheduler_.StopAll(c, true);
    }
    std::vector<Ref<Object>> kids;
    kids.reserve(o.children_.size());
    for (auto& ch : o.children_)
        kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k && k->parent_ == &o)
            Deactivate(*k);
}

void Engine::RunPendingStarts() {
    // Starts queued by other Starts run in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        // A copy of the handle, since Start may queue more entries and move the list's storage.
        Ref<Component> c = pendingStart_[i];
        if (!c || c->started_)
            continue;
        if (!c->IsActiveAndEnabled()) {
            c->startQueued_ = false; // queued again when next enabled
            continue;
        }
        // Set before the call, so a Start that throws is not tried again.
        c->started_ = true;
        c->startQueued_ = false;
        Guard(c.Get(), "Start", [&] { c->Start(); });
    }
    pendingStart_.clear();
}

void Engine::RunUpdates(bool fixed) {
    auto& list = fixed ? fixedList_ : updateList_;
    // Components enabled during this pass are appended beyond n and wait for the next pass.
    const size_t n = list.size();
    bool compact = false;
    for (size_t i = 0; i < n; ++i) {
        // Followed once: nothing between here and the call can destroy it.
        Component* c = list[i].Get();
        if (!c || !c->IsActiveAndEnabled() || !c->enabledCalled_) {
            // Stale entries are removed after the loop, so indices stay put while hooks run.
            compact = true;
            continue;
        }
        if (!c->started_)
            continue;
        if (fixed)
            Guard(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        else
            Guard(c, "Update", [c] { c->Update(); });
    }
    if (!compact)
        return;
    std::erase_if(list, [fixed](const Ref<Component>& r) {
        Component* c = r.Get();
        if (c && c->IsActiveAndEnabled() && c->enabledCalled_)
            return false;
        // Clearing the flag lets EnableComponent list the component again later.
        if (c)
            (fixed ? c->inFixedList_ : c->inUpdateList_) = false;
        return true;
    });
}

// --- destruction

void Engine::Destroy(Object* object) {
    if (!object || object->destroyQueued_)
        return;
    // Marks and queues only; the flag makes a second call, even from within OnDestroy, do nothing.
    object->destroyQueued_ = true;
    destroyObjects_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyQueued_)
        return;
    component->destroyQueued_ = true;
    // Collect passes over queued components, so cached FindComponents answers for this type are
    // out of date at once, not just when the component is gone.
    detail::TypeChanged(component->Type());
    destroyComponents_.emplace_back(component);
}

void Engine::TearDown(Object& o) {
    // OnDisable and the end of timed routines come first, then OnDestroy, and that only for
    // components that had their Awake.
    Deactivate(o);
    std::vector<Component*> all;
    o.GetComponentsInChildren<Component>(all, true);
    for (auto* c : all) {
        Ref<Component> keep(c);
        if (keep && keep->awoken_)
            Guard(c, "OnDestroy", [&] { keep->OnDestroy(); });
    }
    // After the hooks, so a routine started in OnDestroy ends as well. Sweeping here destroys the
    // frames while the components their locals may refer to still exist.
    for (auto* c : all)
        scheduler_.StopAll(*c, false);
    scheduler_.Sweep();
}

void Engine::DestroyNow(Object& o) {
    Ref<Object> keep(&o);
    o.destroyQueued_ = true;
    TearDown(o);
    if (!keep)
        return;
    // Looked up after TearDown, because a hook may have given the object another parent.
    auto& list = o.parent_ ? o.parent_->children_ : o.scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
    if (it == list.end())
        return;
    detail::SubtreeChanged(o);
    // Moved out before erasing, so the list is already whole when the object's destructor runs.
    auto owned = std::move(*it);
    list.erase(it);
    owned.reset();
}

void Engine::ProcessDestroyQueue() {
    // OnDestroy may queue more, so this goes on until both queues are empty. Each batch is moved
    // out first, which keeps the loops clear of additions.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        // Components go before objects: one queued along with its own object is removed here, so
        // TearDown doesn't call its OnDestroy a second time.
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c)
                continue;
            DisableComponent(*c);
            if (c->awoken_)
                Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
            scheduler_.StopAll(*c, false);
            scheduler_.Sweep();
            if (!r)
                continue;
            auto& list = c->object_->components_;
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& r : objs)
            if (auto* o = r.Get())
                DestroyNow(*o);
    }
}

// --- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    sources_[name] = std::move(builder);
}
bool Engine::HasSceneSource(const std::string& name) const {
    return sources_.count(name) > 0;
}

Scene* Engine::LoadScene(const std::string& name) {
    auto src = sources_.find(name);
    if (src == sources_.end()) {
        LogErrorF("no scene named \"{}\"", name);
        return nullptr;
    }
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene* s = scenes_.back().get();
    bool built = false;
    Guard(nullptr, ("building scene " + name).c_str(), [&] {
        src->second(*s);
        // Reached only if the builder didn't throw; Guard has logged the error otherwise.
        built = true;
    });
    if (!built) {
        // A scene that fails to build is not loaded at all; nothing in it has woken.
        std::erase_if(scenes_, [s](auto& p) { return p.get() == s; });
        return nullptr;
    }
    // Set before any hook, so an Awake that searches finds the whole new scene. Likewise active_
    // is set first, so an Awake can instantiate into it.
    s->loaded_ = true;
    for (auto& r : s->roots_)
        detail::SubtreeChanged(*r);
    if (!active_)
        active_ = s;
    // Awake may add, move or destroy roots, so the loop below walks handles and tests each again.
    std::vector<Ref<Object>> roots;
    roots.reserve(s->roots_.size());
    for (auto& r : s->roots_)
        roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r && r->activeSelf_ && r->scene_ == s)
            Activate(*r);
    return s;
}

Operation Engine::LoadSceneAsync(const std::string& name) {
    PendingSceneOp op{name, true, {}};
    // Taken before op is moved into the queue. The load itself happens when Frame next reaches its
    // scene operations.
    auto f = op.done.GetFuture();
    sceneOps_.push_back(std::move(op));
    return f;
}

Operation Engine::UnloadSceneAsync(const std::string& name) {
    PendingSceneOp op{name, false, {}};
    auto f = op.done.GetFuture();
    sceneOps_.push_back(std::move(op));
    return f;
}

Scene* Engine::FindScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name)
            return s.get();
    return nullptr;
}

bool Engine::SetActiveScene(Scene* scene) {
    // Templates can't become active, or copies made without a parent would land among them.
    if (!scene || !scene->loaded_ || scene->templates_)
        return false;
    active_ = scene;
    return true;
}

void Engine::DontDestroyOnLoad(Object& object) {
    Object* root = &object;
    // A child leaves its parent and moves alone with its own subtree; its former root stays
    // behind.
    if (root->parent_)
        root->SetParent(nullptr);
    if (root->scene_ == persistent_.get())
        return;
    auto& from = root->scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [root](auto& p) { return p.get() == root; });
    if (it == from.end())
        return;
    // Holds ownership between the two lists. The persistent scene is not in scenes_, so
    // UnloadSceneAsync can't find it by name.
    auto owned = std::move(*it);
    from.erase(it);
    persistent_->roots_.push_back(std::move(owned));
    detail::SubtreeChanged(*root);
    root->SetSceneRecursive(persistent_.get());
}

namespace {
void Collect(const Object& o, const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) {
    // A hidden object hides everything below it, so the whole branch can be skipped.
    if (!includeInactive && !o.activeInHierarchy())
        return;
    for (auto& c : o.components())
        if (!c->destroyQueued() && c->Type().IsA(type))
            out.push_back(c.get());
    for (auto& child : o.children())
        Collect(*child, type, includeInactive, out);
}
} // namespace

const std::vector<Component*>& Engine::FindComponents(const TypeInfo& type, bool includeInactive) const {
    // Only a change to a component of this class (or one derived from it) can change the answer.
    auto& found = found_[{&type, includeInactive}];
    if (found.components && found.version >= type.treeVersion)
        return *found.components;
    // Callers get a reference into the cache, and a later call may refill it here. Copy the list
    // before looping over code that adds, removes or hides components and searches again.
    found.components.emplace();
    found.version = TreeVersion();
    for (auto* s : SearchOrder())
        for (auto& r : s->roots())
            Collect(*r, type, includeInactive, *found.components);
    return *found.components;
}

std::vector<Scene*> Engine::SearchOrder() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->loaded_)
            out.push_back(s.get());
    // The persistent scene comes last, and templates are left out, so searches and application
    // hooks don't reach them.
    out.push_back(persistent_.get());
    return out;
}

Object* Engine::FindObject(std::string_view name) const {
    std::function<Object*(Object&)> walk = [&](Object& o) -> Object* {
        if (!o.activeInHierarchy_)
            return nullptr;
        // A parent is tested before its children. An object queued for destruction is passed over,
        // though its children are still searched.
        if (o.name == name && !o.destroyQueued_)
            return &o;
        for (auto& c : o.children_)
            if (auto* f = walk(*c))
                return f;
        return nullptr;
    };
    for (auto* s : SearchOrder())
        for (auto& r : s->roots())
            if (auto* f = walk(*r))
                return f;
    return nullptr;
}

// --- copies

Object* Engine::CloneTree(const Object& original, Object* parent, Scene* scene,
                          std::map<Tracked*, Tracked*>& map) {
    auto copy = std::make_unique<Object>(original.name);
    Object* raw = copy.get();
    raw->tag = original.tag;
    raw->transform = original.transform;
    raw->activeSelf_ = original.activeSelf_;
    raw->parent_ = parent;
    raw->scene_ = scene;
    // Records the copy of each object and component, so Instantiate can later redirect references
    // between them.
    map[const_cast<Object*>(&original)] = raw;
    for (auto& c : original.components_) {
        if (c->destroyQueued_)
            continue;
        auto nc = c->Type().create();
        nc->object_ = raw;
        nc->enabled_ = c->enabled_;
        map[c.get()] = nc.get();
        raw->components_.push_back(std::move(nc));
    }
    if (parent)
        parent->children_.push_back(std::move(copy));
    else
        scene->roots_.push_back(std::move(copy));
    detail::ComponentsChanged(*raw);
    for (auto& ch : original.children_)
        if (!ch->destroyQueued_)
            CloneTree(*ch, raw, scene, map);
    return raw;
}

Object* Engine::Instantiate(const Object& original, Object* parent,
                            const std::function<void(Object&)>& beforeEnable) {
    // Without a parent the copy becomes a root of the active scene.
    Scene* scene = parent ? parent->scene_ : active_;
    if (!scene) {
        LogErrorF("cannot copy {}: no scene is loaded", original.Path());
        return nullptr;
    }
    std::map<Tracked*, Tracked*> map;
    // Build detached (inactive) so that no hook runs before every field is in place.
    const bool wasActive = original.activeSelf_;
    Object* copy = CloneTree(original, parent, scene, map);
    // Only the root is forced hidden; children keep their own flag and wake along with it.
    copy->activeSelf_ = false;
    auto remap = [&map](Tracked* t) -> Tracked* {
        auto it = map.find(t);
        // If a copied component refers to a child within the original tree, the copy refers to its
        // own child; a reference to something outside stays as it is.
        return it == map.end() ? t : it->second;
    };
    // A second pass over the finished tree, because a field may refer to an object that was cloned
    // later than its owner.
    for (auto& [from, to] : map) {
        auto* fc = dynamic_cast<Component*>(from);
        if (fc)
            fc->Type().copyFields(*fc, *static_cast<Component*>(to), remap);
    }
    if (beforeEnable)
        Guard(copy, "setting up a copy", [&] { beforeEnable(*copy); });
    // Awake and OnEnable run from here, after the fields and beforeEnable. A copy of a hidden
    // original stays hidden and wakes when first shown.
    if (wasActive)
        copy->SetActive(true);
    return copy;
}

} // namespace engine
