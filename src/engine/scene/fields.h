#pragma once
// How a scene file's text becomes field values. TypeRegistry::Add<T>() instantiates FieldBinder for
// T's FIELDS; the scene loader supplies the FieldSource (one XML element). The formats are described
// in docs/scenes.md.
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/render/color.h"

#include <charconv>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine::scenefile {

// Reads one value of a registered type from its text.
using ValueParser = std::function<bool(std::string_view text, void* out, std::string& error)>;

struct Attribute {
    std::string_view text;
    int line = 0;
};

// The lists, refs and events a pending link writes into; setting one of them again drops the link.
using Within = std::vector<const void*>;

// One element of a scene file, as the field binder sees it. Each attribute and child is taken at
// most once; whatever is left over is reported as an unknown field.
class FieldSource {
public:
    virtual ~FieldSource() = default;
    // How messages name this element: "SpriteRenderer", or "Shop.offers" for a record.
    virtual const std::string& where() const = 0;
    virtual int line() const = 0;
    virtual bool Take(std::string_view name, Attribute& out) = 0;
    // The child elements named `tag`, each named `childWhere` in messages.
    virtual std::vector<FieldSource*> TakeChildren(std::string_view tag, const std::string& childWhere) = 0;
    virtual void Error(int line, std::string message) = 0;
    // Resolves `path` once the whole file is built and hands the object to `assign`, which returns
    // false with `error` ("has no Button") when it can't use it. `what` names the field in messages.
    virtual void Link(int line, std::string what, std::string_view path, Within within,
                      std::function<bool(Object&, std::string&)> assign) = 0;
    // Parses bound calls into `out` and targets them once the file is built. `argumentType` is what
    // the event passes: "" for nothing, else "int", "float", "bool", "string" or "other".
    virtual void Calls(int line, std::string what, std::string_view text, std::vector<PersistentCall>& out,
                       std::string_view argumentType, Within within) = 0;
    // The field at `field` is about to be set again: pending links into it are dropped.
    virtual void Forget(const void* field) = 0;
    virtual const ValueParser* FindValue(std::type_index type) const = 0;
};

std::string_view Trim(std::string_view text);
// Comma-separated items, each trimmed; "\," is a comma inside an item. Blank text: no items.
std::vector<std::string> SplitList(std::string_view text);
// Whitespace-separated words.
std::vector<std::string_view> SplitWords(std::string_view text);
bool ParseBool(std::string_view text, bool& out, std::string& error);
std::string ReadableTypeName(const std::type_info& type);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsGlmVec : std::false_type {};
template <glm::length_t L, class T, glm::qualifier Q>
struct IsGlmVec<glm::vec<L, T, Q>> : std::true_type {};

template <class>
inline constexpr bool kDependentFalse = false;

template <class A>
constexpr const char* EventArgumentName() {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_integral_v<T>)
        return "int";
    else if constexpr (std::is_floating_point_v<T>)
        return "float";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else
        return "other";
}
template <class F>
struct EventArgument;
template <class... A>
struct EventArgument<Signal<A...>> {
    static constexpr const char* name() {
        if constexpr (sizeof...(A) == 0)
            return "";
        else if constexpr (sizeof...(A) == 1)
            return EventArgumentName<A...>();
        else
            return "other";
    }
};

template <class F>
bool ParseScalar(FieldSource& source, std::string_view text, F& out, std::string& error) {
    if constexpr (std::is_same_v<F, bool>) {
        return ParseBool(Trim(text), out, error);
    } else if constexpr (std::is_integral_v<F>) {
        auto t = Trim(text);
        auto r = std::from_chars(t.data(), t.data() + t.size(), out);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
            error = "\"" + std::string(text) + "\" is not a whole number";
            return false;
        }
        return true;
    } else if constexpr (std::is_floating_point_v<F>) {
        auto t = Trim(text);
        auto r = std::from_chars(t.data(), t.data() + t.size(), out);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
            error = "\"" + std::string(text) + "\" is not a number";
            return false;
        }
        return true;
    } else if constexpr (std::is_same_v<F, std::string>) {
        out = std::string(text);
        return true;
    } else if constexpr (IsGlmVec<F>::value) {
        auto words = SplitWords(text);
        if (words.size() != static_cast<size_t>(F::length())) {
            error = "\"" + std::string(text) + "\" needs " + std::to_string(F::length()) + " numbers";
            return false;
        }
        for (glm::length_t i = 0; i < F::length(); ++i)
            if (!ParseScalar(source, words[static_cast<size_t>(i)], out[i], error))
                return false;
        return true;
    } else if constexpr (std::is_same_v<F, Color>) {
        if (Color::Parse(Trim(text), out))
            return true;
        error = "\"" + std::string(text) + "\" is not a colour (#rrggbb or #rrggbbaa)";
        return false;
    } else if constexpr (NamedEnum<F>) {
        if (EnumFromName(Trim(text), out))
            return true;
        error = "\"" + std::string(text) + "\" is not one of ";
        for (size_t i = 0; i < EnumNames<F>::names.size(); ++i)
            error += (i ? ", " : "") + std::string(EnumNames<F>::names[i].second);
        return false;
    } else if constexpr (std::is_enum_v<F>) {
        static_assert(kDependentFalse<F>, "declare ENUM_NAMES for this enum so that scene files can name it");
        return false;
    } else {
        const ValueParser* parse = source.FindValue(std::type_index(typeid(F)));
        if (!parse) {
            error = "no value parser is registered for " + ReadableTypeName(typeid(F));
            return false;
        }
        return (*parse)(text, &out, error);
    }
}

