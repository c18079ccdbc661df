#pragma once
// The engine: scenes, the frame, routines, destruction. One exists at a time; Engine::Get() finds it.
#include "engine/core/clock.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/input/input.h"
#include "engine/render/device.h"

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Scene {
public:
    explicit Scene(std::string name, bool isTemplateLibrary = false);
    ~Scene();
    const std::string& name() const { return name_; }
    bool loaded() const { return loaded_; }
    bool isTemplateLibrary() const { return templates_; }
    // A new root object. In a loaded scene it is active (and woken) at once.
    Object* CreateRoot(std::string objectName);
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    Object* FindRoot(std::string_view rootName) const;
    // Follows "Root/Child/..." from the roots.
    Object* Find(std::string_view path) const;

private:
    friend class Engine;
    friend class Object;
    std::string name_;
    std::vector<std::unique_ptr<Object>> roots_;
    bool loaded_ = false;
    bool templates_ = false;
};

// The order of a frame. Systems (input, tweens, animation, navigation, drawing) hook into their phase.
enum class Phase {
    Input,
    PlatformWork,
    Start,
    Fixed,
    Update,
    Routines,
    Animation,
    Navigation,
    EndOfFrame,
    Destroy,
    Draw
};

// Steps routines and asyncs, in the order they were started.
class Scheduler {
public:
    RoutineId Start(Component& owner, Routine routine);
    template <class T>
    RoutineId Start(Component& owner, Async<T> task) {
        if (!task)
            return {};
        auto& p = task.Promise();
        return Adopt(owner, task.Release(), p, false);
    }
    void Stop(RoutineId id);
    void StopAll(Component& owner, bool timedOnly);
    bool IsRunning(RoutineId id) const;
    size_t Count() const;

    void Step(uint64_t frame); // time, frame, predicate and future waits
    void StepEndOfFrame(uint64_t frame);
    void Sweep(); // destroys what was stopped

private:
    struct Entry {
        uint64_t id;
        std::coroutine_handle<> root;
        detail::PromiseBase* promise;
        Ref<Component> owner;
        bool timed;
        bool stopped = false;
        bool running = false;
    };
    RoutineId Adopt(Component& owner, std::coroutine_handle<> h, detail::PromiseBase& p, bool timed);
    bool Ready(const detail::PromiseBase& leaf, uint64_t frame, bool endOfFrame) const;
    void Resume(size_t index);
    std::deque<Entry> entries_;
    uint64_t nextId_ = 1;
};

