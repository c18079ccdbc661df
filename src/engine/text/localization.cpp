#include "engine/text/localization.h"

#include "engine/core/json.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {
Localization* gCurrent = nullptr;
}

Localization* Localization::Current() {
    return gCurrent;
}
void Localization::SetCurrent(Localization* l) {
    gCurrent = l;
}

bool Localization::LoadFolder(const std::string& folder, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const size_t before = problems.size();
    for (auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        Json j = Json::parse(ss.str(), nullptr, false);
        const std::string file = entry.path().string();
        if (j.is_discarded() || !j.is_object()) {
            problems.push_back(file + ": not a JSON object of texts");
            continue;
        }
        std::map<std::string, std::string> table;
        for (auto& [key, value] : j.items()) {
            if (!value.is_string())
                problems.push_back(file + ": \"" + key + "\" is not a text");
            else
                table[key] = value.get<std::string>();
        }
        tables_[entry.path().stem().string()] = std::move(table);
    }
    if (ec)
        problems.push_back(folder + ": " + ec.message());
    return problems.size() == before;
}

void Localization::SetTable(const std::string& language, std::map<std::string, std::string> table) {
    tables_[language] = std::move(table);
}

std::vector<std::string> Localization::Languages() const {
    std::vector<std::string> out;
    for (auto& [name, _] : tables_)
        out.push_back(name);
    return out;
}

bool Localization::SetLanguage(const std::string& language) {
    if (!tables_.count(language))
        return false;
    if (language == language_)
        return true;
    language_ = language;
    onLanguageChanged.Invoke();
    return true;
}

bool Localization::HasIn(const std::string& language, const std::string& key) const {
    auto t = tables_.find(language);
    return t != tables_.end() && t->second.count(key);
}

bool Localization::Has(const std::string& key) const {
    return HasIn(language_, key);
}

std::string Localization::Get(const std::string& key) const {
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
    auto t = tables_.find(language_);
    if (t != tables_.end()) {
        auto it = t->second.find(key);
        if (it != t->second.end())
            return it->second;
    }
    return fallback.empty() ? Get(key) : fallback;
}

std::string FormatText(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string::npos && close > i + 1) {
                const std::string index = pattern.substr(i + 1, close - i - 1);
                if (index.find_first_not_of("0123456789") == std::string::npos && index.size() < 4) {
                    size_t n = std::stoul(index);
                    if (n < args.size()) {
                        out += args[n];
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
