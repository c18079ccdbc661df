/*
 * Text helpers for reading scene fields: trimming, splitting, reading a bool and naming a type for
 * messages. Trim and SplitWords return views into the caller's text, which must outlive them,
 * while SplitList builds strings because it removes escapes.
 */
#include "engine/scene/fields.h"

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace engine::scenefile {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    if (Trim(text).empty())
        return items;
    std::string item;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The backslash goes only before a comma or another backslash: "a\,b,c" gives "a,b" and
        // "c", while "a\b" stays as it is.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\')) {
            item += text[++i];
        } else if (c == ',') {
            items.emplace_back(Trim(item));
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item is added even when it is empty, so "a," gives two items, the second one blank.
    items.emplace_back(Trim(item));
    return items;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

bool ParseBool(std::string_view text, bool& out, std::string& error) {
    if (text == "true")
        out = true;
    else if (text == "false")
        out = false;
    else {
        error = "\"" + std::string(text) + "\" is not true or false";
        return false;
    }
    return true;
}

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc, hence free as the deleter. If demangling fails,
    // the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

} // namespace engine::scenefile
