#include "playtest/check.h"

#include "app/components.h"
#include "engine/core/log.h"
#include "engine/scene/scene_library.h"
#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace playtest {
namespace fs = std::filesystem;
namespace {

// Where the game finds its baked assets: the folder it was told, else ../assets beside the program.
fs::path AssetsFolder(const app::GameOptions& options) {
    if (!options.assetsDir.empty())
        return options.assetsDir;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::current_path() : exe.parent_path()) / ".." / "assets";
}

void Add(std::vector<std::string>& problems, std::string problem) {
    if (std::find(problems.begin(), problems.end(), problem) == problems.end())
        problems.push_back(std::move(problem));
}

// Every design table is JSON.
void CheckTables(const fs::path& assets, std::vector<std::string>& problems) {
    const fs::path data = assets / "data";
    if (!fs::exists(data))
        return;
    std::vector<fs::path> files;
    for (auto& entry : fs::recursive_directory_iterator(data))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        const std::string name = "data/" + fs::relative(file, data).generic_string();
        auto text = platform::ReadFile(file);
        if (!text) {
            Add(problems, name + ": " + text.error());
            continue;
        }
        try {
            (void)nlohmann::json::parse(*text);
        } catch (const nlohmann::json::parse_error& e) {
            const auto upTo = std::min<size_t>(e.byte, text->size());
            const long line = 1 + std::count(text->begin(), text->begin() + long(upTo), '\n');
            Add(problems, fmt::format("{}:{}: {}", name, line, e.what()));
        }
    }
}

} // namespace

std::vector<std::string> CheckContent(const app::GameOptions& options) {
    std::vector<std::string> problems;
    // Starting the game loads every language, template and scene source, and the first scene;
    // whatever it logs as an error is a problem.
    std::vector<std::string> logged;
    engine::SetLogSink([&logged](engine::LogLevel level, const std::string& text) {
        if (level == engine::LogLevel::Error)
            logged.push_back(text);
    });
    {
        app::Game game(options);
        const auto started = game.Start();
        if (!started)
            logged.push_back("the game does not start: " + started.error());
        for (auto& text : logged)
            Add(problems, text);

        // Every scene, built on the side with the languages loaded, so that each of its references
        // (templates, links, calls, sprites, clips, sounds, text keys) is followed.
        engine::TypeRegistry types;
        app::RegisterComponents(types);
        engine::SceneLibrary scenes(types);
        scenes.AddFolder(AssetsFolder(options));
        for (auto& problem : scenes.CheckAll())
            Add(problems, problem.Text());
        if (started)
            game.Quit();
    }
    engine::SetLogSink({});
    CheckTables(AssetsFolder(options), problems);
    return problems;
}

} // namespace playtest
