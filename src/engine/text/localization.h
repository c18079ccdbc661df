#pragma once
// Texts by key, in the chosen language. A language is a folder of JSON files of "key": "text" pairs
// (assets/text/<language>/*.json, one file per part of the game; a key may be given only once) or
// a single file assets/text/<language>.json. A key missing from the current language falls back to the text
// the caller gives, then to English, then to the key itself.
#include "engine/core/signal.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Localization {
public:
    // Loads every language in `folder`; problems (bad JSON, non-text values, a key given twice) name
    // the file.
    bool LoadFolder(const std::string& folder, std::vector<std::string>& problems);
    // Adds or replaces one language's table (tests, generated content).
    void SetTable(const std::string& language, std::map<std::string, std::string> table);

    std::vector<std::string> Languages() const;
    const std::string& Language() const { return language_; }
    // Switches language; false (and no change) for one that isn't loaded.
    bool SetLanguage(const std::string& language);
    bool Has(const std::string& key) const;
    bool HasIn(const std::string& language, const std::string& key) const;
    std::string Get(const std::string& key) const;
    std::string Get(const std::string& key, const std::string& fallback) const;
    // The keys asked for that have no English text, while an English table is loaded: a text the
    // game shows and no table holds (each is also logged once, as a warning).
    const std::set<std::string>& Missing() const { return missing_; }
    // The keys asked for while another language than English was current that it has no text for
    // (shown in English, or in the caller's text), as "language: key".
    const std::set<std::string>& Untranslated() const { return untranslated_; }
    // One language's texts; none for a language that isn't loaded.
    const std::map<std::string, std::string>* Table(const std::string& language) const;

    Event onLanguageChanged;

    // The game's one instance; none until the app makes it.
    static Localization* Current();
    static void SetCurrent(Localization* l);

private:
    std::map<std::string, std::map<std::string, std::string>> tables_;
    std::string language_ = "English";
    void NoteIfMissing(const std::string& key) const;
    mutable std::set<std::string> missing_;
    mutable std::set<std::string> untranslated_;
};

// "Hello {0}, {1}" with arguments by position; a placeholder without an argument stays as it is.
std::string FormatText(const std::string& pattern, const std::vector<std::string>& args);

} // namespace engine
