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

    auto fromOptions = app::ResolveSettings({"local", "", "0123456789abcdef01234567", false}, &problems, get);
    EXPECT_EQ(fromOptions.backendUrl, "local");
    EXPECT_EQ(fromOptions.trackingUrl, "https://track.example");
    EXPECT_EQ(fromOptions.appId, "0123456789abcdef01234567");
    EXPECT_FALSE(fromOptions.appleSignIn);

    env["BRELLOW_APPLE_SIGN_IN"] = "perhaps";
    EXPECT_FALSE(app::ResolveSettings({}, &problems, get).appleSignIn);
    EXPECT_NE(problems.find("BRELLOW_APPLE_SIGN_IN"), std::string::npos);
}

} // namespace
