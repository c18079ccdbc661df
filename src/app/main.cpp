// brellow: the game in a window.
#include "app/game.h"
#include "app/settings.h"
#include "engine/core/log.h"
#include "platform/clock.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace {

constexpr const char* kAbout =
    "Brellow Hotels: run a hotel's front desk, rooms and stations, keep the guests happy, and move on "
    "from hotel to hotel. The mouse stands in for a finger.";

constexpr const char* kFooter =
    "Your progress is kept in $XDG_DATA_HOME/brellow (~/.local/share/brellow when XDG_DATA_HOME is not "
    "set), or in the --data-dir folder.\n"
    "The BRELLOW_* environment variables set these and a few more settings; the README lists them.\n"
    "No real money, advert, account or post is involved: the store, the ad network, the sign-in and the "
    "share sheet are stand-ins that say so on screen.";

// Options given the same one of these strings are listed together under that heading in --help;
// those without a group, such as --size, come under CLI11's default heading.
constexpr const char* kOnline = "Online services";
constexpr const char* kStandIns = "Test stand-ins";
constexpr const char* kDevelopment = "Development";

// Returns the process's exit status: 2 for an option value refused below, 1 when the game cannot
// start, otherwise what RunWindowed gives. The parser can also end it early with a status of its
// own.
int Run(int argc, char** argv) {
    app::GameOptions options;
    CLI::App cli{kAbout, "brellow"};
    cli.footer(kFooter);
    cli.get_formatter()->column_width(26);
    // The pieces are joined as adjacent string literals, so BRELLOW_VERSION and
    // BRELLOW_BUILD_NUMBER must both be defined as quoted strings or this does not compile.
    cli.set_version_flag("--version", "Brellow Hotels " BRELLOW_VERSION " (build " BRELLOW_BUILD_NUMBER ")",
                         "Print the game's version and exit");
    // These options need converting or checking after the parse, so CLI11 puts their raw text
    // here. A string still empty afterwards means that the option was not given.
    std::string dataDir, clock, size, apple, stateFile;
    cli.add_option("--data-dir", dataDir, "Keep the player's progress and settings in this folder")
        ->type_name("DIR");
    cli.add_option("--size", size, "Size of the window at start, such as 1280x720; it can be resized")
        ->type_name("WxH");
    // Options bound straight to a field of `options` are written through that reference during the
    // parse; one that isn't given leaves the field's own default alone.
    cli.add_option("--language", options.language,
                   "Play in this language: English, French or Spanish (the default: the one chosen last)")
        ->type_name("NAME");
    cli.add_flag("--offline", options.offline,
                 "Play without the online services: no sign-in, cloud copy or gift codes");

    cli.add_option("--server", options.server,
                   "Address of the online services; local, the default, starts the game's own server")
        ->type_name("URL")
        ->group(kOnline);
    cli.add_option("--tracking-server", options.trackingServer,
                   "Address of the tracking server (the default: that of the online services)")
        ->type_name("URL")
        ->group(kOnline);
    cli.add_option("--app-id", options.appId, "Id that the tracking server knows the game by")
        ->type_name("ID")
        ->group(kOnline);
    cli.add_option("--apple-sign-in", apple, "Offer Sign in with Apple: on or off (the default)")
        ->type_name("on|off")
        ->group(kOnline);
    cli.add_option("--device-id", options.deviceId, "Device id to report (the default: the machine's id)")
        ->type_name("ID")
        ->group(kOnline);
    cli.add_option("--store", options.store,
                   "How the test store answers a purchase: sheet (asks, the default), buy, cancel, decline, "
                   "fail or stall")
        ->type_name("ANSWER")
        ->group(kStandIns);
    cli.add_option("--ads", options.ads,
                   "How the test ad network answers: fill (adverts show, the default), nofill, fail or stall")
        ->type_name("ANSWER")
        ->group(kStandIns);
    cli.add_option("--share", options.share,
                   "How the test share sheet answers: sheet (asks, the default), ok, cancel or fail")
        ->type_name("ANSWER")
        ->group(kStandIns);

    cli.add_option("--seed", options.seed, "Seed of the random source")->type_name("N")->group(kDevelopment);
    cli.add_option("--clock", clock, "Local time at start, such as 2026-03-02T10:00:00")
        ->type_name("TIME")
        ->group(kDevelopment);
    cli.add_option("--scene", options.firstScene, "Start in this scene instead of the title screen")
        ->type_name("NAME")
        ->group(kDevelopment);
    cli.add_option("--level", options.level,
                   "Play this level of the --scene hotel (Hotel_1 by default) at once, without the lobby")
        ->type_name("N")
        ->group(kDevelopment);
    cli.add_option("--state-file", stateFile,
                   "Keep this file up to date with what the screen shows, for a program driving the game")
        ->type_name("FILE")
        ->group(kDevelopment);
    // The macro catches CLI11's parse errors and returns from Run with the library's exit code.
    // --help and --version leave this way too, with 0, so no Game is made for them.
    CLI11_PARSE(cli, argc, argv);

    // ParseSize writes the width and height only when the whole text fits: "1280x720" sets 1280
    // and 720, while "1280x" sets neither and ends with 2.
    if (!size.empty() && !app::ParseSize(size, options.width, options.height)) {
        std::fprintf(stderr, "--size: \"%s\" is not a size like 1280x720\n", size.c_str());
        return 2;
    }
    if (!apple.empty()) {
        options.appleSignIn = app::ParseSwitch(apple);
        // This tests whether the text was understood, not whether the switch is on: "off" gives an
        // optional holding false and passes, "maybe" gives an empty one and is refused.
        if (!options.appleSignIn) {
            std::fprintf(stderr, "--apple-sign-in: \"%s\" is not on or off\n", apple.c_str());
            return 2;
        }
    }
    options.dataDir = dataDir;
    options.stateFile = stateFile;
    // Without --clock the field keeps its default, and no text is parsed.
    if (!clock.empty()) {
        options.clock = platform::ParseLocalTime(clock);
        if (!options.clock) {
            std::fprintf(stderr, "--clock: \"%s\" is not a local time like 2026-03-02T10:00:00\n",
                         clock.c_str());
            return 2;
        }
    }
    // The game is built only once every check above has passed, so a refused value ends the
    // program before anything starts.
    app::Game game(options);
    if (auto started = game.Start(); !started) {
        std::fprintf(stderr, "%s\n", started.error().c_str());
        return 1;
    }
    return game.RunWindowed();
}

} // namespace

// Catching everything here also guarantees that Run's stack is unwound, so the Game is destroyed
// before the message is printed; with no handler at all, C++ leaves that unwinding to the
// implementation.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Brellow Hotels stopped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Brellow Hotels stopped by an unknown error\n");
    }
    return 1;
}
