#pragma once
// The scene tree: named objects with a transform and components, and the hooks components receive.
#include "engine/core/ref.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class Engine;
class Object;
class Scene;

// Moves on whenever the tree of objects changes: an object or a component made, moved, shown, hidden,
// queued for destruction or gone, a scene loaded or unloaded. A search of the tree may keep its answer
// for as long as this stands still.
uint64_t TreeVersion();
struct TypeInfo;
namespace detail {
void TreeChanged();
// A component of `type` came, went, moved in the tree or was shown or hidden: moves the tree on and marks
// the class and its bases (TypeInfo::treeVersion).
void TypeChanged(const TypeInfo& type);
// The object's own components came, or it was shown or hidden (its children are, one by one).
void ComponentsChanged(const Object& object);
// Every component in `object`'s tree moved, or came or went with it.
void SubtreeChanged(const Object& object);
} // namespace detail

// Where an object sits relative to its parent. The floor is the x-y plane, y up; z only orders
// drawing (smaller is nearer). `yaw` turns about the vertical axis: 180 mirrors a figure left-right.
struct Transform {
    glm::vec3 localPosition{0, 0, 0};
    float localRotation = 0; // degrees, counter-clockwise about z
    float localYaw = 0;      // degrees about the vertical axis
    glm::vec3 localScale{1, 1, 1};
};
static_assert(sizeof(Transform) == 8 * sizeof(float), "Transform is compared bit for bit");

// 2D affine placement of an object in the world (or on a canvas), plus its accumulated z.
struct WorldPlacement {
    glm::mat3 matrix{1.0f};
    float z = 0;
    glm::vec2 Apply(glm::vec2 p) const { return glm::vec2(matrix * glm::vec3(p, 1)); }
};

// Base of every behaviour on an object.
class Component : public Tracked {
public:
    using Self = Component;
    using Base = Component;
    virtual ~Component();

    Object& GetObject() const { return *object_; }
    Object* object() const { return object_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the tree.
    bool IsActiveAndEnabled() const;
    // Destroy() was called on it; it goes at the end of the frame.
    bool destroyQueued() const { return destroyQueued_; }
    virtual const TypeInfo& Type() const = 0;
    std::string Describe() const override;

    // Hooks. Awake once when first active in the tree; OnEnable and OnDisable each time it becomes
    // active and enabled or stops being so; Start once before its first Update.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Object& other) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    // Starts a timed routine owned by this component; it stops when the object is hidden.
    RoutineId StartRoutine(Routine routine);
    // Starts an asynchronous coroutine; it goes on while hidden and is dropped with this component.
    template <class T>
    RoutineId StartAsync(Async<T> task);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Shorthands on the owning object.
    template <class T>
    T* GetComponent() const;
    Transform& transform() const;

    static const TypeInfo& StaticType();
    template <class Visitor>
    void VisitFields(Visitor&) {}
    template <class Visitor>
    static void VisitOperations(Visitor&) {}

private:
    friend class Object;
    friend class Engine;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable ran and no OnDisable since
    bool destroyQueued_ = false;
    bool inUpdateList_ = false;
    bool inFixedList_ = false;
    bool startQueued_ = false;
};

// A call that a scene file binds to an event: a target component, an operation it lists in
// OPERATIONS, and an optional fixed argument.
struct PersistentCall {
    Ref<Component> target;
    std::string operation;
    std::string argument;
    bool hasArgument = false; // false: the event's own value is passed, if the operation takes one
};

template <class... Args>
class Signal;

// An operation a scene can bind: no argument or one of int, float, bool, string.
struct OperationInfo {
    std::string name;
    int arity = 0;
    std::string argumentType; // "", "int", "float", "bool", "string"
    std::function<bool(Component&, const std::string* argument, std::string& error)> invoke;
};

// Describes one component class: its name, how to make one, its fields and operations.
struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    // Copies the declared fields of `from` into `to` (same type); refs go through `remap`.
    std::function<void(Component& from, Component& to, const std::function<Tracked*(Tracked*)>& remap)>
        copyFields;
    std::vector<OperationInfo> operations;
    bool hasUpdate = false;
    bool hasFixedUpdate = false;
    // The tree version at which a component of this class, or of one derived from it, last came into the
    // tree or left it, moved in it, was queued for destruction, or was shown or hidden with its object.
    // A search for the class keeps its answer while this stays at or below the version it was made at.
    mutable uint64_t treeVersion = 0;
    // Searches this class, then its bases.
    const OperationInfo* FindOperation(std::string_view op) const {
        for (auto* t = this; t; t = t->base)
            for (auto& o : t->operations)
                if (o.name == op)
                    return &o;
        return nullptr;
    }
    bool IsA(const TypeInfo& other) const {
        for (auto* t = this; t; t = t->base)
            if (t == &other)
                return true;
        return false;
    }
    template <class T>
    static TypeInfo Make(const char* name);
};

