/*
 * Builds and changes the tree of objects and components, and works out where each object sits in
 * the world. Parents own their children and objects own their components through unique_ptr, while
 * parent_, scene_ and object_ are plain pointers back up. A structural change relinks the lists
 * first, then moves the shared tree version on, and then, where activity is affected, calls the
 * Engine if one exists. World placements are not pushed down the tree: each object keeps its own
 * and checks it against its parent's stamp when asked.
 */
#include "engine/core/engine.h"
#include "engine/core/local_matrix.h"
#include "engine/core/log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

// --- Component

namespace {
uint64_t gTreeVersion = 0;
} // namespace

uint64_t TreeVersion() {
    return gTreeVersion;
}

void detail::TreeChanged() {
    ++gTreeVersion;
}

// Bases are marked too, because a search for a base class also finds this type. If the version was
// 10, the type and its bases all end at 11, so an answer kept from 10 is out of date.
void detail::TypeChanged(const TypeInfo& type) {
    ++gTreeVersion;
    for (const TypeInfo* t = &type; t; t = t->base)
        t->treeVersion = gTreeVersion;
}

// The version moves even for an object without components. With two components it goes from 10 to
// 13: one step here and one in each TypeChanged.
void detail::ComponentsChanged(const Object& object) {
    ++gTreeVersion;
    for (auto& c : object.components())
        TypeChanged(c->Type());
}

void detail::SubtreeChanged(const Object& object) {
    ComponentsChanged(object);
    for (auto& child : object.children())
        SubtreeChanged(*child);
}

// The derived part is already gone here, so Type() can't be asked and only the tree version moves,
// not the class's own.
Component::~Component() {
    detail::TreeChanged();
}

const TypeInfo& Component::StaticType() {
    static const TypeInfo info = [] {
        // base stays null, which ends every walk up the class chain, and create stays empty, so
        // AddComponent refuses a bare Component.
        TypeInfo t;
        t.name = "Component";
        t.copyFields = [](Component&, Component&, const std::function<Tracked*(Tracked*)>&) {};
        return t;
    }();
    return info;
}

std::string Component::Describe() const {
    return (object_ ? object_->Path() : std::string("(detached)")) + " [" + Type().name + "]";
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on)
        return;
    // Stored before the early return, so a component on a hidden object keeps the setting although
    // no hook is run from here.
    enabled_ = on;
    if (!object_ || !object_->activeInHierarchy_ || !Engine::Exists())
        return;
    auto& e = Engine::Get();
    if (on) {
        if (!awoken_)
            e.Wake(*this);
        else
            e.EnableComponent(*this);
    } else {
        e.DisableComponent(*this);
    }
}

Transform& Component::transform() const {
    return object_->transform;
}

RoutineId Component::StartRoutine(Routine routine) {
    return Engine::Get().scheduler().Start(*this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) {
    Engine::Get().scheduler().Stop(id);
}
void Component::StopAllRoutines() {
    Engine::Get().scheduler().StopAll(*this, false);
}

// --- Object

Object::Object(std::string n) : name(std::move(n)) {}
Object::~Object() {
    // Children first, then components, so that nothing outlives what it belongs to.
    children_.clear();
    components_.clear();
    detail::TreeChanged();
}

Object* Object::Child(std::string_view childName) const {
    for (auto& c : children_)
        if (c->name == childName && !c->destroyQueued_)
            return c.get();
    return nullptr;
}

// For "Hand/Ring" this takes the child Hand, then its child Ring. Empty parts are skipped, so
// "Hand//Ring" gives the same result and an empty path gives this object. The first match at each
// level is final: a later sibling of the same name is not tried if the rest of the path fails.
Object* Object::Find(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        cur = part.empty() ? cur : cur->Child(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Object*>(cur);
}

Object* Object::AddChild(std::string childName) {
    auto child = std::make_unique<Object>(std::move(childName));
    Object* raw = child.get();
    raw->parent_ = this;
    raw->scene_ = scene_;
    children_.push_back(std::move(child));
    detail::TreeChanged();
    // Runs after the child is linked in, so code woken by it already sees the parent and scene.
    if (activeInHierarchy_ && Engine::Exists())
        Engine::Get().Activate(*raw);
    return raw;
}

bool Object::IsTemplate() const {
    return scene_ && scene_->isTemplateLibrary();
}

void Object::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_)
        c->SetSceneRecursive(s);
}

void Object::SetParent(Object* newParent) {
    if (newParent == parent_ && (newParent || scene_))
        return;
    for (auto* p = newParent; p; p = p->parent_)
        if (p == this)
            return; // never under itself
    // Holds ownership while the object is in neither list; the object itself does not move in
    // memory, so `this` stays valid.
    std::unique_ptr<Object> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    if (!self)
        return;
    // Read before relinking, as the hooks depend on the difference: a move between two active
    // parents calls neither Activate nor Deactivate.
    const bool wasActive = activeInHierarchy_;
    Scene* target = newParent ? newParent->scene_ : scene_;
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        target->roots_.push_back(std::move(self));
    detail::SubtreeChanged(*this);
    SetSceneRecursive(target);
    const bool nowActive = activeSelf_ && (parent_ ? parent_->activeInHierarchy_
                                                   : (scene_ && scene_->loaded_ && !scene_->templates_));
    if (Engine::Exists() && wasActive != nowActive) {
        if (nowActive)
            Engine::Get().Activate(*this);
        else
            Engine::Get().Deactivate(*this);
    }
}

