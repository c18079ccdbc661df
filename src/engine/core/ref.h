#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

// Anything that can be the target of a weak Ref: objects and components. Each gets a slot in one
// table; the slot's generation changes when the target goes, so old Refs read as none.
class Tracked {
public:
    Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();

    uint32_t TrackSlot() const { return slot_; }
    uint32_t TrackGeneration() const { return generation_; }
    // A readable name for error messages: the object's path, the component's type.
    virtual std::string Describe() const { return "object"; }

private:
    uint32_t slot_;
    uint32_t generation_;
};

namespace detail {
// One slot of the table of tracked things; the generation moves on when its target goes.
struct TrackSlot {
    Tracked* target = nullptr;
    uint32_t generation = 1;
};
// Where the table's slots are now: refs are followed every frame, so the lookup is inline.
struct TrackTableView {
    const TrackSlot* slots = nullptr;
    uint32_t size = 0;
};
inline constinit TrackTableView gTrackTable;
} // namespace detail

inline Tracked* ResolveTracked(uint32_t slot, uint32_t generation) {
    const auto& t = detail::gTrackTable;
    if (slot >= t.size)
        return nullptr;
    const auto& s = t.slots[slot];
    return s.generation == generation ? s.target : nullptr;
}
[[noreturn]] void ThrowEmptyRef(const char* typeName);

// A weak reference. Compares equal to none (nullptr) once its target is destroyed; following an
// empty one throws a ScriptError that the engine reports, never undefined behaviour.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            slot_ = target->TrackSlot();
            generation_ = target->TrackGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        if (generation_ == 0)
            return nullptr;
        // Tracked is a non-virtual base of every target, so the static cast is exact.
        return static_cast<T*>(ResolveTracked(slot_, generation_));
    }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { generation_ = 0; }

private:
    T* Checked() const {
        T* p = Get();
        if (!p)
            ThrowEmptyRef(typeid(T).name());
        return p;
    }
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace engine
