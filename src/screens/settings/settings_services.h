#pragma once
// What the settings screen, its panels and the tester panel reach outside the screens through: the
// player's account, the device and the app's build. app/ connects them; an empty one does nothing
// (or answers "not signed in"), so the screens work before the account services exist.
//
// The rules the screens follow are plain functions here: the version check, the gift-code button's
// gate and the feedback mail's link.
#include <functional>
#include <string>
#include <vector>

namespace brellow {

struct SettingsServices {
    // --- the account
    std::function<bool()> isLoggedIn;  // a social sign-in is active or an Apple user id is kept
    std::function<void()> logOut;      // signs out of every sign-in and forgets the backend user
    std::function<void()> loginSocial; // opens the account overlay and starts the social sign-in
    std::function<void()> loginApple;  // empty where the platform offers no Sign in with Apple
    std::function<void()> openGiftCodePanel;
    // The tester's wipe restarts the reputation events and the daily missions on the fresh record.
    std::function<void()> restartLiveOps;
    // --- the device and the build
    std::function<std::string()> userId; // the backend user, "Not_Logged_In_Device" when none
    std::string deviceId;
    std::string deviceModel = "desktop";
    std::string appVersion;
};
SettingsServices& Settings();
void ResetSettingsServices();

// The languages the game offers, as the localization tables name them, in the language panel's order.
const std::vector<std::string>& GameLanguages();
// The preferences key that remembers the player's language.
inline constexpr const char* LANGUAGE_KEY = "language";

// "1.4.2b37" or "1.4.10" as 1004002 / 1004010: major, minor and patch before any letter b, each up
// to three digits; a missing or unreadable part counts 0.
long long VersionNumber(const std::string& version);
// The store has a newer build than this one: the remote version is above the built-in one. An empty
// remote text (not fetched, or unset) never is.
bool IsNewerVersion(const std::string& builtIn, const std::string& remote);
// The gift-code button shows from 6 passed levels on.
constexpr bool GiftCodeShown(int totalPassed) {
    return totalPassed > 5;
}

struct FeedbackFields {
    std::string mail, deviceId, userId, model, version;
    int playerClass = 0;
};
// The settings screen's feedback mail: the fixed parts as they stand, the reported ones with every byte
// but letters, digits and "-_.~" as %XX, so that nothing the device or the backend reports can end the
// subject or start another field of the link.
std::string SettingsMailUrl(const FeedbackFields& fields);

} // namespace brellow
