/*
 * Holds typed settings in a map in memory and writes them out as one JSON text. Setters and
 * deletes that change something go through Changed, which marks the map unsaved; Save and Flush
 * then serialise the whole map and hand it to the subclass's Write. Loading goes the other way
 * through FromJson, which takes a document whole or not at all. A value's type survives the round
 * trip because ints are written without a fraction and floats with one.
 */
#include "platform/preferences.h"

#include "engine/core/log.h"
#include "platform/files.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform {

namespace {
// Null both for a missing key and for a value of another type, which is how the getters fall back
// in either case. The pointer leads into the map, so it is good until that entry changes.
template <class T>
const T* Find(const auto& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

// The double nearest to the shortest text that reads back as `f`, so 0.1f is stored as 0.1.
double ShortestDouble(float f) {
    const std::string text = fmt::format("{}", f);
    // Widening 0.1f directly would store 0.10000000149011612. d starts as that widened value,
    // which stays if the text can't be parsed.
    double d = f;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}
} // namespace

int Preferences::GetInt(std::string_view key, int fallback) const {
    const int* v = Find<int>(values_, key);
    return v ? *v : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    const float* v = Find<float>(values_, key);
    return v ? *v : fallback;
}

std::string Preferences::GetString(std::string_view key, const std::string& fallback) const {
    const std::string* v = Find<std::string>(values_, key);
    return v ? *v : fallback;
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void Preferences::SetFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity; nlohmann would write null, and FromJson would then refuse the
    // whole document.
    if (!std::isfinite(value)) {
        engine::LogWarningF("preference '{}' refused a value that is not a finite number", key);
        return;
    }
    Set(key, value);
}

void Preferences::SetString(std::string_view key, std::string value) {
    Set(key, std::move(value));
}

void Preferences::Set(std::string_view key, Value value) {
    // A key set to the value it holds changes nothing, and costs no write.
    if (auto it = values_.find(key); it != values_.end()) {
        // The variant compares type before value, so replacing int 1 with float 1 counts as a
        // change.
        if (it->second == value)
            return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    Changed();
}

bool Preferences::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Preferences::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        Changed();
    }
}

void Preferences::DeleteAll() {
    if (!values_.empty()) {
        values_.clear();
        Changed();
    }
}

void Preferences::Changed() {
    unsaved_ = true;
    retry_ = true;
}

Status Preferences::Save() {
    if (!unsaved_)
        return {};
    Status written = Write(ToJson().dump(1, '\t') + "\n");
    if (written)
        unsaved_ = false;
    return written;
}

// A failure clears retry_, so the calls in the following frames do nothing until Changed sets it
// again. unsaved_ stays true meanwhile, and Save, which doesn't look at retry_, still tries to
// write.
void Preferences::Flush() {
    if (!unsaved_ || !retry_)
        return;
    if (!ReportWrite("the preferences", Location(), Save()))
        retry_ = false;
}

nlohmann::json Preferences::ToJson() const {
    auto out = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            out[key] = *i;
        else if (const float* f = std::get_if<float>(&value))
            out[key] = ShortestDouble(*f);
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

Status Preferences::FromJson(std::string_view text) {
    values_.clear();
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded())
        return Status::Failure("not JSON");
    if (!doc.is_object())
        return Status::Failure("not a JSON object");
    // Collected apart and moved in at the end, so that a bad third entry doesn't leave the first
    // two loaded.
    std::map<std::string, Value, std::less<>> read;
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_integer()) {
            // number_unsigned holds values above INT64_MAX too; compare in the type it has.
            const bool fits =
                value.is_number_unsigned()
                    ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                    : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                          value.get<int64_t>() <= std::numeric_limits<int>::max();
            if (!fits)
                return Status::Failure("'" + key + "' is out of range for an int");
            // Narrowed after the check: 2147483647 passes, 2147483648 doesn't, and
            // 18446744073709551615, which would turn into -1 as an int64_t, is caught by the
            // unsigned comparison.
            read.emplace(key, static_cast<int>(value.get<int64_t>()));
        } else if (value.is_number_float()) {
            const double d = value.get<double>();
            if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
                return Status::Failure("'" + key + "' is out of range for a float");
            read.emplace(key, static_cast<float>(d));
        } else if (value.is_string()) {
            read.emplace(key, value.get<std::string>());
        } else {
            return Status::Failure("'" + key + "' is a " + value.type_name() +
                                   ", not an int, float or string");
        }
    }
    values_ = std::move(read);
    unsaved_ = false;
    return {};
}

Status MemoryPreferences::Write(const std::string& text) {
    if (failWrites_)
        return Status::Failure("writes are set to fail");
    written_ = text;
    ++writes_;
    return {};
}

FilePreferences::FilePreferences(std::filesystem::path file) : file_(std::move(file)) {
    Result<std::string> text = ReadFile(file_);
    if (!text) {
        if (!text.notFound())
            engine::LogWarningF("starting with empty preferences: {}", text.error());
        return;
    }
    if (Status loaded = FromJson(*text); !loaded) {
        if (Result<std::filesystem::path> kept = KeepAside(file_, loaded.error()); !kept)
            engine::LogErrorF("damaged preferences ({}) could not be kept aside: {}", loaded.error(),
                              kept.error());
    }
}

// Flushed here and not in the base destructor, where Write would be pure virtual and file_ already
// gone.
FilePreferences::~FilePreferences() {
    Flush();
}

Status FilePreferences::Write(const std::string& text) {
    return WriteFileAtomic(file_, text, FolderSync::Soon);
}

} // namespace platform
