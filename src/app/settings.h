#pragma once
// The game's settings: the online services' addresses, the ids the services know the game by, the save
// key and the links. The defaults are in settings.cpp (the save key and app id in FoundationSettings);
// the environment overrides them, and the command line overrides both:
//
//   setting                 environment              option
//   backend address         BRELLOW_SERVER           --server URL ("local": the game's own server)
//   tracking address        BRELLOW_TRACKING_SERVER  --tracking-server URL
//   campaign server address BRELLOW_CAMPAIGN_SERVER
//   campaign key            BRELLOW_CAMPAIGN_KEY
//   promoted games' store   BRELLOW_PROMO_STORE_URL  (a game's id is added to it)
//   application id          BRELLOW_APP_ID           --app-id ID
//   save key                BRELLOW_SAVE_KEY
//   feedback mail address   BRELLOW_MAIL
//   subscription terms link BRELLOW_SUBSCRIBE_URL
//   privacy policy link     BRELLOW_PRIVACY_URL
//   Sign in with Apple      BRELLOW_APPLE_SIGN_IN    --apple-sign-in (on/off, true/false, 1/0)
//   ad mediation key        BRELLOW_AD_KEY           (9 lowercase hexadecimal characters)
//   desktop ads' answers    BRELLOW_ADS              --ads (fill, nofill, fail, stall)
//   desktop share's answers BRELLOW_SHARE            --share (sheet, ok, cancel, fail)
#include <functional>
#include <optional>
#include <string>

namespace app {

struct GameSettings {
    // The backend's base address; "local": the game starts its own local server; empty: the same for a
    // window, while a headless run stays offline so that it never waits on the network.
    std::string backendUrl;
    // The tracking server's base address; empty: the backend's.
    std::string trackingUrl;
    // The in-house campaigns' server; empty: the backend's. The key it knows the game by.
    std::string campaignUrl;
    std::string campaignKey;
    // Where a promoted game's store page is: this, then the game's id.
    std::string promoStoreUrl;
    std::string appId;   // the id the tracking server knows the game by
    std::string saveKey; // scrambles the save file
    std::string mailAddress;
    std::string subscribeUrl;
    std::string privacyUrl;
    bool appleSignIn = false;
    std::string adMediationKey; // the ad-mediation provider's application key
    // How the desktop's test ad network answers: "fill" (adverts load and show), "nofill", "fail"
    // (every show fails) or "stall" (a show never answers).
    std::string adsMode = "fill";
    // How the desktop's share answers: "sheet" (the drawn sheet asks the player), "ok", "cancel", "fail".
    std::string shareMode = "sheet";
};

// What the command line said; each one given overrides the environment.
struct SettingsOverrides {
    std::string server;
    std::string trackingServer;
    std::string appId;
    std::optional<bool> appleSignIn;
    std::string adsMode;
    std::string shareMode;
};

GameSettings DefaultSettings();
// The defaults, then the environment (read through `env`, getenv by default), then `overrides`.
// A switch that isn't on/off is reported in `problems` and left as it was.
GameSettings ResolveSettings(const SettingsOverrides& overrides, std::string* problems = nullptr,
                             const std::function<const char*(const char*)>& env = {});
// "on", "true", "yes", "1" / "off", "false", "no", "0", in any case.
std::optional<bool> ParseSwitch(std::string text);
// "WxH", both whole and above 0 ("1280x720"), into `width` and `height`; false, with them untouched,
// for anything else.
bool ParseSize(const std::string& text, int& width, int& height);
// Nine lowercase hexadecimal characters, as the mediation provider's keys are.
bool IsAdMediationKey(const std::string& text);

} // namespace app
