/*
 * Builds the running game out of its parts and takes it down again. Start opens the data folder, a
 * window or an offscreen picture, the engine and its libraries, then fills the hook tables that
 * game code calls through with lambdas over those parts, and ends by loading a scene or handing
 * over to a level start. After that RunWindowed runs the main loop, or a caller drives the game by
 * hand with Step, Background and Quit. The hooks hold raw pointers into one struct, so the order
 * of construction, the destructor's steps and the struct's member order together decide what
 * outlives what.
 */
#include "app/game.h"
#include "foundation/camera/camera_zoom_controller.h"
#include "simulation/level/floor_services.h"

#include "app/components.h"
#include "app/connect_ads.h"
#include "app/connect_daily_reward.h"
#include "app/connect_events.h"
#include "app/connect_gifts.h"
#include "app/connect_hearts.h"
#include "app/connect_inhouse.h"
#include "app/connect_missions.h"
#include "app/connect_objective_icon.h"
#include "app/connect_tutorial.h"
#include "app/connect_vip_market.h"
#include "app/level_start.h"
#include "app/published_state.h"
#include "app/screen_report.h"
#include "app/state_board.h"
#include "engine/anim/animation_library.h"
#include "engine/core/log.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_library.h"
#include "engine/text/font_library.h"
#include "engine/text/localization.h"
#include "engine/ui/ui_system.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/text_assets.h"
#include "liveops/gifts/gift_code_panel.h"
#include "monetization/ads/ads_controller.h"
#include "monetization/classify/player_classify_controller.h"
#include "monetization/store/iap_silent_processer.h"
#include "monetization/store/store_services.h"
#include "monetization/store/store_sheet.h"
#include "platform/analytics.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/desktop_sign_in.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/http_backend.h"
#include "platform/image_file.h"
#include "platform/memory.h"
#include "platform/notifications.h"
#include "platform/sdl/font_rasterizer.h"
#include "platform/sdl/game_fonts.h"
#include "platform/sdl/graphics_device.h"
#include "platform/secrets.h"
#include "platform/store.h"
#include "platform/window.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/no_coin_panel.h"
#include "screens/common/popups/popups.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/level/level_screen.h"
#include "screens/level/play_state.h"
#include "screens/level/second_chance_state.h"
#include "screens/level/skin_controller.h"
#include "screens/lobby/feature_panels/feature_panels.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/upgrade_complete/upgrade_complete_panel.h"
#include "screens/lobby/upgrades/upgrade_panel_state.h"
#include "screens/settings/setting_state.h"
#include "screens/settings/settings_services.h"
#include "server/server.h"
#include "services/account/account_links.h"
#include "services/account/account_transaction_controller.h"
#include "services/account/apple_sign_in_controller.h"
#include "services/account/facebook_controller.h"
#include "services/api/api_controller.h"
#include "services/backend/firebase_service_controller.h"
#include "services/notifications/push_notification_controller.h"
#include "simulation/level/game_controller.h"

#include <cstdlib>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <string_view>
#include <sys/utsname.h>
#include <unistd.h>

