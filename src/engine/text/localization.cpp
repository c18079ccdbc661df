/*
 * Holds one key-to-text map per language and answers lookups from the current one. LoadFolder
 * reads JSON through ReadTable and merges it into the stored tables, while SetTable replaces a
 * whole table at once. Both Get overloads first pass through NoteIfMissing, which records gaps in
 * two mutable sets, so a const lookup still changes state. SetLanguage only picks among tables
 * already present, so loading has to come before switching. FormatText stands apart and fills
 * numbered placeholders in a text already fetched.
 */
#include "engine/text/localization.h"

#include "engine/core/json.h"
#include "engine/core/log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {
// Not owned here: whoever calls SetCurrent keeps the object alive and must clear this pointer
// before destroying it.
Localization* gCurrent = nullptr;
}

Localization* Localization::Current() {
    return gCurrent;
}
void Localization::SetCurrent(Localization* l) {
    gCurrent = l;
}

namespace {
// One JSON object of texts into `table`; false (with a problem naming the file) when it is not one.
void ReadTable(const std::filesystem::path& file, std::map<std::string, std::string>& table,
               std::vector<std::string>& problems) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a parse error gives a discarded value. A file that can't be
    // opened reads as an empty string, which is no valid JSON either, so it is reported by the
    // same test.
    Json j = Json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problems.push_back(file.string() + ": not a JSON object of texts");
        return;
    }
    // One bad entry is reported and skipped while the rest still load. emplace doesn't overwrite,
    // so when two files of a language share a key, the text read first stays.
    for (auto& [key, value] : j.items()) {
        if (!value.is_string())
            problems.push_back(file.string() + ": \"" + key + "\" is not a text");
        else if (!table.emplace(key, value.get<std::string>()).second)
            problems.push_back(file.string() + ": \"" + key + "\" is given twice");
    }
}
} // namespace

bool Localization::LoadFolder(const std::string& folder, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const size_t before = problems.size();
    std::vector<fs::path> entries;
    // Directory order is unspecified. Sorting both levels fixes which of two duplicate texts is
    // kept and the order in which problems are listed.
    for (auto& entry : fs::directory_iterator(folder, ec))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    for (auto& path : entries) {
        std::map<std::string, std::string> table;
        if (fs::is_directory(path)) {
            std::vector<fs::path> files;
            for (auto& f : fs::directory_iterator(path, ec))
                if (f.path().extension() == ".json")
                    files.push_back(f.path());
            std::sort(files.begin(), files.end());
            for (auto& f : files)
                ReadTable(f, table, problems);
        } else if (path.extension() == ".json") {
            ReadTable(path, table, problems);
        } else {
            continue;
        }
        // The folder name or the file name without its extension is the language. Texts are merged
        // over what is already there, so a folder "de" followed by "de.json" ends up with the
        // file's text for any key they share.
        auto& into = tables_[path.stem().string()];
        for (auto& [key, text] : table)
            into[key] = text;
    }
    if (ec)
        problems.push_back(folder + ": " + ec.message());
    // Only problems added by this call count, as the caller's list may already hold some. Texts
    // that did load stay in place even when this returns false.
    return problems.size() == before;
}

void Localization::SetTable(const std::string& language, std::map<std::string, std::string> table) {
    tables_[language] = std::move(table);
}

std::vector<std::string> Localization::Languages() const {
    std::vector<std::string> out;
    out.reserve(tables_.size());
    for (auto& [name, _] : tables_)
        out.push_back(name);
    return out;
}

bool Localization::SetLanguage(const std::string& language) {
    if (!tables_.count(language))
        return false;
    // Choosing the current language again succeeds without raising the event, so listeners don't
    // rebuild for nothing.
    if (language == language_)
        return true;
    // Set before the event is raised, so that listeners calling Get already receive texts in the
    // new language.
    language_ = language;
    onLanguageChanged.Invoke();
    return true;
}

// No English fallback here: a key can be absent by this test while Get still finds a text for it.
bool Localization::HasIn(const std::string& language, const std::string& key) const {
    auto t = tables_.find(language);
    return t != tables_.end() && t->second.count(key);
}

bool Localization::Has(const std::string& key) const {
    return HasIn(language_, key);
}

const std::map<std::string, std::string>* Localization::Table(const std::string& language) const {
    auto t = tables_.find(language);
    return t == tables_.end() ? nullptr : &t->second;
}

void Localization::NoteIfMissing(const std::string& key) const {
    // The insert comes last in the condition, so only real gaps are recorded, and it succeeds once
    // per language and key, which limits the warning to one. With "de" current and "ok" only in
    // English, "de: ok" is recorded.
    if (language_ != "English" && !HasIn(language_, key) && HasIn("English", key) &&
        untranslated_.insert(language_ + ": " + key).second)
        LogWarningF("text key \"{}\" has no {} text", key, language_);
    // Without an English table every key would count as missing, so nothing is recorded then.
    auto english = tables_.find("English");
    if (english == tables_.end() || english->second.count(key) || !missing_.insert(key).second)
        return;
    LogWarningF("text key \"{}\" has no English text", key);
}

std::string Localization::Get(const std::string& key) const {
    NoteIfMissing(key);
    // When English is current the second pass repeats the same search and changes nothing.
    for (const std::string& lang : {language_, std::string("English")}) {
        auto t = tables_.find(lang);
        if (t == tables_.end())
            continue;
        auto it = t->second.find(key);
        if (it != t->second.end())
            return it->second;
    }
    return key;
}

std::string Localization::Get(const std::string& key, const std::string& fallback) const {
    NoteIfMissing(key);
    auto t = tables_.find(language_);
    if (t != tables_.end()) {
        auto it = t->second.find(key);
        if (it != t->second.end())
            return it->second;
    }
    // A non-empty fallback wins over the English text. An empty one hands over to the other
    // overload, whose repeated NoteIfMissing call logs nothing new because the sets already hold
    // the key.
    return fallback.empty() ? Get(key) : fallback;
}

std::string FormatText(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string::npos && close > i + 1) {
                const std::string index = pattern.substr(i + 1, close - i - 1);
                // Up to three digits are accepted, which keeps stoul within range. Anything else
                // in braces is copied as ordinary text.
                if (index.find_first_not_of("0123456789") == std::string::npos && index.size() < 4) {
                    size_t n = std::stoul(index);
                    if (n < args.size()) {
                        out += args[n];
                        // Jumps to the closing brace, and the loop's increment steps past it. An
                        // inserted argument isn't scanned again, so braces inside it stay literal:
                        // "{0}/{1}" with "3" and "{0}" gives "3/{0}".
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

} // namespace engine