#define COMPONENT(Cls, BaseCls)                                                                              \
public:                                                                                                      \
    using Self = Cls;                                                                                        \
    using Base = BaseCls;                                                                                    \
    static const ::engine::TypeInfo& StaticType() {                                                          \
        static const ::engine::TypeInfo info = ::engine::TypeInfo::Make<Cls>(#Cls);                          \
        return info;                                                                                         \
    }                                                                                                        \
    const ::engine::TypeInfo& Type() const override {                                                        \
        return StaticType();                                                                                 \
    }                                                                                                        \
                                                                                                             \
private:

class Object : public Tracked {
public:
    explicit Object(std::string name = "Object");
    ~Object() override;

    std::string name;
    std::string tag;
    Transform transform;

    // --- tree
    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object* Child(std::string_view childName) const;
    // Follows a path of child names separated by '/'.
    Object* Find(std::string_view path) const;
    Object* AddChild(std::string childName);
    // Moves this object under `newParent` (nullptr: to the root of its scene), keeping its local transform.
    void SetParent(Object* newParent);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Scene* scene() const { return scene_; }
    std::string Path() const;
    std::string Describe() const override { return Path(); }

    // --- activity
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsTemplate() const;

    // --- components
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const TypeInfo& type);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyQueued_ && c->Type().IsA(T::StaticType()))
                return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyQueued_ && c->Type().IsA(T::StaticType()))
                out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    // Depth first, this object included; inactive objects too when `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const {
        for (auto* o = this; o; o = o->parent_)
            if (auto* c = o->GetComponent<T>())
                return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // --- placement
    WorldPlacement World() const { return PlacedInWorld(); }
    glm::vec3 Position() const; // world position; z summed down the tree
    void SetPosition(glm::vec3 world);
    bool destroyQueued() const { return destroyQueued_; }

private:
    friend class Engine;
    friend class Component;
    friend class Scene;
    void SetSceneRecursive(Scene* s);
    // The world placement, worked out again only when this transform or a placement above it changed.
    const WorldPlacement& PlacedInWorld() const;

    // What the kept placement was made from: the local transform as it was, and the stamp of the
    // parent's placement (0 at a root). Stamps are unique, so a new parent never matches the old one.
    struct KeptPlacement {
        WorldPlacement placement;
        Transform local;
        uint64_t parentStamp = 0;
        uint64_t stamp = 0; // 0: never worked out
    };
    mutable KeptPlacement world_;

    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
};

inline bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy_ && !destroyQueued_;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return nullptr;
    if (auto* c = GetComponent<T>())
        return c;
    for (auto& ch : children_)
        if (auto* c = ch->GetComponentInChildren<T>(includeInactive))
            return c;
    return nullptr;
}

template <class T>
void Object::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return;
    for (auto* c : GetComponents<T>())
        out.push_back(c);
    for (auto& ch : children_)
        ch->GetComponentsInChildren<T>(out, includeInactive);
}

// Field copying for TypeInfo::Make: visits the same declared fields of two objects in step.
namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class F>
concept RefList = requires { typename F::value_type; } && IsRef<typename F::value_type>::value;
template <class F>
concept IsRecord = requires { F::isRecord; };
template <class F>
concept RecordList = requires { typename F::value_type; } && IsRecord<typename F::value_type>;
template <class T>
struct IsSignal : std::false_type {};
template <class... A>
struct IsSignal<Signal<A...>> : std::true_type {};

bool ParseOperationArgument(const std::string& text, int& out);
bool ParseOperationArgument(const std::string& text, float& out);
bool ParseOperationArgument(const std::string& text, bool& out);
inline bool ParseOperationArgument(const std::string& text, std::string& out) {
    out = text;
    return true;
}
template <class A>
constexpr const char* ArgumentTypeName() {
    if constexpr (std::is_same_v<A, int>)
        return "int";
    else if constexpr (std::is_same_v<A, float>)
        return "float";
    else if constexpr (std::is_same_v<A, bool>)
        return "bool";
    else
        return "string";
}

