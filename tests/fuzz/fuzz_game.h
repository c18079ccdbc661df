#pragma once
// The game's controllers over a fresh player's folder, for targets that feed what they read to the
// code that plays on it: the engine, the built-in tables, and the player's record.
#include "engine/core/engine.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/text_assets.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "testpaths/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <spdlog/spdlog.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// A folder of its own, removed with its game or at exit.
inline fs::path MakeFolder() {
    static std::vector<fs::path> made;
    if (made.empty())
        std::atexit([] {
            std::error_code ec;
            for (const auto& folder : made)
                fs::remove_all(folder, ec);
        });
    std::string pattern = (fs::temp_directory_path() / "brellow-fuzz-XXXXXX").string();
    return made.emplace_back(mkdtemp(pattern.data()));
}

struct Game {
    fs::path folder;
    platform::DataFolder data;
    platform::MemoryPreferences prefs;
    brellow::FolderTextAssets assets{testpaths::SourceDir() / "data"};
    engine::Engine engine{engine::Engine::Config{}};
    brellow::DataController* controller = nullptr;

    // `more` adds the target's own controllers to the boot scene's root.
    explicit Game(const std::function<void(engine::Object&)>& more = {})
        : folder(MakeFolder()), data(*platform::DataFolder::Open(folder)) {
        spdlog::set_level(spdlog::level::off);
        auto& s = brellow::Services();
        s.preferences = &prefs;
        s.dataFolder = &data;
        s.assets = &assets;
        engine.RegisterScene("Boot", [more](engine::Scene& scene) {
            auto* root = scene.CreateRoot("Controllers");
            root->AddComponent<brellow::MessageManager>();
            root->AddComponent<brellow::HotelDataController>();
            root->AddComponent<brellow::BoostDataController>();
            root->AddComponent<brellow::GiftBoxData>();
            root->AddComponent<brellow::LevelDataController>();
            root->AddComponent<brellow::DataController>();
            if (more)
                more(*root);
        });
        engine.LoadScene("Boot");
        controller = brellow::DataController::Instance();
    }
    ~Game() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs `n` frames of a sixtieth of a second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60);
    }

    // Empties the player's folder.
    void ClearFolder() {
        platform::FinishWrites(); // a save still on its way would land after the clearing
        std::error_code ec;
        for (auto& entry : fs::directory_iterator(folder, ec))
            fs::remove_all(entry.path(), ec);
    }
};

} // namespace fuzz
