/*
 * Holds the single table of account and device hooks behind the settings screens, and works out
 * version order and the feedback link without touching any screen. A reset assigns an empty table
 * into the same static object, so references taken earlier stay valid and see the cleared hooks.
 */
#include "screens/settings/settings_services.h"

#include "platform/http.h"

#include <charconv>

namespace brellow {

namespace {
SettingsServices& Links() {
    static SettingsServices services;
    return services;
}
} // namespace

SettingsServices& Settings() {
    return Links();
}

void ResetSettingsServices() {
    Links() = {};
}

const std::vector<std::string>& GameLanguages() {
    static const std::vector<std::string> languages = {"English", "French", "Spanish"};
    return languages;
}

// A part above 999 counts as 999, which keeps it out of the part to its left: "1.2000.3" gives
// 1999003.
long long VersionNumber(const std::string& version) {
    const std::string numbers = version.substr(0, version.find('b'));
    long long parts[3] = {0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 3 && at <= numbers.size(); ++i) {
        // After the last dot, find returns npos and the end of the text is used; `at` then passes
        // the end and stops the loop.
        const size_t dot = std::min(numbers.find('.', at), numbers.size());
        int value = 0;
        const char* first = numbers.data() + at;
        const char* last = numbers.data() + dot;
        if (std::from_chars(first, last, value).ec == std::errc() && value >= 0)
            parts[i] = std::min(value, 999);
        at = dot + 1;
    }
    return parts[0] * 1000000 + parts[1] * 1000 + parts[2];
}

bool IsNewerVersion(const std::string& builtIn, const std::string& remote) {
    if (remote.empty())
        return false;
    return VersionNumber(builtIn) < VersionNumber(remote);
}

std::string SettingsMailUrl(const FeedbackFields& f) {
    return "mailto:" + f.mail + "?subject=BrellowRestaurant%20Feedback_id__" +
           platform::EscapeQuery(f.deviceId) + "_fbid_" + platform::EscapeQuery(f.userId) + "_" +
           platform::EscapeQuery(f.model) + "_" + platform::EscapeQuery(f.version) +
           "_Type:" + std::to_string(f.playerClass) + "&body=Your%20Feedback%20here:";
}

} // namespace brellow
