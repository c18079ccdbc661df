// brellow-server: the local server run alone, so that several data folders can share one account.
#include "server/server.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

namespace {
// A signal handler may portably do little more than write a volatile sig_atomic_t, so the handler
// sets this and the loop in Run does the real stopping.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) {
    gStop = 1;
}

int Run(int argc, char** argv) {
    CLI::App cli{"The local server of Brellow Hotels"};
    brellow_server::ServerOptions options;
    std::string folder;
    cli.add_option("--port", options.port, "Port to listen on; 0 picks a free one")->default_val(0);
    cli.add_option("--data-dir", folder, "Folder of the server's database, remote values and gift codes")
        ->required();
    cli.add_option("--host", options.host, "Address to listen on")->default_val("127.0.0.1");
    // On --help or bad arguments this macro returns from Run with CLI11's exit code, so nothing
    // below it runs.
    CLI11_PARSE(cli, argc, argv);
    options.folder = folder;
    std::mutex logMutex;
    options.log = [&logMutex](const std::string& line) {
        // Requests are logged from several server threads; the lock keeps their lines whole.
        std::lock_guard lock(logMutex);
        std::cerr << line << '\n';
    };
    brellow_server::LocalServer server(options);
    if (auto error = server.Start(); !error.empty()) {
        std::fprintf(stderr, "brellow-server: %s\n", error.c_str());
        return 1;
    }
    // Standard output carries just the address, flushed so that a program reading it through a
    // pipe gets it at once. Log lines go to standard error.
    std::printf("%s\n", server.address().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A signal is noticed within about 100 ms.
    while (!gStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brellow-server: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "brellow-server: stopped by an unknown error\n");
    }
    return 1;
}
