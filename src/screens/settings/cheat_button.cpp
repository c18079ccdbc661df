/*
 * Carries out the tester's shortcuts by writing straight into the running level, the loaded save
 * and the level tables. Edits of gems and upgrades take effect in place and are announced with
 * OnDataChange, while the wipe and the level jumps end in a scene load. Those two share the
 * `leaving_` flag, so one cannot start while the other is under way. Typed numbers go through one
 * parser, and a missing controller or unloaded save makes a button do nothing.
 */
#include "screens/settings/cheat_button.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "screens/settings/settings_services.h"
#include "services/backend/firebase_service_controller.h"
#include "simulation/level/game_controller.h"

#include <charconv>
#include <filesystem>

namespace brellow {

namespace {
void SendDataChange() {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnDataChange));
}

// Gives null until the save is loaded, so callers need one check for both a missing controller and
// missing data.
DataController* LoadedData() {
    auto* data = DataController::Instance();
    return data && data->HasGameData() ? data : nullptr;
}
} // namespace

void CheatButton::Start() {
    GetObject().SetActive(FirebaseServiceController::isTester);
}

void CheatButton::OnClickFold() {
    if (auto* body = tools.Get())
        body->SetActive(!body->activeSelf());
}

// Only spaces at the ends are trimmed, so " 42 " gives 42. The parse must stop exactly at the last
// character: "12a" is refused because it stops at the "a", and a number too large for int is
// refused through `ec`.
std::optional<int> CheatButton::WholeNumber(const engine::ui::InputField* field, const char* what) {
    if (!field || field->text.empty())
        return std::nullopt;
    const std::string& text = field->text;
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    int value = 0;
    if (first == std::string::npos)
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + first, text.data() + last + 1, value);
    if (ec != std::errc() || end != text.data() + last + 1) {
        engine::LogWarningF("tester tools: the {} \"{}\" is not a whole number", what, text);
        return std::nullopt;
    }
    return value;
}

// --- win now

void CheatButton::OnClickCheat() {
    auto* game = GameController::Instance();
    if (!game || !game->InPlay() || !game->currentLevel) {
        engine::LogInfo("tester tools: no level is being played");
        return;
    }
    const int goal = game->currentLevel->objective;
    // The objective's id picks which counter is raised to the goal. An unlisted id changes no
    // counter, but the level's time still runs out below.
    switch (game->currentLevel->objectiveId) {
    case 0: game->coinGain = goal; break;
    case 1: game->likeGain = goal; break;
    case 2: game->happyGain = goal; break;
    case 3: game->servedGain = goal; break;
    default: break;
    }
    // The level's time is up at the loop's next look.
    game->startTimeStamp -= game->TotalTime();
}

// --- gems and upgrades

void CheatButton::OnClickAddGem() {
    auto* data = LoadedData();
    if (!data)
        return;
    // An empty or unreadable field counts as 0. A minus sign parses too, so -50 asks for a total
    // 50 lower; the sum is made in long long so that it cannot overflow int.
    const int gems = WholeNumber(gemAdd.Get(), "gem amount").value_or(0);
    data->SetGem(static_cast<long long>(data->Gem()) + gems);
    SendDataChange();
}

void CheatButton::OnClickClearUpgrade() {
    auto* data = LoadedData();
    if (!data)
        return;
    for (auto& item : data->gameData().items)
        item.level = 1;
    data->SaveData();
    SendDataChange();
}

void CheatButton::OnClickMaxUpgrade() {
    auto* data = LoadedData();
    auto* hotels = HotelDataController::Instance();
    if (!data || !hotels)
        return;
    // The top level equals the number of prices: five prices give level 5. Items with no table
    // entry or no prices keep their level.
    for (auto& item : data->gameData().items)
        if (auto* design = hotels->GetItemDataById(item.id); design && !design->upgradePrices.empty())
            item.level = static_cast<int>(design->upgradePrices.size());
    data->SaveData();
    SendDataChange();
}

// --- wipe everything

