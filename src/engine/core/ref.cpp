#include "engine/core/ref.h"

#include "engine/core/log.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <vector>

namespace engine {
namespace {
struct Slot {
    Tracked* target = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};
Table& TheTable() {
    static Table t;
    return t;
}
} // namespace

Tracked::Tracked() {
    auto& t = TheTable();
    if (!t.free.empty()) {
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[slot_].target = this;
    generation_ = t.slots[slot_].generation;
}

Tracked::~Tracked() {
    auto& t = TheTable();
    auto& s = t.slots[slot_];
    s.target = nullptr;
    ++s.generation;
    if (s.generation == 0)
        s.generation = 1; // 0 means "never set"
    t.free.push_back(slot_);
}

Tracked* ResolveTracked(uint32_t slot, uint32_t generation) {
    auto& t = TheTable();
    if (slot >= t.slots.size())
        return nullptr;
    auto& s = t.slots[slot];
    return s.generation == generation ? s.target : nullptr;
}

void ThrowEmptyRef(const char* typeName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                     std::free);
    throw ScriptError(std::string("followed an empty reference to ") +
                      (status == 0 ? demangled.get() : typeName));
}

} // namespace engine
