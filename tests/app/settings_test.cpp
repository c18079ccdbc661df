/*
 * Checks how the game's settings are put together from three layers: built-in defaults, then
 * environment variables, then explicit options. Each test that resolves settings passes its own
 * lookup function backed by a map, so the process's real environment plays no part. Rejected
 * values are reported through a problems string, which the tests read after resolving. The last
 * test covers the parser for window sizes, which must leave its outputs alone when it fails.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// The environment overrides the defaults, and the options override both.
TEST(Settings, DefaultsThenEnvironmentThenOptions) {
    const app::GameSettings defaults = app::DefaultSettings();
    EXPECT_EQ(defaults.backendUrl, "");
    EXPECT_EQ(defaults.appId, "9f1e5b7c2d4a6e8f0b3c5d71");
    EXPECT_FALSE(defaults.appleSignIn);

    std::map<std::string, std::string> env{{"BRELLOW_SERVER", "https://env.example"},
                                           {"BRELLOW_TRACKING_SERVER", "https://track.example"},
                                           {"BRELLOW_MAIL", "qa@example.com"},
                                           {"BRELLOW_APPLE_SIGN_IN", "On"},
                                           {"BRELLOW_APP_ID", ""}};
    // The map is captured by reference, so a later change to `env` is seen by the next resolve
    // without building a new lookup. An unset name gives nullptr, which differs from a variable
    // set to an empty string.
    auto get = [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    std::string problems;
    auto fromEnv = app::ResolveSettings({}, &problems, get);
    EXPECT_EQ(fromEnv.backendUrl, "https://env.example");
    EXPECT_EQ(fromEnv.trackingUrl, "https://track.example");
    EXPECT_EQ(fromEnv.mailAddress, "qa@example.com");
    EXPECT_EQ(fromEnv.appId, defaults.appId) << "an empty variable is no override";
    EXPECT_TRUE(fromEnv.appleSignIn);
    EXPECT_EQ(problems, "");

    // Empty strings count as not given: the tracking address still comes from the environment. The
    // `false` does count, and beats the "On" above, so an option has to tell "unset" from "off".
    auto fromOptions =
        app::ResolveSettings({"local", "", "0123456789abcdef01234567", false, "", ""}, &problems, get);
    EXPECT_EQ(fromOptions.backendUrl, "local");
    EXPECT_EQ(fromOptions.trackingUrl, "https://track.example");
    EXPECT_EQ(fromOptions.appId, "0123456789abcdef01234567");
    EXPECT_FALSE(fromOptions.appleSignIn);

    // A word that is neither on nor off leaves the default, and the problem text names the
    // variable at fault.
    env["BRELLOW_APPLE_SIGN_IN"] = "perhaps";
    EXPECT_FALSE(app::ResolveSettings({}, &problems, get).appleSignIn);
    EXPECT_NE(problems.find("BRELLOW_APPLE_SIGN_IN"), std::string::npos);
}

// The mediation key is the build's unless the environment gives one of the right form; the desktop
// ads' mode comes from the environment, then the option.
TEST(Settings, AdMediationKeyAndAdsMode) {
    const app::GameSettings defaults = app::DefaultSettings();
    EXPECT_TRUE(app::IsAdMediationKey(defaults.adMediationKey)) << defaults.adMediationKey;
    EXPECT_EQ(defaults.adsMode, "fill");
    // In turn: empty, eight characters, ten characters, upper case, a letter past f, and a
    // trailing space. The key accepted further down has nine characters, all lower-case hex
    // digits.
    for (const char* bad : {"", "b7e31c0a", "b7e31c0a55", "B7E31C0A5", "b7e31c0g5", "b7e31c0a "})
        EXPECT_FALSE(app::IsAdMediationKey(bad)) << bad;

    std::map<std::string, std::string> env{{"BRELLOW_AD_KEY", "0a1b2c3d4"}, {"BRELLOW_ADS", "nofill"}};
    auto get = [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    std::string problems;
    auto s = app::ResolveSettings({}, &problems, get);
    EXPECT_EQ(s.adMediationKey, "0a1b2c3d4");
    EXPECT_EQ(s.adsMode, "nofill");
    EXPECT_EQ(problems, "");
    app::SettingsOverrides options;
    options.adsMode = "stall";
    EXPECT_EQ(app::ResolveSettings(options, &problems, get).adsMode, "stall");

    // A malformed key falls back to the build's own instead of being passed on.
    env["BRELLOW_AD_KEY"] = "not-a-key";
    EXPECT_EQ(app::ResolveSettings({}, &problems, get).adMediationKey, defaults.adMediationKey);
    EXPECT_NE(problems.find("BRELLOW_AD_KEY"), std::string::npos);
}

} // namespace

TEST(Settings, WindowSizeIsTwoWholeNumbersAboveZero) {
    // The odd starting values show whether a failed parse has written to its outputs.
    int w = 7, h = 9;
    EXPECT_TRUE(app::ParseSize("1024x768", w, h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // "0x768" is a width of zero, not a hex number, and the last width is too large for an int.
    for (const char* bad : {"", "1024", "x768", "1024x", "0x768", "1024x-1", "10 24x768", "1024x768x2",
                            "1e3x768", "99999999999x768"}) {
        // Reset for each case, so that one bad write does not make the later cases fail too.
        w = 7, h = 9;
        EXPECT_FALSE(app::ParseSize(bad, w, h)) << bad;
        EXPECT_EQ(w, 7) << bad;
        EXPECT_EQ(h, 9) << bad;
    }
}