namespace app {
namespace fs = std::filesystem;

// Members are destroyed in reverse order of declaration, so a part must stand above the ones that
// borrow it, as the HTTP client stands above the backend. Game's destructor first resets the
// engine, the interface and the drawing by hand; whatever is left then goes by this order.
struct Game::Parts {
    std::unique_ptr<platform::DataFolder> folder;
    std::unique_ptr<platform::Preferences> preferences;
    std::unique_ptr<platform::Audio> audio;
    std::unique_ptr<platform::Links> links;
    std::unique_ptr<platform::Vibration> vibration;
    // Holds defaults until ConnectGameServices resolves it, so code in Start that reads a setting
    // has to come after that call.
    GameSettings settings;
    // The game's own server, when no backend address is set; it goes after everything that calls it.
    std::unique_ptr<brellow_server::LocalServer> server;
    std::unique_ptr<platform::HttpClient> http; // none when offline
    std::string backendUrl;                     // the backend's base address; empty when offline
    std::string trackingUrl;                    // the tracking server's base address; empty when offline
    std::unique_ptr<platform::Backend> backend;
    // --- the accounts: sign-in forms, secrets, notifications (ConnectAccountServices)
    std::unique_ptr<platform::HttpClient> accountsHttp; // offline: a client that sends nothing
    std::unique_ptr<platform::Secrets> secrets;
    std::unique_ptr<platform::Notifications> notifications;
    std::unique_ptr<platform::AccountChooser> accountChooser;
    std::unique_ptr<platform::SocialLogin> socialLogin;
    std::unique_ptr<platform::AppleSignIn> appleSignIn;
    std::unique_ptr<platform::Analytics> analytics;
    std::unique_ptr<InhouseConnection> inhouse;        // the cross-promotion's attribution and connections
    std::unique_ptr<platform::DesktopStore> store;     // outlives the engine: buttons unregister as they go
    std::unique_ptr<platform::DesktopAdMediation> ads; // outlives the engine: the adapter unsubscribes
    std::unique_ptr<brellow::FolderTextAssets> tables;
    brellow::BackendRemoteValues remote;
    // Reads the recording analytics through a raw pointer, so it stands below them and goes first.
    app::StateBoard::Publication events;
    app::StateBoard::Publication requestsInFlight; // goes before the client it reads
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::SdlGraphicsDevice> device;
    std::unique_ptr<platform::SdlFontRasterizer> rasterizer;
    std::unique_ptr<engine::GlyphFontLibrary> fonts;
    // Held by value, but its pictures belong to the device: the destructor clears it while the
    // device still exists.
    engine::SpriteLibrary sprites;
    std::unique_ptr<engine::RenderSystem> renderer;
    std::unique_ptr<engine::ui::UiSystem> ui;
    std::unique_ptr<engine::Engine> engine;
    engine::TypeRegistry types;
    std::unique_ptr<engine::SceneLibrary> scenes;
    // The global current localization points at this member from Start until the destructor sets
    // it back to null.
    engine::Localization localization;
    std::unique_ptr<engine::TriggerSystem> triggers;
    std::unique_ptr<engine::NavigationSystem> navigation;
    fs::path assets;
    std::optional<PublishedState> published; // for the state file
};

namespace {
// On Linux this link names the running binary, so the result doesn't depend on where the program
// was started from. If the link can't be read, the working directory stands in.
fs::path ProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// Offline: every request fails at once with the reason, nothing is sent.
class NoNetwork final : public platform::HttpClient {
public:
    engine::Future<platform::HttpResponse> Send(platform::HttpRequest request) override {
        engine::Completer<platform::HttpResponse> reply;
        // Status 0 is no HTTP status, so a caller can tell this reply from a server's answer; the
        // URL in the text shows which request it was.
        reply.Complete(platform::HttpResponse{0, "", "no network client in this build: " + request.url});
        return reply.GetFuture();
    }
};

// The device's unique identifier: the one given, else the machine's own id, so that it stays the same
// from run to run without being stored.
std::string DeviceId(const std::string& given) {
    if (!given.empty())
        return given;
    // A missing or empty file leaves the id empty, and the device is then called "desktop", a name
    // that such machines share.
    std::ifstream file("/etc/machine-id");
    std::string id;
    std::getline(file, id);
    return id.empty() ? "desktop" : id;
}

// What the foundation and the backend client reach the device and each other through.
void ConnectGameServices(Game::Parts& p, const GameOptions& options);
// Sign-in, the cloud copy, tracking and local notifications, over `http` to the game's server at `serverUrl`.
void ConnectAccountServices(Game::Parts& p, const GameOptions& options, platform::HttpClient& http,
                            const std::string& serverUrl);
// The desktop store, selling the catalogue's packs; it starts at once and delivers what is pending.
void ConnectStore(Game::Parts& p, platform::DesktopStore::Mode mode);
} // namespace

// Tries the folder from the options, then the one beside the program's folder, then the installed
// one. For a program in /opt/game/bin the second is /opt/game/bin/../assets, which normalizes to
// /opt/game/assets.
fs::path AssetsFolder(const GameOptions& options) {
    if (!options.assetsDir.empty())
        return options.assetsDir;
    const fs::path program = ProgramFolder();
    fs::path built = (program / ".." / "assets").lexically_normal();
    fs::path installed = (program / ".." / BRELLOW_INSTALLED_ASSETS).lexically_normal();
    std::error_code ec;
    // The installed folder wins only if it has scenes and the built one has none. When neither has
    // any, the built path is returned, and Start names it in its error.
    if (!fs::exists(built / "scenes", ec) && fs::exists(installed / "scenes", ec))
        return installed;
    return built;
}

// Nothing is opened here; until Start has run, the pointers in the parts are null.
Game::Game(GameOptions options) : options_(std::move(options)), parts_(std::make_unique<Parts>()) {}

// Start may have returned early, so parts can be missing here: resetting an empty pointer does
// nothing, and the device is tested before it is used.
Game::~Game() {
    if (!parts_)
        return;
    // The engine's objects go before the services they may still call, and the drawing before the window.
    auto& p = *parts_;
    // First of all, because objects being destroyed may still call the hooks and services taken
    // down below.
    p.engine.reset();
    DisconnectEvents();
    DisconnectTutorial();
    DisconnectInhouse();
    brellow::ResetStoreServices();
    DisconnectAds();
    // Connecting empty sets takes back the raw pointers to the sound, the backend and the HTTP
    // client, which are destroyed only after this body, with the parts.
    brellow::AudioController::Connect({});
    brellow::FirebaseServiceController::Connect({});
    brellow::APIController::Connect({});
    brellow::PushNotificationController::Connect(nullptr);
    brellow::ResetAccountLinks();
    // The hook tables are global and outlive this object, while their lambdas point into its
    // parts. Emptying them keeps a later call, or another Game in the same process, from reaching
    // freed memory.
    brellow::ResetServices();
    brellow::ResetPopupServices();
    brellow::ResetFloorServices();
    brellow::ResetLevelFlowServices();
    brellow::ResetLevelScreenServices();
    brellow::ResetSkinServices();
    brellow::ResetUpgradeServices();
    brellow::ResetLobbyServices();
    brellow::ResetSettingsServices();
    brellow::ResetGiftServices();
    // The interface was attached to the renderer, so it goes before it.
    p.ui.reset();
    p.renderer.reset();
    engine::Localization::SetCurrent(nullptr);
    p.scenes.reset();
    p.fonts.reset();
    // Clearing the sprites needs a live device, so this comes before the device is reset. There is
    // no device if Start failed before making one.
    if (p.device)
        p.sprites.Clear(*p.device);
    // With a window, the device draws through the window's own renderer, so the window has to
    // close after it.
    p.device.reset();
    p.rasterizer.reset();
    p.window.reset();
}

// Each stage uses what the earlier ones made, so the order matters: files, device, engine,
// libraries, services, scenes. A step that fails returns its reason at once and leaves the parts
// built so far to the destructor.
platform::Status Game::Start() {
    platform::GiveBackLargeBlocks();
    auto& p = *parts_;
    p.assets = AssetsFolder(options_);
    // Checked before the data folder is opened, so a run without baked assets stops here.
    if (!fs::exists(p.assets / "scenes"))
        return platform::Status::NotFound("no baked assets at " + p.assets.string() +
                                          " (build the game first)");

    auto folder = platform::DataFolder::Open(options_.dataDir);
    if (!folder)
        return platform::Status::Failure(folder.error());
    p.folder = std::make_unique<platform::DataFolder>(std::move(*folder));
    auto prefsFile = p.folder->Resolve("prefs.json");
    if (!prefsFile)
        return platform::Status::Failure(prefsFile.error());
    p.preferences = std::make_unique<platform::FilePreferences>(*prefsFile);

    // A headless run draws into an offscreen picture and uses recorders for sound, links and
    // vibration. Its window stays null, so RunWindowed, which dereferences the window, must not be
    // called on it.
    if (options_.headless) {
        p.device = platform::SdlGraphicsDevice::CreateOffscreen(options_.width, options_.height);
        if (!p.device)
            return platform::Status::Failure("could not make an offscreen picture to draw into");
        p.audio = std::make_unique<platform::RecordingAudio>(p.assets);
        p.links = std::make_unique<platform::RecordingLinks>();
        p.vibration = std::make_unique<platform::RecordingVibration>();
    } else {
        platform::Window::Options wo;
        wo.width = options_.width;
        wo.height = options_.height;
        wo.iconFile = (p.assets / "desktop" / "brellow-256.png").string();
        auto window = platform::Window::Open(wo);
        if (!window)
            return platform::Status::Failure("Brellow Hotels needs a display: " + window.error());
        p.window = std::move(*window);
        // Borrows the window's renderer, so the window has to be open by now.
        p.device = std::make_unique<platform::SdlGraphicsDevice>(p.window->renderer());
        p.audio = platform::OpenDesktopAudio(p.assets);
        p.links = platform::OpenDesktopLinks();
        p.vibration = platform::OpenDesktopVibration();
    }

    engine::Engine::Config config;
    // A given clock together with a given seed lets a run start from the same conditions again;
    // without a clock the machine's local time is used.
    config.seed = options_.seed;
    config.localTimeAtStart = options_.clock ? *options_.clock : platform::LocalSecondsSince2000();
    p.engine = std::make_unique<engine::Engine>(config);
    auto& e = *p.engine;
    e.SetDevice(p.device.get());
    std::string error;
    // The scale is picked from the device's size, which is why the device comes before the
    // sprites.
    if (!p.sprites.Load(*p.device, p.assets.string(), engine::SpriteLibrary::ScaleFor(p.device->Size()),
                        error))
        return platform::Status::Failure(error);
    p.rasterizer = std::make_unique<platform::SdlFontRasterizer>();
    // Built on both the rasterizer and the device; the destructor lets the fonts go before either.
    p.fonts = std::make_unique<engine::GlyphFontLibrary>(*p.rasterizer, *p.device);
    if (!platform::LoadGameFonts(*p.fonts, error))
        return platform::Status::Failure(error);
    p.renderer = std::make_unique<engine::RenderSystem>(e, p.sprites);
    // Nobody watches a headless run: it builds a frame only for a picture it saves.
    p.renderer->SetPresentEveryFrame(!options_.headless);
    p.renderer->SetDrawEveryFrame(!options_.headless);
    p.ui = std::make_unique<engine::ui::UiSystem>(
        e, engine::ui::UiSystem::Resources::FromLibraries(p.sprites, *p.fonts));
    p.ui->AttachTo(*p.renderer);
    p.triggers = std::make_unique<engine::TriggerSystem>(e);
    p.navigation = std::make_unique<engine::NavigationSystem>(e);
    // These callbacks hold raw pointers but live in the engine, which the destructor resets while
    // both systems still exist.
    e.OnPhase(engine::Phase::Fixed, [t = p.triggers.get()] { t->Step(); });
    e.OnPhase(engine::Phase::Navigation, [n = p.navigation.get()] { n->Step(); });

    if (!engine::AnimationLibrary::Current().LoadFolder((p.assets / "animations").string(), error))
        return platform::Status::Failure(error);
    std::vector<std::string> problems;
    // Problems in the text files are logged and don't stop the start, unlike a failure to load
    // sprites, fonts or animations.
    p.localization.LoadFolder((p.assets / "text").string(), problems);
    for (auto& problem : problems)
        engine::LogError(problem);
    // An unknown language name costs a warning, and the language already set stays.
    if (!options_.language.empty() && !p.localization.SetLanguage(options_.language))
        engine::LogWarningF("no language named \"{}\"; keeping {}", options_.language,
                            p.localization.Language());
    // Has to come before ConnectStore, which builds the packs' descriptions from the current
    // localization.
    engine::Localization::SetCurrent(&p.localization);

    platform::DesktopStore::Mode storeMode;
    // Parsed before any service is connected, so a mistyped mode ends the start early; the value
    // itself is used further down by ConnectStore.
    if (!platform::DesktopStore::ParseMode(options_.store, storeMode))
        return platform::Status::Failure("--store takes sheet, buy, cancel, decline, fail or stall, not \"" +
                                         options_.store + "\"");
    // Comes before the other Connect calls: it resolves the settings that ConnectAds and
    // ConnectEvents read, and it empties hook tables that later calls add to. Run after them, it
    // would wipe their hooks.
    ConnectGameServices(p, options_);
    // A null result means that the ads mode wasn't recognized, hence the message listing the valid
    // ones.
    p.ads = ConnectAds(e, p.settings);
    if (!p.ads)
        return platform::Status::Failure("--ads (or BRELLOW_ADS) takes fill, nofill, fail or stall, not \"" +
                                         p.settings.adsMode + "\"");
    // The language the player chose last time, unless the command line names one.
    if (options_.language.empty())
        brellow::RestoreLanguage();
    // Follows the language's restoring, so the offers' first titles and contents are written in
    // the player's language.
    ConnectStore(p, storeMode);
    ConnectHearts();
    ConnectVipMarket();
    // The capture callback hands over the picture's pixels. A headless run doesn't draw every
    // frame, so it presents the last one before reading; without a device the callback answers
    // false.
    if (!ConnectEvents(e, p.settings.shareMode, [&p, headless = options_.headless](engine::Image& out) {
            if (headless && p.renderer)
                p.renderer->PresentLastFrame();
            return p.device && p.device->ReadPixels(out);
        }))
        return platform::Status::Failure(
            "--share (or BRELLOW_SHARE) takes sheet, ok, cancel or fail, not \"" + p.settings.shareMode +
            "\"");
    ConnectDailyReward();
    ConnectGifts();
    // Must stay ahead of ConnectTutorial: this call assigns the mission-start hook outright, while
    // the tutorial wraps what it finds there. In the other order the tutorial's triggers would be
    // lost.
    ConnectMissions();
    ConnectObjectiveIcon();
    ConnectTutorial();

    // The component types, with any extra ones from the options, are registered before the scene
    // library is built on them and a scene is loaded.
    RegisterComponents(p.types);
    if (options_.moreComponents)
        options_.moreComponents(p.types);
    p.scenes = std::make_unique<engine::SceneLibrary>(p.types);
    p.scenes->AddFolder(p.assets);
    if (!options_.moreScenes.empty())
        p.scenes->AddFolder(options_.moreScenes);
    p.scenes->Install(e);
    // Asked after both scene folders are in, so a first scene from the extra folder is found too.
    if (!e.HasSceneSource(options_.firstScene))
        return platform::Status::NotFound("no scene named \"" + options_.firstScene + "\"");
    // Level 0 means a normal start. With a level set, "Boot" is replaced by "Hotel_1", while
    // "Hotel_3" stays as it is; a scene whose hotel number comes out as 0 is refused.
    if (options_.level > 0) {
        const std::string hotelScene = options_.firstScene == "Boot" ? "Hotel_1" : options_.firstScene;
        if (DevelopmentLevelStart::HotelOfScene(hotelScene) == 0)
            return platform::Status::Failure("--level plays a hotel scene (Hotel_1, ...), not \"" +
                                             hotelScene + "\"");
        if (!e.HasSceneSource(hotelScene))
            return platform::Status::NotFound("no scene named \"" + hotelScene + "\"");
        // Returns without the plain LoadScene below: from here the installed level start is in
        // charge.
        DevelopmentLevelStart::Install(e, hotelScene, options_.level).asReached = options_.asReached;
        return {};
    }
    e.LoadScene(options_.firstScene);
    return {};
}

namespace {
// The backend's base address: the one set, or the game's own server's once it has started; empty when
// the run is offline. A headless run is offline unless its options name a server, so that no test
// waits on the network unless it asks to.
std::string ConnectBackendAddress(Game::Parts& p, const GameOptions& options) {
    const std::string& wanted = p.settings.backendUrl;
    // Nothing set gives no address in a headless run and the local server in a windowed one. A
    // headless run that names "local" does get the local server, but the offline option overrides
    // everything.
    if (options.offline || (options.headless && wanted.empty()))
        return {};
    // Text other than "local" is used as the address unchanged; nothing is contacted here to test
    // it.
    if (!wanted.empty() && wanted != "local")
        return wanted;
    auto folder = p.folder->Resolve("server");
    // Trouble with the local server doesn't fail the start: here and below it becomes a warning
    // and an empty address, which the caller treats as offline.
    if (!folder) {
        engine::LogWarningF("the local server has no folder: {}; playing offline", folder.error());
        return {};
    }
    brellow_server::ServerOptions serverOptions;
    serverOptions.folder = *folder;
    // The server's own threads write straight to the log, past the engine's (main-thread) sink.
    serverOptions.log = [](const std::string& line) { spdlog::info("{}", line); };
    p.server = std::make_unique<brellow_server::LocalServer>(serverOptions);
    // Start answers with an error text, empty on success. A server that didn't start is dropped,
    // so localServer() gives null afterwards.
    if (auto error = p.server->Start(); !error.empty()) {
        engine::LogWarningF("the local server did not start: {}; playing offline", error);
        p.server.reset();
        return {};
    }
    return p.server->address();
}

// Settles the settings and the address first, since they decide which clients are made; then makes
// the clients, and last fills the hook tables with pointers to them. It needs the engine, the
// folder, the preferences, the sound and the links from Start.
void ConnectGameServices(Game::Parts& p, const GameOptions& options) {
    std::string problems;
    // Values from the options go in here and the result is used from then on. Problems come back
    // as text and are only logged, so a bad setting doesn't end the start at this point.
    p.settings = ResolveSettings({options.server, options.trackingServer, options.appId, options.appleSignIn,
                                  options.ads, options.share},
                                 &problems);
    if (!problems.empty())
        engine::LogWarning(problems);
    // The backend speaks HTTP to its address; offline, its start-up finds no backend and the game runs
    // on its built-in tables.
    p.backendUrl = ConnectBackendAddress(p, options);
    if (!p.backendUrl.empty()) {
        p.http = platform::OpenHttpClient();
        // The callback keeps a raw pointer to the client and builds the list of request ids anew
        // each time it runs.
        p.requestsInFlight = StateBoard::Publish(board::requestsInFlight, [http = p.http.get()] {
            auto ids = engine::Json::array();
            for (uint64_t id : http->InFlight())
                ids.push_back(id);
            return ids;
        });
        // Without a tracking address of its own, tracking goes to the backend. Offline this branch
        // is skipped and the address stays empty.
        p.trackingUrl = p.settings.trackingUrl.empty() ? p.backendUrl : p.settings.trackingUrl;
        // The cache file is optional: if its path can't be resolved, an empty path is passed and
        // the start goes on.
        auto cache = p.folder->Resolve("remote_values.json");
        p.backend = std::make_unique<platform::HttpBackend>(
            *p.http, platform::HttpBackendOptions{p.backendUrl, cache ? *cache : fs::path()});
        engine::LogInfoF("online services at {}", p.backendUrl);
        // A server that is down or answers badly leaves the built-in tables, as the start-up logs.
        engine::AllowError("cant fetch remote config");
        engine::AllowError("the configuration could not be fetched");
        engine::AllowError("the configuration reply is not");
    } else {
        // Without a backend its dependency check fails, as the start-up says (as information: the run
        // is offline).
        p.backend = std::make_unique<platform::UnavailableBackend>();
    }
    // Analytics go to the log, and to the backend when there is one; a headless run keeps them for
    // playtest instead.
    if (options.headless) {
        auto recording = std::make_unique<platform::RecordingAnalytics>(true);
        // The pointer is taken before the recorder is moved into the parts below. The move changes
        // only the owner, not the object's address, so the callback stays valid.
        p.events = StateBoard::Publish(board::events, [events = recording.get()] {
            auto out = engine::Json::array();
            for (auto& e : events->events()) {
                auto params = engine::Json::object();
                // A parameter's value is a variant; visiting it writes the value with its own JSON
                // type, so a number stays a number and isn't turned into text.
                for (auto& param : e.parameters)
                    std::visit([&](const auto& v) { params[param.name] = v; }, param.value);
                out.push_back({{"name", e.name}, {"params", params}});
            }
            return out;
        });
        p.analytics = std::move(recording);
    } else if (p.http) {
        p.analytics =
            std::make_unique<platform::HttpAnalytics>(*p.http, p.backendUrl, DeviceId(options.deviceId));
    } else {
        p.analytics = std::make_unique<platform::LogAnalytics>();
    }
    p.tables = std::make_unique<brellow::FolderTextAssets>(p.assets / "data");

    // The table is emptied before it is filled, so no hook from an earlier Game stays behind. The
    // pointers set below are borrowed from the parts, and the destructor empties the table before
    // the parts go.
    brellow::ResetServices();
    auto& s = brellow::Services();
    s.settings.appId = p.settings.appId;
    s.settings.saveKey = p.settings.saveKey;
    s.preferences = p.preferences.get();
    s.dataFolder = p.folder.get();
    s.assets = p.tables.get();
    s.remote = &p.remote;
    // Hooks here and below look up their controller when called, not now: no scene is loaded yet,
    // and a later scene may lack it. That is why they test for null.
    s.isTester = [] { return brellow::FirebaseServiceController::IsTester(); };
    s.logLevelEvent = [analytics = p.analytics.get()](const std::string& event,
                                                      const std::string& levelName) {
        analytics->LogEvent({event, {{std::string(platform::analytics::kLevelName), levelName}}});
    };
    // Once the record has loaded: the player's class, then the ad counters that take their rules from it.
    s.loadPlayerClasses = [] {
        if (auto* classes = brellow::PlayerClassifyController::Instance())
            classes->LoadData();
    };
    s.loadAdCounters = [] {
        if (auto* ads = brellow::AdsController::Instance())
            ads->LoadAdsData();
    };
    brellow::AudioController::Connect({p.audio.get(), p.vibration.get()});
    brellow::ResetPopupServices();
    brellow::Popups().feedbackMail = p.settings.mailAddress;
    brellow::Popups().subscribePage = p.settings.subscribeUrl;
    brellow::Popups().privacyPage = p.settings.privacyUrl;
    brellow::Popups().openUrl = [links = p.links.get()](const std::string& url) {
        return links->OpenUrl(url);
    };
    // The lobby reports the player's properties and the tutorial's end to analytics.
    brellow::ResetLobbyServices();
    auto& lobby = brellow::Lobby();
    lobby.setUserProperty = [](const std::string& name, const std::string& value) {
        engine::LogInfoF("analytics: user property {} = {}", name, value);
    };
    lobby.logTutorialComplete = [analytics = p.analytics.get()] {
        analytics->LogEvent({"tutorial_complete", {}});
    };
    lobby.playerClassifyLevel = [] {
        auto* classes = brellow::PlayerClassifyController::Instance();
        // Level 0 stands in while there is no classify controller.
        return classes ? classes->GetPlayerClassifyLevel() : 0;
    };
    // The start panel's upgrade button: the upgrade screen closes back to the panel.
    brellow::LevelScreens().upgradeOpenedFromStartPanel = [] {
        if (auto* screen = engine::Engine::Get().FindObjectOfType<brellow::UpgradePanelState>())
            screen->shouldCloseToPlayPanel = 1;
    };
    // The lobby's lock panel and the popup chain's announcements; each template waits hidden in the lobby.
    lobby.initLockFeature = [](brellow::FeatureType feature) {
        if (auto* panel = engine::Engine::Get().FindObjectOfType<brellow::LockFeaturePanel>())
            panel->Init(feature);
    };
    lobby.spawnUpgradeComplete = [](const std::vector<int>& ids) {
        if (auto* panel = engine::Engine::Get().FindObjectOfType<brellow::UpgradeCompletePanel>(true))
            panel->Spawn(ids);
    };
    lobby.itemUpgradable = [](int itemId) {
        // Without the panel in the scene, an item counts as not upgradable.
        auto* panel = engine::Engine::Get().FindObjectOfType<brellow::UnlockFeaturePanel>(true);
        return panel && panel->Upgradable(itemId);
    };
    lobby.spawnItemUnlocks = [](const std::vector<int>& ids, engine::Object& upgradeButton) {
        if (auto* panel = engine::Engine::Get().FindObjectOfType<brellow::UnlockFeaturePanel>(true))
            panel->Spawn(ids, upgradeButton);
    };
    // The hook passes the boost as a plain int and casts it here, so callers have to pass valid
    // BoostType values.
    lobby.spawnBoostUnlock = [](int boostId, engine::Object& playButton) {
        if (auto* panel = engine::Engine::Get().FindObjectOfType<brellow::UnlockFeaturePanel>(true))
            panel->Spawn(static_cast<brellow::BoostType>(boostId), playButton);
    };
    // The floor reaches the sound and the camera of the shell through these.
    brellow::ResetFloorServices();
    auto& floor = brellow::Floor();
    floor.playSfx = [](const std::string& clip) {
        if (auto* audio = brellow::AudioController::Instance())
            audio->PlaySound(clip);
    };
    floor.zoomIn = [](float delay) {
        if (auto* zoom = brellow::CameraZoomController::Instance())
            zoom->ZoomIn(delay);
    };
    floor.zoomOut = [](float delay) {
        if (auto* zoom = brellow::CameraZoomController::Instance())
            zoom->ZoomOut(delay);
    };
    // The camera belongs to the zoom controller, so the pointer is good only while that controller
    // lives; ask again rather than keep it. Null when there is none.
    floor.camera = []() -> engine::Camera* {
        auto* zoom = brellow::CameraZoomController::Instance();
        return zoom ? &zoom->camera() : nullptr;
    };
    // The level hides the currency bar as it starts and puts it back in the lobby.
    floor.changeCurrencyState = [](const std::string& state, bool saveToStack) {
        if (auto* bar = brellow::CurrencyState::Instance())
            bar->ChangeState(state, saveToStack);
    };
    floor.shouldShowSecondChanceWithVideo = [] {
        return brellow::SecondChanceState::ShouldShowSecondChanceWithVideo();
    };
    // The settings screen and the lobby's login button; the account services connect their sign-in and
    // sign-out below. The gift-code panel connects openGiftCodePanel.
    brellow::ResetSettingsServices();
    auto& settings = brellow::Settings();
    settings.deviceId = DeviceId(options.deviceId);
    // With no backend controller the caller gets the NOT_SIGNED_IN text, not an empty string.
    settings.userId = [] {
        auto* backend = brellow::FirebaseServiceController::Instance();
        return backend ? backend->UserId() : std::string(brellow::FirebaseServiceController::NOT_SIGNED_IN);
    };
    // Reads the settings hook at the time of the call, because ConnectAccountServices fills it
    // only later in the start. An empty hook counts as logged out.
    lobby.isLoggedIn = [] {
        auto& is = brellow::Settings().isLoggedIn;
        return is && is();
    };
    lobby.hasNewerVersion = [] { return brellow::SettingState::HasNewerVersion(); };
    // Ad serving, the HUD's free boosts, the reputation event and boost purchase connect here as
    // they are built; until then the level's screens offer no video and fire nothing.
    brellow::ResetLevelFlowServices();
    // The last value is true when the run has no backend address, which tells the controller that
    // the run is offline. The device id is worked out the same way as for analytics and settings,
    // so all of them report one id.
    brellow::FirebaseServiceController::Connect(
        {p.backend.get(), p.analytics.get(), DeviceId(options.deviceId), p.backendUrl.empty()});

    // Offline, every request of the accounts fails at once with the reason, and the game plays on.
    if (!p.http)
        p.accountsHttp = std::make_unique<NoNetwork>();
    // Comes after the resets above, because it adds hooks to the same settings, lobby, popup,
    // floor and service tables.
    ConnectAccountServices(p, options, p.http ? *p.http : *p.accountsHttp, p.backendUrl);
    // The client is null when offline. The server pointer is null unless the local server runs,
    // and the reports are then an empty list; the server is declared above the connection in the
    // parts and so outlives it.
    p.inhouse = ConnectInhouse(p.settings, p.http.get(), p.backendUrl, *p.links, DeviceId(options.deviceId),
                               [server = p.server.get()] {
                                   return server ? server->CampaignReports() : std::vector<std::string>();
                               });
}

// The build's version text ("1.0.0"): the built-in "build_version" up to its build number.
std::string AppVersion() {
    // Cuts at the first 'b': "1.0.0b12" gives "1.0.0". Without a 'b', find returns npos and the
    // whole text stays. An empty result becomes "0.0.0".
    std::string text = brellow::FirebaseServiceController::BuiltInBuildVersion();
    text = text.substr(0, text.find('b'));
    return text.empty() ? "0.0.0" : text;
}

// Describes the device first, then opens the secrets, the notifications and the sign-in forms, and
// last hands them to the account tables as raw pointers. The client passed in must outlive them
// all; both candidates are members of the parts that stand above them.
void ConnectAccountServices(Game::Parts& p, const GameOptions& options, platform::HttpClient& http,
                            const std::string& serverUrl) {
    platform::DeviceInfo device;
    device.uniqueId = DeviceId(options.deviceId);
    struct utsname machine {};
    // uname returns 0 on success, giving for example "Desktop (x86_64)"; if it fails, the model
    // reads "Desktop (unknown)".
    device.model = std::string("Desktop (") + (::uname(&machine) == 0 ? machine.machine : "unknown") + ")";
    device.osName = "linux";
    device.appVersion = AppVersion();
    brellow::Popups().deviceModel = device.model;
    brellow::Popups().appVersion = device.appVersion;
    auto& settings = brellow::Settings();
    settings.deviceId = device.uniqueId;
    settings.deviceModel = device.model;
    settings.appVersion = device.appVersion;
    settings.isLoggedIn = [] { return brellow::AccountTransactionController::IsLoggedIn(); };
    settings.logOut = [] { brellow::AccountTransactionController::LogOut(); };
    settings.loginSocial = [] {
        if (auto* social = brellow::FacebookController::Instance())
            social->LoginWithFaceBook();
    };

    // A headless run keeps secrets in memory and records its notices, so it doesn't touch the
    // desktop's keyring or show anything to the user.
    p.secrets = options.headless ? platform::OpenMemorySecrets() : platform::OpenDesktopSecrets();
    p.notifications = options.headless ? platform::OpenRecordingNotifications()
                                       : platform::OpenDesktopNotifications("Brellow Hotels");
    // Checks for due notices at the end of each frame, by the engine's calendar and not the system
    // clock. Time skipped by Background therefore brings notices due on the next frame.
    p.engine->OnPhase(engine::Phase::EndOfFrame,
                      [n = p.notifications.get(), e = p.engine.get()] { n->Deliver(e->calendar().Now()); });
    // Both sign-in forms take this chooser by reference, so it is made before them and declared
    // above them in the parts.
    p.accountChooser = platform::OpenSheetChooser();
    p.socialLogin = platform::OpenDesktopSocialLogin(http, *p.preferences, serverUrl, *p.accountChooser);
    // Sign in with Apple is offered only when the settings ask for it, and only with a keyring.
    if (p.settings.appleSignIn) {
        if (p.secrets->persistent())
            p.appleSignIn = platform::OpenDesktopAppleSignIn(http, serverUrl, *p.accountChooser);
        else
            engine::LogWarning("Sign in with Apple stays off: there is no keyring for its secrets");
    }

    brellow::ResetAccountLinks();
    auto& accounts = brellow::Accounts();
    accounts.social = p.socialLogin.get();
    accounts.apple = p.appleSignIn.get();
    // The hook is set only when the sign-in object was made; otherwise it stays empty, and the
    // accounts' own pointer is null as well.
    if (p.appleSignIn)
        settings.loginApple = [] {
            if (auto* apple = brellow::AppleSignInController::Instance())
                apple->QuickLoginWithFirebase();
        };
    accounts.secrets = p.secrets.get();
    accounts.spawnReward = [](const brellow::Pack& pack) {
        brellow::RewardPanel::SpawnDefault(pack, true, {}, true, false, "default", 2);
    };
    accounts.showLobbySideUi = [] {
        if (auto* lobby = engine::Engine::Get().FindObjectOfType<brellow::LobbyState>())
            lobby->SetUIActive(true);
    };
    brellow::APIController::Connect({&http, p.trackingUrl, device, [] {
                                         auto* classes = brellow::PlayerClassifyController::Instance();
                                         return classes ? classes->GetPlayerClassifyLevel() : 0;
                                     }});
    brellow::PushNotificationController::Connect(p.notifications.get());

    auto& s = brellow::Services();
    s.isSignedIn = [] { return brellow::AccountTransactionController::IsLoggedIn(); };
    // The record passed to the hook isn't used: PostData is called without it.
    s.uploadRecord = [](const std::string&) {
        if (auto* backend = brellow::FirebaseServiceController::Instance())
            backend->PostData();
    };
    s.scheduleLocalNotifications = [] {
        if (auto* push = brellow::PushNotificationController::Instance())
            push->InitLocalPush();
    };
    brellow::Floor().trackLevel = [](const std::string& name, const std::string& value, int num) {
        if (auto* api = brellow::APIController::Instance())
            api->TrackLevel(brellow::APIController::MakeLevelTracking(name, value, num));
    };
    // One lambda serves both the upgrade screen and the lobby. It captures nothing, so each table
    // can hold its own copy.
    auto notice = [](int id, const std::string& channel, const std::string& title, const std::string& body,
                     double at) {
        if (auto* push = brellow::PushNotificationController::Instance())
            push->Reschedule(id, channel, title, body, at);
    };
    brellow::Upgrades().scheduleNotice = notice;
    brellow::Lobby().scheduleNotice = notice;
}

// What a pack holds, for the test store's sheet, in the current language.
std::string PackContents(const brellow::Pack& pack) {
    // A pack with 500 gems, 3600 seconds of hearts and boost amounts 1 and 2 gives "500 gems, 60
    // min of unlimited hearts, 3 boosts" in English. Kinds that come to zero are left out, so an
    // empty pack gives an empty text.
    auto* words = engine::Localization::Current();
    auto part = [words](const char* key, const char* english, int n) {
        return engine::FormatText(words ? words->Get(key, english) : english, {std::to_string(n)});
    };
    std::vector<std::string> parts;
    if (pack.gem > 0)
        parts.push_back(part("store_sheet_gems", "{0} gems", pack.gem));
    // The time is in seconds and the division drops the rest: 90 seconds shows as 1 min.
    if (pack.unlimitedHeartTime > 0)
        parts.push_back(
            part("store_sheet_hearts", "{0} min of unlimited hearts", pack.unlimitedHeartTime / 60));
    int boosts = 0;
    for (int a : pack.amounts)
        boosts += a;
    if (boosts > 0)
        parts.push_back(part("store_sheet_boosts", "{0} boosts", boosts));
    return fmt::format("{}", fmt::join(parts, ", "));
}

// Builds the offers from the catalogue, makes the store, connects the sheet and the hooks, and
// only then initializes the store. Needs the engine, the data folder, the text assets and the
// language in place.
void ConnectStore(Game::Parts& p, platform::DesktopStore::Mode mode) {
    const brellow::Packs catalogue = brellow::IAPPackController::ReadCatalogue();
    std::vector<platform::DesktopStore::Offer> offers;
    std::vector<std::string> ids;
    for (const auto& pack : catalogue.packs) {
        // A pack without a price is not for sale: it gets neither an offer nor an id to
        // initialize.
        if (pack.price <= 0)
            continue;
        // Two decimals are always shown, so a price of 5 reads "$5.00", whatever the language.
        offers.push_back(
            {pack.id, brellow::PackName(pack), PackContents(pack), fmt::format("${:.2f}", pack.price)});
        ids.push_back(pack.id);
    }
    // Kept in the data folder, so purchases still waiting for delivery are there for the next run.
    fs::path pending = p.folder->root() / "store_pending.txt";
    // The store passes its work to the engine's queue through this callback instead of running it
    // on the spot.
    p.store = std::make_unique<platform::DesktopStore>(
        std::move(offers), pending,
        [e = p.engine.get()](std::function<void()> work) { e->Post(std::move(work)); }, mode);
    auto* store = p.store.get();
    // The catalogue is copied into the callback because the local one ends with this function. The
    // raw store pointer is fine: the callback is a member of that same store.
    store->showSheet = [store, catalogue](const platform::StoreProduct& product) {
        if (auto* sheet = brellow::StoreSheet::Instance()) {
            // The pack's name and contents in the language of the moment, not of the start.
            platform::StoreProduct shown = product;
            // A product that isn't in the catalogue keeps the title and description the store gave
            // it.
            if (const brellow::Pack* pack = catalogue.GetPackById(product.id)) {
                shown.localizedTitle = brellow::PackName(*pack);
                shown.localizedDescription = PackContents(*pack);
            }
            sheet->Show(shown);
            return;
        }
        engine::LogWarning("store: no purchase sheet in this scene; the purchase fails");
        // Answered at once, because without a sheet nobody could answer and the purchase would
        // stay open.
        store->AnswerSheet(platform::DesktopStore::Answer::Fail);
    };
    brellow::ResetStoreServices();
    auto& links = brellow::StoreLinks();
    links.store = store;
    links.answerSheet = [store](int answer) {
        // The sheet's answer arrives as an int and is cast unchecked, so its numbers have to match
        // the Answer values.
        store->AnswerSheet(static_cast<platform::DesktopStore::Answer>(answer));
    };
    // Purchases go to the tracking server as its purchase records.
    links.trackIAP = [](const std::string& name, const std::string& value, int num,
                        const std::string& numstr) {
        if (auto* api = brellow::APIController::Instance())
            api->TrackIAP(brellow::APIController::MakeIAPTracking(name, value, num, numstr));
    };
    brellow::Services().releaseEarlyPurchases = [] {
        if (auto* collector = brellow::IAPSilentProcesser::Instance())
            collector->canProcessIAP = true;
    };
    // The upgrade screen's no-coin offer, under the screen's parent.
    brellow::Upgrades().openNoCoinPanel = [&p](int missingCoins, int gemCost, const std::string& source,
                                               std::function<void()> buy) {
        // Looked up at the time of the call through the parts, since the scene library is made
        // later in Start than this hook. Before that, or without the template or the upgrade
        // screen, the call logs a warning and the buy callback is dropped.
        auto* templ = p.scenes ? p.scenes->FindTemplate("no_coin_panel") : nullptr;
        auto* screen = engine::Engine::Get().FindObjectOfType<brellow::UpgradePanelState>();
        if (!templ || !screen) {
            engine::LogWarning("upgrades: the no-coin offer can't open here");
            return;
        }
        // Placed under the screen's parent, which makes it a sibling of the upgrade screen and not
        // its child.
        auto* popup = engine::Engine::Get().Instantiate(*templ, screen->GetObject().parent());
        if (auto* panel = popup ? popup->GetComponent<brellow::NoCoinPanel>() : nullptr) {
            auto* words = engine::Localization::Current();
            // The button's label is the translated word, or the English one when no localization
            // is current.
            panel->SetPopup(std::move(buy), missingCoins, source, {},
                            words ? words->Get("upgrade", "Upgrade") : "Upgrade", gemCost);
        }
    };
    // Comes last, because pending purchases are delivered from here on and may need the hooks set
    // above.
    store->Initialize(ids);
}

} // namespace

// Blocks until the main loop ends. Needs a Start that succeeded with a window. The hooks capture
// locals by reference, which works because the loop finishes before this function returns.
int Game::RunWindowed() {
    auto& p = *parts_;
    platform::MainLoopHooks hooks;
    // Real seconds between two writes of the state file.
    constexpr double kStateFileEvery = 0.1;
    // Starts one interval in the past, so the first frame writes at once: at time 0 the difference
    // is 0 - (-0.1) = 0.1, which meets the limit.
    double stateWritten = -kStateFileEvery;
    if (!options_.stateFile.empty())
        p.published.emplace();
    hooks.afterFrame = [this, &p, &stateWritten] {
        p.preferences->Flush();
        // Unscaled time keeps the rhythm of the writes even when the game slows or stops its own
        // time.
        const double now = p.engine->time().unscaledTime;
        if (!options_.stateFile.empty() && now - stateWritten >= kStateFileEvery) {
            stateWritten = now;
            WriteScreenReport(*this, options_.stateFile);
        }
    };
    hooks.background = [&p](bool away) { p.audio->SetPaused(away); };
    hooks.redraw = [&p] { p.device->PresentAgain(); };
    platform::RunMainLoop(*p.window, *p.engine, hooks);
    // Saves changes made after the last frame's flush, such as those on closing, before the
    // remaining writes are finished.
    p.preferences->Flush();
    platform::FinishWrites();
    return 0;
}

void Game::Step() {
    // Each step advances a set time, whatever the real clock says: 60 fps gives about 0.0167 s.
    // The max keeps 0 or a negative fps from breaking the division; both count as 1 fps, a step of
    // one second.
    parts_->engine->Frame(1.0 / std::max(1, options_.fps));
    parts_->preferences->Flush();
}

// Plays out a stay in the background without running frames. The game is paused and saved first,
// then the calendar jumps ahead, and only then does it resume, so code reacting to the resume
// already sees the later time; 3600 means an hour away.
void Game::Background(double seconds) {
    auto& p = *parts_;
    p.engine->ApplicationPause(true);
    p.audio->SetPaused(true);
    p.preferences->Flush();
    platform::FinishWrites();
    p.engine->calendar().Advance(seconds);
    p.audio->SetPaused(false);
    p.engine->ApplicationPause(false);
}

// The engine is told first, so whatever its objects store in the preferences on quitting is still
// caught by the flush.
void Game::Quit() {
    parts_->engine->ApplicationQuit();
    parts_->preferences->Flush();
    platform::FinishWrites();
}

// This and the other accessors that return a reference to a pointed-to part dereference it
// untested, so they may be called only after Start has made that part.
engine::ui::UiSystem& Game::ui() {
    return *parts_->ui;
}

engine::Engine& Game::engine() {
    return *parts_->engine;
}
platform::Audio& Game::audio() {
    return *parts_->audio;
}
platform::Analytics& Game::analytics() {
    return *parts_->analytics;
}
platform::Links& Game::links() {
    return *parts_->links;
}
platform::Preferences& Game::preferences() {
    return *parts_->preferences;
}
platform::Vibration& Game::vibration() {
    return *parts_->vibration;
}
const platform::DataFolder& Game::dataFolder() const {
    return *parts_->folder;
}
const GameSettings& Game::settings() const {
    return parts_->settings;
}
// Null when the run is offline; callers have to test it.
platform::HttpClient* Game::http() {
    return parts_->http.get();
}
const std::string& Game::backendUrl() const {
    return parts_->backendUrl;
}
const std::string& Game::trackingUrl() const {
    return parts_->trackingUrl;
}
// Null unless the game started its own server, so also with a configured backend address.
brellow_server::LocalServer* Game::localServer() {
    return parts_->server.get();
}

// Null before Start has made the scene library, and for a failed start that didn't get that far.
engine::Object* Game::FindTemplate(std::string_view name) {
    return parts_->scenes ? parts_->scenes->FindTemplate(name) : nullptr;
}

platform::Status Game::Screenshot(const fs::path& file) {
    engine::Image image;
    // A headless run hasn't presented its latest frame, so that is done here before the pixels are
    // read.
    if (options_.headless && parts_->renderer)
        parts_->renderer->PresentLastFrame();
    if (!parts_->device || !parts_->device->ReadPixels(image))
        return platform::Status::Failure("nothing drawn yet");
    // The result of saving is passed on, so a file that can't be written reaches the caller as a
    // failed status.
    return platform::SavePng(image, file);
}

} // namespace app
