#pragma once
// Declaring data once, beside the class: the fields a scene may set, the operations it may bind,
// the keys a JSON record is written with, and the names of an enum's values.
//
//   class Door : public Component {
//       COMPONENT(Door, Component)
//   public:
//       float speed = 2;
//       Ref<Object> hinge;
//       FIELDS(speed, hinge)
//       void Open();
//       OPERATIONS(Open)
//   };
#include "engine/core/foreach.h"

#include <array>
#include <string_view>
#include <utility>

// Fields are visited as visitor("name", member). Base-class fields come first.
#define BW_VISIT_FIELD(f) visitor(#f, f);
#define FIELDS(...)                                                                                          \
public:                                                                                                      \
    template <class Visitor>                                                                                 \
    void VisitFields(Visitor& visitor) {                                                                     \
        Base::VisitFields(visitor);                                                                          \
        BW_FOR_EACH(BW_VISIT_FIELD, __VA_ARGS__)                                                             \
    }

// Operations are visited as visitor("name", &Class::member).
#define BW_VISIT_OP(f) visitor(#f, &Self::f);
#define OPERATIONS(...)                                                                                      \
public:                                                                                                      \
    template <class Visitor>                                                                                 \
    static void VisitOperations(Visitor& visitor) {                                                          \
        Base::VisitOperations(visitor);                                                                      \
        BW_FOR_EACH(BW_VISIT_OP, __VA_ARGS__)                                                                \
    }

// A plain record whose JSON keys are its field names, written in this order.
//   struct Item { int id; std::string name; RECORD(Item, id, name) };
#define RECORD(Cls, ...) BW_RECORD(Cls, (void)visitor, __VA_ARGS__)

// A record that extends another; the base's keys come first.
#define DERIVED_RECORD(Cls, BaseCls, ...) BW_RECORD(Cls, BaseCls::VisitFields(visitor), __VA_ARGS__)

#define BW_RECORD(Cls, visitBase, ...)                                                                       \
public:                                                                                                      \
    using Self = Cls;                                                                                        \
    template <class Visitor>                                                                                 \
    void VisitFields(Visitor& visitor) {                                                                     \
        visitBase;                                                                                           \
        BW_FOR_EACH(BW_VISIT_FIELD, __VA_ARGS__)                                                             \
    }                                                                                                        \
    template <class Visitor>                                                                                 \
    void VisitFields(Visitor& visitor) const {                                                               \
        const_cast<Cls*>(this)->VisitFields(visitor);                                                        \
    }                                                                                                        \
    static constexpr bool isRecord = true;

namespace engine {

template <class E>
struct EnumNames; // specialised by ENUM_NAMES

template <class E>
concept NamedEnum = requires { EnumNames<E>::names; };

template <NamedEnum E>
std::string_view EnumName(E value) {
    for (auto& [v, n] : EnumNames<E>::names)
        if (v == value)
            return n;
    return {};
}

template <NamedEnum E>
bool EnumFromName(std::string_view name, E& out) {
    for (auto& [v, n] : EnumNames<E>::names)
        if (n == name) {
            out = v;
            return true;
        }
    return false;
}

} // namespace engine

// At namespace scope, after the enum:  ENUM_NAMES(game::Mood, Happy, Bored, Angry)
#define BW_ENUM_ENTRY(v) std::pair{EnumType::v, std::string_view(#v)},
#define ENUM_NAMES(Enum, ...)                                                                                \
    template <>                                                                                              \
    struct engine::EnumNames<Enum> {                                                                         \
        using EnumType = Enum;                                                                               \
        static constexpr std::array names{BW_FOR_EACH(BW_ENUM_ENTRY, __VA_ARGS__)};                          \
    };
