#include "playtest/check.h"

#include "app/components.h"
#include "engine/core/log.h"
#include "engine/scene/scene_library.h"
#include "engine/text/localization.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/market_data.h"
#include "foundation/tables/skin_data.h"
#include "foundation/tables/spin_data.h"
#include "foundation/util/text_assets.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "playtest/options.h"
#include "screens/settings/settings_services.h"
#include "screens/shop/free_gem/ladder_rules.h"
#include "simulation/help/pass_helper_controller.h"
#include "testscenes/test_scenes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

namespace playtest {
namespace fs = std::filesystem;
namespace {

void Add(std::vector<std::string>& problems, std::string problem) {
    if (std::find(problems.begin(), problems.end(), problem) == problems.end())
        problems.push_back(std::move(problem));
}

// Every text key that a scene or template names (LocalizedText) has an English text.
void CheckTemplateTexts(const fs::path& assets, const engine::Localization& texts,
                        std::vector<std::string>& problems) {
    static const std::regex kKey(R"re(<LocalizedText\b[^>]*\bkey="([^"]*)")re");
    std::vector<fs::path> files;
    for (const char* folder : {"templates", "scenes"})
        if (fs::exists(assets / folder))
            for (auto& entry : fs::recursive_directory_iterator(assets / folder))
                if (entry.is_regular_file() && entry.path().extension() == ".xml")
                    files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        auto text = platform::ReadFile(file);
        if (!text)
            continue; // the scene library names a file it can't read
        const std::string name = "assets/" + fs::relative(file, assets).generic_string();
        int line = 1;
        std::ptrdiff_t counted = 0;
        for (std::sregex_iterator it(text->begin(), text->end(), kKey), end; it != end; ++it) {
            const std::ptrdiff_t at = it->position(0);
            line += static_cast<int>(std::count(text->begin() + counted, text->begin() + at, '\n'));
            counted = at;
            const std::string key = (*it)[1].str();
            if (!texts.HasIn("English", key))
                Add(problems, fmt::format("{}:{}: text key \"{}\" has no English text", name, line, key));
        }
    }
}

// The {0}, {1}, ... a text fills in.
std::set<std::string> Placeholders(const std::string& text) {
    static const std::regex kSlot(R"re(\{[0-9]+\})re");
    std::set<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), kSlot), end; it != end; ++it)
        out.insert(it->str());
    return out;
}

// Every language the game offers has a text for every English key, fills in the same placeholders,
// and holds no key that English lacks (a misspelt key would never show).
void CheckLanguages(const engine::Localization& texts, std::vector<std::string>& problems) {
    const auto* english = texts.Table("English");
    if (!english) {
        Add(problems, "assets/text: no English texts");
        return;
    }
    for (const std::string& language : brellow::GameLanguages()) {
        if (language == "English")
            continue;
        const auto* table = texts.Table(language);
        if (!table) {
            Add(problems, fmt::format("assets/text/{}: the game offers {} but has no texts for it", language,
                                      language));
            continue;
        }
        for (auto& [key, text] : *english) {
            auto it = table->find(key);
            if (it == table->end())
                Add(problems,
                    fmt::format("assets/text/{}: text key \"{}\" has no {} text", language, key, language));
            else if (Placeholders(it->second) != Placeholders(text))
                Add(problems, fmt::format("assets/text/{}: \"{}\" fills in other placeholders than English",
                                          language, key));
        }
        for (auto& [key, _] : *table)
            if (!english->count(key))
                Add(problems,
                    fmt::format("assets/text/{}: text key \"{}\" has no English text", language, key));
    }
}

// A text key that a design table's name needs, and the table it comes from.
struct NameKey {
    std::string key, table;
};

// The keys of every hotel's, item's and sold pack's name in the design tables.
std::vector<NameKey> TableNameKeys() {
    std::vector<NameKey> out;
    if (auto* hotels = brellow::HotelDataController::Instance())
        for (const auto& hotel : hotels->hotelsData) {
            const std::string table = fmt::format("data/HotelsData/hotel_{}.json", hotel.id);
            out.push_back({brellow::HotelTextKey(hotel.id), table});
            auto item = [&](const brellow::ItemData& i) {
                out.push_back({brellow::ItemTextKey(i.id), table});
            };
            for (auto& i : hotel.rooms)
                item(i);
            for (auto& i : hotel.ingredients)
                item(i);
            for (auto& i : hotel.machines)
                item(i);
            item(hotel.tipData);
        }
    for (const auto& pack : brellow::IAPPackController::ReadCatalogue().packs)
        if (!pack.name.empty())
            out.push_back({brellow::PackTextKey(pack), "data/iap_packs.json"});
    return out;
}