int Object::SiblingIndex() const {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void Object::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int from = SiblingIndex();
    if (from < 0)
        return;
    // The index is the final position: in A B C D, moving A to 2 leaves B C D and then gives B C A
    // D. The largest index, 3, becomes the end once A is out.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(self));
    // Only the order of this object's components against its siblings' can have changed.
    detail::SubtreeChanged(*this);
}

std::string Object::Path() const {
    // Sized once and filled from the end: a path is asked for often (taps, pictures, errors).
    size_t size = name.size();
    for (auto* o = parent_; o; o = o->parent_)
        size += o->name.size() + 1;
    std::string p(size, '/');
    size_t end = size;
    // For A/Hand the size is 6: Hand is copied at 2, end steps over the slash to 1, and A lands at
    // 0. The check on end keeps the unsigned value from wrapping at the root.
    for (auto* o = this; o; o = o->parent_) {
        end -= o->name.size();
        o->name.copy(p.data() + end, o->name.size());
        if (end > 0)
            --end; // the '/' before it
    }
    return p;
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    // Kept even under a hidden parent, where nothing else happens yet.
    activeSelf_ = active;
    const bool parentActive =
        parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->loaded_ && !scene_->templates_);
    const bool now = active && parentActive;
    if (now == activeInHierarchy_ || !Engine::Exists())
        return;
    if (now)
        Engine::Get().Activate(*this);
    else
        Engine::Get().Deactivate(*this);
}

Component* Object::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        LogErrorF("{}: cannot add the abstract component {}", Path(), type.name);
        return nullptr;
    }
    auto c = type.create();
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    detail::TypeChanged(type);
    if (activeInHierarchy_ && Engine::Exists())
        Engine::Get().Wake(*raw);
    return raw;
}

namespace {
uint64_t gPlacementStamp = 0;

// Bit for bit, so that a kept placement is exactly the one a fresh computation gives (0 is not -0).
bool SameBits(const Transform& a, const Transform& b) {
    using Bits = std::array<uint32_t, sizeof(Transform) / sizeof(uint32_t)>;
    return std::bit_cast<Bits>(a) == std::bit_cast<Bits>(b);
}
} // namespace

// Goes up to the root first, so the parent's stamp is current before it is compared. If the parent
// moves and its stamp goes from 7 to 9, a child that kept 7 is worked out again.
const WorldPlacement& Object::PlacedInWorld() const {
    const WorldPlacement* above = parent_ ? &parent_->PlacedInWorld() : nullptr;
    const uint64_t parentStamp = parent_ ? parent_->world_.stamp : 0;
    const auto& t = transform;
    if (world_.stamp != 0 && world_.parentStamp == parentStamp && SameBits(world_.local, t))
        return world_.placement;
    const WorldPlacement parentPlacement = above ? *above : WorldPlacement{};
    const glm::mat3 local = LocalMatrix(t, glm::vec2(t.localPosition.x, t.localPosition.y));
    world_.placement = {parentPlacement.matrix * local, parentPlacement.z + t.localPosition.z};
    world_.local = t;
    world_.parentStamp = parentStamp;
    // Incremented before use, so 0 stays free to mean "never worked out". The new stamp is what
    // makes the children's kept placements stale.
    world_.stamp = ++gPlacementStamp;
    return world_.placement;
}

glm::vec3 Object::Position() const {
    const auto& w = PlacedInWorld();
    // The third column is where the matrix sends the point (0, 0).
    return {w.matrix[2].x, w.matrix[2].y, w.z};
}

void Object::SetPosition(glm::vec3 world) {
    if (!parent_) {
        transform.localPosition = world;
        return;
    }
    // Undoes the parent's placement. As z is summed, a parent at 2 and a wanted 5 store 3.
    const auto& pw = parent_->PlacedInWorld();
    glm::vec3 local = glm::inverse(pw.matrix) * glm::vec3(world.x, world.y, 1);
    transform.localPosition = {local.x, local.y, world.z - pw.z};
}

// --- Scene

Scene::Scene(std::string n, bool isTemplateLibrary) : name_(std::move(n)), templates_(isTemplateLibrary) {}
Scene::~Scene() {
    // Emptied in the body, so the scene's other members still exist while its objects are torn
    // down.
    roots_.clear();
}

Object* Scene::CreateRoot(std::string objectName) {
    auto o = std::make_unique<Object>(std::move(objectName));
    Object* raw = o.get();
    raw->scene_ = this;
    roots_.push_back(std::move(o));
    detail::TreeChanged();
    if (loaded_ && !templates_ && Engine::Exists())
        Engine::Get().Activate(*raw);
    return raw;
}

Object* Scene::FindRoot(std::string_view rootName) const {
    for (auto& r : roots_)
        if (r->name == rootName && !r->destroyQueued())
            return r.get();
    return nullptr;
}

// Only the first part is matched against the roots, so a leading slash looks for a root with an
// empty name.
Object* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    Object* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos)
        return root;
    return root->Find(path.substr(slash + 1));
}

} // namespace engine
