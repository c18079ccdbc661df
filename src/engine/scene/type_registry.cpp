/*
 * Keeps the tables that turn names in a scene file into component classes and call targets, and
 * C++ value types into text parsers; a failed lookup returns nullptr and logs nothing.
 */
#include "engine/scene/type_registry.h"

#include "engine/core/log.h"

namespace engine {

void TypeRegistry::AddEntry(ComponentEntry entry) {
    const std::string& name = entry.type->name;
    auto it = components_.find(name);
    // Adding the same class again passes this check; a different class under a taken name is
    // refused, so the first stays.
    if (it != components_.end() && it->second.type != entry.type) {
        LogErrorF("two component classes are named {}; scene files can name only one", name);
        return;
    }
    components_[name] = entry;
    for (auto* t = entry.type; t; t = t->base)
        types_.emplace(t->name, t);
}

const TypeRegistry::ComponentEntry* TypeRegistry::FindComponent(std::string_view name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::FindType(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

const scenefile::ValueParser* TypeRegistry::FindValue(std::type_index type) const {
    auto it = values_.find(type);
    return it == values_.end() ? nullptr : &it->second;
}

} // namespace engine