// Every name of the design tables is among the texts, so that it shows in every language.
void CheckTableNames(const fs::path& assets, const std::vector<NameKey>& names,
                     std::vector<std::string>& problems) {
    engine::Localization texts;
    std::vector<std::string> ignored; // the game's start reports what is wrong with the files
    texts.LoadFolder((assets / "text").string(), ignored);
    for (const auto& name : names)
        if (!texts.HasIn("English", name.key))
            Add(problems, fmt::format("{}: text key \"{}\" has no English text", name.table, name.key));
}

// Every file of data/ is JSON.
void CheckJson(const fs::path& assets, std::vector<std::string>& problems) {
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

// Every design table through the game's own readers and checks, with no remote values, then every
// level against its hotel. What they log as errors is what is wrong. Runs with no game started, as it
// needs an engine of its own. Answers the text keys of the names it read.
std::vector<NameKey> CheckDesignTables(const fs::path& assets) {
    std::vector<NameKey> names;
    brellow::FolderTextAssets tables(assets / "data");
    brellow::NoRemoteValues remote;
    platform::MemoryPreferences preferences;
    TemporaryFolder scratch;
    auto folder = platform::DataFolder::Open(scratch.path());
    if (!folder) {
        engine::LogError("no folder for the table check: " + folder.error());
        return names;
    }
    brellow::ResetServices();
    auto& services = brellow::Services();
    services.assets = &tables;
    services.remote = &remote;
    services.preferences = &preferences;
    services.dataFolder = &*folder;
    {
        engine::Engine engine({});
        engine.RegisterScene("Tables", [](engine::Scene& scene) {
            auto* root = scene.CreateRoot("Tables");
            root->AddComponent<brellow::HotelDataController>();
            root->AddComponent<brellow::BoostDataController>();
            root->AddComponent<brellow::GiftBoxData>();
            root->AddComponent<brellow::IAPPackController>();
            root->AddComponent<brellow::MarketDataController>();
            root->AddComponent<brellow::SpinDataController>();
            root->AddComponent<brellow::LevelDataController>();
            root->AddComponent<brellow::PassHelperController>();
        });
        engine.LoadScene("Tables");
        // The skins' controller wants the player's record when it registers; its table alone is read.
        engine.templates().CreateRoot("Skins")->AddComponent<brellow::SkinDataController>()->LoadTable();
        // The free-gem ladder reads its table each time it shows.
        brellow::Packs adRewards;
        brellow::ReadAdRewards(adRewards);
        // The wheel reads its weights each time its popup is made.
        brellow::LuckyWheelRatio wheelRatio;
        brellow::ReadLuckyWheelRatio(wheelRatio);
        if (auto* levels = brellow::LevelDataController::Instance())
            for (auto& name : tables.List("LevelsData")) {
                int hotel = 0, level = 0;
                if (std::sscanf(name.c_str(), "LevelsData/level_%d_%d", &hotel, &level) != 2 ||
                    name != "LevelsData/" + brellow::LevelDataController::Key(hotel, level))
                    engine::LogErrorF("data/{}.json: not named level_<hotel>_<level>", name);
                else
                    levels->GetLevelData(hotel, level);
            }
        names = TableNameKeys();
    }
    brellow::ResetServices();
    return names;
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
        if (auto* texts = engine::Localization::Current()) {
            CheckTemplateTexts(app::AssetsFolder(options), *texts, problems);
            CheckTemplateTexts(testscenes::Folder(), *texts, problems);
            CheckLanguages(*texts, problems);
        }

        // Every scene, built on the side with the languages loaded, so that each of its references
        // (templates, links, calls, sprites, clips, sounds, text keys) is followed.
        engine::TypeRegistry types;
        app::RegisterComponents(types);
        testscenes::RegisterComponents(types);
        engine::SceneLibrary scenes(types);
        scenes.AddFolder(app::AssetsFolder(options));
        scenes.AddFolder(testscenes::Folder());
        for (auto& problem : scenes.CheckAll())
            Add(problems, problem.Text());
        // The keys the game asked for on its way (the title, the first scene) that no table holds.
        if (auto* texts = engine::Localization::Current())
            for (auto& key : texts->Missing())
                Add(problems, fmt::format("text key \"{}\" has no English text", key));
        if (auto* texts = engine::Localization::Current())
            for (auto& key : texts->Untranslated())
                Add(problems, fmt::format("text key \"{}\" has no text in that language", key));
        if (started)
            game.Quit();
    }
    // Then what the game logged as it quit, and what the tables' readers log.
    const auto names = CheckDesignTables(app::AssetsFolder(options));
    CheckTableNames(app::AssetsFolder(options), names, problems);
    for (auto& text : logged)
        Add(problems, text);
    engine::SetLogSink({});
    CheckJson(app::AssetsFolder(options), problems);
    return problems;
}

} // namespace playtest
