#pragma once
// The player's small settings (sound on, language, last hotel seen): ints, floats and strings by key.
// Each value keeps its type: asking for a key as another type gives the fallback.
#include "platform/result.h"

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class Preferences {
public:
    virtual ~Preferences() = default;

    // The value of `key`, or `fallback` when it is missing or of another type.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, const std::string& fallback = {}) const;
    // Sets `key`, replacing any value of any type; the value it already holds leaves nothing to write.
    // A float that is not finite is refused with a warning.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the changes now and says whether that worked.
    Status Save();
    // Writes the changes, if there are any; the app calls it once a frame and at quit, so many changes
    // in one frame cost one write. A failed write is tried again at the next change, and logged once
    // until a write works again (see ReportWrite).
    void Flush();
    // Changes not yet written.
    bool unsaved() const { return unsaved_; }

    // Every key and value: ints as JSON integers, floats as JSON numbers with a fraction, strings.
    nlohmann::json ToJson() const;
    // Replaces every value from a JSON object of ints, floats and strings; fails on anything else and
    // then keeps no value.
    Status FromJson(std::string_view text);

protected:
    // Stores the serialised values (the text of ToJson()).
    virtual Status Write(const std::string& text) = 0;
    // Where they are stored, for the log; empty when not in a file.
    virtual std::filesystem::path Location() const { return {}; }

private:
    using Value = std::variant<int, float, std::string>;
    void Set(std::string_view key, Value value);
    void Changed();
    std::map<std::string, Value, std::less<>> values_;
    bool unsaved_ = false;
    bool retry_ = true; // false after a failed write, until the next change
};

// Preferences kept only in memory, for tests.
class MemoryPreferences final : public Preferences {
public:
    // The last text written, and how many writes there were.
    const std::string& written() const { return written_; }
    int writes() const { return writes_; }
    // Makes the next writes fail (or succeed again).
    void SetFailWrites(bool fail) { failWrites_ = fail; }

protected:
    Status Write(const std::string& text) override;

private:
    std::string written_;
    int writes_ = 0;
    bool failWrites_ = false;
};

// Preferences in a JSON file (prefs.json in the data folder), replaced atomically on each write; the
// folder's sync follows on its own thread (FolderSync::Soon).
class FilePreferences final : public Preferences {
public:
    // Loads `file`. A damaged one (not JSON, or values of other types) is kept aside with a warning and
    // the preferences start empty; a missing one is simply empty.
    explicit FilePreferences(std::filesystem::path file);
    // Flushes.
    ~FilePreferences() override;
    const std::filesystem::path& file() const { return file_; }

protected:
    Status Write(const std::string& text) override;
    std::filesystem::path Location() const override { return file_; }

private:
    std::filesystem::path file_;
};

} // namespace platform
