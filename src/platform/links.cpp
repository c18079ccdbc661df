/*
 * Screens addresses before they leave the game: OpenUrl asks IsOpenable and passes on to the
 * subclass's Open just what it accepts, unchanged.
 */
#include "platform/links.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool Links::IsOpenable(std::string_view url) {
    auto startsWith = [&](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    if (!startsWith("http://") && !startsWith("https://") && !startsWith("mailto:"))
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7f;
    });
}

bool Links::OpenUrl(const std::string& url) {
    if (!IsOpenable(url)) {
        engine::LogWarningF("refused to open '{}': only http, https and mailto addresses are opened", url);
        return false;
    }
    return Open(url);
}

} // namespace platform
