#pragma once
// The component classes and value types that scene files may name. Each layer lists its own in one
// function (RegisterEngineComponents, and one per game layer) that app calls at start-up:
//
//   void RegisterEngineComponents(TypeRegistry& types) {
//       types.Add<SpriteRenderer>();
//       types.AddValue<SpriteId>([&](std::string_view text, SpriteId& out, std::string& error) {...});
//   }
#include "engine/scene/fields.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class TypeRegistry {
public:
    // One component class a file can add, named by its COMPONENT name.
    struct ComponentEntry {
        const TypeInfo* type = nullptr;
        void (*read)(Component& component, scenefile::FieldSource& source) = nullptr;
    };

    // Lets files add T and set its FIELDS. Its base classes become nameable as call targets.
    template <class T>
    void Add() {
        static_assert(!std::is_abstract_v<T>, "only a concrete component can be written in a scene file");
        AddEntry({&T::StaticType(), [](Component& c, scenefile::FieldSource& source) {
                      scenefile::FieldBinder binder{source, source.where(), {}};
                      static_cast<T&>(c).VisitFields(binder);
                  }});
    }

    // Reads fields of type V from their text. `parse` returns false with `error` for a bad value.
    template <class V>
    void AddValue(std::function<bool(std::string_view text, V& out, std::string& error)> parse) {
        values_[std::type_index(typeid(V))] = [parse = std::move(parse)](std::string_view text, void* out,
                                                                         std::string& error) {
            return parse(text, *static_cast<V*>(out), error);
        };
    }

    // A class that files can add; nullptr if none has this name.
    const ComponentEntry* FindComponent(std::string_view name) const;
    // A class that calls can target: one that was added, or a base of one.
    const TypeInfo* FindType(std::string_view name) const;
    const scenefile::ValueParser* FindValue(std::type_index type) const;

private:
    void AddEntry(ComponentEntry entry);
    std::map<std::string, ComponentEntry, std::less<>> components_;
    std::map<std::string, const TypeInfo*, std::less<>> types_;
    std::map<std::type_index, scenefile::ValueParser> values_;
};

// The engine's own components.
void RegisterEngineComponents(TypeRegistry& types);

} // namespace engine
