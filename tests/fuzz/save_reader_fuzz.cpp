// Any bytes as the save file, and any text as the record inside a well-formed one: loading never
// crashes, hangs or allocates without bound, and whatever loads can be played on. What decodes writes
// back to the same record.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/save/save_file.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/text_assets.h"
#include "foundation/util/utils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spdlog/spdlog.h>
#include <unistd.h>

using namespace brellow;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKey = "PlumRover";

struct Game {
    fs::path folder;
    platform::DataFolder data;
    platform::MemoryPreferences prefs;
    FolderTextAssets assets{fs::path(BRELLOW_SOURCE_DIR) / "data"};
    engine::Engine engine{engine::Engine::Config{}};
    DataController* controller = nullptr;

    static fs::path MakeFolder() {
        static std::string made;
        std::string pattern = (fs::temp_directory_path() / "brellow-fuzz-XXXXXX").string();
        made = mkdtemp(pattern.data());
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(made, ec);
        });
        return made;
    }

    Game() : folder(MakeFolder()), data(*platform::DataFolder::Open(folder)) {
        spdlog::set_level(spdlog::level::off);
        auto& s = Services();
        s.preferences = &prefs;
        s.dataFolder = &data;
        s.assets = &assets;
        engine.RegisterScene("Boot", [](engine::Scene& scene) {
            auto* root = scene.CreateRoot("Controllers");
            root->AddComponent<MessageManager>();
            root->AddComponent<HotelDataController>();
            root->AddComponent<BoostDataController>();
            root->AddComponent<GiftBoxData>();
            root->AddComponent<LevelDataController>();
            root->AddComponent<DataController>();
        });
        engine.LoadScene("Boot");
        controller = DataController::Instance();
    }

    void Load(const std::string& bytes) {
        std::ofstream(folder / "data.dat", std::ios::binary | std::ios::trunc) << bytes;
        controller->LoadNow();
        Play();
        std::error_code ec;
        for (auto& entry : fs::directory_iterator(folder, ec))
            fs::remove(entry.path(), ec);
    }

    // What the lobby and a level ask of a loaded record.
    void Play() {
        auto* levels = LevelDataController::Instance();
        auto* hotels = HotelDataController::Instance();
        GameData& record = controller->gameData();
        const LevelData* next = levels->GetLatestLevel();
        if (!next)
            std::abort(); // a loaded record always has a level to play
        for (int h = 0; h <= static_cast<int>(record.levelsDoneByHotel.size()) + 1; ++h) {
            levels->GetLatestLevelByHotel(h);
            levels->IsReadyToChangeWorld(h);
            levels->GetNextIncompletedLevel(h, false);
        }
        levels->GetCurrentTotalPassedLevel();
        for (const auto& item : std::vector<ItemState>(record.items)) {
            const int level = controller->GetItemLevel(item.id);
            const ItemData* table = hotels->GetItemDataById(item.id);
            if (table && (level < 1 || level > table->HighestLevel()))
                std::abort(); // every per-level array can be indexed with it
        }
        hotels->GetUpgradeProgress(next->chapter, next->id);
        BoostDataController::Instance()->UnlockedBoosts();
        controller->CompleteLevel(*next);
        if (record.heart < 0 || record.heart > DataController::MAX_ENERGY || record.coin < 0 ||
            record.gem < 0)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static Game* game = new Game();
    const std::string input(reinterpret_cast<const char*>(bytes), size);

    GameData decoded;
    std::string error;
    if (DecodeSaveFile(input, kKey, decoded, error)) {
        GameData again;
        if (!DecodeSaveFile(EncodeSaveFile(decoded, kKey), kKey, again, error) ||
            GameDataJson(again) != GameDataJson(decoded))
            std::abort(); // what is read writes back the same
    }
    game->Load(input);
    game->Load(WriteStringStream(Utils::XOROperator(input, kKey)));
    return 0;
}
