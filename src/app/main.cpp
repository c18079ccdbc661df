// brellow: the game in a window.
#include "app/game.h"
#include "engine/core/log.h"
#include "platform/clock.h"

#include <CLI/CLI.hpp>
#include <cstdio>

int main(int argc, char** argv) {
    app::GameOptions options;
    CLI::App cli{"Brellow Hotels"};
    std::string dataDir, clock;
    cli.add_option("--data-dir", dataDir, "Folder for the player's files");
    cli.add_option("--seed", options.seed, "Seed of the random source");
    cli.add_option("--clock", clock, "Local time at start, e.g. 2026-03-02T10:00:00");
    cli.add_option(
        "--size",
        [&](const CLI::results_t& r) {
            return std::sscanf(r[0].c_str(), "%dx%d", &options.width, &options.height) == 2;
        },
        "Window size, WxH");
    cli.add_option("--language", options.language, "Language of the texts");
    cli.add_option("--server", options.server,
                   "Address of the online services; \"local\": the game's own server (the default)");
    cli.add_option("--tracking-server", options.trackingServer,
                   "Address of the tracking server (default: the online services')");
    cli.add_option("--app-id", options.appId, "Application id that the tracking server knows");
    std::string apple;
    cli.add_option("--apple-sign-in", apple, "Sign in with Apple: on or off");
    cli.add_flag("--offline", options.offline, "Play without the online services");
    cli.add_option("--device-id", options.deviceId, "Device id to report");
    cli.add_option("--scene", options.firstScene,
                   "Start in this scene instead of the boot scene (development)");
    cli.add_option("--level", options.level,
                   "Play this level of the --scene hotel (Hotel_1 by default) at once, without the lobby "
                   "and the level screens (development)");
    cli.add_option("--store", options.store,
                   "How the store answers purchases: sheet (ask), buy, cancel, decline, fail or stall; no "
                   "real money is involved");
    cli.add_option("--ads", options.ads,
                   "How the test ad network answers: fill (adverts show), nofill, fail (every show fails) or "
                   "stall (a show never answers)");
    cli.add_option("--share", options.share,
                   "How the share sheet answers: sheet (ask), ok, cancel or fail; nothing is posted");
    std::string stateFile;
    cli.add_option("--state-file", stateFile,
                   "Keep this file up to date with what the screen shows, for a driver (development)");
    CLI11_PARSE(cli, argc, argv);
    options.stateFile = stateFile;
    if (!apple.empty()) {
        options.appleSignIn = app::ParseSwitch(apple);
        if (!options.appleSignIn) {
            std::fprintf(stderr, "--apple-sign-in: \"%s\" is not on or off\n", apple.c_str());
            return 2;
        }
    }
    options.dataDir = dataDir;
    if (!clock.empty()) {
        options.clock = platform::ParseLocalTime(clock);
        if (!options.clock) {
            std::fprintf(stderr, "--clock: \"%s\" is not a local time like 2026-03-02T10:00:00\n",
                         clock.c_str());
            return 2;
        }
    }
    app::Game game(options);
    if (auto started = game.Start(); !started) {
        std::fprintf(stderr, "%s\n", started.error().c_str());
        return 1;
    }
    return game.RunWindowed();
}