template <class T>
bool AssignRef(Object& target, Ref<T>& out, std::string& error) {
    if constexpr (std::is_same_v<T, Object>) {
        out = &target;
    } else {
        T* c = target.GetComponent<T>();
        if (!c) {
            error = "has no " + T::StaticType().name;
            return false;
        }
        out = c;
    }
    return true;
}

// Sets one attribute-valued field (scalar, list, ref or event) from its text.
template <class F>
void ReadValue(FieldSource& source, const std::string& what, const Attribute& a, F& out, Within within) {
    if constexpr (detail::IsRef<F>::value) {
        out = nullptr;
        auto path = Trim(a.text);
        if (path.empty())
            return;
        within.push_back(&out);
        source.Link(a.line, what, path, std::move(within),
                    [&out](Object& target, std::string& error) { return AssignRef(target, out, error); });
    } else if constexpr (detail::IsSignal<F>::value) {
        out.persistent.clear();
        within.push_back(&out);
        source.Calls(a.line, what, a.text, out.persistent, EventArgument<F>::name(), std::move(within));
    } else if constexpr (IsVector<F>::value) {
        using Item = typename F::value_type;
        static_assert(!IsVector<Item>::value && !detail::IsSignal<Item>::value,
                      "a scene list holds plain values or refs");
        auto items = SplitList(a.text);
        out.clear();
        out.resize(items.size());
        within.push_back(&out);
        for (size_t i = 0; i < items.size(); ++i) {
            if constexpr (std::is_same_v<Item, bool>) {
                bool value = false;
                ReadValue(source, what, Attribute{items[i], a.line}, value, within);
                out[i] = value;
            } else {
                ReadValue(source, what, Attribute{items[i], a.line}, out[i], within);
            }
        }
    } else {
        std::string error;
        if (!ParseScalar(source, a.text, out, error))
            source.Error(a.line, what + ": " + error);
    }
}

// Visits a component's (or record's) FIELDS and sets those that the element gives.
struct FieldBinder {
    FieldSource& source;
    std::string where;
    Within within;

    template <class F>
    void operator()(const char* name, F& field) {
        const std::string what = where + "." + name;
        if constexpr (detail::IsRecord<F> || detail::RecordList<F>) {
            Attribute a;
            if (source.Take(name, a))
                source.Error(a.line, what + " is a record: write it as a child element <" + name + " .../>");
            auto children = source.TakeChildren(name, what);
            if (children.empty())
                return;
            if constexpr (detail::IsRecord<F>) {
                // A record's fields are set one by one, so an override changes only what it names.
                if (children.size() > 1)
                    source.Error(children[1]->line(), what + " is given twice");
                FieldBinder nested{*children[0], what, within};
                field.VisitFields(nested);
            } else {
                source.Forget(&field);
                field.clear();
                field.resize(children.size());
                Within inner = within;
                inner.push_back(&field);
                for (size_t i = 0; i < children.size(); ++i) {
                    FieldBinder nested{*children[i], what, inner};
                    field[i].VisitFields(nested);
                }
            }
        } else {
            Attribute a;
            if (!source.Take(name, a))
                return;
            if constexpr (detail::IsRef<F>::value || detail::IsSignal<F>::value || IsVector<F>::value)
                source.Forget(&field);
            ReadValue(source, what, a, field, within);
        }
    }
};

} // namespace engine::scenefile
