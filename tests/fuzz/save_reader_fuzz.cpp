// Any bytes as the save file, and any text as the record inside a well-formed one or as the cloud copy
// of the record: loading or adopting never crashes, hangs or allocates without bound, and whatever
// loads can be played on. What decodes writes back to the same record.
#include "engine/core/json.h"
#include "foundation/save/save_file.h"
#include "foundation/util/utils.h"
#include "fuzz_game.h"

#include <fstream>

using namespace brellow;

namespace {

constexpr std::string_view kKey = "PlumRover";

// What the lobby and a level ask of a loaded record.
void Play(DataController& controller) {
    auto* levels = LevelDataController::Instance();
    auto* hotels = HotelDataController::Instance();
    GameData& record = controller.gameData();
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
        const int level = controller.GetItemLevel(item.id);
        const ItemData* table = hotels->GetItemDataById(item.id);
        if (table && (level < 1 || level > table->HighestLevel()))
            std::abort(); // every per-level array can be indexed with it
    }
    hotels->GetUpgradeProgress(next->chapter, next->id);
    BoostDataController::Instance()->UnlockedBoosts();
    controller.CompleteLevel(*next);
    if (record.heart < 0 || record.heart > DataController::MAX_ENERGY || record.coin < 0 || record.gem < 0)
        std::abort();
}

void Load(fuzz::Game& game, const std::string& bytes) {
    std::ofstream(game.folder / "data.dat", std::ios::binary | std::ios::trunc) << bytes;
    game.controller->LoadNow();
    Play(*game.controller);
    game.ClearFolder();
}

// The cloud copy, as the sign-in compares and adopts it: a record with more levels done replaces ours.
void Adopt(fuzz::Game& game, const std::string& text) {
    GameData cloud;
    std::string error;
    if (!engine::ParseJson(text, cloud, error))
        return;
    if (game.controller->gameData().GetTotalLevel() < cloud.GetTotalLevel())
        game.controller->AdoptRecord(std::move(cloud));
    Play(*game.controller);
    game.ClearFolder();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static fuzz::Game* game = new fuzz::Game();
    const std::string input(reinterpret_cast<const char*>(bytes), size);

    GameData decoded;
    std::string error;
    if (DecodeSaveFile(input, kKey, decoded, error)) {
        GameData again;
        if (!DecodeSaveFile(EncodeSaveFile(decoded, kKey), kKey, again, error) ||
            GameDataJson(again) != GameDataJson(decoded))
            std::abort(); // what is read writes back the same
    }
    Load(*game, input);
    Load(*game, WriteStringStream(Utils::XOROperator(input, kKey)));
    game->controller->ResetData();
    Adopt(*game, input);
    return 0;
}