class Engine {
public:
    struct Config {
        uint64_t seed = 1;
        double localTimeAtStart = 0; // local seconds since 2000-01-01
        double fixedDeltaTime = 0.02;
        double maximumDeltaTime = 0.1;
    };
    explicit Engine(Config config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    Time& time() { return time_; }
    Calendar& calendar() { return calendar_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    // Filled by the platform before each frame.
    Input& input() { return input_; }
    // The screen; none in tests that draw nothing.
    GraphicsDevice* device() const { return device_; }
    void SetDevice(GraphicsDevice* device) { device_ = device; }

    // --- the frame
    // Runs one frame of `realDelta` seconds: every phase in order.
    void Frame(double realDelta);
    // Registers a system's step for a phase; steps of one phase run in the order registered.
    void OnPhase(Phase phase, std::function<void()> step);
    // Runs `work` on the main thread in the next frame's platform-work phase. Callable from any thread.
    void Post(std::function<void()> work);
    uint64_t frame() const { return time_.frameCount; }

    // --- application events, as a phone sends them
    void ApplicationPause(bool paused);
    void ApplicationQuit();
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    // --- scenes
    using SceneBuilder = std::function<void(Scene&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasSceneSource(const std::string& name) const;
    // Creates the scene's objects on the next frame; the operation is done once they are awake.
    Operation LoadSceneAsync(const std::string& name);
    // Builds and wakes a scene now (tests and start-up). nullptr if its builder throws: the failure is
    // logged and the scene is not loaded.
    Scene* LoadScene(const std::string& name);
    Operation UnloadSceneAsync(const std::string& name);
    Scene* FindScene(const std::string& name) const;
    Scene* activeScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    // The scene of objects that outlive scene loads.
    Scene& persistentScene() { return *persistent_; }
    void DontDestroyOnLoad(Object& object);
    // Templates: inert object trees that outlive their copies.
    Scene& templates() { return *templates_; }

    // --- objects
    // Copies a template (or any object). Awake and OnEnable run before it returns, Start later.
    // `beforeEnable` runs after Awake and before OnEnable.
    Object* Instantiate(const Object& original, Object* parent = nullptr,
                        const std::function<void(Object&)>& beforeEnable = {});
    // Destruction waits for the end of the frame.
    void Destroy(Object* object);
    void Destroy(Component* component);
    // Active objects of loaded scenes (the persistent one included), depth first in scene order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto* s : SearchOrder())
            for (auto& r : s->roots())
                if (auto* c = r->GetComponentInChildren<T>(includeInactive))
                    return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        const auto& found = FindComponents(T::StaticType(), includeInactive);
        std::vector<T*> out;
        out.reserve(found.size());
        for (auto* c : found)
            out.push_back(static_cast<T*>(c));
        return out;
    }
    // First active object with this name, in scene order.
    Object* FindObject(std::string_view name) const;

    // Runs a hook, handler or callback; a failure is logged with `where` and ends only that work.
    // The work is called as it is given (no std::function is made of it): this runs for every hook,
    // tween and system step of every frame.
    template <class Work>
    static void Guard(const Tracked* where, const char* what, Work&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            GuardFailed(where, what, e.what());
        } catch (...) {
            GuardFailed(where, what, nullptr);
        }
    }

    // Called at shutdown, so that class-wide state (single instances, caches) starts clean next time.
    void AtShutdown(std::function<void()> reset) { shutdown_.push_back(std::move(reset)); }

private:
    friend class Object;
    friend class Component;
    friend class Scene;
    // Logs a failure that Guard caught; `error` is null for one that isn't a std::exception.
    static void GuardFailed(const Tracked* where, const char* what, const char* error);
    std::vector<Scene*> SearchOrder() const;
    // The components that FindObjectsOfType lists, found again only once the tree has changed.
    const std::vector<Component*>& FindComponents(const TypeInfo& type, bool includeInactive) const;
    struct Found {
        uint64_t version = 0;
        std::optional<std::vector<Component*>> components;
    };
    mutable std::map<std::pair<const TypeInfo*, bool>, Found> found_;
    // Calls `call` on every active, enabled component of the loaded scenes, each guarded.
    void ForEachActiveComponent(const char* what, const std::function<void(Component&)>& call);
    void Activate(Object& object);   // object became active in the tree
    void Deactivate(Object& object); // object stopped being active in the tree
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void Wake(Component& c);
    void RunPendingStarts();
    void RunUpdates(bool fixed);
    void ProcessDestroyQueue();
    void DestroyNow(Object& object);
    void TearDown(Object& object); // OnDisable, OnDestroy, routines, recursively
    void RunPhase(Phase phase);
    Object* CloneTree(const Object& original, Object* parent, Scene* scene,
                      std::map<Tracked*, Tracked*>& map);

    Config config_;
    Time time_;
    Calendar calendar_;
    Random random_;
    Scheduler scheduler_;
    Input input_;
    GraphicsDevice* device_ = nullptr;
    std::map<Phase, std::vector<std::function<void()>>> phases_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> templates_;
    Scene* active_ = nullptr;
    std::map<std::string, SceneBuilder> sources_;
    struct PendingSceneOp {
        std::string name;
        bool load;
        Completer<void> done;
    };
    std::vector<PendingSceneOp> sceneOps_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> updateList_;
    std::vector<Ref<Component>> fixedList_;
    std::vector<Ref<Object>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> shutdown_;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
};

template <class T>
RoutineId Component::StartAsync(Async<T> task) {
    return Engine::Get().scheduler().Start(*this, std::move(task));
}

// Shorthands for components.
inline Time& GameTime() {
    return Engine::Get().time();
}

} // namespace engine