void CheatButton::OnClickResetData() {
    if (leaving_)
        return;
    auto* data = LoadedData();
    auto* levels = LevelDataController::Instance();
    auto* hotels = HotelDataController::Instance();
    if (!data || !levels || !hotels)
        return;
    leaving_ = true;
    levels->currentLevel = levels->GetLevelData(1, 1);
    Preferences().DeleteAll();
    Preferences().Flush();
    // The save, the ad counters and every other record file of the player's folder.
    namespace fs = std::filesystem;
    // With the error code passed in, a folder that cannot be opened gives an empty loop rather
    // than an exception.
    std::error_code ec;
    const fs::path root = DataFolder().root();
    for (auto& entry : fs::directory_iterator(root, ec)) {
        // The text is looked for anywhere in the path, not just at its end, so a file named
        // save.dat.bak is removed too.
        if (!entry.is_regular_file(ec) || entry.path().string().find(".dat") == std::string::npos)
            continue;
        if (!fs::remove(entry.path(), ec))
            engine::LogWarningF("tester tools: could not remove {}: {}", entry.path().string(), ec.message());
    }
    // The fresh save is written after the loop, which could otherwise delete it again.
    data->ResetData();
    data->SaveData();
    if (auto& restart = Settings().restartLiveOps)
        restart();
    auto* first = hotels->GetHotelDataById(1);
    if (auto* scenes = SceneController::Instance(); scenes && first)
        scenes->LoadScene(first->sceneName, true, true, true);
}

// --- level jumps

void CheatButton::OnClickGoToLevel() {
    GoToLevel(false);
}

void CheatButton::OnClickGoToLevelAfterWin() {
    GoToLevel(true);
}

// Rewrites the progress so that the target is the next level to play, then leaves saving and
// loading to LoadAfterJump. All inputs and the target are checked before anything changes, so a
// refused jump leaves the progress as it was.
void CheatButton::GoToLevel(bool afterWin) {
    if (leaving_)
        return;
    const auto hotel = WholeNumber(hotelText.Get(), "hotel");
    const auto level = WholeNumber(levelText.Get(), "level");
    auto* data = LoadedData();
    auto* levels = LevelDataController::Instance();
    auto* hotels = HotelDataController::Instance();
    if (!hotel || !level || !data || !levels || !hotels)
        return;
    const int h = *hotel, l = *level;
    auto* target = levels->GetLevelData(h, l);
    auto* hotelData = hotels->GetHotelDataById(h);
    if (!target || !hotelData) {
        engine::LogWarningF("tester tools: there is no level {} in hotel {}", l, h);
        return;
    }
    leaving_ = true;
    levels->latestPassLevel = nullptr;
    auto& done = data->gameData().levelsDoneByHotel;
    // Grows the list to cover every hotel in the tables and never shortens it.
    done.resize(std::max(done.size(), hotels->hotelsData.size()), 0);
    for (size_t i = 0; i < done.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        // A jump to hotel 2, level 5 marks all of hotel 1 as done, 4 levels in hotel 2 and 0 in
        // later hotels.
        done[i] = number < h ? levels->GetTotalHotelLevels(number) : number == h ? l - 1 : 0;
    }
    levels->currentLevel = target;
    if (afterWin) {
        // The level before the first of a hotel is the last of the previous hotel. Hotel 1, level
        // 1 has none, so latestPassLevel stays null there.
        if (l > 1)
            levels->latestPassLevel = levels->GetLevelData(h, l - 1);
        else if (h > 1)
            levels->latestPassLevel = levels->GetLevelData(h - 1, levels->GetTotalHotelLevels(h - 1));
        levels->totalCoinGain = 100;
    }
    StartAsync(LoadAfterJump(hotelData->sceneName));
}

// The scene name is taken by value so that the coroutine owns it across the wait. The controllers
// are looked up again afterwards, and `leaving_` is released only once the load has been
// requested.
engine::Async<> CheatButton::LoadAfterJump(std::string scene) {
    co_await engine::RealSeconds(JUMP_DELAY);
    if (auto* data = LoadedData())
        data->SaveData();
    if (auto* scenes = SceneController::Instance())
        scenes->LoadScene(scene, false, true, true);
    leaving_ = false;
}

} // namespace brellow
