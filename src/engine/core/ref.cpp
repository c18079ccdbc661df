/*
 * Gives each tracked object a slot in one shared table, together with the slot's generation.
 * Destruction clears the slot, moves its generation on and frees it for reuse, so a remembered
 * slot and generation no longer match once another object moves in.
 */
#include "engine/core/ref.h"

#include "engine/core/log.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <vector>

namespace engine {
namespace {
struct Table {
    std::vector<detail::TrackSlot> slots;
    std::vector<uint32_t> free;
};
// Never destroyed: things that live until the program ends still leave the table as they go.
Table& TheTable() {
    static Table& t = *new Table;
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
        // Growing the vector may move its storage, so the published pointer and count are renewed
        // here; reusing a free slot changes neither.
        detail::gTrackTable = {t.slots.data(), static_cast<uint32_t>(t.slots.size())};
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

void ThrowEmptyRef(const char* typeName) {
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as its deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                     std::free);
    throw ScriptError(std::string("followed an empty reference to ") +
                      (status == 0 ? demangled.get() : typeName));
}

} // namespace engine