template <class T>
struct OperationCollector {
    std::vector<OperationInfo>& out;
    template <class C, class R>
    void operator()(const char* name, R (C::*f)()) {
        out.push_back({name, 0, "", [f](Component& c, const std::string*, std::string&) {
                           (static_cast<T&>(c).*f)();
                           return true;
                       }});
    }
    template <class C, class R, class A>
    void operator()(const char* name, R (C::*f)(A)) {
        using Arg = std::remove_cvref_t<A>;
        static_assert(std::is_same_v<Arg, int> || std::is_same_v<Arg, float> || std::is_same_v<Arg, bool> ||
                          std::is_same_v<Arg, std::string>,
                      "a bindable operation takes nothing, or one int, float, bool or string");
        out.push_back({name, 1, ArgumentTypeName<Arg>(),
                       [f, name](Component& c, const std::string* text, std::string& error) {
                           Arg value{};
                           if (!text) {
                               error = std::string(name) + " needs an argument";
                               return false;
                           }
                           if (!ParseOperationArgument(*text, value)) {
                               error = "\"" + *text + "\" is not a valid " + ArgumentTypeName<Arg>();
                               return false;
                           }
                           (static_cast<T&>(c).*f)(value);
                           return true;
                       }});
    }
};

struct FieldCopier {
    const std::function<Tracked*(Tracked*)>& remap;
    std::vector<void*> sources;
    size_t index = 0;
    bool collecting = true;

    template <class F>
    void operator()(const char*, F& field) {
        if (collecting) {
            sources.push_back(&field);
            return;
        }
        Copy(*static_cast<F*>(sources[index++]), field);
    }
    template <class F>
    void Copy(const F& from, F& to) {
        if constexpr (IsSignal<F>::value) {
            to.persistent = from.persistent;
            for (auto& call : to.persistent)
                call.target = static_cast<Component*>(remap(call.target.Get()));
        } else if constexpr (IsRef<F>::value) {
            using Target = std::remove_pointer_t<decltype(from.Get())>;
            to = F(static_cast<Target*>(remap(from.Get())));
        } else if constexpr (RefList<F>) {
            to.clear();
            for (auto& r : from) {
                using Target = std::remove_pointer_t<decltype(r.Get())>;
                to.push_back(typename F::value_type(static_cast<Target*>(remap(r.Get()))));
            }
        } else if constexpr (IsRecord<F>) {
            to = from;
            CopyRecord(from, to);
        } else if constexpr (RecordList<F>) {
            to = from;
            for (size_t i = 0; i < to.size(); ++i)
                CopyRecord(from[i], to[i]);
        } else {
            to = from;
        }
    }
    // Records may hold refs and events of their own.
    template <class R>
    void CopyRecord(const R& from, R& to) {
        FieldCopier nested{remap, {}, 0, true};
        from.VisitFields(nested);
        nested.collecting = false;
        to.VisitFields(nested);
    }
};
} // namespace detail

template <class T>
TypeInfo TypeInfo::Make(const char* name) {
    TypeInfo info;
    info.name = name;
    info.base = &T::Base::StaticType();
    if constexpr (!std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.copyFields = [](Component& from, Component& to, const std::function<Tracked*(Tracked*)>& remap) {
        detail::FieldCopier copier{remap, {}, 0, true};
        static_cast<T&>(from).VisitFields(copier);
        copier.collecting = false;
        static_cast<T&>(to).VisitFields(copier);
    };
    {
        // Only the class's own operations; bases are searched through `base`.
        std::vector<OperationInfo> all;
        detail::OperationCollector<T> collector{all};
        T::VisitOperations(collector);
        std::vector<OperationInfo> inherited;
        detail::OperationCollector<T> baseCollector{inherited};
        T::Base::VisitOperations(baseCollector);
        info.operations.assign(all.begin() + static_cast<std::ptrdiff_t>(inherited.size()), all.end());
    }
    // A member pointer to an inherited hook names the base class; an override names T.
    info.hasUpdate = !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
    info.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>;
    if (info.base) {
        info.hasUpdate |= info.base->hasUpdate;
        info.hasFixedUpdate |= info.base->hasFixedUpdate;
    }
    return info;
}

} // namespace engine
