/*
 * Works out the game's settings by laying three sources over each other: built-in defaults,
 * environment variables, then the command line's overrides. ResolveSettings does the layering and
 * relies on order alone, each later source writing over the earlier one. The parsers it uses
 * report failure instead of guessing, so a value that can't be read leaves the one beneath it in
 * force. ParseSwitch and ParseSize also serve the command line directly.
 */
#include "app/settings.h"

#include "foundation/util/services.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace app {

// The app id and save key are copied from a default FoundationSettings, so each has its default in
// one place. The server addresses stay empty here, and the ad and share modes keep the struct's
// initial values.
GameSettings DefaultSettings() {
    GameSettings s;
    const brellow::FoundationSettings foundation;
    s.appId = foundation.appId;
    s.saveKey = foundation.saveKey;
    s.mailAddress = "feedback@brellow-hotels.example";
    s.subscribeUrl = "https://brellow-hotels.example/subscription-terms";
    s.privacyUrl = "https://brellow-hotels.example/privacy";
    s.appleSignIn = false;
    s.adMediationKey = "b7e31c0a5";
    s.campaignKey = "brellow-hotels";
    s.promoStoreUrl = "https://games.brellow-hotels.example/store/";
    return s;
}

std::optional<bool> ParseSwitch(std::string text) {
    // `text` is a copy, so it can be lowered in place. The lambda takes unsigned char because
    // tolower is undefined for negative values. Spaces aren't trimmed: "ON" is understood, " on"
    // is not.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "on" || text == "true" || text == "yes" || text == "1")
        return true;
    if (text == "off" || text == "false" || text == "no" || text == "0")
        return false;
    return std::nullopt;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    const char* end = text.data() + text.size();
    int w = 0, h = 0;
    auto wr = std::from_chars(text.data(), text.data() + x, w);
    auto hr = std::from_chars(text.data() + x + 1, end, h);
    // from_chars stops at the first character it can't use, so both end pointers are checked:
    // "1280x720p" stops at the p and is refused. An empty side or an overflowing number sets ec,
    // and the last tests catch "0x720" and "-5x10".
    if (wr.ec != std::errc() || wr.ptr != text.data() + x || hr.ec != std::errc() || hr.ptr != end ||
        w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

bool IsAdMediationKey(const std::string& text) {
    return text.size() == 9 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

GameSettings ResolveSettings(const SettingsOverrides& overrides, std::string* problems,
                             const std::function<const char*(const char*)>& env) {
    auto get = [&env](const char* name) -> std::optional<std::string> {
        const char* value = env ? env(name) : std::getenv(name);
        // A variable set to nothing counts as unset, so the environment can replace a default but
        // not blank it.
        if (!value || !*value)
            return std::nullopt;
        return std::string(value);
    };
    GameSettings s = DefaultSettings();
    auto take = [&](const char* name, std::string& field) {
        if (auto v = get(name))
            field = *v;
    };
    take("BRELLOW_SERVER", s.backendUrl);
    take("BRELLOW_TRACKING_SERVER", s.trackingUrl);
    take("BRELLOW_APP_ID", s.appId);
    take("BRELLOW_CAMPAIGN_SERVER", s.campaignUrl);
    take("BRELLOW_CAMPAIGN_KEY", s.campaignKey);
    take("BRELLOW_PROMO_STORE_URL", s.promoStoreUrl);
    take("BRELLOW_SAVE_KEY", s.saveKey);
    take("BRELLOW_MAIL", s.mailAddress);
    take("BRELLOW_SUBSCRIBE_URL", s.subscribeUrl);
    take("BRELLOW_PRIVACY_URL", s.privacyUrl);
    // Command-line overrides come later, so the state named in the message is the default, which
    // --apple-sign-in may still change.
    if (auto v = get("BRELLOW_APPLE_SIGN_IN")) {
        if (auto on = ParseSwitch(*v))
            s.appleSignIn = *on;
        else if (problems)
            *problems += "BRELLOW_APPLE_SIGN_IN=\"" + *v + "\" is not on or off; Sign in with Apple stays " +
                         (s.appleSignIn ? "on" : "off") + "\n";
    }
    if (auto v = get("BRELLOW_AD_KEY")) {
        if (IsAdMediationKey(*v))
            s.adMediationKey = *v;
        else if (problems)
            *problems += "BRELLOW_AD_KEY=\"" + *v +
                         "\" is not 9 lowercase hexadecimal characters; the build's key stays\n";
    }
    take("BRELLOW_ADS", s.adsMode);
    // An empty string means the option wasn't given. Each override must follow its variable's
    // take, or the environment would win.
    if (!overrides.adsMode.empty())
        s.adsMode = overrides.adsMode;
    take("BRELLOW_SHARE", s.shareMode);
    if (!overrides.shareMode.empty())
        s.shareMode = overrides.shareMode;
    if (!overrides.server.empty())
        s.backendUrl = overrides.server;
    if (!overrides.trackingServer.empty())
        s.trackingUrl = overrides.trackingServer;
    if (!overrides.appId.empty())
        s.appId = overrides.appId;
    // Tests that a choice was made, not what it is, so "off" on the command line still beats "on"
    // in the environment.
    if (overrides.appleSignIn)
        s.appleSignIn = *overrides.appleSignIn;
    return s;
}

} // namespace app
