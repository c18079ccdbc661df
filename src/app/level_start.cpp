#include "app/level_start.h"

#include "tutorial/tutorial_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/market_data.h"
#include "foundation/tables/spin_data.h"
#include "liveops/missions/mission_controller.h"
#include "monetization/ads/ads_controller.h"
#include "monetization/ads/iron_source_ads_controller.h"
#include "monetization/classify/player_classify_controller.h"
#include "monetization/vip/vip_member.h"
#include "screens/level/second_chance_state.h"
#include "simulation/level/game_controller.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace app {

int DevelopmentLevelStart::HotelOfScene(const std::string& sceneName) {
    int hotel = 0;
    char rest = 0;
    if (std::sscanf(sceneName.c_str(), "Hotel_%d%c", &hotel, &rest) != 1 || hotel <= 0)
        return 0;
    return hotel;
}

DevelopmentLevelStart& DevelopmentLevelStart::Install(engine::Engine& engine, const std::string& sceneName,
                                                      int level) {
    // As the boot scene holds them: the bus and the sound.
    auto* boot = engine.persistentScene().CreateRoot("DevelopmentBoot");
    boot->AddComponent<brellow::MessageManager>();
    boot->AddComponent<brellow::SceneController>();
    boot->AddComponent<brellow::AudioController>();
    // As the title scene holds them: the design tables and the player's record.
    auto* tables = engine.persistentScene().CreateRoot("DevelopmentTables");
    tables->AddComponent<brellow::HotelDataController>();
    tables->AddComponent<brellow::BoostDataController>();
    tables->AddComponent<brellow::GiftBoxData>();
    tables->AddComponent<brellow::IAPPackController>();
    tables->AddComponent<brellow::LevelDataController>();
    tables->AddComponent<brellow::SpinDataController>();
    tables->AddComponent<brellow::MarketDataController>();
    tables->AddComponent<brellow::VipMemberData>();
    tables->AddComponent<brellow::PlayerClassifyController>();
    tables->AddComponent<brellow::MissionController>();
    tables->AddComponent<brellow::DataController>();
    // The ad controller with its provider on a child object, as the title scene has them.
    auto* ads = engine.persistentScene().CreateRoot("DevelopmentAds");
    ads->AddChild("IronSourceAdsController")->AddComponent<brellow::IronSourceAdsController>();
    ads->AddComponent<brellow::AdsController>();
    auto* start =
        engine.persistentScene().CreateRoot("DevelopmentLevelStart")->AddComponent<DevelopmentLevelStart>();
    start->sceneName = sceneName;
    start->level = level;
    return *start;
}

void DevelopmentLevelStart::Start() {
    StartAsync(Run());
}

engine::Async<> DevelopmentLevelStart::Run() {
    using brellow::GameController;
    auto& engine = engine::Engine::Get();
    co_await engine::Until([] {
        auto* data = brellow::DataController::Instance();
        return data && data->HasGameData();
    });
    const int hotel = HotelOfScene(sceneName);
    auto* levels = brellow::LevelDataController::Instance();
    brellow::LevelData* record = levels && hotel > 0 ? levels->GetLevelData(hotel, level) : nullptr;
    if (!record) {
        engine::LogErrorF("--level {}: {} has no such level", level, sceneName);
        phase = LevelStartPhase::Failed;
        co_return;
    }
    levels->currentLevel = record;
    if (asReached)
        if (auto* hotels = brellow::HotelDataController::Instance()) {
            // The player who comes to this level: the hotels before this one finished (past their
            // first levels, the energy bar is theirs), this one's earlier levels done, its free second
            // chance, the first one ever offered, spent (a level is held to a player who has nothing
            // more than the level's own time and guests) and the items at the levels recommended so far.
            std::vector<int> hotelLevels;
            for (int h = 1; h < hotel; ++h)
                hotelLevels.push_back(levels->GetTotalHotelLevels(h));
            std::map<int, int> items;
            for (auto* item : hotels->GetAllItem())
                if (item->hotelId == hotel)
                    items[item->id] = hotels->GetItemRecommendLevel(item->id, hotel, level);
            brellow::DataController::Instance()->gameData().ReachLevel(
                hotel, level, hotelLevels, items, brellow::SecondChanceState::FREE_TUTORIAL);
        }
    if (!engine.LoadScene(sceneName)) {
        phase = LevelStartPhase::Failed;
        co_return;
    }
    engine.SetActiveScene(engine.FindScene(sceneName));
    // The level alone: the scene's tutorials belong to the way a player comes to it.
    for (auto* tutorials : engine.FindObjectsOfType<brellow::TutorialController>())
        tutorials->GetObject().SetActive(false);
    co_await engine::NextFrame();
    auto* game = GameController::Instance();
    if (!game) {
        engine::LogErrorF("--level {}: {} has no level controller", level, sceneName);
        phase = LevelStartPhase::Failed;
        co_return;
    }
    phase = LevelStartPhase::Starting;
    // The play button.
    game->StartGame();
    for (;;) {
        Follow();
        co_await engine::NextFrame();
    }
}

void DevelopmentLevelStart::Follow() {
    using brellow::GameController;
    // Also in every reload of the hotel scene for as long as the run lasts.
    for (auto* tutorials : engine::Engine::Get().FindObjectsOfType<brellow::TutorialController>())
        tutorials->GetObject().SetActive(false);
    auto* game = GameController::Instance();
    auto* machine = game ? game->mainStateMachine.Get() : nullptr;
    if (!machine)
        return;
    const std::string state = machine->CurrentStateName();
    if (state == "TargetState")
        phase = LevelStartPhase::Starting;
    else if (game->InPlay())
        phase = LevelStartPhase::Playing;
    else if (state == "WinState" || state == "LoseState")
        phase = LevelStartPhase::Ended;
}

} // namespace app
