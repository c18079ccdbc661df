#pragma once
// JSON for plain records declared with RECORD: keys are the field names, written in field order.
// Reading is forgiving the way the game's tables need: a missing key keeps the field's default; a
// key of the wrong type is an error that names the field.
#include "engine/core/reflect.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

using Json = nlohmann::ordered_json;

template <class T>
concept Record = requires { T::isRecord; };

template <class T>
Json ToJson(const T& value);
template <class T>
bool FromJson(const Json& json, T& out, std::string& error);

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Writes each field as a key of `out`, an object made room for beforehand: a record's field names
// are its own, so each is added at the end, without a search or a copy of the fields before it.
struct JsonWriter {
    Json::object_t& out;
    template <class F>
    void operator()(const char* name, const F& field) {
        out.emplace_back(name, ToJson(field));
    }
};

struct FieldCounter {
    size_t count = 0;
    template <class F>
    void operator()(const char*, const F&) {
        ++count;
    }
};

struct JsonReader {
    const Json& in;
    std::string& error;
    bool ok = true;
    template <class F>
    void operator()(const char* name, F& field) {
        if (!ok)
            return;
        auto it = in.find(name);
        if (it == in.end() || it->is_null())
            return;
        std::string inner;
        if (!FromJson(*it, field, inner)) {
            const bool joined = inner.empty() || inner[0] == '[' || inner[0] == ':';
            error = std::string(name) + (joined ? "" : ".") + inner;
            ok = false;
        }
    }
};

} // namespace detail

template <class T>
Json ToJson(const T& value) {
    if constexpr (Record<T>) {
        // The object's entries can't be moved when it grows (their keys are const): each growth would
        // copy every nested value written so far, so it is sized once, from the field count.
        detail::FieldCounter counter;
        value.VisitFields(counter);
        Json j = Json::object();
        auto& fields = j.get_ref<Json::object_t&>();
        fields.reserve(counter.count);
        detail::JsonWriter w{fields};
        value.VisitFields(w);
        return j;
    } else if constexpr (detail::IsVector<T>::value) {
        Json j = Json::array();
        j.get_ref<Json::array_t&>().reserve(value.size());
        for (const auto& v : value)
            j.push_back(ToJson(v));
        return j;
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? ToJson(*value) : Json();
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else {
        return Json(value);
    }
}

template <class T>
bool FromJson(const Json& j, T& out, std::string& error) {
    if constexpr (Record<T>) {
        if (!j.is_object()) {
            error = ": expected an object";
            return false;
        }
        detail::JsonReader r{j, error};
        out.VisitFields(r);
        return r.ok;
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array()) {
            error = ": expected an array";
            return false;
        }
        T result;
        for (size_t i = 0; i < j.size(); ++i) {
            typename T::value_type v{};
            std::string inner;
            if (!FromJson(j[i], v, inner)) {
                const bool joined = inner.empty() || inner[0] == '[' || inner[0] == ':';
                error = "[" + std::to_string(i) + "]" + (joined ? "" : ".") + inner;
                return false;
            }
            result.push_back(std::move(v));
        }
        out = std::move(result);
        return true;
    } else if constexpr (detail::IsOptional<T>::value) {
        typename T::value_type v{};
        if (!FromJson(j, v, error))
            return false;
        out = std::move(v);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) {
            error = ": expected true or false";
            return false;
        }
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!FromJson(j, raw, error))
            return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        // Whole numbers only; a float with no fraction (3.0) is accepted as tables sometimes hold them.
        // A number the field can't hold is an error, never a wrapped value.
        using Limits = std::numeric_limits<T>;
        if (j.is_number_unsigned()) {
            const auto v = j.get<uint64_t>();
            if (v <= static_cast<uint64_t>(Limits::max())) {
                out = static_cast<T>(v);
                return true;
            }
        } else if (j.is_number_integer()) {
            const auto v = j.get<int64_t>();
            if (v >= static_cast<int64_t>(Limits::min()) &&
                (v < 0 || static_cast<uint64_t>(v) <= static_cast<uint64_t>(Limits::max()))) {
                out = static_cast<T>(v);
                return true;
            }
        } else if (j.is_number_float()) {
            const double v = j.get<double>();
            const double end = std::ldexp(1.0, Limits::digits); // first value past the type's range
            if (v >= static_cast<double>(Limits::min()) && v < end && v == std::trunc(v)) {
                out = static_cast<T>(v);
                return true;
            }
        } else {
            error = ": expected a whole number";
            return false;
        }
        error = ": expected a whole number that fits";
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) {
            error = ": expected a number";
            return false;
        }
        // A number past the field's range would become infinity, which JSON can't write back.
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) {
            error = ": expected a number that fits";
            return false;
        }
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) {
            error = ": expected text";
            return false;
        }
        out = j.get<std::string>();
        return true;
    } else {
        try {
            out = j.get<T>();
            return true;
        } catch (const std::exception& e) {
            error = std::string(": ") + e.what();
            return false;
        }
    }
}

// Parses text into a record; on failure `error` says where ("items[2].price: expected a number").
template <class T>
bool ParseJson(const std::string& text, T& out, std::string& error) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    T result{};
    if (!FromJson(j, result, error)) {
        if (!error.empty() && (error[0] == ':'))
            error = "the document" + error;
        return false;
    }
    out = std::move(result);
    return true;
}

template <class T>
std::string WriteJson(const T& value, int indent = -1) {
    return ToJson(value).dump(indent);
}

} // namespace engine
