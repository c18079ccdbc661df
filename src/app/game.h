#pragma once
// The whole game, wired once: the engine with its systems, the platform's services, the baked assets,
// scenes and templates, and the first scene. `brellow` runs it in a window; `playtest` runs the same
// wiring headless, at a fixed step, with recording sound and links.
#include "app/settings.h"
#include "engine/core/engine.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/links.h"
#include "platform/preferences.h"
#include "platform/result.h"
#include "platform/vibration.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class TypeRegistry;
}
namespace engine::ui {
class UiSystem;
}
namespace platform {
class HttpClient;
}
namespace brellow_server {
class LocalServer;
}

namespace app {

struct GameOptions {
    std::filesystem::path dataDir;   // empty: the player's data folder
    std::filesystem::path assetsDir; // baked assets; empty: AssetsFolder's search
    uint64_t seed = 1;
    std::optional<double> clock;     // local seconds since 2000-01-01 at start; empty: the system's
    int fps = 60;                    // the fixed step of a headless run
    int width = 1280, height = 720;  // window (or offscreen picture) size
    std::string server;              // the backend's address (app/settings.h); "local": the built-in server
    std::string trackingServer;      // the tracking server's address; empty: the backend's
    std::string appId;               // empty: the settings' own
    std::optional<bool> appleSignIn; // none: the settings' own
    bool offline = false;
    std::string deviceId;
    std::string language;
    bool headless = false; // offscreen drawing, recording sound and links, fixed step
    std::string firstScene = "Boot";
    // Development: plays this level of the first scene's hotel at once (Hotel_1 when the first scene
    // is the boot scene), without the lobby and the level screens; 0: the game's own start.
    int level = 0;
    // Development: with `level`, the player's record is one that reached it: the levels before it
    // done, and the hotel's items at the levels recommended up to it.
    bool asReached = false;
    // Development: a window run keeps this file up to date with what the screen shows and the
    // published state (app/screen_report.h), a few times a second, for a driver outside the window.
    std::filesystem::path stateFile;
    // How the desktop store answers purchases: "sheet" (the purchase sheet asks the player), or "buy",
    // "cancel", "decline", "fail", "stall" for every purchase alike. No real money is ever involved.
    std::string store = "sheet";
    // How the desktop's test ad network answers: "fill", "nofill", "fail" (every show fails) or "stall"
    // (a show never answers); empty: BRELLOW_ADS, else "fill". No real advert is ever shown.
    std::string ads;
    // How the desktop's share answers: "sheet", "ok", "cancel" or "fail"; empty: BRELLOW_SHARE, else
    // "sheet". Nothing leaves the machine.
    std::string share;
    // Tests and tools: a folder of scenes (and templates) the game doesn't ship, read after the
    // game's own, and the components they use beyond the game's.
    std::filesystem::path moreScenes;
    std::function<void(engine::TypeRegistry&)> moreComponents;
};

// The baked assets: `options.assetsDir` when given; else, from the program's own folder, ../assets (a
// build) or ../share/brellow/assets (an install), whichever holds scenes; else the build's place.
std::filesystem::path AssetsFolder(const GameOptions& options);

class Game {
public:
    explicit Game(GameOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Opens the window (or the offscreen picture), loads assets, scenes and languages, and loads the
    // first scene. A failure says what is missing.
    platform::Status Start();
    // Runs in the window until the player quits; returns the exit code.
    int RunWindowed();
    // One frame of a headless run: 1/fps seconds.
    void Step();
    // Leaves the game (the phone's background), moves the calendar by `seconds`, and returns.
    void Background(double seconds);
    // The application's quit: hooks run, preferences are written.
    void Quit();

    engine::Engine& engine();
    // The canvases' layout, drawing and pointer routing: what a tap would reach.
    engine::ui::UiSystem& ui();
    platform::Audio& audio();
    platform::Links& links();
    // Headless runs keep the events (platform::RecordingAnalytics).
    platform::Analytics& analytics();
    platform::Preferences& preferences();
    platform::Vibration& vibration();
    const platform::DataFolder& dataFolder() const;
    // The settings in force: defaults, environment, options (app/settings.h).
    const GameSettings& settings() const;
    // The online services: none of them when the run is offline. The local server is there when the
    // game started its own.
    platform::HttpClient* http();
    const std::string& backendUrl() const;
    const std::string& trackingUrl() const;
    brellow_server::LocalServer* localServer();
    const GameOptions& options() const { return options_; }
    // A template of the baked assets by its file's stem; nullptr if there is none or it had problems.
    engine::Object* FindTemplate(std::string_view name);
    // The picture last drawn, as PNG.
    platform::Status Screenshot(const std::filesystem::path& file);

    struct Parts;
    Parts& parts() { return *parts_; }

private:
    GameOptions options_;
    std::unique_ptr<Parts> parts_;
};

} // namespace app
